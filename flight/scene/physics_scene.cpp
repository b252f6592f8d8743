#include "flight/scene/physics_scene.h"

#include <algorithm>
#include <utility>

namespace flight {
namespace {

// Only one physics scene at a time: ODE's handles are process-wide.
bool gPhysicsSceneExists = false;

constexpr dReal kGravityMps2 = -9.81;
constexpr dReal kWorldErp = 0.5;
constexpr dReal kWorldCfm = 0.009;
// A body at rest below these (m/s, rad/s) for this many steps falls asleep.
constexpr dReal kAutoDisableLinear = 0.2;
constexpr dReal kAutoDisableAngular = 0.5;
constexpr int kAutoDisableSteps = 20;
constexpr dReal kContactMaxCorrectingVel = 4.2;
constexpr dReal kContactSurfaceLayerM = 0.002;
// The mode the match's cameras start in: the cockpit.
constexpr std::int32_t kStartCameraMode = 3;

}  // namespace

PhysicsBody* asPhysicsBody(world::SceneObject* object) {
    if (!object) return nullptr;
    const world::ObjectType t = object->type;
    if (t != world::ObjectType::Body && t != world::ObjectType::Bullet && t != world::ObjectType::Missile) {
        return nullptr;
    }
    return dynamic_cast<PhysicsBody*>(object);
}

std::unique_ptr<PhysicsScene> PhysicsScene::physicsSceneCreate(const world::SceneSettings& settings,
                                                               world::SceneGraphics graphics, sys::ContentFolder folder,
                                                               std::string& error) {
    if (gPhysicsSceneExists) {
        error = "a physics scene exists already, and ODE serves one at a time";
        return nullptr;
    }
    return std::make_unique<PhysicsScene>(CreateKey{}, settings, graphics, std::move(folder));
}

PhysicsScene::PhysicsScene(CreateKey, const world::SceneSettings& settings, world::SceneGraphics graphics,
                           sys::ContentFolder folder)
    : Scene(settings, graphics, std::move(folder)) {
    gPhysicsSceneExists = true;
    dInitODE2(0);
    world_ = dWorldCreate();
    contactGroup_ = dJointGroupCreate(0);
    dWorldSetGravity(world_, 0, kGravityMps2, 0);
    dWorldSetERP(world_, kWorldErp);
    dWorldSetCFM(world_, kWorldCfm);
    dWorldSetAutoDisableFlag(world_, 1);
    dWorldSetAutoDisableLinearThreshold(world_, kAutoDisableLinear);
    dWorldSetAutoDisableAngularThreshold(world_, kAutoDisableAngular);
    dWorldSetAutoDisableSteps(world_, kAutoDisableSteps);
    dWorldSetContactMaxCorrectingVel(world_, kContactMaxCorrectingVel);
    dWorldSetContactSurfaceLayer(world_, kContactSurfaceLayerM);
    dRandSetSeed(1);
    aircraft_.reserve(kMaxAircraft);
    collisionSnapshot_.reserve(world::kMaxSceneObjects);
    leaving_.reserve(world::kMaxSceneObjects);
    for (world::PlayerCameraRecord& camera : playerCameras) camera.cameraMode = kStartCameraMode;
    PhysicsBody::setOpenWorld(world_);
}

PhysicsScene::~PhysicsScene() {
    // Each craft takes its parts out of the table and deletes them while the world is open.
    aircraft_.clear();
    // The Scene's own objects are deleted after this; their bodies go with the world.
    PhysicsBody::setOpenWorld(nullptr);
    dJointGroupDestroy(contactGroup_);
    dWorldDestroy(world_);
    dCloseODE();
    gPhysicsSceneExists = false;
}

BodyGraphics PhysicsScene::bodyGraphics() const { return {&device(), &textureSource(), currentFolder()}; }

// ---- the step ----

void PhysicsScene::physicsStep(float dtSeconds) {
    ++worldStepCount;
    wind.windStep(dtSeconds);
    for (const auto& craft : aircraft_) {
        const d3dx::Vector3 at = craft->craftPosition();
        craft->craftStepUpdate(dtSeconds, {}, wind.airDensityFactorAt(at.x, at.y, at.z) * kSeaLevelAirDensity);
    }
    for (world::SceneObject* object : sceneObjects()) {
        object->gridTested = false;
        object->gridDone = false;
    }
    updateAll(dtSeconds);
    if (dynamicGrid) {
        for (world::SceneObject* object : movingCollidables()) {
            const PhysicsBody* body = asPhysicsBody(object);
            if (!body || !dBodyIsEnabled(body->body)) continue;
            dynamicGrid->gridRemove(*object);
            dynamicGrid->gridInsert(*object);
        }
    }
    // From here to the end of the step an object that leaves stays listed until the step
    // ends: the grid walks and the part loops below must not lose the node they stand on.
    holdingDepartures_ = true;
    for (const auto& craft : aircraft_) {
        for (int i = 0; i < craft->partCount(); ++i) {
            PhysicsBody& part = *craft->getPart(i);
            // Left to the passes of the crafts below; a broken-off part collides as a body of
            // its own.
            if (!part.brokenOff) part.noCollide = true;
        }
    }
    collideFreeBodies();
    for (const auto& craft : aircraft_) {
        if (dynamicGrid) collideCraftWithGrid(*dynamicGrid, *craft);
        if (staticGrid) collideCraftWithGrid(*staticGrid, *craft);
    }
    for (world::SceneObject* object : movingCollidables()) object->noCollide = false;
    collideCrafts();
    for (const auto& craft : aircraft_) craftGroundContacts(*craft);
    worldStep(dtSeconds);
    for (const auto& craft : aircraft_) {
        craft->applyControls(dtSeconds, true);
        craft->aircraftPostStep();
        craft->moveCraftShapes();
    }
    for (world::SceneObject* object : movingCollidables()) {
        PhysicsBody* body = asPhysicsBody(object);
        if (!body || body->owner || !dBodyIsEnabled(body->body)) continue;
        body->bodyPostStep();
        body->moveCollisionShape();
    }
    holdingDepartures_ = false;
    releaseDepartures();
}

void PhysicsScene::worldStep(float dtSeconds) {
    dWorldQuickStep(world_, dtSeconds);
    for (const auto& craft : aircraft_) craft->checkPartForces();
    // Every contact joint and one-step ball joint lives exactly one step.
    dJointGroupEmpty(contactGroup_);
}

void PhysicsScene::leaveScene(world::SceneObject& object) {
    if (!holdingDepartures_) {
        Scene::leaveScene(object);
        return;
    }
    if (std::find(leaving_.begin(), leaving_.end(), &object) == leaving_.end()) leaving_.push_back(&object);
}

void PhysicsScene::releaseDepartures() {
    // One at a time: a destructor may send another object away.
    while (!leaving_.empty()) {
        world::SceneObject* gone = leaving_.back();
        leaving_.pop_back();
        Scene::leaveScene(*gone);
    }
}

// ---- aircraft ----

Aircraft* PhysicsScene::addAircraft() {
    if (aircraftCount() >= kMaxAircraft) {
        return nullptr;
    }
    aircraft_.push_back(std::make_unique<Aircraft>(world_, bodyGraphics()));
    return aircraft_.back().get();
}

bool PhysicsScene::removeAircraft(Aircraft& craft) {
    const auto found = std::find_if(aircraft_.begin(), aircraft_.end(),
                                    [&craft](const std::unique_ptr<Aircraft>& held) { return held.get() == &craft; });
    if (found == aircraft_.end()) {
        return false;
    }
    for (const auto& other : aircraft_) {
        if (other->carriedCraft == &craft) other->carriedCraft = nullptr;
    }
    if (craft.craftScene() == this && startedCraftCount > 0) --startedCraftCount;
    // The craft takes its parts out of the table as it goes.
    aircraft_.erase(found);
    return true;
}

Aircraft* PhysicsScene::aircraft(int index) const {
    return index >= 0 && index < aircraftCount() ? aircraft_[static_cast<std::size_t>(index)].get() : nullptr;
}

// ---- sleep and sound ----

int PhysicsScene::sleepAllBodies() {
    int bodies = 0;
    for (world::SceneObject* object : movingCollidables()) {
        PhysicsBody* body = asPhysicsBody(object);
        if (!body) continue;
        body->wasEnabled = dBodyIsEnabled(body->body) != 0;
        dBodyDisable(body->body);
        ++bodies;
    }
    for (const auto& craft : aircraft_) craft->awake = false;
    return bodies;
}

void PhysicsScene::wakeBodies() {
    for (world::SceneObject* object : movingCollidables()) {
        PhysicsBody* body = asPhysicsBody(object);
        if (body && body->wasEnabled) dBodyEnable(body->body);
    }
    for (const auto& craft : aircraft_) craft->awake = true;
}

void PhysicsScene::updateBodySounds() {
    for (world::SceneObject* object : sceneObjects()) {
        if (object->type != world::ObjectType::Body) continue;
        if (PhysicsBody* body = asPhysicsBody(object)) body->updateSound();
    }
}

void PhysicsScene::stopBodySounds() {
    for (world::SceneObject* object : sceneObjects()) {
        if (object->type != world::ObjectType::Body) continue;
        if (PhysicsBody* body = asPhysicsBody(object)) body->stopSound();
    }
    for (std::int32_t i = 0; i < sceneSoundCount(); ++i) {
        world::SceneSound* level = sceneSound(i);
        if (level->sound && level->sound->hasBuffer()) level->sound->stopSoundBuffer();
    }
}

void PhysicsScene::applySceneVolumes() {
    const std::int32_t engine = settings.engineVolume;
    const std::int32_t effects = settings.effectsVolume;
    for (const auto& craft : aircraft_) {
        for (int i = 0; i < craft->partCount(); ++i) craft->getPart(i)->setSoundVolume(engine);
        if (craft->gunSound) craft->gunSound->setSoundVolume(effects);
    }
    for (std::int32_t i = 0; i < sceneSoundCount(); ++i) {
        world::SceneSound* level = sceneSound(i);
        if (level->sound && level->sound->hasBuffer()) level->sound->setSoundVolume(effects);
    }
    for (world::SceneObject* object : sceneObjects()) {
        PhysicsBody* body = asPhysicsBody(object);
        if (!body || body->type != world::ObjectType::Body) continue;
        if (body->kind == kKindPickup || body->kind == kKindMissile) body->setEffectsVolume(effects);
        // A missile's flight sound is its part sound, at the effects volume too.
        if (body->kind == kKindMissile) body->setSoundVolume(effects);
    }
}

}  // namespace flight
