#pragma once
// A flat cone of cloud over the landscape: a fan of triangles from a centre high above
// the world origin down to a ring at a lower height, textured with one tiled picture
// that drifts at a constant rate. Drawn blended, unlit and from both sides, fogged toward
// the scene's background colour over its own range so that it fades into the sky at the
// horizon. It owns the mesh it builds from its record, never collides, casts or receives
// shadows, and is always visible, in the view and in the water reflection. A scene may
// hold several. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/mesh/mesh.h"
#include "platform/gfx/device.h"
#include "world/objects/scene_object.h"

namespace world {

// The Scene's fog and background values, read at every draw: the layer fogs toward the
// background colour and puts the scene's own fog back afterwards. All are the Scene's
// and must outlive the layer.
struct SceneFogValues {
    const std::uint32_t& backgroundColour;
    const float& fogStart;
    const float& fogEnd;
    const std::uint32_t& fogColour;
};

// Rings of fewer vertices make no triangle; more would not fit 16-bit indices.
inline constexpr std::int32_t kMinCloudResolution = 2;
inline constexpr std::int32_t kMaxCloudResolution = 65535;

class CloudLayer final : public SceneObject {
public:
    // The mesh is built on `device` with its texture from `textures`; both must outlive
    // the layer.
    CloudLayer(SceneFogValues fog, gfx::Device& device, mesh::TextureSource& textures);
    ~CloudLayer() override;

    // Blended, unlit, unculled and without depth writes, fogged over the layer's range
    // toward the background, the texture mirrored and moved by the drift; every state is
    // put back. Nothing without a mesh.
    void drawGeometry(DrawLayer& layer) override;
    // The same mirrored in the water plane, leaving the fog alone and culling clockwise
    // afterwards, as the reflection pass does.
    void drawReflected(DrawLayer& layer, const d3dx::Plane& mirrorPlane) override;
    // Moves the texture offsets by the drift; past 16, both drop by 16.
    void animate(float dtSeconds) override;
    // Neither tests anything: the layer stays visible.
    void frustumCull(const CullFrustum& frustum) override;
    void reflectionCull(const CullFrustum& frustum, const d3dx::Matrix& mirror, const d3dx::Plane& clipPlane) override;
    // The squared height of the eye over the ring; never hidden by distance.
    void updateDistanceKey(d3dx::Vector3 eye) override;
    void writeObjectRecord(RecordWriter& out) const override;
    // The texture name, SIZE, RES, POS, TEX, VEL and FOG, then the mesh. A refused record
    // changes nothing; a mesh that cannot be built leaves the layer drawing nothing.
    [[nodiscard]] Status readObjectRecord(sys::TokenReader& in, SceneServices& sceneServices,
                                          std::string& error) override;

    // Stage 0's texture transform while the layer draws: (u, v) to s (u + texOffsetU),
    // s (v + texOffsetV) with s the texture scale.
    [[nodiscard]] d3dx::Matrix textureMatrix() const;

    // The cone of cloudResolution ring vertices around the centre, with its material and
    // normals from its faces; the offsets start again from the record's.
    [[nodiscard]] Status buildCloudMesh(const sys::ContentFolder& folder);

    float texOffsetU = 0.0f;
    float texOffsetV = 0.0f;
    // Texture units per second before the scale; see animate.
    float driftU = 15.0f;
    float driftV = 15.0f;
    // Texture repetitions across the layer's diameter.
    float cloudTexScale = 1.0f;
    float startOffsetU = 0.0f;
    float startOffsetV = 0.0f;
    float cloudRadius = 1000.0f;   // metres
    float centreHeight = 600.0f;   // metres
    float rimHeight = 500.0f;      // metres
    std::int32_t cloudResolution = 25;
    float cloudFogStart = 200.0f;  // metres
    float cloudFogEnd = 1000.0f;   // metres

private:
    void setTextureStage(DrawLayer& layer) const;
    static void resetTextureStage(DrawLayer& layer);
    // Unlit, unculled, without depth writes, the texture drifting; lighting, depth writes
    // and `cullAfter` culling afterwards.
    void drawBlended(DrawLayer& layer, const d3dx::Matrix& world, std::uint32_t cullAfter);

    SceneFogValues fog;
    gfx::Device& device;
    mesh::TextureSource& textures;
    std::unique_ptr<mesh::Mesh> ownedMesh;
};

}  // namespace world
