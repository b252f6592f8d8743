#pragma once
// The 3-D drawing layer over the renderer's device: the default render and
// texture-stage states and camera, thin operations for transforms, viewports, lights,
// the current material, fog and the depth, blend and cull switches, drawing a mesh
// subset by subset, view-frustum tests, and the texture cache the meshes share.
// Every operation is a direct device call: no state is cached and no redundant call
// is skipped. Made right after the renderer has its device, deleted right before it.
// Main thread only.

#include <array>
#include <cstdint>

#include "engine/render/drawable_mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/texture_cache.h"
#include "platform/d3dx/math.h"
#include "platform/gfx/device.h"

namespace render {

class RenderStateLayer {
public:
    static constexpr int kViewportRecords = 5;

    // The renderer must have its device. Applies the defaults. The cache loads through
    // the image library unless a loader is given.
    explicit RenderStateLayer(Renderer& renderer);
    RenderStateLayer(Renderer& renderer, TextureLoader loader);
    virtual ~RenderStateLayer() = default;
    RenderStateLayer(const RenderStateLayer&) = delete;
    RenderStateLayer& operator=(const RenderStateLayer&) = delete;

    Status setWorld(const d3dx::Matrix& m);
    Status setView(const d3dx::Matrix& m);
    Status setProjection(const d3dx::Matrix& m);
    Status beginScene();
    Status endScene();
    // A record index outside 0..4 is refused with D3DERR_INVALIDCALL and changes nothing.
    Status setViewport(int record, std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h, float minZ,
                       float maxZ);
    [[nodiscard]] const gfx::Viewport& viewport(int record) const;
    Status setAmbient(std::uint32_t argb);
    Status lightingOn();
    Status lightingOff();
    Status setDirectionalLight(std::uint32_t light, float dx, float dy, float dz, float r, float g, float b, float a);
    Status setLightSpecular(std::uint32_t light, float r, float g, float b, float a);
    Status enableLight(std::uint32_t light);
    Status disableLight(std::uint32_t light);
    Status setMaterialDiffuse(float r, float g, float b, float a);
    Status setMaterialAmbient(float r, float g, float b, float a);
    Status setMaterialSpecular(float r, float g, float b, float a);
    Status setMaterialEmissive(float r, float g, float b, float a);
    [[nodiscard]] const gfx::Material& currentMaterial() const { return material; }
    Status setTextureStage(std::uint32_t stage, gfx::BaseTexture* texture);
    Status setFogRange(float start, float end);
    Status setFogColour(std::uint32_t argb);
    Status fogOn();
    Status fogOff();
    Status setZBias(std::uint8_t bias);  // 0..16
    Status setCullMode(std::uint32_t cullMode);
    Status setZEnable(std::uint32_t value);
    Status setZWrite(std::uint32_t value);
    Status setZFunc(std::uint32_t func);
    Status alphaBlendOn();
    Status alphaBlendOff();

    // Each draws nothing and returns 0 for a mesh without subsets.
    Status drawMeshWithMaterials(DrawableMesh& mesh);
    Status drawMeshTexturesOnly(DrawableMesh& mesh);
    Status drawMeshMaterialsOnly(DrawableMesh& mesh);
    Status drawMeshSubsets(DrawableMesh& mesh);
    Status drawMeshAlpha(DrawableMesh& mesh, float alpha);

    // Planes in the order left, right, top, bottom, near, far, from the device's view
    // and projection; the far plane is moved to the distance in front of the near one.
    void updateFrustumFar(float distance);
    [[nodiscard]] const std::array<d3dx::Plane, 6>& frustumPlanes() const { return planes; }
    [[nodiscard]] bool sphereOutsideFrustum(d3dx::Vector3 centre, float radius) const;
    [[nodiscard]] bool sphereInsideFrustum(d3dx::Vector3 centre, float radius) const;
    [[nodiscard]] bool boxOutsideFrustum(d3dx::Vector3 boxMin, d3dx::Vector3 boxMax) const;

    // The texture in the renderer's preferred format; a new name is loaded from the folder.
    [[nodiscard]] gfx::Texture* getCachedTexture(const sys::ContentFolder& folder, const std::string& name);
    [[nodiscard]] gfx::Texture* getCachedTextureEx(const sys::ContentFolder& folder, const std::string& name,
                                                   gfx::Format format);
    void releaseCachedTexture(const gfx::BaseTexture* texture);
    [[nodiscard]] const TextureCache& textureCache() const { return cache; }

private:
    void applyDefaults();
    Status setRs(gfx::RenderState s, std::uint32_t v) { return device.setRenderState(s, v); }
    Status setMaterialColour(d3dx::Color gfx::Material::*which, float r, float g, float b, float a);

    gfx::Device& device;
    Renderer& renderer;
    std::array<gfx::Viewport, kViewportRecords> viewports{};
    gfx::Material material;
    TextureCache cache;
    std::array<d3dx::Plane, 6> planes{};
};

}  // namespace render
