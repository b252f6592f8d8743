#pragma once
// A simple water surface (type WATER): an ordinary mesh named in its record, usually a
// flat sheet, drawn with a drifting texture and bobbing gently up and down, with no
// reflection and no bump texture. The bob is worked out once per frame in animate, so
// its contacts and its shadow detail never depend on whether it was drawn. It offers the
// Scene's water interface (level, rectangle, contacts); the generic pair test never
// gives it contacts. The shared record and its VEL and WAV groups; main thread only.

#include <memory>
#include <string>

#include "world/objects/scene_object.h"
#include "world/scene/water_surface.h"
#include "world/water/water_scroll.h"

namespace world {

class Water final : public SceneObject, public WaterSurface {
public:
    Water();

    // Unlit, the texture shifted by the drift, the mesh raised by the bob; every state it
    // sets is undone.
    void drawGeometry(DrawLayer& layer) override;
    // Water is never drawn in the reflection.
    void drawReflected(DrawLayer& layer, const d3dx::Plane& mirrorPlane) override;
    // Once per frame: the drift, and the bob's phase with the lift and the surface plane.
    void animate(float dtSeconds) override;
    [[nodiscard]] bool canCollideWith(const SceneObject& other) const override;
    // 0 whatever the distance; never hidden by distance.
    void updateDistanceKey(d3dx::Vector3 eye) override;
    // From the eye's height above the surface: 0 below 64, 1 below 100, 2 below 175,
    // 3 below 250, none from 250 on.
    void selectShadowLod() override;
    // The base, then the texture extents and the rectangle.
    void setModel(mesh::Mesh* model) override;
    // The base, then the surface plane at the translation's height plus the lift.
    void updateWorldMatrix() override;
    // The shared record, then "VEL" x y z and "WAV" amplitude frequency.
    void writeObjectRecord(RecordWriter& out) const override;
    // The shared record, then VEL and WAV; the extents and the rectangle follow the world
    // matrix the record built. A refused record leaves the water as it was and fetches no
    // mesh.
    [[nodiscard]] Status readObjectRecord(sys::TokenReader& in, SceneServices& sceneServices,
                                          std::string& error) override;

    // The scroll offset back to 0 and the texture extents from the mesh.
    void computeTextureExtents();
    void computeWaterRect();

    // ---- the Scene's water interface ----
    [[nodiscard]] WaterRectangle waterRectangle() const override { return rectangle; }
    // (0, 1, 0, -surface height), the bob included.
    [[nodiscard]] d3dx::Plane waterPlane() const override { return plane; }
    bool waterContacts(CollisionContacts& out, CollisionModel& model) override;

    [[nodiscard]] float surfaceHeight() const { return -plane.d; }
    [[nodiscard]] const TextureExtents& textureExtents() const { return extents; }
    [[nodiscard]] d3dx::Vector2 scroll() const { return scrollOffset; }

    // Drift of the texture in world units per second along x and z (y is not used).
    d3dx::Vector3 velocity{5.0f, 0.0f, 5.0f};
    // Height of the bob in world units and its frequency in cycles per second.
    float waveAmplitudeM = 3.0f;
    float waveFrequencyHz = 0.05f;
    // Radians; -pi/2 is the bob's lowest point, no lift.
    float bobPhase = -1.5707964f;
    // The bob's current lift above the record's height, from the last animate.
    float liftM = 0.0f;

private:
    void placePlane();

    d3dx::Plane plane{0.0f, 1.0f, 0.0f, 0.0f};
    TextureExtents extents;
    d3dx::Vector2 scrollOffset{};
    WaterRectangle rectangle;
};

[[nodiscard]] std::unique_ptr<Water> waterCreate();

}  // namespace world
