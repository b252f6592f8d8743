#pragma once
// The glare of the sun: two textured squares facing the eye, turning slowly in opposite
// directions and added over the scene. Like the rest of the sky it keeps a fixed offset
// from the eye: it is drawn at the eye plus its position, and its view test, its
// occlusion ray and its facing all use that point. While the point is in view and no
// mesh lies on the line from the eye toward it, the glare grows to full size; otherwise
// it shrinks back within a tenth of a second. It owns its square mesh, built when its record is read, and never collides,
// casts or receives shadows or shows in the water reflection. Main thread only.

#include <memory>
#include <numbers>
#include <span>
#include <string>

#include "engine/mesh/mesh.h"
#include "platform/gfx/device.h"
#include "world/objects/scene_object.h"

namespace world {

// The texture of the glare, looked up in the folder the record is read from.
inline constexpr const char* kSunTextureName = "sun.qxi";

class Sun final : public SceneObject {
public:
    // `eye` is the camera eye of the view being drawn and `environmentPass` is set while an
    // environment map is drawn; both are the Scene's and must outlive the sun. The square
    // is built on `device` with its texture from `textures`, which must outlive it too.
    Sun(const d3dx::Vector3& eye, const bool& environmentPass, gfx::Device& device, mesh::TextureSource& textures);
    ~Sun() override;

    // The glare, or nothing without a mesh or during an environment pass. While it is
    // growing or grown it is drawn over everything; every state it sets is undone.
    void drawGeometry(DrawLayer& layer) override;
    // Never part of the water reflection.
    void drawReflected(DrawLayer& layer, const d3dx::Plane& mirrorPlane) override;
    // Grows or shrinks the glare, turns it and places both squares in front of the eye.
    void animate(float dtSeconds) override;
    // Always visible; on screen unless the glare point lies outside the left, right, top,
    // bottom or near plane.
    void frustumCull(const CullFrustum& frustum) override;
    // On screen: sorted after every other blended object. Never hidden by distance.
    void updateDistanceKey(d3dx::Vector3 eye) override;
    void writeObjectRecord(RecordWriter& out) const override;
    // SIZE, POS, SPD, COL1 and COL2; builds the square. A refused record changes nothing.
    [[nodiscard]] Status readObjectRecord(sys::TokenReader& in, SceneServices& sceneServices,
                                          std::string& error) override;

    // Clears onScreen at the first listed object whose mesh the ray from `eyePosition`
    // along `position` (toward the glare) meets, however far along; an object whose world
    // bounding sphere the ray misses is not tried further. Sky, water, particle, thermal
    // and projectile objects are passed over.
    void sunOcclusionTest(std::span<SceneObject* const> objects, d3dx::Vector3 eyePosition);

    // Where the glare is drawn, culled and looked at: the eye plus `position`.
    [[nodiscard]] d3dx::Vector3 glarePoint() const;

    // The square of half-size 1 in the z = 0 plane facing -z, with its texture.
    [[nodiscard]] Status buildSunMesh(const sys::ContentFolder& folder);

    float sizeMin = 1000.0f;
    float sizeMax = 4000.0f;
    // 0 (shrunk) .. 1 (grown).
    float fade = 1.0f;
    const d3dx::Vector3& eye;
    d3dx::Matrix innerMatrix = d3dx::matrixIdentity();
    float spinAngle = 0.0f;         // radians
    float spinSpeed = std::numbers::pi_v<float> / 256.0f;  // radians per second
    d3dx::Vector3 colour1{1.0f, 1.0f, 1.0f};
    d3dx::Vector3 colour2{0.0f, 0.0f, 0.0f};
    bool onScreen = false;

private:
    void drawSquare(DrawLayer& layer, d3dx::Vector3 colour, const d3dx::Matrix& world);

    const bool& environmentPass;
    gfx::Device& device;
    mesh::TextureSource& textures;
    std::unique_ptr<mesh::Mesh> ownedMesh;
};

}  // namespace world
