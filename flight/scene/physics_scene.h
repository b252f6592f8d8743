#pragma once
// The Scene of every flight: the ODE world every body moves in, one contact joint group
// emptied after every step, up to kMaxAircraft aircraft, the fixed physics step and the
// contact handling. ODE's own collision detection is never used: the contacts come from
// the world's collision shapes, ground grid, waters and broadphase grids, and are turned
// into ODE contact joints here, with surfaces chosen by the two sides' contact materials.
//
// ODE is started when the scene is made and closed when it is deleted: after every
// aircraft and its parts, before the Scene's own objects. Its handles are process-wide,
// so only one physics scene exists at a time; a second is refused. Main thread only.

#include <ode/ode.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "flight/aircraft/aircraft.h"
#include "flight/body/physics_body.h"
#include "flight/scene/camera_rig.h"
#include "world/collision/collision_contacts.h"
#include "world/scene/scene.h"

namespace flight {

inline constexpr int kMaxAircraft = 100;
// Contacts of one producer that become joints; the rest are dropped.
inline constexpr int kMaxContactJoints = 30;
inline constexpr float kSeaLevelAirDensity = 1.225f;  // kg/m^3
inline constexpr int kPlayerSlots = 8;
// startIndex value that starts a slot at the scene's special start point.
inline constexpr std::int32_t kSpecialStart = -1;
// The second side of addContacts for the ground.
inline constexpr std::int32_t kSurfaceGround = 0;

// The pose a player's aircraft is drawn at this frame: its simulated root pose, or for a
// remote aircraft under a position correction the blended pose (correcting set).
struct CraftDisplayPose {
    d3dx::Matrix pose = d3dx::matrixIdentity();
    bool correcting = false;
};

class PhysicsScene : public world::Scene {
public:
    // A new scene with its world, or none (the reason in `error`) while another exists.
    // `folder` is the landscape folder, as for the Scene.
    [[nodiscard]] static std::unique_ptr<PhysicsScene> physicsSceneCreate(const world::SceneSettings& settings,
                                                                          world::SceneGraphics graphics,
                                                                          sys::ContentFolder folder,
                                                                          std::string& error);
    // The aircraft with their parts, then the contact group and the world; ODE closes.
    ~PhysicsScene() override;

    // ---- the step ----
    // The Scene's step is the physics step.
    void step(float dtSeconds) override { physicsStep(dtSeconds); }
    // One fixed step of dt seconds (0.02; up to 0.1 when the match catches up), in this
    // order: wind, the aircraft's own steps, every object's update, the dynamic grid, the
    // free bodies' pairs and ground, the aircraft against the grids, each other and the
    // ground, the world step, the aircraft after it, the free bodies' poses.
    virtual void physicsStep(float dtSeconds);
    // The contacts of a with b, made into joints and told to both.
    void collidePair(world::SceneObject& a, world::SceneObject& b) override;
    // Every object of the grid under the craft sphere whose sphere it overlaps, paired
    // part by part with the craft.
    virtual void collideCraftWithGrid(world::BroadphaseGrid& grid, Aircraft& craft);
    // Contact joints between two bodies (null: the static world) for the contacts, whose
    // normals point from b toward a; `surfaceKind` is kSurfaceGround or the type of b's
    // object (WATER and WATER_REF choose the water surfaces).
    void addContacts(PhysicsBody* a, PhysicsBody* b, const world::CollisionContacts& contacts,
                     std::int32_t surfaceKind);
    // One ODE quick step, every craft's break test, and the contact group emptied.
    void worldStep(float dtSeconds);
    // While the step's collision passes and poses run, an object that leaves stays listed
    // until the step ends, so that no grid walk or part loop loses the object it stands
    // on; at any other time as the Scene does.
    void leaveScene(world::SceneObject& object) override;

    // ---- aircraft ----
    // A new empty aircraft at the end of the list; none once kMaxAircraft exist.
    [[nodiscard]] Aircraft* addAircraft();
    // Takes the craft with its parts out of the scene and deletes it: nothing of the scene
    // points at it afterwards. The crafts after it move up one slot. False for a craft
    // that is not this scene's.
    bool removeAircraft(Aircraft& craft);
    [[nodiscard]] int aircraftCount() const { return static_cast<int>(aircraft_.size()); }
    // Null outside 0 .. aircraftCount() - 1.
    [[nodiscard]] Aircraft* aircraft(int index) const;

    // ---- start points ----
    // The start point of a player slot: the special one for a startIndex of -1, else the
    // entry of the list the slot's craft chooses (an index past the list starts again at
    // 0). A list without entries gives way to the first list that has some, and with no
    // entries anywhere to the special start point. On the surface whatever the point says
    // while scenery objects are off.
    [[nodiscard]] world::StartPoint startPoint(int player);
    // Resets the slot's craft and puts it at its start point: on the surface below the
    // point, aligned to the ground, its lowest point just above it, or at the point's own
    // height; engines started and the slot's chase camera 50 m behind it.
    void placeCraftAtStart(int player);
    // ODE's generator from seed 1 again, then every started craft placed.
    void restartCrafts();

    // ---- sleep and sound ----
    // Every moving collidable body remembers whether it was awake and sleeps, and every
    // craft stops stepping: the bodies found.
    int sleepAllBodies();
    void wakeBodies();
    void updateBodySounds();
    void stopBodySounds();
    // The settings' engine volume to every part sound of the crafts, the effects volume to
    // the gun sounds, the level sounds and the pickups' and missiles' own sounds.
    void applySceneVolumes();

    // ---- the match's cameras (physics_scene_cameras.cpp) ----
    // Player slot i flies aircraft i; the slots with a camera rig are the started crafts,
    // at most kPlayerSlots.
    [[nodiscard]] int cameraPlayerCount() const;
    // Every player slot's four cameras (playerCameras) from where its craft stands now,
    // with the scene's field of view, stand distance and chase distance squared. Run after
    // every world step; with no player nothing changes.
    void updateCameras();
    // The slot's camera mode moved on by the view keys' cycle (0, 1, 2, 3, 2, 3 ...); the
    // new mode, or -1 for a slot without a record.
    std::int32_t cycleCameraMode(int slot);
    // The environment texture around the slot's craft, by the settings' environment map
    // mode: 1 the 120-degree view from the craft toward the slot's current camera, 2 the
    // cube map around it (in world axes, as the parts' reflection pass reads it); any
    // other mode, a slot without a craft or a craft without a root draws nothing. The
    // craft's own parts are left out of the render and shown again afterwards. The frame
    // calls it for the viewed slot, whose craft the camera looks at (slot 0 is the host's
    // craft on a client). S_OK, or the render's failing status.
    [[nodiscard]] Status renderCraftReflection(world::DrawLayer& layer, int slot);
    // Every player's craft placed for drawing at poses[slot] (slots past the span keep
    // their simulated pose); the bodies stay where the simulation has them.
    void applyDisplayPoses(std::span<const CraftDisplayPose> poses);
    // Every craft but the own slot's that is under a correction back at its root body's
    // simulated pose, so the next step and the cameras see the simulation again.
    void restoreSimulatedPoses(std::span<const CraftDisplayPose> poses, int ownSlot);

    // The world bodies are made in, and what their damage smoke is drawn with (the landscape
    // folder).
    [[nodiscard]] dWorldID world() const { return world_; }
    [[nodiscard]] BodyGraphics bodyGraphics() const;
    [[nodiscard]] dJointGroupID contactGroup() const { return contactGroup_; }

    // Steps since creation; the match reads and, catching up with a remote player, writes it.
    std::int32_t worldStepCount = 0;
    // The match's newest correction step and its catching-up flag.
    std::int32_t correctionStepCount = 0;
    bool catchingUp = false;
    // Crafts whose parts joined the scene; restartCrafts places that many slots.
    std::int32_t startedCraftCount = 0;
    // Per player slot: its entry of the chosen start list, or kSpecialStart.
    std::array<std::int32_t, kPlayerSlots> startIndex{0, 1, 2, 3, 4, 5, 6, 7};
    // The match's camera distances: chase (m), stand (m) and the chase distance squared.
    float chaseDistanceM = 10.0f;
    float standDistanceM = 20.0f;
    float chaseDistanceSq = 100.0f;

private:
    struct CreateKey {
        explicit CreateKey() = default;
    };

public:
    // Through physicsSceneCreate only.
    PhysicsScene(CreateKey, const world::SceneSettings& settings, world::SceneGraphics graphics,
                 sys::ContentFolder folder);

private:
    void releaseDepartures();
    void collideFreeBodies();
    void collideCrafts();
    void craftGroundContacts(Aircraft& craft);
    void groundContactsOf(PhysicsBody& body);
    void attachContact(PhysicsBody* a, PhysicsBody* b, dBodyID bodyA, dBodyID bodyB, const dContact& contact);
    [[nodiscard]] bool contactsRuledOut(PhysicsBody* a, PhysicsBody* b);
    [[nodiscard]] const world::StartPointList* startListFor(int player) const;

    dWorldID world_ = nullptr;
    dJointGroupID contactGroup_ = nullptr;
    std::vector<std::unique_ptr<Aircraft>> aircraft_;
    // Reused by every call: the contacts of one pair or of the ground, and their joints.
    world::CollisionContacts contacts_;
    std::array<dContact, kMaxContactJoints> contactBuffer_{};
    // The free bodies of one pass, taken before it (capacity reserved once).
    std::vector<PhysicsBody*> collisionSnapshot_;
    bool holdingDepartures_ = false;
    std::vector<world::SceneObject*> leaving_;
};

// The physics body behind a scene object of type BODY, BULLET or MISSILE; null for any
// other object.
[[nodiscard]] PhysicsBody* asPhysicsBody(world::SceneObject* object);

}  // namespace flight
