// The physics scene's contact handling: which pairs are tested, and how their contacts
// become ODE contact joints with the surfaces of the two sides' materials.

#include <algorithm>
#include <cmath>

#include "flight/scene/contact_surface.h"
#include "flight/scene/physics_scene.h"
#include "world/collision/collision_pairs.h"
#include "world/scene/water_surface.h"

namespace flight {
namespace {

// Below this sliding speed (m/s) the slide has no reliable direction; the first side's
// nose, laid on the contact plane, stands in for it.
constexpr double kSlipDirectionSpeed = 1e-3;

// The first friction direction along the sliding of a over b at the point, on the contact
// plane; false where neither the slide nor a's nose gives one.
bool slipDirection(dBodyID bodyA, dBodyID bodyB, const d3dx::Vector3& at, const d3dx::Vector3& normal,
                   dVector3 out) {
    // The velocity at the contact point includes the body's spin, so a wheel that rolls without
    // slipping has almost no slide here even at speed.
    dVector3 va{};
    dBodyGetPointVel(bodyA, at.x, at.y, at.z, va);
    double slide[3] = {va[0], va[1], va[2]};
    // A null second body is the static world, which has no velocity to subtract.
    if (bodyB) {
        dVector3 vb{};
        dBodyGetPointVel(bodyB, at.x, at.y, at.z, vb);
        for (int k = 0; k < 3; ++k) slide[k] -= vb[k];
    }
    const double n[3] = {normal.x, normal.y, normal.z};
    // Removes the part of v along the normal in place and returns the length of what is left. The
    // normal must be of unit length: v (3, -2, 0) on normal (0, 1, 0) has -2 along it, becomes (3,
    // 0, 0) and gives 3.
    const auto onPlane = [&n](double v[3]) {
        const double along = v[0] * n[0] + v[1] * n[1] + v[2] * n[2];
        for (int k = 0; k < 3; ++k) v[k] -= along * n[k];
        return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    };
    double length = onPlane(slide);
    // Written as a negated comparison so that a NaN length also takes the fallback.
    if (!(length > kSlipDirectionSpeed)) {
        dVector3 nose{};
        dBodyVectorToWorld(bodyA, 0, 0, 1, nose);
        slide[0] = nose[0];
        slide[1] = nose[1];
        slide[2] = nose[2];
        length = onPlane(slide);
        // The nose stands along the normal, so its projection has no usable direction; out is left
        // unwritten.
        if (!(length > 1e-6)) return false;
    }
    for (int k = 0; k < 3; ++k) out[k] = slide[k] / length;
    return true;
}

}  // namespace
// ---- pairs ----

void PhysicsScene::collidePair(world::SceneObject& a, world::SceneObject& b) {
    if (&a == &b) {
        return;
    }
    // Either may be null, for scenery or water; addContacts takes a null side as the static world.
    PhysicsBody* bodyA = asPhysicsBody(&a);
    PhysicsBody* bodyB = asPhysicsBody(&b);
    // Two parts of one craft are never tested against each other. Only objects of type Body are
    // meant, so a round or missile is not ruled out here by its owner.
    if (a.type == world::ObjectType::Body && b.type == world::ObjectType::Body && bodyA && bodyB && bodyA->owner &&
        bodyA->owner == bodyB->owner) {
        return;
    }
    if (!a.canCollideWith(b)) {
        return;
    }
    // The contact list is shared by every pair and ground test, so it must be emptied before the
    // tests add to it.
    contacts_.count = 0;
    // Water is looked for on the b side only, so callers pass the moving body as a.
    if (b.type == world::ObjectType::Water || b.type == world::ObjectType::WaterRef) {
        auto* water = dynamic_cast<world::WaterSurface*>(&b);
        if (!a.collisionModel || !water) return;
        (void)water->waterContacts(contacts_, *a.collisionModel);
    } else if (a.collisionModel && b.collisionModel) {
        (void)a.collisionModel->sweptCollide(*b.collisionModel, contacts_);
    }
    if (contacts_.count <= 0) {
        return;
    }
    addContacts(bodyA, bodyB, contacts_, static_cast<std::int32_t>(b.type));
    // Both sides are told of the contacts even when addContacts made no joints, and they get the
    // full list, not just the first kMaxContactJoints.
    a.onCollision(contacts_, &b);
    // Each side sees normals that point toward itself. The flip is done in place after a has been
    // told, so this order must stay.
    for (int i = 0; i < contacts_.count; ++i) {
        contacts_.normals[static_cast<std::size_t>(i)] = -contacts_.normals[static_cast<std::size_t>(i)];
    }
    b.onCollision(contacts_, &a);
}

void PhysicsScene::collideFreeBodies() {
    // The bodies are gathered first because handling a collision can change the list of moving
    // collidables while it would be walked.
    collisionSnapshot_.clear();
    for (world::SceneObject* object : movingCollidables()) {
        PhysicsBody* body = asPhysicsBody(object);
        if (body) collisionSnapshot_.push_back(body);
    }
    for (PhysicsBody* body : collisionSnapshot_) {
        // Checked when the body's turn comes rather than when the list is taken, since an earlier
        // pair may have changed its state.
        if (body->objectIndex < 0 || !dBodyIsEnabled(body->body) || !body->collisionModel || body->noCollide) {
            continue;
        }
        world::GridCellRange dynamicCells;
        world::GridCellRange staticCells;
        if (dynamicGrid) dynamicCells = dynamicGrid->gridQueryPairs(*this, *body);
        if (staticGrid) staticCells = staticGrid->gridQueryPairs(*this, *body);
        groundContactsOf(*body);
        // The marks must be gone before the next body: collideCraftWithGrid, too, skips objects
        // whose gridTested is set.
        if (dynamicGrid) dynamicGrid->gridClearTested(dynamicCells);
        if (staticGrid) staticGrid->gridClearTested(staticCells);
    }
}

void PhysicsScene::groundContactsOf(PhysicsBody& body) {
    world::GroundGrid* ground = groundGrid();
    if (!ground || !body.collisionModel) {
        return;
    }
    contacts_.count = 0;
    if (ground->groundContacts(contacts_, *body.collisionModel) && contacts_.count > 0) {
        addContacts(&body, nullptr, contacts_, kSurfaceGround);
        // A null other object tells the body that it touched the ground.
        body.onCollision(contacts_, nullptr);
    }
}

void PhysicsScene::collideCraftWithGrid(world::BroadphaseGrid& grid, Aircraft& craft) {
    const PhysicsBody* root = craft.rootBody();
    if (!root) {
        return;
    }
    // The root's shadow sphere serves as the sphere around the whole craft, in this test and in
    // those against other crafts and the ground.
    const d3dx::Vector3 centre = root->shadowCentre;
    const float radius = root->shadowRadius;
    const std::optional<world::GridCellRange> range = grid.gridCellRange(centre.x, centre.z, radius);
    if (!range) {
        return;
    }
    world::GridCellRange cells = *range;
    // Cut to the cells that exist. In a grid of 64 columns, -2..3 becomes 0..3, while 66..68
    // becomes 66..63, which is empty.
    cells.firstColumn = std::max(cells.firstColumn, 0);
    cells.firstRow = std::max(cells.firstRow, 0);
    cells.lastColumn = std::min(cells.lastColumn, grid.columns() - 1);
    cells.lastRow = std::min(cells.lastRow, grid.rows() - 1);
    if (cells.empty()) {
        return;
    }
    for (std::int32_t row = cells.firstRow; row <= cells.lastRow; ++row) {
        for (std::int32_t column = cells.firstColumn; column <= cells.lastColumn; ++column) {
            for (world::ObjectListNode* node = grid.cellObjects(column, row); node; node = node->next()) {
                world::SceneObject& object = *node->object();
                // An object can be listed in several cells; the mark keeps it from being paired,
                // and given joints, more than once.
                if (object.noCollide || object.gridTested) continue;
                if (world::spheresOverlap(centre, radius, object.boundCentre, object.boundRadius)) {
                    for (int i = 0; i < craft.partCount(); ++i) {
                        PhysicsBody& part = *craft.getPart(i);
                        // A broken-off part had its pairs as a body of its own.
                        if (part.brokenOff) continue;
                        // The part may collide only during this one call. The flag is set again at
                        // once so that the free body pass, which skips noCollide bodies, leaves it
                        // alone.
                        part.noCollide = false;
                        collidePair(part, object);
                        part.noCollide = true;
                    }
                }
                // Marked even when the spheres do not overlap, as the answer would be the same in
                // the next cell.
                object.gridTested = true;
            }
        }
    }
    // Cleared only after the whole walk, over the same cells, so that the next craft finds the
    // objects unmarked.
    grid.gridClearTested(cells);
}

void PhysicsScene::collideCrafts() {
    for (std::size_t i = 0; i < aircraft_.size(); ++i) {
        Aircraft& first = *aircraft_[i];
        const PhysicsBody* firstRoot = first.rootBody();
        if (first.dead || !firstRoot) continue;
        // Starting at i + 1 meets each pair once: three crafts give 0-1, 0-2 and 1-2. collidePair
        // tells both sides, so the reverse order is not needed.
        for (std::size_t j = i + 1; j < aircraft_.size(); ++j) {
            Aircraft& second = *aircraft_[j];
            const PhysicsBody* secondRoot = second.rootBody();
            if (second.dead || !secondRoot ||
                !world::spheresOverlap(firstRoot->shadowCentre, firstRoot->shadowRadius, secondRoot->shadowCentre,
                                       secondRoot->shadowRadius)) {
                continue;
            }
            // Every part meets every part, 400 calls for two crafts of 20 parts, which is why the
            // sphere test comes first.
            for (int k = 0; k < first.partCount(); ++k) {
                for (int m = 0; m < second.partCount(); ++m) collidePair(*first.getPart(k), *second.getPart(m));
            }
        }
    }
}

void PhysicsScene::craftGroundContacts(Aircraft& craft) {
    const PhysicsBody* root = craft.rootBody();
    const world::GroundGrid* ground = groundGrid();
    if (!root || !ground) {
        return;
    }
    const d3dx::Vector3 c = root->shadowCentre;
    const float x = ground->wrapGroundX(c.x);
    const float z = ground->wrapGroundZ(c.z);
    const d3dx::Plane plane = ground->groundPlaneAt(x, z);
    // Height of the craft's centre over the ground plane, with the bump added. For level ground at
    // 10 m, plane (0, 1, 0, -10), no bump and a centre at 13 m this is 3: a sphere of radius 5
    // goes on to the part tests, one of radius 2 does not.
    const float above = plane.a * x + plane.b * c.y + plane.c * z + plane.d + ground->bumpAt(x, z);
    // A dead craft goes on to the part tests at any height.
    if (!craft.dead && !(above < root->shadowRadius)) {
        return;
    }
    for (int i = 0; i < craft.partCount(); ++i) {
        PhysicsBody& part = *craft.getPart(i);
        // A broken-off part had its ground contacts as a body of its own.
        if (part.brokenOff || !part.collisionModel || !dBodyIsEnabled(part.body)) continue;
        groundContactsOf(part);
    }
}

// ---- contact joints ----

bool PhysicsScene::contactsRuledOut(PhysicsBody* a, PhysicsBody* b) {
    // Both sides have a say; with the static world as b only a is asked.
    if (!a->admitsContact(b) || (b && !b->admitsContact(a))) {
        return true;
    }
    // A round that touches a part of a craft breaks the craft at its root, unless the craft
    // is flown from another machine, which decides about its own damage.
    for (auto [round, target] : {std::pair{a, b}, std::pair{b, a}}) {
        // Both orders are tried because the round can be on either side.
        if (!round || !target || round->kind != kKindBullet || !target->owner) continue;
        PilotBase& craft = *target->owner;
        if (craft.remote) return true;
        craft.postMessage(kMessageHit);
        craft.breakOff(0, round->ownerId);
    }
    // A hit on a local craft is not ruled out: the round still gets its contact joints.
    return false;
}

void PhysicsScene::addContacts(PhysicsBody* a, PhysicsBody* b, const world::CollisionContacts& contacts,
                               std::int32_t surfaceKind) {
    // The normals point toward a; with the sides exchanged they must point toward the new a.
    const bool exchanged = !a && b;
    if (exchanged) std::swap(a, b);
    // With both sides null there is still no a after the exchange, and nothing to join.
    if (contacts.count <= 0 || !a) {
        return;
    }
    const std::int32_t materialA = a->material;
    const std::int32_t materialB = b ? b->material : kMaterialOrdinary;
    const dBodyID bodyA = a->assemblyBody();
    const dBodyID bodyB = b ? b->assemblyBody() : nullptr;
    // Parts of one rigid assembly never touch each other.
    if (bodyA == bodyB) {
        return;
    }
    const int count = std::min(contacts.count, kMaxContactJoints);
    // This has to follow the checks above and run once per call, because it also posts the hit and
    // breaks the craft.
    if (contactsRuledOut(a, b)) {
        return;
    }
    const double speedSq = vectorLength(a->airVelocity) * vectorLength(a->airVelocity);
    for (int i = 0; i < count; ++i) {
        const auto n = static_cast<std::size_t>(i);
        const float depth = contacts.depths[n];
        const d3dx::Vector3 point = contacts.points[n];
        const d3dx::Vector3 normal = exchanged ? -contacts.normals[n] : contacts.normals[n];
        const std::optional<ContactSurface> chosen =
            chooseContactSurface(surfaceKind, materialA, materialB, a->floatVal, speedSq, depth);
        if (!chosen) {
            // Ends the whole set, not just this contact; joints already attached stay until the
            // group is emptied.
            return;
        }
        dContact& c = contactBuffer_[n];
        // The buffer is reused, so an old friction direction would otherwise carry over from an
        // earlier contact.
        c = dContact{};
        c.surface = chosen->surface;
        // Uses the part's own forward axis, not that of the assembly body the joint is attached
        // to.
        if (chosen->frictionAxis == FrictionAxis::SideA) dBodyVectorToWorld(a->body, 0, 0, 1, c.fdir1);
        if (chosen->frictionAxis == FrictionAxis::SideB && b) dBodyVectorToWorld(b->body, 0, 0, 1, c.fdir1);
        // With several water contacts the last one's depth remains.
        if (chosen->water) a->waterDepth = depth;
        if (chosen->waterDrag && a->owner) a->applyContactDrag(depth, point, count);
        d3dx::Vector3 at = point;
        if (materialA == kMaterialWheel && a->collisionModel) {
            // A wheel touches with the bottom of its sphere.
            at = a->bodyPosition() - normal * a->collisionModel->radius();
        }
        // The flag is set only when a direction was found; without it ODE picks the friction
        // directions itself.
        if (chosen->frictionAxis == FrictionAxis::Slip && slipDirection(bodyA, bodyB, at, normal, c.fdir1)) {
            c.surface.mode |= dContactFDir1;
        }
        c.geom.pos[0] = at.x;
        c.geom.pos[1] = at.y;
        c.geom.pos[2] = at.z;
        c.geom.normal[0] = normal.x;
        c.geom.normal[1] = normal.y;
        c.geom.normal[2] = normal.z;
        c.geom.depth = depth;
        attachContact(a, b, bodyA, bodyB, c);
    }
}

void PhysicsScene::attachContact(PhysicsBody* a, PhysicsBody* b, dBodyID bodyA, dBodyID bodyB,
                                 const dContact& contact) {
    // ODE copies the contact into the joint, so the buffer entry may be overwritten by the next
    // call.
    const dJointID joint = dJointCreateContact(world_, contactGroup_, &contact);
    // ODE expects the normal to point into the first body, which is why a comes first; a null
    // bodyB attaches the joint to the static world.
    dJointAttach(joint, bodyA, bodyB);
    int side = 1;
    for (PhysicsBody* part : {a, b}) {
        const int thisSide = side++;
        if (!part) continue;
        part->registerContactJoint(joint, thisSide);
        if (!part->useColl || part->brokenOff || !part->owner) continue;
        // A part that collides as a body of its own is held to its craft for this step
        // while its own contact acts on it.
        PhysicsBody* anchor = part->parent && part->parent->useColl ? part->parent : part->owner->getPart(0);
        // A joint needs two different bodies, and a part that shares its anchor's body is already
        // held.
        if (!anchor || anchor->body == part->body) continue;
        // Made in the contact group, so the hold goes when the group is emptied after the step.
        const dJointID hold = dJointCreateBall(world_, contactGroup_);
        dJointAttach(hold, anchor->body, part->body);
        const d3dx::Vector3 at = part->bodyPosition();
        // The anchor is set after attaching because ODE stores it relative to the attached bodies.
        dJointSetBallAnchor(hold, at.x, at.y, at.z);
    }
}

}  // namespace flight
