#pragma once
// A flat rectangle of water (type WATER_REF) that builds its own grid mesh at its level,
// drawn with a drifting water texture, bent by a du/dv bump texture whose offsets either
// turn slowly (style 0) or follow a small ripple simulation on the grid (style 1), and
// carrying the frame's reflection of the world laid over it in screen space. It offers
// the Scene's water interface (level, rectangle, contacts) and splashes where things
// meet it. Its own record; it never collides through the generic pair test, casts no
// shadow and is never drawn in the reflection. A record whose grid cannot be built (too
// few or too many vertices, no extent) leaves a water that draws nothing and gives no
// contacts. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/image/device_context.h"
#include "engine/mesh/mesh.h"
#include "platform/gfx/device.h"
#include "world/objects/scene_object.h"
#include "world/particles/particle_emitter.h"
#include "world/scene/water_surface.h"
#include "world/water/water_grid.h"
#include "world/water/water_scroll.h"

namespace world {

// The texture of the water surface and of its splash particles, looked up in the folder
// the record is read from.
inline constexpr const char* kWaterTextureName = "stream.qxi";
inline constexpr const char* kSplashTextureName = "watersplash.qxi";
// Every reflective water sorts as if it were this far from the eye (squared: 5000 units).
inline constexpr float kReflectiveWaterDistanceKey = 25000000.0f;

// The values of the record, with the defaults a new water has.
struct ReflectiveWaterRecord {
    // Width along x and depth along z.
    float widthM = 0.0f;
    float depthM = 0.0f;
    // x and z centre the rectangle; y is the level.
    d3dx::Vector3 position{};
    // Grid vertices along x and along z.
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    // Style 0: the bump texture's size; how often the bump texture repeats in u and v.
    std::int32_t bumpWidth = 16;
    std::int32_t bumpHeight = 16;
    float bumpRepeatU = 1.0f;
    float bumpRepeatV = 1.0f;
    // How often the water texture repeats across the rectangle.
    float textureRepeatU = 10.0f;
    float textureRepeatV = 10.0f;
    // Drift of the water texture, world units per second along x and z (y is not used).
    d3dx::Vector3 velocity{5.0f, 0.0f, 5.0f};
    // 0 turning bump, 1 ripple simulation, any other value plain drifting water.
    std::int32_t style = 0;
    // Opacity of the reflection layer.
    float reflectionAlpha = 0.0f;
    // Bump strength: the scale of the bump matrix.
    float refraction = 0.0f;
    // Opacity of the water surface.
    float surfaceAlpha = 0.0f;
    // Style 0: turning speed of the bump offsets, radians per second.
    float bumpSpin = 0.05f;
};

class ReflectiveWater final : public SceneObject, public WaterSurface {
public:
    // The grid and the splash emitter are built on `device` with their textures from
    // `textures`; both must outlive the water and its splashes. `deviceContext` (may be
    // null) is asked whether a bump texture can be made.
    ReflectiveWater(gfx::Device& device, mesh::TextureSource& textures, const image::DeviceContext* deviceContext);
    ~ReflectiveWater() override;

    // The drifting, bent surface, then the reflection layer when the frame gave one; every
    // state it sets is undone. Nothing without a grid.
    void drawGeometry(DrawLayer& layer) override;
    // Water is never drawn in the reflection.
    void drawReflected(DrawLayer& layer, const d3dx::Plane& mirrorPlane) override;
    // Once per frame: the drift, the ripples (style 1) or the turning bump (style 0).
    void animate(float dtSeconds) override;
    // Water contacts come only from waterContacts.
    [[nodiscard]] bool canCollideWith(const SceneObject& other) const override;
    // The base key and distance hiding, then kReflectiveWaterDistanceKey.
    void updateDistanceKey(d3dx::Vector3 eye) override;
    // Ignores the mesh given and builds the grid from the record's values.
    void setModel(mesh::Mesh* model) override;
    // The base matrix without x and z translation (the grid lies at world x and z), the
    // bounding centre over the rectangle at the level, and the plane at the level.
    void updateWorldMatrix() override;
    void writeObjectRecord(RecordWriter& out) const override;
    // DIM, POS, RES, BUMP, TEX, VEL, STY, REFL, REFR, TRA and SPD; then the grid, the
    // world matrix and the splash emitter. A record that ends early or holds a value that
    // is not a finite number is refused with E_FAIL and changes nothing.
    [[nodiscard]] Status readObjectRecord(sys::TokenReader& in, SceneServices& sceneServices,
                                          std::string& error) override;

    // The scroll offset back to 0 and the texture extents from the grid.
    void computeTextureExtents();

    // ---- the Scene's water interface ----
    [[nodiscard]] WaterRectangle waterRectangle() const override { return rectangle; }
    [[nodiscard]] d3dx::Plane waterPlane() const override { return plane; }
    // None without a grid.
    bool waterContacts(CollisionContacts& out, CollisionModel& model) override;
    void setReflectionTexture(gfx::BaseTexture* texture) override { reflectionTexture = texture; }

    // Splash particles (and, for a plunge, the splash sound) where something meets the
    // surface at `point` moving with `velocity` (m/s); nothing for a point more than 1
    // below the level or a skim of 2 m/s or less across it.
    void waterSplash(d3dx::Vector3 point, d3dx::Vector3 velocity) override;

    [[nodiscard]] float level() const { return -plane.d; }
    [[nodiscard]] const ReflectiveWaterRecord& values() const { return record; }
    [[nodiscard]] const TextureExtents& textureExtents() const { return extents; }
    [[nodiscard]] d3dx::Vector2 scroll() const { return scrollOffset; }
    [[nodiscard]] gfx::Texture* bumpTexture() const { return bump.get(); }
    [[nodiscard]] gfx::BaseTexture* currentReflection() const { return reflectionTexture; }
    [[nodiscard]] mesh::Mesh* otherGrid() const { return secondGrid.get(); }
    [[nodiscard]] const RippleState& ripples() const { return ripple; }
    [[nodiscard]] ParticleEmitter* splashEmitter() const { return splash.get(); }
    // m00, m01, m10, m11 of the matrix that turns the bump offsets.
    [[nodiscard]] const std::array<float, 4>& bumpMatrix() const { return bumpMat; }

private:
    [[nodiscard]] WaterGridShape gridShape() const;
    void buildGrid(const sys::ContentFolder& folder);
    void releaseGrid();
    void makeSplashEmitter(SceneServices& sceneServices);
    void animateRipples(float dtSeconds);
    void bumpStage(DrawLayer& layer);
    void resetStages(DrawLayer& layer);
    void drawReflectionLayer(DrawLayer& layer);

    gfx::Device& device;
    mesh::TextureSource& textures;
    const image::DeviceContext* deviceContext;
    ReflectiveWaterRecord record;
    d3dx::Plane plane{0.0f, 1.0f, 0.0f, 0.0f};
    TextureExtents extents;
    d3dx::Vector2 scrollOffset{};
    WaterRectangle rectangle;
    std::unique_ptr<mesh::Mesh> grid;
    std::unique_ptr<mesh::Mesh> secondGrid;
    RippleState ripple;
    std::array<float, 4> bumpMat{};
    std::unique_ptr<gfx::Texture> bump;
    float bumpTimeS = 0.0f;
    gfx::BaseTexture* reflectionTexture = nullptr;
    std::unique_ptr<ParticleEmitter> splash;
};

[[nodiscard]] std::unique_ptr<ReflectiveWater> reflectiveWaterCreate(gfx::Device& device,
                                                                     mesh::TextureSource& textures,
                                                                     const image::DeviceContext* deviceContext);

}  // namespace world
