#pragma once
// The scene object of type BODY that owns one rigid body of the ODE world: every part
// of an aircraft (plain body, wing, engine, rotor, fuel tank) and every bullet, pickup
// and missile is one or derives from it. A part belongs to an owner (its pilot, in
// practice an aircraft) and to an assembly: its forces act on the body of the nearest
// part of its parent chain, itself included, that is broken off or has useColl set,
// else on the root part's body. A free body (a BODY record of a landscape) stands alone.
// Main thread only, inside loading and the fixed physics step.
//
// The ODE body is not destroyed with the object: it lives until its world is destroyed,
// which the physics scene does after deleting the aircraft parts and before its own
// objects; the bullet kind destroys its own.

#include <ode/ode.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/mesh/mesh.h"
#include "engine/sys/content_path.h"
#include "engine/sys/token_reader.h"
#include "flight/part_record.h"
#include "flight/part_sound.h"
#include "flight/random_jitter.h"
#include "platform/base/status.h"
#include "platform/d3dx/math.h"
#include "world/objects/scene_object.h"

namespace gfx {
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
    // user data.
    explicit PhysicsBody(dWorldID world);
    // Stops the part sound; the ODE body stays in its world (see above).
    ~PhysicsBody() override;

    // ---- scene object operations ----
    // A hidden body is not drawn; otherwise as every scene object.
    void drawGeometry(world::DrawLayer& layer) override;
    // Only a body that is neither hidden nor owned receives projected shadows.
    void projectShadows(world::DrawLayer& layer) override;
    // shadowCentre follows the body; nothing else.
    void animate(float dtSeconds) override;
    // The object's hidden flag makes it invisible; otherwise the squared eye distance,
    // and with distanceCull beyond 50000 squared radii the body is invisible. The
    // scene's cull ratio is not used.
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
    // The part record from the name on, for `owner`. A refused record (E_FAIL, the
    // reason in `error`) leaves the part as it was; a missing mesh is no failure.
    [[nodiscard]] virtual Status readPartRecord(sys::TokenReader& in, const PartAssets& assets, PilotBase& owner,
                                                std::string& error);
    // The twelve lines; with saveMesh the part's mesh is written as name + ".x" into
    // its folder, and a failed save is the status returned (the record is written).
    [[nodiscard]] virtual Status writePartRecord(std::string& out, bool saveMesh);
    virtual void storeBodyDefaults();
    virtual void restoreBodyDefaults();

    // ---- parent chain and assembly ----
    // parent := the owner's part parentIndex, unless this is the root (parentIndex ==
    // index), whose parent stays as it is.
    void resolveParentPart();
    // The part whose body carries this one. A parent chain that loops ends after
    // kMaxCraftParts links, at the part reached.
    [[nodiscard]] PhysicsBody* assemblyPart();
    [[nodiscard]] dBodyID assemblyBody();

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
    bool missileTracked = false;
    bool missileWarning = false;
    float missileDistanceSq = 0.0f;

private:
    void loadPartMesh(const PartAssets& assets);
    [[nodiscard]] bool applySphereMassFromMesh();

    std::unique_ptr<mesh::Mesh> ownedMesh;
};

}  // namespace flight
