// The craft's guns and mount points.

#include "flight/aircraft/aircraft.h"
#include "flight/scene/physics_scene.h"
#include "flight/weapons/bullet.h"

namespace flight {
namespace {

// Rounds leave along the craft's forward axis at this speed (m/s), whatever the craft's.
constexpr float kBulletSpeedMps = 150.0f;
// Recorded in the bullet only; its ODE body keeps the mass it was made with.
constexpr float kBulletMassKg = 0.4f;
constexpr d3dx::Vector3 kBulletInertia{0.8f, 0.8f, 0.8f};

d3dx::Vector3 translationOf(const d3dx::Matrix& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }

}  // namespace

// Weapon 0 is the guns and 1 lets go of the last mounted object; other numbers do nothing. An
// empty mount is no error here.
void Aircraft::fireWeapon(std::int32_t /*worldStep*/, std::int32_t weapon) {
    if (weapon == 0) {
        fireGuns();
    } else if (weapon == 1) {
        (void)releaseMounted();
    }
}

void Aircraft::fireGuns() {
    PhysicsBody* root = rootBody();
    // Checked before anything is spent, so a trigger pull that cannot fire costs no ammunition.
    if (dead || !root || !root->scene || !scene_ || !scene_->bulletMesh || ammo <= 0) {
        return;
    }
    // One unit pays for a volley of all guns: with 2 guns it sends two bullets.
    --ammo;
    const d3dx::Matrix& craft = root->worldMatrix;
    // The craft's own forward axis; the guns' directions are kept but not used.
    const d3dx::Vector3 forward = d3dx::vec3TransformNormal({0.0f, 0.0f, 1.0f}, craft);
    // Used for the smoke alone; the bullets do not inherit it.
    const float craftSpeed = d3dx::vec3Length(craftVelocity());
    // The second limit keeps the index inside the gun arrays whatever the count says.
    for (int g = 0; g < gunCount && g < kMaxGuns; ++g) {
        auto bullet = std::make_unique<Bullet>(world_);
        bullet->ownerId = playerId;
        dBodyEnable(bullet->body);
        bullet->scene = root->scene;
        bullet->setModel(scene_->bulletMesh.get());
        // The gun's offset is turned with the craft and then moved to it: a gun at x = 1 on an
        // unturned craft at x = 10 comes out at x = 11.
        const d3dx::Vector3 at =
            d3dx::vec3TransformNormal(gunPositions[static_cast<std::size_t>(g)], craft) + translationOf(craft);
        d3dx::Matrix placed = craft;
        placed.m[3][0] = at.x;
        placed.m[3][1] = at.y;
        placed.m[3][2] = at.z;
        // The drawn pose, the body matrix and the ODE body must agree from the start, as the
        // bullet has not yet been through a step.
        bullet->worldMatrix = placed;
        bullet->bodyMatrix = placed;
        dBodySetPosition(bullet->body, at.x, at.y, at.z);
        bullet->setBodyRotation(craft);
        if (bullet->collisionModel) {
            // Current and previous alike: the round's first swept test starts where it is.
            bullet->collisionModel->setTransform(placed);
            bullet->collisionModel->setTransform(placed);
        }
        bullet->setBodyAngularVelocity({});
        bullet->setBodyLinearVelocity(forward * kBulletSpeedMps);
        bullet->mass = kBulletMassKg;
        bullet->inertia = kBulletInertia;
        bullet->material = kMaterialHard;
        bullet->useColl = true;
        std::unique_ptr<world::SceneObject> fired = std::move(bullet);
        // A bullet the scene does not take brings no sound or smoke, and `fired` frees it if it
        // still owns it; the ammunition stays spent.
        if (!scene_->addObject(fired)) {
            continue;
        }
        if (gunSound) {
            (void)gunSound->setPosition(root->boundCentre);
            gunSound->playSoundOnce();
        }
        if (gunSmoke) {
            gunSmoke->setParticleSpeed(craftSpeed, craftSpeed);
            gunSmoke->setEmitDirection(forward, 0.0f, 0.0f);
            gunSmoke->scene = root->scene;
            gunSmoke->boundCentre = at;
            gunSmoke->spawnParticle();
        }
    }
}

// Fills the mount points in order like a stack, so mountedCount is both the number carried and the
// next free slot. Returns 0, or -1 with nothing changed.
int Aircraft::mountObject(MountedObject& object) {
    PhysicsBody* root = rootBody();
    if (mountedCount >= mountCount) {
        postMessage(kMessageNoFreeMount);
        return -1;
    }
    const auto k = static_cast<std::size_t>(mountedCount);
    if (!root || mounted[k]) {
        return -1;
    }
    // Posed before the joint is made, because dJointSetFixed freezes the offset the two bodies
    // have at that moment; it also needs both bodies attached first.
    object.setPose(mountPoints[k], root->worldMatrix);
    const dJointID joint = dJointCreateFixed(world_, nullptr);
    dJointAttach(joint, root->body, object.mountedBody().body);
    dJointSetFixed(joint);
    dJointSetData(joint, this);
    object.mountedOn(*this);
    // A plain pointer: the craft does not own the object, which must outlive its stay on the
    // mount.
    mounted[k] = &object;
    mountJoints[k] = joint;
    ++mountedCount;
    return 0;
}

// Lets go of the object mounted last and returns how many remain: with three aboard slot 2 goes
// and the answer is 2. Returns -1 when there is nothing to release.
int Aircraft::releaseMounted() {
    if (mountedCount <= 0) {
        return -1;
    }
    const auto k = static_cast<std::size_t>(mountedCount - 1);
    MountedObject* object = mounted[k];
    if (!object) {
        return -1;
    }
    // The joint goes and the slot is cleared before launch, so the object starts free and the
    // craft's count is already right.
    if (mountJoints[k]) dJointDestroy(mountJoints[k]);
    mountJoints[k] = nullptr;
    mounted[k] = nullptr;
    --mountedCount;
    object->launch();
    return mountedCount;
}

// Walks every slot rather than trusting mountedCount, and drops the objects instead of launching
// them. On an empty craft it does nothing, so breakOff and resetCraft can call it freely.
void Aircraft::releaseAllMounts() {
    for (int i = 0; i < mountCount && i < kMaxMountPoints; ++i) {
        const auto k = static_cast<std::size_t>(i);
        MountedObject* object = mounted[k];
        if (!object) continue;
        if (mountJoints[k]) dJointDestroy(mountJoints[k]);
        mountJoints[k] = nullptr;
        mounted[k] = nullptr;
        if (mountedCount > 0) --mountedCount;
        object->drop();
    }
}

// Asks the object that releaseMounted would let go next. 0 also stands for nothing mounted, so it
// does not prove a target dead ahead.
float Aircraft::lastMissileTargetAngle() const {
    if (mountedCount <= 0 || mountedCount > kMaxMountPoints) return 0.0f;
    const MountedObject* object = mounted[static_cast<std::size_t>(mountedCount - 1)];
    return object ? object->angleToTarget() : 0.0f;
}

}  // namespace flight
