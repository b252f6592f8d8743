#pragma once
// Base of every object placed in a Scene: terrain pieces, sky, sun, clouds, water,
// scenery meshes, trees, windmills, decals, particles and every physical part of an
// aircraft. Its virtual operations are the only way the Scene, the frame, the cull tree,
// the broadphase grids and the physics act on an object. The base itself is the object
// of type STANDARD: a mesh from the Scene's mesh cache, placed by position, three angles
// and scale, drawn with its own lighting, alpha and culling switches and colliding
// through the shape file beside its mesh. Objects belong to their Scene and are used
// from the main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/mesh/face_sorter.h"
#include "engine/mesh/mesh.h"
#include "engine/sys/content_path.h"
#include "engine/sys/token_reader.h"
#include "platform/base/status.h"
#include "platform/d3dx/math.h"
#include "world/collision/collision_model.h"
#include "world/scene/draw_layer.h"
#include "world/objects/object_record.h"
#include "world/objects/object_types.h"
#include "world/shadows/shadow_raster_set.h"
#include "world/shadows/shadow_texture_set.h"

namespace gfx {
class BaseTexture;
}

namespace world {

class CullFrustum;
class SceneServices;

// Scale components are raised to this when the world matrix is built.
inline constexpr float kMinObjectScale = 0.05f;

class SceneObject {
public:
    // A STANDARD object with no mesh: bounding sphere at the origin with radius 1.
    SceneObject();
    // The same with the mesh's bounding sphere; the mesh stays the cache's.
    explicit SceneObject(mesh::Mesh* model);
    // Releases the collision model, the shadow sets and the face sorter; never the mesh.
    virtual ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    // ---- virtual operations, in the order subclasses follow ----
    // The mesh with the object's switches; every switch it sets is undone afterwards.
    virtual void drawGeometry(DrawLayer& layer);
    // When visible: normal renormalisation for scaled objects, the geometry, the object's
    // own shadow and the shadows projected onto it. True when it drew.
    virtual bool draw(DrawLayer& layer);
    virtual void drawOwnShadowMaps(DrawLayer& layer);
    // A caster's silhouette seen from the light into the raster of its shadow level, and
    // the raster into that level's texture; at most once until the owner clears the
    // level's flag. Needs both shadow sets, a level, a mesh and a scene.
    virtual void renderShadowMap(DrawLayer& layer);
    virtual void drawOwnShadow(DrawLayer& layer);
    // The shadows of the scene's moving casters onto this receiver, each drawn on the
    // receiver's triangles inside the caster's shadow column; every state set for them is
    // undone afterwards. Needs a scene, a mesh and a shadow level of its own.
    virtual void projectShadows(DrawLayer& layer);
    // Stage 0 for a projected shadow: the texture, looked up through `textureMatrix` from
    // the camera-space position, clamped, without mip levels, modulated by the diffuse colour.
    virtual void setShadowStages(DrawLayer& layer, const d3dx::Matrix& textureMatrix, gfx::BaseTexture* texture);
    // Stage 0 back to its usual set-up.
    virtual void resetShadowStages(DrawLayer& layer);
    // The mesh mirrored in `mirrorPlane`, for the water reflection pass, whose culling is
    // clockwise.
    virtual void drawReflected(DrawLayer& layer, const d3dx::Plane& mirrorPlane);
    virtual void distanceFade();
    // Every fixed step, for dynamic objects only; dt in seconds.
    virtual void update(float dtSeconds);
    // Once per frame, for every object; dt in seconds.
    virtual void animate(float dtSeconds);
    // False when this object or the other is excluded from pairing this step.
    [[nodiscard]] virtual bool canCollideWith(const SceneObject& other) const;
    // This step's contacts with `other` (null for the ground and water); normals point
    // from the other object toward this one.
    virtual void onCollision(const CollisionContacts& contacts, SceneObject* other);
    // View culling of the bounding sphere; runs at most once per frame (the frame clears
    // viewCulled), so an object reached through several cull-tree leaves is tested once.
    // An object without a mesh is never visible.
    virtual void frustumCull(const CullFrustum& frustum);
    // Culling for the view mirrored by `mirror` in the water plane `clipPlane`, at most
    // once per frame; an object beyond the cull ratio is not visible there and is tried
    // again on the next call.
    virtual void reflectionCull(const CullFrustum& frustum, const d3dx::Matrix& mirror, const d3dx::Plane& clipPlane);
    // distanceKey from the eye; objects beyond the Scene's cull ratio are hidden.
    virtual void updateDistanceKey(d3dx::Vector3 eye);
    // shadowLod from distanceKey: 0 nearest .. 3, -1 too far for a shadow.
    virtual void selectShadowLod();
    // Whether the column of some other caster of the scene reaches one of this object's
    // triangles; false when the scene's shadows are not possible.
    [[nodiscard]] virtual bool isShadowed();
    // Takes the mesh (or none) and its unscaled bounding sphere.
    virtual void setModel(mesh::Mesh* model);
    // worldMatrix = scale x rotation x translation, and the world bounding sphere.
    virtual void updateWorldMatrix();
    // Rotation and translation without scale.
    [[nodiscard]] virtual d3dx::Matrix rotationMatrix() const;
    // Once on every object after the whole landscape has loaded.
    virtual void afterLoad();
    // Appends the record (no line end); nothing when writesRecord is clear.
    virtual void writeObjectRecord(RecordWriter& out) const;
    // Reads the record after its type name and prepares the object: mesh, placement,
    // collision model, face sorter. A model named "NULL" (any case) is no mesh and is not
    // looked up; the name is kept for writing. A refused record (E_FAIL, the reason in
    // `error`) leaves the object as it was. The owning scene is set by the caller afterwards.
    [[nodiscard]] virtual Status readObjectRecord(sys::TokenReader& in, SceneServices& sceneServices,
                                                  std::string& error);
    // The collision model from the shape file beside the mesh in `folder`, else the box
    // of the mesh bounds, scaled and placed; without a mesh `out` is left as it is.
    virtual void loadCollisionModel(std::unique_ptr<CollisionModel>& out, const sys::ContentFolder& folder,
                                    std::string_view modelName, const mesh::Mesh* model);

    // A face sorter over the face points the Scene keeps for the mesh, given the world
    // matrix of now (later moves are not passed on). Without a mesh or face points the
    // old sorter is still dropped and none is made.
    void createFaceSorter(SceneServices& sceneServices);

    // distanceKey over boundRadiusSq, the ratio every distance rule compares; a zero
    // radius counts as infinitely far unless the eye sits on the centre.
    [[nodiscard]] float distanceRatio() const;
    // The shared record's values as the object holds them.
    [[nodiscard]] BaseRecord baseRecord() const;
    void applyBaseRecord(const BaseRecord& record);

    // ---- fields ----
    // Row-vector local-to-world transform; the translation is the fourth row.
    d3dx::Matrix worldMatrix = d3dx::matrixIdentity();
    // World bounding sphere.
    d3dx::Vector3 boundCentre{};
    float boundRadius = 1.0f;
    float boundRadiusSq = 1.0f;
    ObjectType type = ObjectType::Standard;
    // The drawn mesh, owned by the Scene's mesh cache.
    mesh::Mesh* mesh = nullptr;
    // The drawn mesh's own bounds (mesh coordinates), kept with the mesh so that the cull
    // tree can place terrain pieces by their box rather than their sphere.
    MeshBounds meshBounds;
    // Back-to-front face order for blended objects.
    std::unique_ptr<mesh::FaceSorter> faceSorter;
    // Null for objects that never collide.
    std::unique_ptr<CollisionModel> collisionModel;
    // Slots kept by the Scene: the object table and the moving-collidable list.
    std::int32_t objectIndex = -1;
    std::int32_t movingIndex = -1;

    // Moves by itself: culled and collided one by one, kept out of the cull tree and the
    // static grid; update runs for it every fixed step.
    bool dynamic = false;
    bool collidable = true;
    bool alphaBlend = false;
    // Alpha test with reference 1, passing at or above it.
    bool alphaTest = false;
    // Faces re-sorted back to front before each draw.
    bool faceSorted = false;
    // Per-frame results, cleared by the frame before culling.
    bool visible = false;
    bool viewCulled = false;
    bool reflectionVisible = false;
    bool reflectionCulled = false;
    // Squared distance from the eye to boundCentre: the render lists' sort key.
    float distanceKey = 0.0f;
    // Lighting stays on while drawing; when clear it is switched off for this object.
    bool lit = true;
    bool twoSided = false;
    bool specular = false;
    // Set by the flight code to keep a body from being drawn; the base does not read it.
    bool hidden = false;
    // Shadow detail level of this frame, 0 to 3, -1 for none.
    std::int32_t shadowLod = -1;
    std::unique_ptr<ShadowRasterSet> shadowRasters;
    std::unique_ptr<ShadowTextureSet> shadowTextures;
    float shadowRadius = 0.0f;
    // Local reference point from which physics bodies place shadowCentre.
    d3dx::Vector3 localPivot{};
    d3dx::Vector3 shadowCentre{};
    bool receivesShadows = true;
    bool castsShadows = true;

    // Broadphase marks: gridTested = already paired with the object whose query is running;
    // gridDone = this object's own query has run this step.
    bool gridTested = false;
    bool gridDone = false;
    bool noCollide = false;
    // Clamped cell range under which the object was last registered in a broadphase grid;
    // -1 until then.
    std::int32_t gridColMin = -1;
    std::int32_t gridColMax = -1;
    std::int32_t gridRowMin = -1;
    std::int32_t gridRowMax = -1;
    // Leaves of a cull tree whose chains hold this object, counted by cullNodeAddObject, so
    // that removing an object from its Scene knows whether the tree must let go of it.
    std::int32_t cullTreeEntries = 0;

    // The owning scene, set by whoever adds the object.
    SceneServices* scene = nullptr;
    // The mesh file name as the record gave it; empty for none.
    std::string modelName;
    d3dx::Vector3 position{};
    // Yaw, pitch and roll in radians, as the world matrix applies them.
    d3dx::Vector3 rotation{};
    d3dx::Vector3 scale{1.0f, 1.0f, 1.0f};
    // Some scale component differs from 1: normals are renormalised while drawing.
    bool scaled = false;
    // Carried from record to record; nothing else depends on them.
    bool terFlag = true;
    float terValue = 0.0f;
    // Clear for objects another object creates (a windmill's rotor): not written back.
    bool writesRecord = true;
};

}  // namespace world
