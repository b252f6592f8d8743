#include "flight/weapons/bullet.h"

namespace flight {

Bullet::Bullet(dWorldID world, const BodyGraphics& graphics) : PhysicsBody(world, graphics) {
    kind = kKindBullet;
    type = world::ObjectType::Bullet;
}

}  // namespace flight
