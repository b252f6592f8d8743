/*
 * Turns drawing requests into calls on the renderer's device. The constructor puts the device into
 * a common starting state, and later operations change single states from there. Beside the
 * device, the layer keeps the viewport records, a material of its own, the frustum planes and the
 * texture cache. The frustum tests read planes that updateFrustumFar computes from the device's
 * view and projection, so it must run before the first test and again after either matrix changes.
 */
#include "engine/render/render_state_layer.h"

#include "engine/render/image_texture_loader.h"

namespace render {

using gfx::RenderState;
using gfx::StageState;

RenderStateLayer::RenderStateLayer(Renderer& r) : RenderStateLayer(r, imageTextureLoader(r)) {}

// The device pointer is dereferenced here, so the renderer must already have one; the reference is
// then kept for the layer's whole life.
RenderStateLayer::RenderStateLayer(Renderer& r, TextureLoader loader)
    : device(*r.device()), renderer(r), cache(std::move(loader)) {
    applyDefaults();
}

// Failures are ignored throughout. The depth states and AlphaBlendEnable are not set here and stay
// as the device has them; the blend factors are set, ready for alphaBlendOn.
void RenderStateLayer::applyDefaults() {
    (void)setWorld(d3dx::matrixTranslation(0.0f, 0.0f, 0.0f));
    (void)setView(d3dx::matrixLookAtLH({0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}));
    const float aspect = static_cast<float>(renderer.screenWidth()) / static_cast<float>(renderer.screenHeight());
    (void)setProjection(d3dx::matrixPerspectiveFovLH(0.7853982f, aspect, 0.25f, 50000.0f));
    (void)setMaterialAmbient(1, 1, 1, 1);
    (void)setMaterialDiffuse(1, 1, 1, 1);
    (void)setMaterialSpecular(1, 1, 1, 1);
    (void)setMaterialEmissive(0, 0, 0, 0);
    (void)setAmbient(0xFFFFFFFFu);
    (void)setDirectionalLight(0, 0, 0, 1, 1, 1, 1, 1);
    (void)enableLight(0);
    // All eight stages get the same states. TexCoordIndex is 0 on each, as the vertex format set
    // below carries a single set of texture coordinates.
    for (std::uint32_t stage = 0; stage < 8; ++stage) {
        const std::pair<StageState, std::uint32_t> states[] = {
            {StageState::MagFilter, gfx::filter::Linear},
            {StageState::MinFilter, gfx::filter::Linear},
            {StageState::AddressU, gfx::address::Wrap},
            {StageState::AddressV, gfx::address::Wrap},
            {StageState::TexCoordIndex, 0},
            {StageState::TextureTransformFlags, gfx::ttff::Disable},
            {StageState::MipFilter, gfx::filter::Point},
            {StageState::MaxMipLevel, 0},
            {StageState::MipMapLodBias, gfx::floatBits(0.0f)},
            {StageState::ColorArg1, gfx::ta::Texture},
            {StageState::ColorArg2, gfx::ta::Diffuse},
            {StageState::ColorOp, gfx::top::Modulate},
            {StageState::AlphaArg1, gfx::ta::Texture},
            {StageState::AlphaArg2, gfx::ta::Diffuse},
            {StageState::AlphaOp, gfx::top::Modulate},
        };
        for (const auto& [state, value] : states) {
            (void)device.setTextureStageState(stage, state, value);
        }
    }
    (void)setRs(RenderState::SrcBlend, gfx::blend::SrcAlpha);
    (void)setRs(RenderState::DestBlend, gfx::blend::InvSrcAlpha);
    (void)setRs(RenderState::AlphaTestEnable, 0);
    (void)setRs(RenderState::AlphaRef, 0);
    (void)setRs(RenderState::AlphaFunc, gfx::cmp::Always);
    (void)setRs(RenderState::Lighting, 1);
    (void)device.setVertexShader(gfx::fvf::Xyz | gfx::fvf::Normal | gfx::fvf::Tex1);
    (void)setRs(RenderState::DitherEnable, 0);
    (void)setRs(RenderState::NormalizeNormals, 0);
    (void)setRs(RenderState::StencilEnable, 0);
    (void)setRs(RenderState::FillMode, gfx::fill::Solid);
    (void)setRs(RenderState::ShadeMode, gfx::shade::Gouraud);
    (void)setRs(RenderState::CullMode, gfx::cull::Ccw);
    (void)setRs(RenderState::Clipping, 1);
    (void)setRs(RenderState::EdgeAntialias, 0);
    (void)setRs(RenderState::ClipPlaneEnable, 0);
    (void)setRs(RenderState::VertexBlend, 0);
    (void)setRs(RenderState::IndexedVertexBlendEnable, 0);
    (void)setRs(RenderState::FogEnable, 0);
    (void)setRs(RenderState::BlendOp, gfx::blendop::Add);
    (void)setRs(RenderState::ColorWriteEnable, 0xF);
    (void)setRs(RenderState::ColorVertex, 1);
}

// ---- thin operations -------------------------------------------------------------------

Status RenderStateLayer::setWorld(const d3dx::Matrix& m) { return device.setTransform(gfx::TransformState::World, m); }
Status RenderStateLayer::setView(const d3dx::Matrix& m) { return device.setTransform(gfx::TransformState::View, m); }
Status RenderStateLayer::setProjection(const d3dx::Matrix& m) {
    return device.setTransform(gfx::TransformState::Projection, m);
}
Status RenderStateLayer::beginScene() { return device.beginScene(); }
Status RenderStateLayer::endScene() { return device.endScene(); }

Status RenderStateLayer::setViewport(int record, std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h,
                                     float minZ, float maxZ) {
    if (record < 0 || record >= kViewportRecords) return D3DERR_INVALIDCALL;
    gfx::Viewport& vp = viewports[static_cast<std::size_t>(record)];
    // The record is stored first, so viewport() shows the new values even if the device then
    // refuses them.
    vp = {x, y, w, h, minZ, maxZ};
    return device.setViewport(vp);
}

const gfx::Viewport& RenderStateLayer::viewport(int record) const {
    static const gfx::Viewport none{};
    return record >= 0 && record < kViewportRecords ? viewports[static_cast<std::size_t>(record)] : none;
}

Status RenderStateLayer::setAmbient(std::uint32_t argb) { return setRs(RenderState::Ambient, argb); }
Status RenderStateLayer::lightingOn() { return setRs(RenderState::Lighting, 1); }
Status RenderStateLayer::lightingOff() { return setRs(RenderState::Lighting, 0); }

Status RenderStateLayer::setDirectionalLight(std::uint32_t light, float dx, float dy, float dz, float r, float g,
                                             float b, float a) {
    // Starts from a fresh light, so a specular colour set earlier on this index is replaced by the
    // default; call setLightSpecular after this, not before.
    gfx::Light l;
    l.type = gfx::LightType::Directional;
    l.direction = {dx, dy, dz};
    l.diffuse = {r, g, b, a};
    return device.setLight(light, l);
}

Status RenderStateLayer::setLightSpecular(std::uint32_t light, float r, float g, float b, float a) {
    // The device takes a light as a whole, so the current one is read back, changed in one field
    // and sent again.
    gfx::Light l;
    const Status s = device.getLight(light, l);
    if (failed(s)) return s;
    l.specular = {r, g, b, a};
    return device.setLight(light, l);
}

Status RenderStateLayer::enableLight(std::uint32_t light) { return device.lightEnable(light, true); }
Status RenderStateLayer::disableLight(std::uint32_t light) { return device.lightEnable(light, false); }

Status RenderStateLayer::setMaterialColour(d3dx::Color gfx::Material::*which, float r, float g, float b, float a) {
    // The device takes a whole material, so one colour is changed in the layer's copy and the full
    // copy is sent. Materials that the mesh drawing sends straight to the device do not enter this
    // copy.
    material.*which = {r, g, b, a};
    return device.setMaterial(material);
}

Status RenderStateLayer::setMaterialDiffuse(float r, float g, float b, float a) {
    return setMaterialColour(&gfx::Material::diffuse, r, g, b, a);
}
Status RenderStateLayer::setMaterialAmbient(float r, float g, float b, float a) {
    return setMaterialColour(&gfx::Material::ambient, r, g, b, a);
}
Status RenderStateLayer::setMaterialSpecular(float r, float g, float b, float a) {
    return setMaterialColour(&gfx::Material::specular, r, g, b, a);
}
Status RenderStateLayer::setMaterialEmissive(float r, float g, float b, float a) {
    return setMaterialColour(&gfx::Material::emissive, r, g, b, a);
}

Status RenderStateLayer::setTextureStage(std::uint32_t stage, gfx::BaseTexture* texture) {
    return device.setTexture(stage, texture);
}

Status RenderStateLayer::setFogRange(float start, float end) {
    // Each state is set only if the one before succeeded, so a failure can leave the range half
    // changed. Fog itself is not switched on; fogOn does that.
    Status s = setRs(RenderState::FogTableMode, gfx::fog::Linear);
    if (failed(s)) return s;
    s = setRs(RenderState::FogStart, gfx::floatBits(start));
    if (failed(s)) return s;
    return setRs(RenderState::FogEnd, gfx::floatBits(end));
}

Status RenderStateLayer::setFogColour(std::uint32_t argb) { return setRs(RenderState::FogColor, argb); }
Status RenderStateLayer::fogOn() { return setRs(RenderState::FogEnable, 1); }
Status RenderStateLayer::fogOff() { return setRs(RenderState::FogEnable, 0); }
Status RenderStateLayer::setZBias(std::uint8_t bias) { return setRs(RenderState::ZBias, bias); }
Status RenderStateLayer::setCullMode(std::uint32_t cullMode) { return setRs(RenderState::CullMode, cullMode); }
Status RenderStateLayer::setZEnable(std::uint32_t value) { return setRs(RenderState::ZEnable, value); }
Status RenderStateLayer::setZWrite(std::uint32_t value) { return setRs(RenderState::ZWriteEnable, value); }
Status RenderStateLayer::setZFunc(std::uint32_t func) { return setRs(RenderState::ZFunc, func); }
Status RenderStateLayer::alphaBlendOn() { return setRs(RenderState::AlphaBlendEnable, 1); }
Status RenderStateLayer::alphaBlendOff() { return setRs(RenderState::AlphaBlendEnable, 0); }

// ---- meshes ----------------------------------------------------------------------------------

Status RenderStateLayer::drawMeshWithMaterials(DrawableMesh& mesh) {
    // Material and texture must be on the device before drawSubset. A null texture clears stage 0,
    // so the previous subset's image does not carry over. Results are dropped: a failing subset
    // does not stop the rest, and the method still returns S_OK.
    for (int i = 0; i < mesh.materialCount(); ++i) {
        (void)device.setMaterial(mesh.material(i));
        (void)setTextureStage(0, mesh.texture(i));
        (void)mesh.drawSubset(i);
    }
    return S_OK;
}

Status RenderStateLayer::drawMeshTexturesOnly(DrawableMesh& mesh) {
    // The subsets are drawn with whatever material the device already holds.
    for (int i = 0; i < mesh.materialCount(); ++i) {
        (void)setTextureStage(0, mesh.texture(i));
        (void)mesh.drawSubset(i);
    }
    return S_OK;
}

Status RenderStateLayer::drawMeshMaterialsOnly(DrawableMesh& mesh) {
    // Stage 0 keeps the texture bound before the call, for all subsets.
    for (int i = 0; i < mesh.materialCount(); ++i) {
        (void)device.setMaterial(mesh.material(i));
        (void)mesh.drawSubset(i);
    }
    return S_OK;
}

Status RenderStateLayer::drawMeshSubsets(DrawableMesh& mesh) {
    for (int i = 0; i < mesh.materialCount(); ++i) {
        (void)mesh.drawSubset(i);
    }
    return S_OK;
}

Status RenderStateLayer::drawMeshAlpha(DrawableMesh& mesh, float alpha) {
    // Leaves before touching the blend state. After a draw, blending is off even if the caller had
    // it on.
    if (mesh.materialCount() <= 0) return S_OK;
    (void)alphaBlendOn();
    for (int i = 0; i < mesh.materialCount(); ++i) {
        const gfx::Material& m = mesh.material(i);
        (void)device.setMaterial(m);
        (void)setMaterialDiffuse(m.diffuse.r, m.diffuse.g, m.diffuse.b, alpha);
        (void)setMaterialAmbient(m.ambient.r, m.ambient.g, m.ambient.b, alpha);
        (void)setTextureStage(0, mesh.texture(i));
        (void)mesh.drawSubset(i);
    }
    (void)alphaBlendOff();
    return S_OK;
}

// ---- frustum ----------------------------------------------------------------------------------

void RenderStateLayer::updateFrustumFar(float distance) {
    d3dx::Matrix view;
    d3dx::Matrix projection;
    (void)device.getTransform(gfx::TransformState::View, view);
    (void)device.getTransform(gfx::TransformState::Projection, projection);
    // Vectors are rows here, so view comes first, and a point's clip coordinates are its products
    // with the four columns. World is left out, so the planes and the points tested against them
    // are in world space.
    const d3dx::Matrix m = view * projection;
    // The fourth column plus or minus column c.
    auto side = [&m](int c, float sign) {
        // A point is in view when -w <= x <= w, and the same for y. The left bound, x + w >= 0, is
        // column 3 plus column 0, so the positive side of a plane faces inwards.
        return d3dx::Plane{m.m[0][3] + sign * m.m[0][c], m.m[1][3] + sign * m.m[1][c], m.m[2][3] + sign * m.m[2][c],
                           m.m[3][3] + sign * m.m[3][c]};
    };
    planes[0] = side(0, 1.0f);   // left
    planes[1] = side(0, -1.0f);  // right
    planes[2] = side(1, -1.0f);  // top
    planes[3] = side(1, 1.0f);   // bottom
    // Clip depth starts at 0 rather than -w, so the near plane is column 2 alone.
    planes[4] = {m.m[0][2], m.m[1][2], m.m[2][2], m.m[3][2]};
    // Faces the opposite way to the near plane; its d is settled below, once the normals have unit
    // length.
    planes[5] = {-m.m[0][2], -m.m[1][2], -m.m[2][2], m.m[3][3] - m.m[3][2]};
    for (auto& p : planes) {
        // With unit normals planeDotCoord gives a true distance, which the sphere tests compare
        // with the radius.
        p = d3dx::planeNormalize(p);
    }
    // With the near plane at z = 0.25 facing +z, its d is -0.25; a distance of 100 gives 100.25
    // here, so the far plane passes through z = 100.25.
    planes[5].d = distance - planes[4].d;
}

bool RenderStateLayer::sphereOutsideFrustum(d3dx::Vector3 centre, float radius) const {
    for (const auto& p : planes) {
        // Wholly behind one plane is enough: a distance of -5 is outside for radius 3, but not for
        // radius 6. A false result does not prove the sphere visible, since one beyond a corner of
        // the frustum can still reach across each plane.
        if (d3dx::planeDotCoord(p, centre) < -radius) return true;
    }
    return false;
}

bool RenderStateLayer::sphereInsideFrustum(d3dx::Vector3 centre, float radius) const {
    for (const auto& p : planes) {
        // Strict, so a sphere that just touches a plane is not inside. One that straddles the
        // frustum's edge gets false from this test and from sphereOutsideFrustum.
        if (!(d3dx::planeDotCoord(p, centre) > radius)) return false;
    }
    return true;
}

bool RenderStateLayer::boxOutsideFrustum(d3dx::Vector3 lo, d3dx::Vector3 hi) const {
    for (const auto& p : planes) {
        bool allBehind = true;
        for (int corner = 0; corner < 8 && allBehind; ++corner) {
            // Bits 0, 1 and 2 of corner choose hi for x, y and z: corner 5 is (hi.x, lo.y, hi.z).
            const d3dx::Vector3 c{(corner & 1) != 0 ? hi.x : lo.x, (corner & 2) != 0 ? hi.y : lo.y,
                                  (corner & 4) != 0 ? hi.z : lo.z};
            // A corner exactly on the plane counts as in front, and the first such corner ends the
            // loop for this plane.
            allBehind = d3dx::planeDotCoord(p, c) < 0.0f;
        }
        // All eight corners must be behind the same plane, so a large box near a corner of the
        // frustum can be kept though no part of it shows.
        if (allBehind) return true;
    }
    return false;
}

// ---- texture cache -------------------------------------------------------------------------------

gfx::Texture* RenderStateLayer::getCachedTexture(const sys::ContentFolder& folder, const std::string& name) {
    return getCachedTextureEx(folder, name, renderer.preferredTextureFormat());
}

gfx::Texture* RenderStateLayer::getCachedTextureEx(const sys::ContentFolder& folder, const std::string& name,
                                                   gfx::Format format) {
    return cache.acquire(folder, name, format);
}

void RenderStateLayer::releaseCachedTexture(const gfx::BaseTexture* texture) { cache.release(texture); }

}  // namespace render
