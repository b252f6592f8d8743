#pragma once
// The scene object of type BODY that owns one rigid body of the ODE world: every part
// of an aircraft (plain body, wing, engine, rotor, fuel tank) and every bullet, pickup
// and missile is one or derives from it. A part belongs to an owner (its pilot, in
// practice an aircraft) and to an assembly: its forces act on the body of the nearest
// part of its parent chain, itself included, that is broken off or has useColl set,
// else on the root part's body. A free body (a BODY record of a landscape) stands alone.
// Main thread only, inside loading and the fixed physics step.
//
// The ODE body goes with the object while the physics scene's world is open (setOpenWorld),
// so that no part refused by a loader, no removed aircraft and no spent bullet leaves a
// body behind; a body of another world, or of a world already destroyed (the scene's own
// objects are deleted after it), is left alone.
//
// One physics step, in the physics scene's order: the owner hands every part its air
// density, engine wash and wind and runs bodyPhysicsStep (a free body runs it from its
// update); contact generation records the contact joints (registerContactJoint); the
// world steps; the owner runs forceCheck; bodyPostStep writes the poses back.

#include <ode/ode.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/mesh/mesh.h"
#include "engine/sys/content_path.h"
#include "engine/sys/token_reader.h"
#include "flight/body/body_vector.h"
#include "flight/body/part_record.h"
#include "flight/body/part_sound.h"
#include "flight/body/random_jitter.h"
#include "platform/base/status.h"
#include "platform/d3dx/math.h"
#include "world/objects/scene_object.h"
#include "world/particles/particle_emitter.h"

namespace gfx {
class BaseTexture;
class Device;
}
namespace sound {
class SoundSystem;
}

namespace flight {

class PilotBase;

// Part kinds; kinds 1 to 5 are read from model files.
inline constexpr std::int32_t kKindPlainBody = 1;
inline constexpr std::int32_t kKindAirfoil = 2;
inline constexpr std::int32_t kKindEngine = 3;
inline constexpr std::int32_t kKindRotor = 4;
inline constexpr std::int32_t kKindFuelTank = 5;
inline constexpr std::int32_t kKindMissile = 7;
inline constexpr std::int32_t kKindPickup = 8;
inline constexpr std::int32_t kKindBullet = 9;

inline constexpr int kMaxContactRecords = 12;

// A self-carried body is held to these speeds (m/s, rad/s) when its airflow is sampled.
inline constexpr float kMaxBodySpeedMps = 150.0f;
inline constexpr float kMaxBodyAngularSpeedRadPerS = 10.0f;
// The break test weighs the forces of one step by this factor, then adds this margin.
inline constexpr float kBreakForceFactor = 20.0f;
inline constexpr float kBreakMargin = 1.1f;
// The breaker named when the forces of a step broke a part.
inline constexpr int kBreakByForce = -2;
// Only parts below this index smoke once broken off, black smoke in the steps below
// kBlackSmokeSteps after breaking, fire smoke below kFireSmokeSteps (1 s and 1.6 s).
inline constexpr std::int32_t kSmokingPartLimit = 10;
inline constexpr std::int32_t kBlackSmokeSteps = 50;
inline constexpr std::int32_t kFireSmokeSteps = 80;

// What a body's damage smoke is drawn with: its quads are built on `device`, their
// textures taken from `textures` in `folder`. Both must outlive the body and the
// particles of its smoke. Without them the body has no damage smoke (tools and tests
// that draw nothing).
struct BodyGraphics {
    gfx::Device* device = nullptr;
    mesh::TextureSource* textures = nullptr;
    sys::ContentFolder folder;
};

// Where a part record's files come from: the model folder holds the part's meshes,
// their shape files and its sound. Without a device the part gets no mesh (tools and
// tests that need none).
struct PartAssets {
    gfx::Device* device = nullptr;
    mesh::TextureSource* textures = nullptr;
    sys::ContentFolder folder;
};

// A contact joint that touched the part in this step; ODE writes the feedback during
// the world step. side 1: the part is the joint's first body, 2: its second.
struct ContactRecord {
    std::int32_t side = 0;
    dJointFeedback feedback{};
};

class PhysicsBody : public world::SceneObject {
public:
    // A plain body, disabled, in `world` (which must exist), with this object as its
    // user data, and its two damage-smoke emitters when `graphics` allows.
    explicit PhysicsBody(dWorldID world, const BodyGraphics& graphics = {});
    // Stops the part sound and deletes it and the smoke emitters (particles of the smoke
    // still alive keep their quads); the ODE body stays in its world (see above).
    ~PhysicsBody() override;

    // ---- scene object operations ----
    // A hidden body is not drawn; otherwise as every scene object, and a part of a craft
    // is drawn again blended with each environment texture its scene holds (the cube map,
    // then the 2-D map), at the part's reflectivity. Every state the passes set is put back.
    void drawGeometry(world::DrawLayer& layer) override;
    // The whole craft into the root part's raster of its shadow level: every part not
    // broken off that has a mesh and a shadow level, seen from the light over the craft
    // sphere (shadowCentre, shadowRadius), which is also where the receivers look the
    // shadow up. Nothing for a hidden body, one without both shadow sets or a level, or a
    // level already drawn since the last step. A free body casts as a scene object.
    void renderShadowMap(world::DrawLayer& layer) override;
    // Only a body that is neither hidden nor owned receives projected shadows.
    void projectShadows(world::DrawLayer& layer) override;
    // A free body runs its own bodyPhysicsStep; an owned one is stepped by its owner.
    void update(float dtSeconds) override;
    // shadowCentre follows the body; nothing else.
    void animate(float dtSeconds) override;
    // In this order: false when either has noCollide; false for a bullet of this part's
    // own craft; true for anything but a body; false for two bodies of one assembly; false
    // when neither ODE body is enabled; false for two parts of one craft while neither is
    // broken off; true otherwise.
    [[nodiscard]] bool canCollideWith(const world::SceneObject& other) const override;
    // Touching reflective water splashes it at boundCentre with the body's own velocity;
    // nothing else (plain water and the ground included) does anything here.
    void onCollision(const world::CollisionContacts& contacts, world::SceneObject* other) override;
    // The object's hidden flag makes it invisible; otherwise the squared eye distance,
    // and with distanceCull beyond 50000 squared radii the body is invisible. The
    // scene's cull ratio is not used, and a body of radius 0 is never distance-culled.
    void updateDistanceKey(d3dx::Vector3 eye) override;
    // The part takes the mesh: a mesh it owned is deleted, and with a mesh it collides
    // as the mesh's box. A mesh given here stays its giver's.
    void setModel(mesh::Mesh* model) override;
    // The shared record, then "MASS", "MOI" and "MAT".
    void writeObjectRecord(world::RecordWriter& out) const override;
    // The BODY record of a landscape: pose and mass from it, useColl on, floatVal 0.3,
    // material 2 whatever MAT says. A refused record leaves the body as it was.
    [[nodiscard]] Status readObjectRecord(sys::TokenReader& in, world::SceneServices& sceneServices,
                                          std::string& error) override;

    // ---- own operations, in slot order ----
    // A new part of the same kind, the mirror image of this one in the craft's y-z
    // plane, with this part's parentIndex; owned by the caller.
    [[nodiscard]] virtual std::unique_ptr<PhysicsBody> cloneMirrored();
    // offset x negated, di and sweep negated, placed again; tuning values and input
    // channels (not the weights) copied; the two name each other as mirror partners.
    virtual void copyMirroredInto(PhysicsBody& other);
    // The sound operations do nothing while soundError is non-zero or there is no
    // part sound.
    virtual void pauseSound();
    virtual void startSound();
    virtual void stopSound();
    // Loads soundName from the part's folder unless there is no sound system or the
    // name is exactly "noSound"; a failed load keeps its status in soundError and no
    // part sound.
    virtual void setBodySound(sound::SoundSystem* soundSystem);
    virtual void updateSound();
    virtual void setSoundVolume(std::int32_t volume);
    // Back to the model pose, still, whole and with working inputs.
    virtual void resetBodyState();
    // The break test after the world step: the part's own forces of the step (x 20) and
    // the contact forces recorded for it, with a margin of 1.1, against maxForce and
    // maxTorque; then the forces ODE still holds on the part's body. A part that breaks
    // posts kMessageHit to its owner, is broken off by it (index, kBreakByForce) and
    // stops its sound, at most once per check. The contact records are emptied; a
    // broken-off part only empties them.
    virtual void forceCheck();
    // Lift, drag and a third value for the current angleOfAttack. A plain body's drag
    // runs from dragCo (flow along it) to maxDragCo (flow across it); its lift, liftCo x
    // the sine of twice the angle (sign turned beyond +-90 degrees), peaks at 45 and 135.
    virtual void aeroCoefficient(float& lift, float& drag, float& extra);
    // The part's step before the world step: nothing while its assembly body sleeps;
    // otherwise the airflow is sampled, a broken-off part counts its steps, smokes and is
    // damped, a free part or one its root no longer carries is damped, and a plain body
    // carried by the root feels its aerodynamics. waterDepth is -1 afterwards. dt in s.
    virtual void bodyPhysicsStep(float dtSeconds);
    // The pose after the world step into bodyMatrix and worldMatrix: the root part at its
    // body less centreOffset, a part its root carries as the joint step left it, every
    // other body at its body; then scale, boundCentre and shadowCentre.
    virtual void bodyPostStep();
    // The part record from the name on, for `owner`. A refused record (E_FAIL, the
    // reason in `error`) leaves the part as it was; a missing mesh is no failure.
    [[nodiscard]] virtual Status readPartRecord(sys::TokenReader& in, const PartAssets& assets, PilotBase& owner,
                                                std::string& error);
    // The twelve lines; with saveMesh the part's mesh is written as name + ".x" into
    // its folder, and a failed save is the status returned (the record is written).
    [[nodiscard]] virtual Status writePartRecord(std::string& out, bool saveMesh);
    virtual void storeBodyDefaults();
    virtual void restoreBodyDefaults();
    // One burst of smoke where the body is: 4 particles of fire smoke, then 2 of black.
    // Nothing outside a scene or without the emitters.
    virtual void emitDamageSmoke();
    // Water's drag and lift at one of `count` contacts of this step: `depthM` deep at the
    // world point `pointW`. The drag, against the part's sampled flow at the point (five
    // times as strong sideways), is shared among the contacts; the lift, 0.12 of its
    // forward share and straight up, is not. Nothing for a count of 0 or less; nothing
    // at depth 0.
    virtual void applyContactDrag(float depthM, d3dx::Vector3 pointW, std::int32_t count);

    // ---- kinds that answer contacts themselves ----
    // Whether a contact with `other` (null: the static world) is made at all. A plain body
    // always agrees; a pickup reports its touch and refuses, a missile asks its hit test.
    [[nodiscard]] virtual bool admitsContact(PhysicsBody* other);
    // The effects volume (0..100) for the sounds a kind keeps beside its part sound (a
    // pickup's collect sound, a missile's launch sound); a plain body has none.
    virtual void setEffectsVolume(std::int32_t volume);

    // ---- the open world ----
    // The physics scene's world, whose bodies go with their objects; null when none is open.
    static void setOpenWorld(dWorldID world);
    [[nodiscard]] static dWorldID openWorld();
    // Bodies made in the open world and not destroyed yet; 0 again once it closes.
    [[nodiscard]] static std::int64_t openWorldBodyCount();
    // ---- parent chain and assembly ----
    // parent := the owner's part parentIndex, unless this is the root (parentIndex ==
    // index), whose parent stays as it is.
    void resolveParentPart();
    // The part whose body carries this one. A parent chain that loops ends after
    // kMaxCraftParts links, at the part reached.
    [[nodiscard]] PhysicsBody* assemblyPart();
    [[nodiscard]] const PhysicsBody* assemblyPart() const;
    [[nodiscard]] dBodyID assemblyBody() const;

    // ---- pose ----
    [[nodiscard]] d3dx::Vector3 bodyLinearVelocity() const;
    [[nodiscard]] d3dx::Vector3 bodyAngularVelocity() const;
    [[nodiscard]] d3dx::Vector3 bodyPosition() const;
    void setBodyLinearVelocity(d3dx::Vector3 v);
    void setBodyAngularVelocity(d3dx::Vector3 v);
    // The body goes to p + centreOffset, and so do worldMatrix's translation and
    // bodyMatrix; brokenOffSteps restarts.
    void setBodyPosition(d3dx::Vector3 p);
    // The rotation of a row-vector matrix (its upper 3 x 3).
    void setBodyRotation(const d3dx::Matrix& m);
    // The body's rotation as a row-vector matrix without translation.
    [[nodiscard]] d3dx::Matrix bodyRotationMatrix() const;
    // partRotation := RotationY (sweep) x RotationZ (di) x RotationX (inc), its inverse
    // and the part's axes in the craft.
    void orientPart(float diRad, float incRad, float sweepRad);
    // modelPosition := offset less the root part's centreOffset, when there is a root.
    void placeFromOffset();
    void moveCollisionShape();

    // ---- mass ----
    // Mass m at the body origin with the diagonal inertia I. A mass ODE cannot hold
    // (m or a component of I not above 0) changes nothing and gives false.
    [[nodiscard]] bool setBodyMass(float m, d3dx::Vector3 inertiaDiagonal);
    // mass and inertia from the ODE body.
    void readBackMass();

    // ---- per-step physics ----
    // airVelocity, localAngularVelocity (part frame) and spinVelocity from the assembly
    // body, less the share engEffect of craftThrust and the wind; a self-carried body
    // whose airflow exceeds kMaxBodySpeedMps (its spin kMaxBodyAngularSpeedRadPerS) is
    // set to the clamped airflow. False, with all three zero and the body untouched,
    // when the values are not finite: the part then applies nothing this step.
    [[nodiscard]] bool sampleVelocities();
    // A force (N) at a point (m), both in the part frame, onto the assembly body; it
    // counts into forceSum. A force or point that is not finite is not applied.
    void addForceAtRelPoint(d3dx::Vector3 forceN, d3dx::Vector3 pointM);
    // The part's own body loses linDamp x dt of its speed, and angDamp x dt of its spin
    // and then angDamp x dt rad/s more, stopping once the spin is that small. dt in s.
    void applyDamping(float dtSeconds);
    // Drag along the flow and lift along the part's x axis across it, at the body origin.
    void plainBodyAero();
    // 0.5 x density x area x speed^2, in N per unit coefficient.
    [[nodiscard]] float aeroForce(float densityKgPerM3, float speedMps) const;
    // angleOfAttack (degrees, -180..180) of the flow `direction` against the axes: asin of
    // its share along axisA, turned to the far side when it runs along axisB.
    void computeAngleOfAttack(d3dx::Vector3 direction, d3dx::Vector3 axisA, d3dx::Vector3 axisB);
    // Where a kind may bend the coefficients of aeroCoefficient; a plain body keeps them.
    void adjustCoefficients(float& lift, float& drag, float& extra) const;
    // Directs the feedback of a contact joint of this step into the next contact record;
    // side 1: the part is the joint's first body, 2: its second. A 13th and later joint
    // of the step, or another side, is not recorded.
    void registerContactJoint(dJointID joint, int side);
    // The inputs on `channel` fail (the joint that carried it broke).
    void failInput(std::int32_t channel);
    // Input i's weight x the owner's output of its channel; 0 for a failed input once the
    // root part no longer carries the part, without an owner, or for no such input.
    [[nodiscard]] float inputValue(int i) const;

    // The mesh the part owns (read from its record) becomes its model.
    void setOwnedModel(std::unique_ptr<mesh::Mesh> model);

    // The record values as the part holds them now, and back.
    [[nodiscard]] PartRecord partRecord() const;
    void applyPartRecord(const PartRecord& record);

    // ---- identity and links ----
    std::string name = "body";
    std::int32_t kind = kKindPlainBody;
    std::int32_t partCode = 1;
    std::int32_t subCode = 0;
    std::int32_t index = 0;
    std::int32_t parentIndex = 0;
    PhysicsBody* parent = nullptr;  // not owned
    PilotBase* owner = nullptr;     // not owned; none for a free body
    std::int32_t ownerId = -1;
    std::int32_t mirrorIndex = -1;
    std::int32_t recordSpare = 0;
    // The folder the part's mesh and sound come from and its mesh is saved to.
    sys::ContentFolder partFolder;

    // ---- physics-world state ----
    dBodyID body = nullptr;
    bool brokenOff = false;
    bool useColl = false;
    bool passive = false;
    bool wasEnabled = true;
    std::int32_t brokenOffSteps = 0;

    // ---- placement; angles in radians ----
    float di = 0.0f;
    float inc = 0.0f;
    float sweep = 0.0f;
    float ddi = 0.0f;
    float dinc = 0.0f;
    d3dx::Matrix partRotation = d3dx::matrixIdentity();
    d3dx::Matrix partRotationInverse = d3dx::matrixIdentity();
    d3dx::Vector3 sideAxis{1.0f, 0.0f, 0.0f};
    d3dx::Vector3 upAxis{0.0f, 1.0f, 0.0f};
    d3dx::Vector3 forwardAxis{0.0f, 0.0f, 1.0f};
    d3dx::Vector3 offset{};
    d3dx::Vector3 modelPosition{};
    d3dx::Vector3 centreOffset{};
    d3dx::Vector3 defCentreOffset{};
    d3dx::Matrix bodyMatrix = d3dx::matrixIdentity();
    d3dx::Matrix craftRelativeMatrix = d3dx::matrixIdentity();

    // ---- mass; kg ----
    float mass = 1.0f;
    float defMass = 1.0f;
    d3dx::Vector3 inertia{0.1f, 0.1f, 0.1f};
    d3dx::Vector3 defInertia{};
    // Kept in the record and copied to a mirror partner; nothing simulates with them.
    float density = 20.0f;
    float ddensity = 20.0f;
    float densityDist = 0.1f;
    float ddensityDist = 0.1f;
    float surfaceVolume = 0.0f;

    // ---- aerodynamics and damping ----
    float area = 1.0f;  // m^2
    float darea = 1.0f;
    float dragCo = 0.198f;
    float defDragCo = 0.198f;
    float maxDragCo = 1.0f;
    float defMaxDragCo = 1.0f;
    float liftCo = 2.0f;
    float defLiftCo = 2.0f;
    float engEffect = 0.1f;
    float defEngEffect = 0.1f;
    float linDamp = 0.5f;
    float dlinDamp = 0.5f;
    float angDamp = 0.5f;
    float dangDamp = 0.5f;
    float airDensity = 1.225f;  // kg/m^3, set by the owner before each step
    d3dx::Vector3 craftThrust{};
    d3dx::Vector3 wind{};
    d3dx::Vector3 airVelocity{};
    d3dx::Vector3 localAngularVelocity{};
    d3dx::Vector3 spinVelocity{};
    float angleOfAttack = 0.0f;  // degrees
    RandomJitter jitter{30, 60.0f};

    // ---- breaking and contacts ----
    float maxForce = 4000.0f;
    float dmaxForce = 4000.0f;
    float maxTorque = 4000.0f;
    float dmaxTorque = 4000.0f;
    d3dx::Vector3 forceSum{};
    std::int32_t contactCount = 0;
    std::array<ContactRecord, kMaxContactRecords> contacts{};
    std::int32_t material = kMaterialOrdinary;
    float floatVal = 20.0f;
    float waterDepth = -1.0f;

    // ---- inputs ----
    std::int32_t inputCount = 0;
    std::array<std::int32_t, kMaxPartInputs> inputChannel{};
    std::array<std::int32_t, kMaxPartInputs> inputWeight{1, 1, 1, 1};
    std::array<bool, kMaxPartInputs> inputFailed{};

    // ---- drawing, sound and missile threat ----
    bool hide = false;
    bool distanceCull = false;
    float reflectivity = 0.35f;
    std::string soundName = std::string(kNoSoundName);
    std::unique_ptr<PartSound> partSound;
    Status soundError = S_OK;
    bool soundPlaying = false;
    bool soundPaused = false;
    float soundPitch = 1000.0f;
    std::int32_t soundFreqLow = 10000;  // Hz
    std::int32_t soundFreqHigh = 25000;
    // Damage smoke, spawned while the part is broken off; none without graphics.
    std::unique_ptr<world::ParticleEmitter> blackSmoke;
    std::unique_ptr<world::ParticleEmitter> fireSmoke;
    bool missileTracked = false;
    bool missileWarning = false;
    float missileDistanceSq = 0.0f;

private:
    void createDamageSmoke();
    void drawReflectionPass(world::DrawLayer& layer, gfx::BaseTexture& texture, bool cube,
                            const d3dx::Matrix& viewMatrix);
    // One particle of `emitter` into the body's scene at the body.
    void puffSmoke(world::ParticleEmitter& emitter);
    void breakPart();
    void loadPartMesh(const PartAssets& assets);
    [[nodiscard]] bool applySphereMassFromMesh();

    BodyGraphics smokeGraphics;
    // The world the body was made in.
    dWorldID bodyWorld = nullptr;

    std::unique_ptr<mesh::Mesh> ownedMesh;
};

}  // namespace flight
