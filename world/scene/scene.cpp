/*
 * Owns the objects of a landscape and keeps the tables pointing at them in step while objects are
 * added, updated and removed. Objects fill the first objectCount_ slots without gaps and know
 * their slot by objectIndex; those listed as moving and collidable also know their place in
 * collidables_ by movingIndex. removeObject takes an object out of every table, and leaveScene
 * does so while updateAll or animateAll may be running. step updates the objects, refreshes the
 * dynamic grid and then reports ground contacts, using contacts_ as scratch shared with
 * collidePair. The height queries read the ground grid, the reflective waters and the static grid.
 */
#include "world/scene/scene.h"

#include <algorithm>
#include <cmath>

#include "world/objects/thermal_object.h"
#include "world/scene/water_surface.h"

namespace world {
namespace {

bool isWater(const SceneObject& object) {
    return object.type == ObjectType::Water || object.type == ObjectType::WaterRef;
}

bool movesAndCollides(const SceneObject& object) { return object.dynamic && object.collidable; }

std::size_t slot(std::int32_t index) { return static_cast<std::size_t>(index); }

// The room is taken once, so filling a list up to this number allocates nothing during a frame.
std::vector<SceneObject*> reservedList(std::int32_t capacity) {
    std::vector<SceneObject*> list;
    list.reserve(slot(capacity));
    return list;
}

}  // namespace

Scene::Scene(const SceneSettings& sceneSettings, SceneGraphics sceneGraphics, sys::ContentFolder folder)
    : opaqueList(reservedList(kMaxSceneObjects)),
      blendedList(reservedList(kMaxSceneObjects)),
      reflectedOpaqueList(reservedList(kMaxSceneObjects)),
      reflectedBlendedList(reservedList(kMaxSceneObjects)),
      visibleSplatTiles(reservedList(kMaxVisibleSplatTiles)),
      settings(sceneSettings),
      graphics(sceneGraphics),
      folder_(std::move(folder)),
      meshes_(sceneGraphics.device.device, sceneGraphics.textures),
      objects_(slot(kMaxSceneObjects)),
      objectPointers_(slot(kMaxSceneObjects), nullptr),
      collidables_(slot(kMaxSceneObjects), nullptr) {
    departed_.reserve(slot(kMaxSceneObjects));
    shadowBatch_.shadowBatchInit();
    // A batch without its buffer draws no shadows; that is no reason to refuse the Scene.
    (void)shadowBatch_.shadowBatchCreate(graphics.device.device);
    shadowsPossible_ = shadowTexturesSupported(graphics.device);
    createReflectionTarget(targets, graphics.device, settings);
    createCubeEnvTarget(targets, graphics.device, settings);
    createEnvMapTarget(targets, graphics.device, settings);
    targets.environmentPass = false;
    createBulletSmoke();
    sounds_.reserve(slot(kMaxSceneSounds));
}

// Short puffs rising from where a bullet struck, drifting with the wind; the bullets
// spawn them, so the emitter has no interval of its own.
void Scene::createBulletSmoke() {
    bulletSmoke_ = emitterCreate(graphics.device.device, graphics.textures);
    ParticleEmitter& smoke = *bulletSmoke_;
    // Without its texture the quad may be missing: the puffs are then not drawn.
    (void)smoke.buildBillboard("bulletSmoke.qxi", folder_);
    smoke.textureName = "bulletSmoke.qxi";
    smoke.setParticleAge(0.4f, 0.45f);
    smoke.fadeFraction = 0.2f;
    smoke.startScaleMin = 0.1f;
    smoke.startScaleMax = 0.12f;
    smoke.endScaleMin = 0.3f;
    smoke.endScaleMax = 0.35f;
    smoke.spinMinDeg = 0.0f;
    smoke.spinMaxDeg = 0.0f;
    smoke.slowing = 0.0f;
    smoke.gravity = {0.0f, 0.0f, 0.0f};
    smoke.windDrift = true;
    smoke.setParticleSpeed(4.0f, 5.0f);
    smoke.setEmitDirection({0.0f, 1.0f, 0.0f}, 0.0f, 10.0f);
    smoke.intervalS = 0.0f;
    smoke.scene = this;
}

// The order matters: the objects go first, while the meshes, grids and ground they may point at
// still exist, and the mesh cache may only be cleared once no object uses its meshes.
Scene::~Scene() {
    departed_.clear();
    std::fill(objectPointers_.begin(), objectPointers_.end(), nullptr);
    for (auto& object : objects_) object.reset();
    objectCount_ = 0;
    opaqueList.clear();
    blendedList.clear();
    reflectedOpaqueList.clear();
    reflectedBlendedList.clear();
    visibleSplatTiles.clear();
    std::fill(collidables_.begin(), collidables_.end(), nullptr);
    collidableCount_ = 0;
    sun_ = nullptr;
    reflectiveWaters_.fill(nullptr);
    waterSurfaces_.fill(nullptr);
    reflectiveWaterCount_ = 0;
    cullTree.reset();
    meshes_.clear();
    // The wind holds a plain pointer to the grid, so it must let go before the grid is deleted.
    wind.setGroundGrid(nullptr);
    groundGrid_.reset();
    terrainShadowTexture.reset();
    targets.release();
    splatRenderer.reset();
    staticGrid.reset();
    dynamicGrid.reset();
    panorama.reset();
    bulletSmoke_.reset();
    bulletMesh.reset();
    releaseSceneSounds();
    shadowBatch_.shadowBatchRelease();
}

// ---- objects ----

bool Scene::addObject(std::unique_ptr<SceneObject>& object) {
    // A refused object stays with the caller, whose pointer is left untouched; on success that
    // pointer is emptied and the Scene owns the object.
    if (!object || objectCount_ >= kMaxSceneObjects) return false;
    SceneObject& added = *object;
    listSpecialObject(added);
    added.objectIndex = objectCount_;
    objects_[slot(objectCount_)] = std::move(object);
    objectPointers_[slot(objectCount_)] = &added;
    ++objectCount_;
    // The flags are read at this moment only: setting them after the object was added does not
    // list it here. There is a slot for every object, so this list needs no limit check of its
    // own.
    if (movesAndCollides(added)) {
        added.movingIndex = collidableCount_;
        collidables_[slot(collidableCount_)] = &added;
        ++collidableCount_;
    }
    return true;
}

void Scene::listSpecialObject(SceneObject& object) {
    if (object.type == ObjectType::Sun) {
        // With several suns the last one added is kept.
        sun_ = &object;
    } else if (object.type == ObjectType::WaterRef && reflectiveWaterCount_ < kMaxReflectiveWaters) {
        reflectiveWaters_[slot(reflectiveWaterCount_)] = &object;
        // Null if the object has no WaterSurface side. The entry is stored all the same, so both
        // arrays keep the same indices and readers check for null.
        waterSurfaces_[slot(reflectiveWaterCount_)] = dynamic_cast<WaterSurface*>(&object);
        ++reflectiveWaterCount_;
    }
}

// A removed object may be deleted by the caller at once: nothing may keep pointing at it.
void Scene::unlistSpecialObject(const SceneObject& object) {
    if (sun_ == &object) sun_ = nullptr;
    for (std::int32_t i = 0; i < reflectiveWaterCount_; ++i) {
        if (reflectiveWaters_[slot(i)] != &object) continue;
        // Shifting keeps the order of adding, which decides between overlapping waters in
        // waterHeightAt. With three waters, removing index 0 moves 1 to 0 and 2 to 1, and then
        // slot 2 is cleared.
        for (std::int32_t j = i + 1; j < reflectiveWaterCount_; ++j) {
            reflectiveWaters_[slot(j - 1)] = reflectiveWaters_[slot(j)];
            waterSurfaces_[slot(j - 1)] = waterSurfaces_[slot(j)];
        }
        --reflectiveWaterCount_;
        reflectiveWaters_[slot(reflectiveWaterCount_)] = nullptr;
        waterSurfaces_[slot(reflectiveWaterCount_)] = nullptr;
        return;
    }
}

// By the list itself rather than the object's flags, which the flight code may have
// changed since the object was added.
void Scene::removeCollidable(SceneObject& object) {
    const std::int32_t index = object.movingIndex;
    // Comparing the pointer as well guards against an index that no longer belongs to this object,
    // which would take out another one.
    if (index < 0 || index >= collidableCount_ || collidables_[slot(index)] != &object) return;
    --collidableCount_;
    SceneObject* last = collidables_[slot(collidableCount_)];
    // The last entry fills the gap: of five, removing index 1 puts entry 4 there with movingIndex
    // 1. If the object is itself the last, it is written over itself, which is why the slot is
    // cleared only afterwards.
    collidables_[slot(index)] = last;
    last->movingIndex = index;
    collidables_[slot(collidableCount_)] = nullptr;
}

// Grid cells and cull-tree leaves only point at their objects: an object the caller may
// delete at once must leave them all.
void Scene::unlinkFromStructures(SceneObject& object) {
    if (staticGrid) staticGrid->gridRemove(object);
    if (dynamicGrid) dynamicGrid->gridRemove(object);
    if (cullTree) cullTreeRemoveObject(*cullTree, object);
}

// Moves the object of one slot into another, empty one.
void Scene::moveSlot(std::int32_t from, std::int32_t to) {
    // Without this, a move onto itself would clear the pointer it had just set.
    if (from == to) return;
    objects_[slot(to)] = std::move(objects_[slot(from)]);
    objectPointers_[slot(to)] = objects_[slot(to)].get();
    objectPointers_[slot(from)] = nullptr;
    objects_[slot(to)]->objectIndex = to;
}

std::unique_ptr<SceneObject> Scene::removeObject(std::int32_t objectIndex) {
    if (objectIndex < 0 || objectIndex >= objectCount_) return nullptr;
    std::unique_ptr<SceneObject> removed = std::move(objects_[slot(objectIndex)]);
    objectPointers_[slot(objectIndex)] = nullptr;
    removeCollidable(*removed);
    unlistSpecialObject(*removed);
    unlinkFromStructures(*removed);
    // From here on objectCount_ is also the slot of the table's last object, or of the hole itself
    // if that was the last.
    --objectCount_;
    if (loopRunning_ && objectIndex < visitedEnd_) {
        // A hole among the objects that have had their turn: the last of them fills it and
        // the last object of the table, still waiting (or gone with the hole), takes its
        // place at the front of those waiting.
        --visitedEnd_;
        // With 6 objects, visitedEnd_ at 4 and slot 1 removed: visitedEnd_ becomes 3, slot 3 moves
        // to 1 and slot 5 moves to 3. Slots 0 to 2 have had their turn and slots 3 and 4 still
        // wait, so no object is skipped or visited twice.
        moveSlot(visitedEnd_, objectIndex);
        // The two are equal when no object is waiting; the slot just vacated is then simply the
        // end of the table.
        if (objectCount_ != visitedEnd_) moveSlot(objectCount_, visitedEnd_);
    } else {
        // The hole is among those waiting, which the last object joins.
        if (objectCount_ != objectIndex) moveSlot(objectCount_, objectIndex);
    }
    // With -1 a later leaveScene or removeCollidable finds the index out of range and does
    // nothing.
    removed->objectIndex = -1;
    removed->movingIndex = -1;
    return removed;
}

void Scene::leaveScene(SceneObject& object) {
    const std::int32_t index = object.objectIndex;
    if (index < 0 || index >= objectCount_ || objects_[slot(index)].get() != &object) return;
    std::unique_ptr<SceneObject> removed = removeObject(index);
    // The object may be the one whose update is running, so its deletion waits until the loop is
    // over. Outside a loop `removed` deletes it when this function returns.
    if (loopRunning_) {
        departed_.push_back(std::move(removed));
    }
}

SceneObject* Scene::object(std::int32_t index) const {
    return index >= 0 && index < objectCount_ ? objects_[slot(index)].get() : nullptr;
}

SceneObject* Scene::collidable(std::int32_t movingIndex) const {
    return movingIndex >= 0 && movingIndex < collidableCount_ ? collidables_[slot(movingIndex)] : nullptr;
}

SceneObject* Scene::reflectiveWater(std::int32_t index) const {
    return index >= 0 && index < reflectiveWaterCount_ ? reflectiveWaters_[slot(index)] : nullptr;
}

WaterSurface* Scene::reflectiveWaterSurface(std::int32_t index) const {
    return index >= 0 && index < reflectiveWaterCount_ ? waterSurfaces_[slot(index)] : nullptr;
}

template <typename Visit>
void Scene::runObjectLoop(Visit visit) {
    // A loop started from inside a visit does nothing, as both would share visitedEnd_.
    if (loopRunning_) return;
    loopRunning_ = true;
    visitedEnd_ = 0;
    // The count is read again each time: emitters add their particles during the loop.
    while (visitedEnd_ < objectCount_) {
        SceneObject& next = *objects_[slot(visitedEnd_)];
        // Counted as visited before its turn: if the object leaves during its own visit,
        // removeObject puts a waiting one into its slot, and that one is still reached.
        ++visitedEnd_;
        visit(next);
    }
    // Cleared before the departed are deleted, so an object that one of their destructors sends
    // away is deleted at once instead of being queued.
    loopRunning_ = false;
    visitedEnd_ = 0;
    // One at a time, so that a destructor that takes another object out finds the list whole.
    while (!departed_.empty()) {
        std::unique_ptr<SceneObject> gone = std::move(departed_.back());
        departed_.pop_back();
        gone.reset();
    }
}

void Scene::updateAll(float dtSeconds) {
    runObjectLoop([dtSeconds](SceneObject& o) { o.update(dtSeconds); });
}

void Scene::animateAll(float dtSeconds) {
    runObjectLoop([dtSeconds](SceneObject& o) { o.animate(dtSeconds); });
}

// ---- stepping without physics ----

void Scene::step(float dtSeconds) {
    updateAll(dtSeconds);
    // Done after the update, so that objects added during it are reset as well.
    for (std::int32_t i = 0; i < objectCount_; ++i) {
        objects_[slot(i)]->gridTested = false;
        objects_[slot(i)]->gridDone = false;
    }
    if (dynamicGrid) {
        for (std::int32_t i = 0; i < collidableCount_; ++i) {
            // Out of the cells of the last step first, or every step would add it again.
            dynamicGrid->gridRemove(*collidables_[slot(i)]);
            dynamicGrid->gridInsert(*collidables_[slot(i)]);
        }
    }
    for (std::int32_t i = 0; i < collidableCount_; ++i) reportGroundContacts(*collidables_[slot(i)]);
}

void Scene::reportGroundContacts(SceneObject& object) {
    if (!object.collisionModel || !groundGrid_) return;
    // contacts_ still holds the result of the previous query, so the count is reset before each
    // use.
    contacts_.count = 0;
    if (groundGrid_->groundContacts(contacts_, *object.collisionModel) && contacts_.count > 0) {
        // The null partner stands for the ground, which is no SceneObject.
        object.onCollision(contacts_, nullptr);
    }
}

void Scene::collidePair(SceneObject& a, SceneObject& b) {
    if (&a == &b || !a.canCollideWith(b)) return;
    contacts_.count = 0;
    // Only `b` is checked for being water, so the water contacts are used when the water is passed
    // second.
    if (isWater(b)) {
        auto* water = dynamic_cast<WaterSurface*>(&b);
        if (!a.collisionModel || !water) return;
        water->waterContacts(contacts_, *a.collisionModel);
    } else if (a.collisionModel && b.collisionModel) {
        a.collisionModel->sweptCollide(*b.collisionModel, contacts_);
    }
    if (contacts_.count <= 0) return;
    contacts_.count = std::min(contacts_.count, kContactSoftLimit);
    a.onCollision(contacts_, &b);
    // Both objects get the same contacts, but `b` sees them from the other side: a normal of (0,
    // 1, 0) reaches it as (0, -1, 0). The flip is done in place, so it must wait until `a` has
    // been told.
    for (int i = 0; i < contacts_.count; ++i) contacts_.normals[slot(i)] = -contacts_.normals[slot(i)];
    b.onCollision(contacts_, &a);
}

// ---- meshes ----

mesh::Mesh* Scene::getMesh(std::string_view fileName) { return meshes_.getMesh(folder_, fileName); }

mesh::MeshFacePoints* Scene::facePointsFor(const mesh::Mesh& cachedMesh) { return meshes_.facePointsFor(cachedMesh); }

// ---- start points and thermals ----

bool Scene::addStartPoint(const StartPoint& point, std::int32_t list) {
    if (list < 0 || list >= kStartLists) return false;
    StartPointList& into = startLists[slot(list)];
    if (into.count >= kMaxStartPoints) return false;
    StartPoint& stored = into.points[slot(into.count)];
    stored = point;
    stored.direction = d3dx::vec3Normalize(point.direction);
    ++into.count;
    return true;
}

// Gives lists written directly, without addStartPoint, the unit directions and the bounded count
// that addStartPoint ensures.
void Scene::normalizeStartDirections() {
    for (StartPointList& list : startLists) {
        // The loader writes the counts straight from the file.
        list.count = std::clamp(list.count, 0, kMaxStartPoints);
        for (std::int32_t i = 0; i < list.count; ++i) {
            list.points[slot(i)].direction = d3dx::vec3Normalize(list.points[slot(i)].direction);
        }
    }
}

void Scene::addThermal(const ThermalColumn& column) {
    if (thermalCount_ >= kMaxThermals) return;
    thermals_[slot(thermalCount_)] = column;
    ++thermalCount_;
    std::unique_ptr<mesh::Mesh> tube;
    // The column is already counted, so it stays in the list even when its tube cannot be built.
    if (failed(buildThermalTube(tube, graphics.device.device, graphics.textures, column)) || !tube) return;
    std::unique_ptr<SceneObject> thermalObject = std::make_unique<ThermalObject>(*this, std::move(tube));
    thermalObject->updateWorldMatrix();
    thermalObject->scene = this;
    (void)addObject(thermalObject);
}

// ---- heights ----

float Scene::waterHeightAt(d3dx::Vector3 point) const {
    for (std::int32_t i = 0; i < reflectiveWaterCount_; ++i) {
        const WaterSurface* water = waterSurfaces_[slot(i)];
        // Where waters overlap, the one listed first answers. For a level plane (0, 1, 0, -12),
        // which means y - 12 = 0, the height is 12.
        if (water && water->waterRectangle().holds(point.x, point.z)) return -water->waterPlane().d;
    }
    return 0.0f;
}

float Scene::surfaceHeightAt(float x, float z) const {
    // A missing grid counts as ground at 0, and waterHeightAt also gives 0 away from water. Ground
    // at 7 with water at 12 gives 12; ground at -5 with no water gives 0.
    const float ground = groundGrid_ ? groundGrid_->groundHeightAt(x, z) : 0.0f;
    const float water = waterHeightAt({x, 0.0f, z});
    return water > ground ? water : ground;
}

void Scene::clampAboveSurface(d3dx::Vector3& point) const {
    const float lowest = surfaceHeightAt(point.x, point.z) + kMinHeightAboveSurfaceM;
    if (point.y <= lowest) point.y = lowest;
}

float Scene::roofHeightAt(d3dx::Vector3 point) const {
    if (!staticGrid) return 0.0f;
    const std::int32_t cell = staticGrid->cellOf(point.x, point.z);
    if (cell < 0) return 0.0f;
    const std::int32_t columns = staticGrid->columns();
    float roof = 0.0f;
    d3dx::Vector3 probe = point;
    // Cells are numbered row by row: with 10 columns, cell 23 is column 3 of row 2.
    for (ObjectListNode* node = staticGrid->cellObjects(cell % columns, cell / columns); node; node = node->next()) {
        SceneObject* candidate = node->object();
        if (!candidate || !candidate->collidable || !candidate->collisionModel ||
            candidate->type != ObjectType::Standard) {
            continue;
        }
        CollisionModel& model = *candidate->collisionModel;
        float stepM = model.radius();
        // An infinite radius would never halve below the limit.
        if (!model.containsPoint(probe) || !std::isfinite(stepM)) continue;
        // Jumps up by the radius, then halves the step each time, going up while inside the model
        // and down while outside, which closes in on its upper surface. From y 2 with radius 8 and
        // a roof at 5.2 the probe goes to 10, 6, 4, 5, 5.5, 5.25 and so on, until the step is 0.01
        // or less.
        probe.y += stepM;
        while (stepM > 0.01f) {
            stepM *= 0.5f;
            probe.y += model.containsPoint(probe) ? stepM : -stepM;
        }
        // The probe stays at this height, so the next object of the cell is tested from here and a
        // model that contains this point can raise the result further.
        roof = probe.y;
    }
    return roof;
}

bool Scene::projectedSpheresOverlap(const d3dx::Plane& plane, d3dx::Vector3 a, float radiusA, d3dx::Vector3 b,
                                    float radiusB) {
    const d3dx::Vector3 normal{plane.a, plane.b, plane.c};
    // Drops `b` along the normal onto the plane, which needs a normal of length 1. For the plane y
    // = 2 and `b` at (1, 7, 0) the distance is 5 and the foot point (1, 2, 0). `a` is used as
    // given, so it should already lie on the plane.
    const d3dx::Vector3 onPlane = b - normal * d3dx::planeDotCoord(plane, b);
    const float reach = radiusA + radiusB;
    // Comparing squares saves a square root. Spheres that only just touch do not count as
    // overlapping.
    return d3dx::vec3LengthSq(onPlane - a) < reach * reach;
}

// ---- parts made by the loader ----

void Scene::setGroundGrid(std::unique_ptr<GroundGrid> grid) {
    groundGrid_ = std::move(grid);
    // The assignment above has deleted the former grid, so the wind must get the new pointer
    // before it is used again; a null grid is passed on as null.
    wind.setGroundGrid(groundGrid_.get());
}

}  // namespace world
