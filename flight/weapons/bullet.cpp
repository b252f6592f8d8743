#include "flight/weapons/bullet.h"

#include <algorithm>

#include "flight/pilot/pilot_base.h"
#include "world/scene/scene.h"
#include "world/scene/water_surface.h"

namespace flight {
namespace {

constexpr int kImpactPuffs = 3;
constexpr int kSplashes = 3;
// Of the round's velocity, what a splash takes.
constexpr float kSplashVelocityShare = 0.25f;

// The scene's shared impact smoke and its bullet-hit sound.
class SceneImpactEffects final : public BulletImpactEffects {
public:
    explicit SceneImpactEffects(world::Scene& scene) : scene(scene) {}
    void impactPuff(d3dx::Vector3 positionM) override {
        world::ParticleEmitter& smoke = scene.bulletSmoke();
        smoke.scene = &scene;
        smoke.boundCentre = positionM;
        smoke.spawnParticle();
    }
    void impactSound(d3dx::Vector3 positionM) override {
        scene.playSoundAt(scene.standardSoundIndices[static_cast<std::size_t>(world::StandardSound::BulletHit)],
                          positionM);
    }

private:
    world::Scene& scene;
};

}  // namespace

Bullet::Bullet(dWorldID world, const BodyGraphics& graphics) : PhysicsBody(world, graphics) {
    kind = kKindBullet;
    type = world::ObjectType::Bullet;
    alphaBlend = true;
    alphaTest = false;
    receivesShadows = false;
    castsShadows = false;
    specular = false;
}

void Bullet::update(float dtSeconds) {
    if (!hit && !expired) {
        flightTimeS += dtSeconds;
        const auto* level = dynamic_cast<const world::Scene*>(scene);
        // A round that has gone through the ground in its last step is still met by the
        // ground's contacts of this step, which show its impact: it leaves at the next.
        expired = flightTimeS >= kBulletLifeS || (level && bodyPosition().y < level->boxOrigin.y);
        return;
    }
    // The scene's removal takes the round out of both grids and its lists; the deletion
    // (and with it the ODE body) waits until the running loop is over.
    if (scene) {
        scene->leaveScene(*this);
    }
}

bool Bullet::canCollideWith(const world::SceneObject& other) const {
    if (noCollide || other.noCollide || other.type == world::ObjectType::Bullet) {
        return false;
    }
    const auto* body = dynamic_cast<const PhysicsBody*>(&other);
    if (!body || other.type != world::ObjectType::Body) {
        return true;
    }
    if (body->kind == kKindMissile) {
        return false;
    }
    return !body->owner || body->owner->playerId != ownerId;
}

void Bullet::onCollision(const world::CollisionContacts& /*contacts*/, world::SceneObject* other) {
    hit = true;
    if (other && other->type == world::ObjectType::Body) {
        const auto* body = dynamic_cast<const PhysicsBody*>(other);
        if (body && body->owner && body->owner->remote) {
            // That machine decides about its own craft; the round flies on here.
            hit = false;
            return;
        }
    }
    if (other && other->type == world::ObjectType::Water) {
        return;
    }
    if (other && other->type == world::ObjectType::WaterRef) {
        if (auto* water = dynamic_cast<world::WaterSurface*>(other)) {
            const d3dx::Vector3 at = bodyPosition();
            const d3dx::Vector3 velocity = bodyLinearVelocity() * kSplashVelocityShare;
            for (int i = 0; i < kSplashes; ++i) water->waterSplash(at, velocity);
        }
        return;
    }
    showImpact(other == nullptr);
}

void Bullet::showImpact(bool ground) {
    d3dx::Vector3 at = bodyPosition();
    const auto* level = dynamic_cast<const world::Scene*>(scene);
    if (ground && level) {
        // A round is met by the ground a step after it went in, up to 3 m deep: its
        // impact shows where it struck the surface.
        at.y = std::max(at.y, level->surfaceHeightAt(at.x, at.z));
    }
    const auto show = [at](BulletImpactEffects& effects) {
        for (int i = 0; i < kImpactPuffs; ++i) effects.impactPuff(at);
        effects.impactSound(at);
    };
    if (impactEffects) {
        show(*impactEffects);
    } else if (auto* sceneLevel = dynamic_cast<world::Scene*>(scene)) {
        SceneImpactEffects effects(*sceneLevel);
        show(effects);
    }
}

void Bullet::updateDistanceKey(d3dx::Vector3 eye) {
    const d3dx::Vector3 d = bodyPosition() - eye;
    distanceKey = d3dx::vec3Dot(d, d);
}

void Bullet::setModel(mesh::Mesh* model) {
    PhysicsBody::setModel(model);
    collisionModel.reset();
    if (model) {
        collisionModel = world::collisionModelFromMeshKind(meshBounds, world::kShapeKindSphere);
    }
}

}  // namespace flight
