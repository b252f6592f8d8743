#pragma once
// The container of one loaded landscape: every object placed in it, the meshes they
// share, the aircraft start points, the thermal columns, the light, fog, background and
// shadow values, the wind, the ground grid, the static and dynamic broadphase grids, the
// cull tree, the water list and the sun, and the render targets of reflections and
// environment maps. The landscape loader makes, fills and finishes it, the frame draws
// it, the match steps it; in a match it is the physics scene, which replaces step and
// collidePair. It also owns the bullet-smoke emitter, the player camera records, the
// places of the splat renderer and the panorama, and the level's sounds (scene_sounds.h).
// Its targets belong to the device it was made on: after a device rebuild the owner
// deletes the Scene and loads the landscape again. A Scene needs no sound system: without
// one its sound records are made without sounds. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/image/device_context.h"
#include "engine/image/texture.h"
#include "engine/mesh/mesh.h"
#include "engine/sys/content_path.h"
#include "engine/sys/token_reader.h"
#include "platform/d3dx/math.h"
#include "platform/gfx/resources.h"
#include "world/grids/broadphase_grid.h"
#include "world/collision/collision_contacts.h"
#include "world/culling/cull_tree.h"
#include "world/grids/ground_grid.h"
#include "world/scene/mesh_cache.h"
#include "world/objects/scene_object.h"
#include "world/particles/particle_emitter.h"
#include "world/photo/panorama_backdrop.h"
#include "world/scene/player_camera_record.h"
#include "world/scene/scene_services.h"
#include "world/scene/scene_settings.h"
#include "world/scene/scene_sounds.h"
#include "world/scene/scene_targets.h"
#include "world/shadows/shadow_batch.h"
#include "world/terrain/splat_renderer.h"
#include "world/wind/wind_model.h"

namespace sound {
class SoundSystem;
}

namespace world {

class WaterSurface;

inline constexpr std::int32_t kMaxSceneObjects = 16384;
inline constexpr std::int32_t kStartLists = 4;
inline constexpr std::int32_t kMaxStartPoints = 8;
inline constexpr std::int32_t kMaxThermals = 16;
inline constexpr std::int32_t kMaxReflectiveWaters = 8;
inline constexpr std::int32_t kMaxVisibleSplatTiles = 2560;
inline constexpr std::int32_t kStandardSounds = 4;
// clampAboveSurface keeps points at least this high above ground and water (metres).
inline constexpr float kMinHeightAboveSurfaceM = 1.7f;

// The directional light of a landscape.
struct SceneLight {
    // It shines from here toward the origin.
    d3dx::Vector3 position{5000.0f, 10000.0f, 5000.0f};
    // Colours 0..1.
    d3dx::Vector3 diffuse{1.0f, 1.0f, 1.0f};
    d3dx::Vector3 specular{1.0f, 1.0f, 1.0f};
};

struct StartPoint {
    d3dx::Vector3 position{};
    // Unit length once stored in a list.
    d3dx::Vector3 direction{};
    // Set: the aircraft is put onto the surface below the point; clear: it starts at the
    // point's own height.
    bool groundStart = false;
};

struct StartPointList {
    std::array<StartPoint, kMaxStartPoints> points{};
    std::int32_t count = 0;
};

struct ThermalColumn {
    d3dx::Vector3 bottomCentre{};
    d3dx::Vector3 topCentre{};
    float bottomRadius = 0.0f;
    float topRadius = 0.0f;
};

// The device a Scene draws on and where its meshes take their textures from; both must
// outlive the Scene.
struct SceneGraphics {
    image::DeviceContext device;
    mesh::TextureSource& textures;
};

class Scene : public SceneServices, public PairCollider {
public:
    // Copies the settings, makes the shadow batch, the render targets the settings ask for
    // and the bullet-smoke emitter, zeroes the player camera records and starts with empty
    // tables at their full capacities. `folder` becomes the current folder (the landscape
    // folder): the bullet smoke's texture is looked up there.
    Scene(const SceneSettings& settings, SceneGraphics graphics, sys::ContentFolder folder = {});
    // Deletes every object, then the cull tree, the cached meshes, the ground grid, the
    // terrain shadow texture, the render targets, the splat renderer, the grids, the
    // panorama, the bullet-smoke emitter, the bullet mesh, the level sounds and last the
    // shadow batch.
    ~Scene() override;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // ---- operations a physics scene replaces ----
    // Without physics: updateAll, the broadphase marks cleared, the moving collidables
    // entered into the dynamic grid again and their ground contacts reported. dt in
    // seconds. A replacement runs the objects' updates through updateAll too.
    virtual void step(float dtSeconds);
    // The contacts of a with b (swept test, or a's model against b's water surface),
    // told to both with the normals turned for b; at most kContactSoftLimit of them.
    void collidePair(SceneObject& a, SceneObject& b) override;

    // ---- objects ----
    // The object loops: updateAll and animateAll give every object of the table exactly
    // one turn, in table order, objects added meanwhile included. Objects may leave
    // during a loop, themselves or others, through leaveScene or removeObject: an object
    // that has not had its turn yet still gets it, none gets a second one, and one that
    // left before its turn gets none. The loops are not reentrant: a loop started from
    // inside a running one does nothing.

    // Takes the object into the next slot; a SUN becomes the sun, a WATER_REF joins the
    // reflective waters while fewer than kMaxReflectiveWaters are listed, a dynamic
    // collidable joins the collidables. False when the table is full: `object` then stays
    // with the caller.
    [[nodiscard]] bool addObject(std::unique_ptr<SceneObject>& object) override;
    // Hands the object of that slot back; another object moves into the slot (and the
    // last collidable into its collidable slot), so order is not kept. Null for an index
    // outside the table. The object leaves both broadphase grids and the cull tree's
    // leaves, so nothing of the Scene points at it any more; its indices become -1. The
    // caller owns it and may delete it at once: one that removes itself and drops the
    // result must return at once.
    std::unique_ptr<SceneObject> removeObject(std::int32_t objectIndex);
    // removeObject of the object's slot, the deletion held back while a loop runs (see
    // SceneServices).
    void leaveScene(SceneObject& object) override;
    // Every object's update, once per fixed step; dt in seconds.
    void updateAll(float dtSeconds);
    // Every object's animate, once per frame; dt in seconds.
    void animateAll(float dtSeconds);

    [[nodiscard]] std::int32_t objectCount() const { return objectCount_; }
    // Null outside 0 .. objectCount() - 1.
    [[nodiscard]] SceneObject* object(std::int32_t index) const;
    [[nodiscard]] std::int32_t collidableCount() const { return collidableCount_; }
    [[nodiscard]] SceneObject* collidable(std::int32_t movingIndex) const;

    // ---- meshes (SceneServices) ----
    [[nodiscard]] mesh::Mesh* getMesh(std::string_view fileName) override;
    [[nodiscard]] mesh::MeshFacePoints* facePointsFor(const mesh::Mesh& cachedMesh) override;
    [[nodiscard]] const sys::ContentFolder& currentFolder() const override { return folder_; }
    // The folder that meshes and records are read from from now on.
    void setCurrentFolder(sys::ContentFolder folder) { folder_ = std::move(folder); }
    [[nodiscard]] float cullRatio() const override { return settings.cullRatio; }
    // A photo landscape, whose Scene holds a panorama backdrop.
    [[nodiscard]] bool hasPanorama() const override { return panorama != nullptr; }
    [[nodiscard]] d3dx::Vector3 eyePosition() const override { return eye; }
    [[nodiscard]] d3dx::Vector3 lightPosition() const override { return light.position; }
    // The device takes A8L8 textures, which projected shadows are drawn with.
    [[nodiscard]] bool shadowsPossible() const override { return shadowsPossible_; }
    [[nodiscard]] std::span<SceneObject* const> sceneObjects() const override {
        return {objectPointers_.data(), static_cast<std::size_t>(objectCount_)};
    }
    [[nodiscard]] std::span<SceneObject* const> movingCollidables() const override {
        return {collidables_.data(), static_cast<std::size_t>(collidableCount_)};
    }
    [[nodiscard]] ShadowBatch& shadowBatch() override { return shadowBatch_; }
    [[nodiscard]] bool particleEffects() const override { return settings.particleEffects; }
    [[nodiscard]] d3dx::Vector3 steadyWind() const override { return wind.direction * wind.speed; }
    [[nodiscard]] const SceneSettings& sceneSettings() const override { return settings; }
    [[nodiscard]] TerrainShadowValues terrainShadowValues() const override {
        return {shadowMapSize, shadowDarkness, shadowBias};
    }
    // The standard "watersplash.wav", once (see playSoundAt).
    void playSplashSound(d3dx::Vector3 positionM) override {
        playSoundAt(standardSoundIndices[static_cast<std::size_t>(StandardSound::WaterSplash)], positionM);
    }
    [[nodiscard]] const MeshCache& meshCache() const { return meshes_; }

    // ---- start points and thermals ----
    // Normalises the direction and appends; false (dropped) when the list is full or
    // there is no such list.
    bool addStartPoint(const StartPoint& point, std::int32_t list);
    // Normalises every start direction of the four lists, after they were written directly.
    void normalizeStartDirections();
    // Stores the column and adds its tube object; dropped once kMaxThermals are stored. A
    // tube mesh that cannot be built adds no object and the column stays stored.
    void addThermal(const ThermalColumn& column);
    [[nodiscard]] std::int32_t thermalCount() const { return thermalCount_; }
    [[nodiscard]] const ThermalColumn& thermal(std::int32_t index) const {
        return thermals_.at(static_cast<std::size_t>(index));
    }

    // ---- heights ----
    // Level of the first listed reflective water whose rectangle holds (x, z) strictly;
    // 0 where none does.
    [[nodiscard]] float waterHeightAt(d3dx::Vector3 point) const;
    // The higher of ground and water; the ground wins a tie. Flat ground at 0 without a
    // ground grid.
    [[nodiscard]] float surfaceHeightAt(float x, float z) const;
    // Raises y to at least kMinHeightAboveSurfaceM above the surface.
    void clampAboveSurface(d3dx::Vector3& point) const;
    // Top of the collision shapes of the STANDARD objects registered in the static grid's
    // cell of (x, z), probed upward from the point; the last such object containing the
    // probe decides. 0 beside the grid or above no such object.
    [[nodiscard]] float roofHeightAt(d3dx::Vector3 point) const;
    // True when B, moved along the plane's normal onto the plane, lies closer than
    // rA + rB to A.
    [[nodiscard]] static bool projectedSpheresOverlap(const d3dx::Plane& plane, d3dx::Vector3 a, float radiusA,
                                                      d3dx::Vector3 b, float radiusB);

    // ---- level sounds (scene_sounds.cpp) ----
    // Appends a record for `fileName` and answers its index. With a sound system the file
    // is loaded from the "sounds" folder below the current folder as a 3-D sound at the
    // effects volume; a file that does not load leaves the record without a sound.
    // -1, changing nothing, once kMaxSceneSounds are held or for a name longer than
    // sys::kMaxNameLength.
    [[nodiscard]] std::int32_t addSceneSound(std::string_view fileName);
    // The sound list of a scene file: a keyword and a count, then per sound its name and
    // kSoundRecordWords words of values. A refused sound's words are read and dropped; a
    // list that ends inside a record ends there, that record inactive. Then
    // loadStandardSounds.
    void readSoundList(sys::TokenReader& in);
    // addSceneSound of the four kStandardSoundFiles into standardSoundIndices.
    void loadStandardSounds();
    // Plays that record's sound once at `positionM`; nothing for an index outside the
    // table, a record without a sound, or a sound still playing.
    void playSoundAt(std::int32_t index, d3dx::Vector3 positionM);
    // Once per frame with the listener's place: every active sound is placed at the
    // nearest point of its volume and, within kAmbientHearingRangeM of it, set to the
    // effects volume and started, looped or after its countdown of in-range, not-playing
    // time; farther away it is stopped.
    void updateAmbientSounds(d3dx::Vector3 listenerM, std::int32_t elapsedMs);
    // Writes the sound volumes (0..100, 0 when sound is off) into the Scene's settings and
    // sets every level sound to the effects volume at once.
    void setSoundVolumes(std::int32_t effectsVolume, std::int32_t engineVolume);
    [[nodiscard]] std::int32_t sceneSoundCount() const { return static_cast<std::int32_t>(sounds_.size()); }
    // Null outside 0 .. sceneSoundCount() - 1.
    [[nodiscard]] SceneSound* sceneSound(std::int32_t index) const;

    // ---- the frame (scene_frame.cpp, scene_reflection.cpp, scene_environment.cpp) ----
    // Draws the whole scene for one camera with the projection the caller has set, inside
    // the caller's begin-scene and end-scene: animation, fog and light, culling, the
    // sorted opaque and blended lists, the ground, the water reflection (every listed
    // water is told the reflection texture, or none), the sun's occlusion test and the
    // objects. `direction` is the unit vector from the eye toward the target. Every state
    // a pass changes on the way is put back when it ends.
    void renderView(DrawLayer& layer, const d3dx::Matrix& view, d3dx::Vector3 eyePosition,
                    d3dx::Vector3 targetPosition, d3dx::Vector3 direction);
    // The six faces of the cube environment map around the point, each a nested frame at
    // half the view distance without the sun, the thermal tubes and the water reflection.
    // Called outside any begin-scene and end-scene (each face has its own). S_OK, also
    // without a cube target (nothing is drawn); a failing step ends the render with its
    // code, every state put back.
    [[nodiscard]] Status renderCubeEnvironment(DrawLayer& layer, d3dx::Vector3 point);
    // The same for one 120-degree view from the point toward `viewTarget` into the 2-D
    // environment texture.
    [[nodiscard]] Status renderEnvView(DrawLayer& layer, d3dx::Vector3 point, d3dx::Vector3 viewTarget,
                                       d3dx::Vector3 up);

    // ---- parts made by the loader ----
    // Also tells the wind model which ground it measures heights from.
    void setGroundGrid(std::unique_ptr<GroundGrid> grid);
    [[nodiscard]] GroundGrid* groundGrid() const { return groundGrid_.get(); }

    [[nodiscard]] SceneObject* sun() const { return sun_; }
    [[nodiscard]] std::int32_t reflectiveWaterCount() const { return reflectiveWaterCount_; }
    [[nodiscard]] SceneObject* reflectiveWater(std::int32_t index) const;
    // The water interface of that listed water (its level, rectangle and reflection
    // texture); null outside the list or for a water that offers none.
    [[nodiscard]] WaterSurface* reflectiveWaterSurface(std::int32_t index) const;
    [[nodiscard]] gfx::Device& device() const { return graphics.device.device; }
    [[nodiscard]] const image::DeviceContext& deviceContext() const { return graphics.device; }
    // Where the meshes the Scene's objects build take their textures from.
    [[nodiscard]] mesh::TextureSource& textureSource() const { return graphics.textures; }

    // ---- landscape values, written by the loader ----
    // Lowest corner and extent of the box the cull tree covers.
    d3dx::Vector3 boxOrigin{-1000.0f, -1.0f, -1000.0f};
    d3dx::Vector3 boxSize{2000.0f, 1000.0f, 2000.0f};
    // x and z of the broadphase grids' lowest corner, their x and z extent, and their
    // columns and rows.
    d3dx::Vector2 gridOrigin{-2000.0f, -2000.0f};
    d3dx::Vector2 gridSize{4000.0f, 4000.0f};
    std::int32_t gridColumns = 100;
    std::int32_t gridRows = 100;
    // Clip distances of every projection that draws the scene, metres.
    float nearClip = 0.2f;
    float farClip = 10000.0f;
    // Far plane of the view-frustum test.
    float viewDistance = 2000.0f;
    // Half the diagonal of the terrain's x/z extent, and 1.25 times its square.
    float landscapeRadius = 5000.0f;
    float landscapeRadiusMeasure = 5000.0f * 5000.0f;
    // The camera's vertical field of view, written with its projection, and the second
    // angle the panorama path writes.
    float fieldOfViewRad = 0.7853982f;
    float secondAngleRad = 0.7853982f;
    // Chosen by the aircraft's category.
    std::array<StartPointList, kStartLists> startLists{};
    // Set by the match from the custom start settings.
    StartPoint specialStartPoint{};
    // The thermal tubes are drawn only while set.
    bool showThermals = false;
    WindModel wind;

    // ---- the frame's lists and camera, rebuilt every frame ----
    // Capacity kMaxSceneObjects each, reserved once: filling them never allocates.
    std::vector<SceneObject*> opaqueList;
    std::vector<SceneObject*> blendedList;
    std::vector<SceneObject*> reflectedOpaqueList;
    std::vector<SceneObject*> reflectedBlendedList;
    std::vector<SceneObject*> visibleSplatTiles;
    d3dx::Matrix viewMatrix = d3dx::matrixIdentity();
    d3dx::Vector3 eye{};
    d3dx::Vector3 target{};
    d3dx::Vector3 viewDirection{0.0f, 0.0f, 1.0f};

    std::unique_ptr<CullTreeNode> cullTree;
    std::unique_ptr<BroadphaseGrid> staticGrid;
    std::unique_ptr<BroadphaseGrid> dynamicGrid;
    // "shadowmap.jpg" of the terrain folder.
    std::unique_ptr<image::Texture> terrainShadowTexture;

    // ---- light, fog, background and shadow values ----
    std::uint32_t fogColour = 0xFFCCCCEE;
    float fogStart = 3000.0f;
    float fogEnd = 9000.0f;
    // Clear colour of the water reflection when asked; the clouds read it with the fog.
    std::uint32_t backgroundColour = 0;
    std::uint32_t ambientColour = 0xFF777777;
    SceneLight light;
    std::int32_t shadowMapSize = 256;
    std::int32_t shadowDarkness = 96;
    std::int32_t shadowBias = 0;

    SceneRenderTargets targets;
    SceneSettings settings;
    // The water reflection is cleared to the background colour (the aircraft preview).
    bool clearReflectionWithBackground = false;

    // The emitter bullets borrow to puff smoke where they hit: it never emits by itself and
    // is not in the object table; its particles are.
    [[nodiscard]] ParticleEmitter& bulletSmoke() const { return *bulletSmoke_; }
    // Filled and read by the match's cameras, one per player slot.
    std::array<PlayerCameraRecord, kPlayerCameraRecords> playerCameras{};
    // Made by the terrain loader; none until then.
    std::unique_ptr<SplatRenderer> splatRenderer;
    // Only in a photo landscape.
    std::unique_ptr<PanoramaBackdrop> panorama;
    // "bulletmesh.x", given by the flight screen; without it no bullet is fired.
    std::unique_ptr<mesh::Mesh> bulletMesh;
    // Set by the loader; not owned.
    sound::SoundSystem* soundSystem = nullptr;
    // Level sounds of "bulletHit.wav", "watersplash.wav", "breakage.wav" and
    // "minorbreakage.wav"; -1 until loaded.
    std::array<std::int32_t, kStandardSounds> standardSoundIndices{-1, -1, -1, -1};

private:
    template <typename Visit>
    void runObjectLoop(Visit visit);
    void moveSlot(std::int32_t from, std::int32_t to);
    void listSpecialObject(SceneObject& object);
    void unlistSpecialObject(const SceneObject& object);
    void removeCollidable(SceneObject& object);
    void unlinkFromStructures(SceneObject& object);
    void reportGroundContacts(SceneObject& object);
    void createBulletSmoke();
    void releaseSceneSounds();

    SceneGraphics graphics;
    sys::ContentFolder folder_;
    MeshCache meshes_;
    // The owners, and the same objects as plain pointers for those who only look.
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<SceneObject*> objectPointers_;
    std::int32_t objectCount_ = 0;
    // While a loop runs, slots below visitedEnd_ hold the objects that have had their
    // turn and the slots from it on those still waiting; removals keep it so.
    bool loopRunning_ = false;
    std::int32_t visitedEnd_ = 0;
    // Objects that left during the running loop, deleted when it ends.
    std::vector<std::unique_ptr<SceneObject>> departed_;
    std::vector<SceneObject*> collidables_;
    std::int32_t collidableCount_ = 0;
    std::array<ThermalColumn, kMaxThermals> thermals_{};
    std::int32_t thermalCount_ = 0;
    std::unique_ptr<GroundGrid> groundGrid_;
    ShadowBatch shadowBatch_;
    bool shadowsPossible_ = false;
    SceneObject* sun_ = nullptr;
    std::array<SceneObject*, kMaxReflectiveWaters> reflectiveWaters_{};
    // The water surface of each listed water; null for one that offers none.
    std::array<WaterSurface*, kMaxReflectiveWaters> waterSurfaces_{};
    std::int32_t reflectiveWaterCount_ = 0;
    CollisionContacts contacts_;
    std::unique_ptr<ParticleEmitter> bulletSmoke_;
    // Capacity kMaxSceneSounds, reserved once.
    std::vector<std::unique_ptr<SceneSound>> sounds_;
};

}  // namespace world
