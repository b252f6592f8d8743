#pragma once
// What the sky dome and the sky box share. Both build and own their meshes rather than
// taking them from the Scene's cache, stand at the world origin, never collide, never
// take part in shadows and are always visible, in the main view and, once reached by
// the reflection culling, in the water reflection: the frame leaves their per-frame
// flags alone. They draw unlit, unfogged and, in the main view, without writing depth,
// so that everything else covers them whatever its distance. Main thread only.

#include <memory>
#include <span>
#include <string_view>

#include "engine/mesh/mesh.h"
#include "engine/sys/content_path.h"
#include "platform/base/status.h"
#include "platform/d3dx/mesh.h"
#include "platform/gfx/device.h"
#include "world/scene/draw_layer.h"
#include "world/objects/scene_object.h"

namespace world {

// The device and the texture source the skies build their own meshes with; both must
// outlive the sky objects made with them.
struct SkyGraphics {
    gfx::Device& device;
    mesh::TextureSource& textures;
};

// The landscape loader makes a sky by its type with the Scene's device and texture
// source, then has it read its record.
class SkyObject : public SceneObject {
public:
    // Not collidable, casting and receiving no shadows, visible, of the given type.
    SkyObject(ObjectType skyType, SkyGraphics graphics);

    // Always visible: sets visible, nothing else.
    void frustumCull(const CullFrustum& frustum) override;
    // Sets reflectionVisible, nothing else.
    void reflectionCull(const CullFrustum& frustum, const d3dx::Matrix& mirror, const d3dx::Plane& clipPlane) override;
    // The square of the sky's radius or half edge, whatever the eye: the sky never hides.
    void updateDistanceKey(d3dx::Vector3 eye) override;

protected:
    // The dome's horizontal radius or the box's half edge.
    [[nodiscard]] virtual float skyExtent() const = 0;
    // "TYPE" and the type name, the group every sky record starts with.
    void writeTypeGroup(RecordWriter& out) const;
    // The bounding sphere at the origin with that radius; worldMatrix back to the identity.
    void placeAtOrigin(float radius);

    SkyGraphics graphics;
};

// White diffuse, no ambient, specular or emissive colour, power 50, the named texture.
[[nodiscard]] d3dx::MeshMaterial skyMaterial(std::string_view textureName);

// A mesh of one sky material whose texture is looked up in `folder`; `out` is left as it
// was on failure.
[[nodiscard]] Status buildSkyMesh(std::unique_ptr<mesh::Mesh>& out, const SkyGraphics& graphics,
                                  std::span<const d3dx::MeshVertex> vertices, std::span<const std::uint16_t> indices,
                                  std::string_view textureName, const sys::ContentFolder& folder);

// Lighting and fog off, and depth writing too when `depthWritesOff`.
void skyStatesOn(DrawLayer& layer, bool depthWritesOff);
// Lighting and fog on again, and depth writing when `depthWritesOff` had switched it off.
void skyStatesOff(DrawLayer& layer, bool depthWritesOff);
// Texture addressing of stage 0 in u and v.
void skyAddressing(DrawLayer& layer, std::uint32_t mode);

}  // namespace world
