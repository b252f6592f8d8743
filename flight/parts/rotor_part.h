#pragma once
// The rotor, part kind 4: a propeller, a helicopter's main rotor or its tail rotor (sub-
// kind 7). A wing whose planform is one blade and whose curves are the blade's; four
// blades turn about the part's own y axis, driven through a gear by the engine part its
// record names. Each physics step the rotor takes its speed from that engine and applies
// one of two force models: blade elements with the propeller's wash for craft of any kind
// but 3, the rotor disc with collective, cyclic and the tail rotor's heading hold for
// craft kind 3. It loads the engine with its blades' torque and inertia, damps and
// couples the craft's rotation like a gyroscope, turns its drawn blades, shows a
// translucent spinning mesh above 20 rad/s and breaks off when its turning blades strike
// something.
//
// With spin direction -1 the blades point along +x, +z, -x and -z at half the span and
// travel towards +z, -x, -z and +x. Speeds in rad/s, angles and pitches in degrees,
// propeller sizes in inches. Main thread only, inside loading, the fixed physics step and
// the frame.

#include <array>
#include <memory>
#include <string>

#include "flight/parts/airfoil_part.h"
#include "flight/parts/rotor_part_record.h"

namespace flight {

class EnginePart;

inline constexpr int kRotorBlades = 4;
inline constexpr int kBladeStations = 10;
// Above this speed the spinning mesh is shown, without depth writes or shadow.
inline constexpr float kSpinningMeshSpeed = 20.0f;
// Sub-kind of a tail rotor: it trims its pitch to hold the craft's heading.
inline constexpr std::int32_t kTailRotorSubKind = 7;

class RotorPart : public AirfoilPart, public RotorRecord {
public:
    // Kind 4, part code and sub-kind 5, no inputs.
    explicit RotorPart(dWorldID world, const BodyGraphics& graphics = {});
    // The resting mesh is the part's own again before the body lets go of it.
    ~RotorPart() override;

    // ---- drawing ----
    // The blades fade with speed (the first material's alpha 1 - 0.01 x speed, 0.2..1)
    // and draw without depth writes above kSpinningMeshSpeed; no reflection passes.
    void drawGeometry(world::DrawLayer& layer) override;
    // The body's key, lowered while the rotor turns faster than 10 rad/s so that the disc
    // sorts nearer.
    void updateDistanceKey(d3dx::Vector3 eye) override;
    // No shadow while the spinning mesh shows.
    void selectShadowLod() override;

    // ---- part operations ----
    [[nodiscard]] std::unique_ptr<PhysicsBody> cloneMirrored() override;
    // The wing's mirrored copy, then cyclic gains, torque feedback, pitch range,
    // propeller size and precession values.
    void copyMirroredInto(PhysicsBody& other) override;
    // The body's reset; the rotor at rest and its heading reference on the nose.
    void resetBodyState() override;
    // The blade strike: a rotor turning faster than 5 rad/s with more than one contact
    // in the step (and not just dipping into water) is kicked along its first contact's
    // force, posts message 9 and is broken off with the breaker -2; otherwise the body's
    // break test, unless noStrike is set. The contact records are emptied and an engine
    // whose rotor broke off is stopped.
    void forceCheck() override;
    // The body's coefficients with the lift of the blade table.
    void aeroCoefficient(float& lift, float& drag, float& extra) override;
    // The rotor step: speed from the engine, the force model of the craft kind, the blade
    // angle and the gyroscopic precession. dt in s.
    void bodyPhysicsStep(float dtSeconds) override;
    // The body's pose, turned about y by the blade angle unless broken off.
    void bodyPostStep() override;
    // The wing's record, the spinning mesh, the fifteen rotor lines, the fixed blade
    // curves of the craft kind, the inertia of the blade planform, the propeller geometry
    // for fixed pitch and the blade axes. A record refused anywhere leaves the rotor as
    // it was.
    [[nodiscard]] Status readPartRecord(sys::TokenReader& in, const PartAssets& assets, PilotBase& owner,
                                        std::string& error) override;
    [[nodiscard]] Status writePartRecord(std::string& out, bool saveMesh) override;
    // The wing's values, then every rotor value that has a default copy but the spin
    // direction, which stays -1.
    void storeBodyDefaults() override;
    void restoreBodyDefaults() override;

    // ---- the rotor's own operations ----
    // The part's orientation from the three record angles (radians, as the body keeps
    // them) and the blade axes.
    void setRotorAngles(float diRad, float incRad, float sweepRad);
    // Rotation about y by the blade angle.
    [[nodiscard]] d3dx::Matrix bladeRotationMatrix() const;
    // The owner's part at drivingEngineIndex when it is an engine, else null.
    [[nodiscard]] EnginePart* drivingEngine() const;
    // The record's mass and inertia from the blade planform.
    void setRotorInertia();
    // Blade planform and station twist of a propeller of diameter D and pitch P (inches);
    // the fixed pitch itself becomes 0.
    void setPropGeometry(float diameterIn, float pitchIn);
    // The gear ratio the rotor turns by: 1 for a record's 0 or less.
    [[nodiscard]] float effectiveGearRatio() const;

    // ---- force models ----
    // Blade elements at ten stations of each blade, the propeller's wash into the engine's
    // reaction, the engine load and the side drag.
    void bladeElementForces(EnginePart& engine, float dtSeconds);
    // The disc's drag and tilting couple, the tail rotor's trim, and the blade elements
    // with collective and cyclic pitch and their engine load.
    void rotorDiscForces(EnginePart& engine, float dtSeconds);
    // One disc-model station's torque and inertia onto the engine.
    void addBladeLoad(d3dx::Vector3 forceN, float dtSeconds, int blade, EnginePart& engine);
    // Adds blade b's pitch (fixed, input-scaled, or collective plus cyclic, and the tail
    // trim) to the part's angle of attack.
    void applyBladePitch(int blade);
    // A tail rotor's pitch offset: inflow compensation, yaw-rate damping and heading hold,
    // bounded by the engine's speed, then the torque feedback; nothing on other rotors.
    // carrierAir: the carrier's air velocity in the part frame; bladeVelocity: blade 0's
    // own velocity at half the span.
    void tailRotorTrim(EnginePart& engine, d3dx::Vector3 carrierAir, d3dx::Vector3 bladeVelocity);

    float rotorSpeed = 0.0f;  // rad/s
    float bladeAngle = 0.0f;  // degrees
    // The tail rotor's trim and the total pitch of the last blade, degrees.
    float pitchOffset = 0.0f;
    float lastBladePitch = 0.0f;
    // The heading hold's reference direction, world frame.
    d3dx::Vector3 headingRef{0.0f, 0.0f, 1.0f};
    // Geometric pitch of the stations at 0.1 .. 1.0 of the span, degrees.
    std::array<float, kBladeStations> stationTwist{};
    std::array<d3dx::Vector3, kRotorBlades> bladeUp{};
    std::array<d3dx::Vector3, kRotorBlades> bladeForward{};
    std::array<d3dx::Vector3, kRotorBlades> bladeSide{};
    std::array<d3dx::Vector3, kRotorBlades> bladeRadial{};
    // The mesh shown above kSpinningMeshSpeed; none when no file loaded. It collides with
    // the part's own collision model.
    std::unique_ptr<mesh::Mesh> spinningMesh;
    // The part's own mesh, shown at rest; owned by the body.
    mesh::Mesh* restingMesh = nullptr;

private:
    void rotorPrecession(EnginePart& engine);
    void showMesh(mesh::Mesh* shown);
    void loadSpinningMesh(const PartAssets& assets);
    void replaceBladeCurves();
};

}  // namespace flight
