#pragma once
// A cannon round: a physics body of kind 9 and scene type BULLET, fired by an aircraft's
// guns with the scene's bullet mesh as its model (never its own: the mesh stays the
// scene's), carrying the shooter's player slot as its ownerId. It flies under its own ODE
// body until it touches anything but its own craft, another round or a missile, shows a
// small impact there and leaves the scene at its next update, taking its ODE body with it.
// A round that touches nothing leaves after kBulletLifeS or once it has fallen below the
// scene's lowest point, so that shots into the distance cannot fill the object table.
// Owned by the scene's table once fired; main thread only, inside the fixed step.

#include <ode/ode.h>

#include "flight/body/physics_body.h"

namespace flight {

// Seconds a round flies before it leaves untouched.
inline constexpr float kBulletLifeS = 10.0f;

// Where a round shows its impact on the ground or an object: the scene's shared
// impact-smoke emitter and its bullet-hit sound by default. A test puts its own in place.
class BulletImpactEffects {
public:
    virtual ~BulletImpactEffects() = default;
    // One puff of impact smoke at `positionM`.
    virtual void impactPuff(d3dx::Vector3 positionM) = 0;
    // The bullet-hit sound, once, at `positionM`.
    virtual void impactSound(d3dx::Vector3 positionM) = 0;
};

class Bullet : public PhysicsBody {
public:
    // Drawn blended, casting and receiving no shadow, not lit specularly.
    explicit Bullet(dWorldID world, const BodyGraphics& graphics = {});

    // A round that was hit leaves the scene. One that has flown kBulletLifeS or is below
    // the lowest point of its scene (the bottom of the cull box) expires and leaves at its
    // next update, so that the contacts of the step in between (a round that went through
    // the ground) still show its impact. The round's flight is its ODE body's alone: no
    // damping, no airflow. dt in s.
    void update(float dtSeconds) override;
    // False when either side has noCollide, for another round and for a missile; for a
    // part of a craft, true only when the craft's playerId is not the shooter's; true
    // for everything else (the ground, scenery, loose bodies, pickups).
    [[nodiscard]] bool canCollideWith(const world::SceneObject& other) const override;
    // Marks the round hit, then by what it touched: a part of a craft flown from another
    // machine lets it fly on (not hit); plain water swallows it; reflective water
    // splashes three times at the round with a quarter of its velocity; anything else,
    // the ground included, puffs three impact particles and plays the impact sound.
    void onCollision(const world::CollisionContacts& contacts, world::SceneObject* other) override;
    // The squared eye distance to the round; never distance-culled.
    void updateDistanceKey(d3dx::Vector3 eye) override;
    // Takes the mesh, which stays its giver's, and collides as one sphere around it.
    void setModel(mesh::Mesh* model) override;

    // Set by a contact; the round leaves at its next update.
    bool hit = false;
    // Seconds since it was fired.
    float flightTimeS = 0.0f;
    // Its life is over or it fell through the scene; it leaves at its next update.
    bool expired = false;
    // Not owned; null for the scene's own effects.
    BulletImpactEffects* impactEffects = nullptr;

private:
    // Three puffs and the impact sound at the round, on the surface for the ground.
    void showImpact(bool ground);
};

}  // namespace flight
