#include "flight/parts/rotor_part.h"

#include <algorithm>
#include <cmath>

#include "flight/parts/engine_part.h"
#include "flight/pilot/pilot_base.h"

namespace flight {
namespace {

constexpr float kPi = 3.1415927f;
constexpr float kDegreesPerRadian = 180.0f / kPi;
constexpr std::int32_t kRotorPartCode = 5;
constexpr std::int32_t kPropellerCraft = 1;
constexpr std::int32_t kRotorCraft = 3;

// The blades' own curves, whatever the wing lines say; the drag differs by craft kind.
constexpr CurveValues kBladeAngles{-90.0f, -45.0f, -20.0f, -16.0f, 0.0f, 16.0f, 20.0f, 45.0f, 90.0f};
constexpr CurveValues kBladeLift{0.0f, -1.5f, -1.6f, -1.7f, 0.0f, 1.7f, 1.6f, 1.5f, 0.0f};
constexpr CurveValues kPropellerBladeDrag{2.0f, 1.2f, 0.25f, 0.15f, 0.08f, 0.15f, 0.25f, 1.2f, 2.0f};
constexpr CurveValues kRotorBladeDrag{2.0f, 0.8f, 0.2f, 0.1f, 0.04f, 0.1f, 0.2f, 0.8f, 2.0f};
constexpr float kPropellerDragCo = 0.02f;
constexpr float kPropellerMaxDragCo = 2.0f;
constexpr float kRotorDragCo = 0.04f;
constexpr float kRotorMaxDragCo = 1.4f;

// The blade mass per unit of root chord x tip chord x span.
constexpr float kBladeMassFactor = 0.5f;
// A blade's length in metres per inch of propeller diameter (half of 0.0254), and its
// chords as shares of that length.
constexpr float kBladeLengthPerInch = 0.0127f;
constexpr float kRootChordShare = 0.16420361f;
constexpr float kTipChordShare = 0.14285715f;

// The blades fade by this much per rad/s, down to the least alpha.
constexpr float kFadePerRadPerS = 0.01f;
constexpr float kLeastBladeAlpha = 0.2f;
// Above this speed the disc sorts nearer by 4 squared radii.
constexpr float kSortNearerSpeed = 10.0f;
constexpr float kSortNearerRadii = 4.0f;

// A blade strike: more than one contact above this speed, unless the part just dips
// into water no deeper than the second value (m).
constexpr float kStrikeSpeed = 5.0f;
constexpr float kStrikeWaterDepthM = 0.05f;
constexpr float kStrikeForceFactor = 3.0f;

// Gyroscopic coupling on craft other than propeller craft while e^2 lies between these.
constexpr float kCouplingLowE2 = 0.05f;
constexpr float kCouplingHighE2 = 0.3f;
constexpr float kCouplingShare = 0.6f;

// Mesh files tried for the spinning mesh, after the part's name.
constexpr std::array<const char*, 4> kSpinningMeshSuffixes{"2.x", "2.qxx", ".x", ".qxx"};

// The blade's mass, inertia and (for fixed pitch) propeller area are written back with
// the part; values beyond a float would not read again.
bool bladeFitsAFloat(const AirfoilRecord& wing, const RotorRecord& rotor) {
    const float m = wing.rootChord * wing.tipChord * 0.5f * kBladeMassFactor * wing.span;
    if (!std::isfinite(m * wing.span * wing.span)) return false;
    if (rotor.pitchMode != kPitchFixed) return true;
    const float span = kBladeLengthPerInch * rotor.propDiameter;
    return std::isfinite((kRootChordShare + kTipChordShare) * span * 0.5f * span);
}

}  // namespace

RotorPart::RotorPart(dWorldID world, const BodyGraphics& graphics) : AirfoilPart(world, graphics) {
    kind = kKindRotor;
    partCode = kRotorPartCode;
    subCode = kRotorPartCode;
    inputCount = 0;
}

RotorPart::~RotorPart() {
    if (restingMesh) mesh = restingMesh;
}

float RotorPart::effectiveGearRatio() const { return gearRatio > 0.0f ? gearRatio : 1.0f; }

EnginePart* RotorPart::drivingEngine() const {
    if (!owner) return nullptr;
    PhysicsBody* part = owner->getPart(drivingEngineIndex);
    if (!part || part->kind != kKindEngine) return nullptr;
    return dynamic_cast<EnginePart*>(part);
}

// ---- geometry ----

void RotorPart::setRotorAngles(float diRad, float incRad, float sweepRad) {
    orientPart(diRad, incRad, sweepRad);
    const float d = spinDirection;
    bladeForward = {d3dx::Vector3{0.0f, 0.0f, -d}, {d, 0.0f, 0.0f}, {0.0f, 0.0f, d}, {-d, 0.0f, 0.0f}};
    for (std::size_t b = 0; b < kRotorBlades; ++b) {
        const d3dx::Vector3 f = bladeForward[b];
        bladeUp[b] = {0.0f, 1.0f, 0.0f};
        bladeSide[b] = {f.z, 0.0f, -f.x};
        bladeRadial[b] = bladeSide[b] * (-0.5f * span * d);
    }
}

d3dx::Matrix RotorPart::bladeRotationMatrix() const { return d3dx::matrixRotationY(bladeAngle / kDegreesPerRadian); }

void RotorPart::setRotorInertia() {
    const float m = rootChord * tipChord * 0.5f * kBladeMassFactor * span;
    mass = m;
    inertia = {0.2f * m * span * span, m * span * span, 0.2f * m * span * span};
}

void RotorPart::setPropGeometry(float diameterIn, float pitchIn) {
    propDiameter = diameterIn;
    propPitch = pitchIn;
    span = kBladeLengthPerInch * diameterIn;
    rootChord = kRootChordShare * span;
    tipChord = kTipChordShare * span;
    area = (rootChord + tipChord) * 0.5f * span;
    for (int i = 1; i <= kBladeStations; ++i) {
        // The geometric pitch angle of the station at i/10 of the radius.
        const float circumference = kPi * diameterIn * static_cast<float>(i) / 10.0f;
        float twist = 0.0f;
        if (circumference != 0.0f) {
            twist = std::atan(pitchIn / circumference) * kDegreesPerRadian;
        } else if (pitchIn != 0.0f) {
            twist = std::copysign(90.0f, pitchIn);
        }
        stationTwist[static_cast<std::size_t>(i - 1)] = twist;
    }
    pitchMax = 0.0f;
}

// ---- coefficients ----

void RotorPart::aeroCoefficient(float& lift, float& drag, float& extra) {
    // Drag from the body's curve between dragCo and maxDragCo; lift from the blade table.
    PhysicsBody::aeroCoefficient(lift, drag, extra);
    float bladeDrag = 0.0f;
    airfoilCoefficients(lift, bladeDrag, extra, 0.0f, 0.0f, 0.0f);
}

// ---- the rotor step ----

void RotorPart::showMesh(mesh::Mesh* shown) {
    if (shown) mesh = shown;
}

void RotorPart::bodyPhysicsStep(float dtSeconds) {
    showMesh(restingMesh);
    alphaBlend = false;
    PhysicsBody::bodyPhysicsStep(dtSeconds);
    if (passive || brokenOff) {
        return;
    }
    EnginePart* engine = drivingEngine();
    // A rotor of a sleeping craft adds nothing: forces would wait in the body's
    // accumulators until it wakes.
    if (!engine || !dBodyIsEnabled(assemblyBody())) {
        return;
    }
    rotorSpeed = engine->drivenOmega / effectiveGearRatio();
    if (rotorSpeed > kSpinningMeshSpeed && spinningMesh) {
        showMesh(spinningMesh.get());
        alphaBlend = true;
        moveCollisionShape();
    }
    if (owner->craftKind == kRotorCraft) {
        rotorDiscForces(*engine, dtSeconds);
    } else {
        bladeElementForces(*engine, dtSeconds);
    }
    bladeAngle = std::fmod(bladeAngle + rotorSpeed * spinDirection * dtSeconds * kDegreesPerRadian, 360.0f);
    rotorPrecession(*engine);
}

void RotorPart::rotorPrecession(EnginePart& engine) {
    if (gyroOff) {
        return;
    }
    const float e = engine.drivenPercent() * 0.01f;
    const float e2 = e * e;
    const float a = 1.0f - e2 * precessionDamping;
    float c = kCouplingShare * e2 * precessionCoupling;
    if (owner->craftKind != kPropellerCraft && e2 > kCouplingLowE2 && e2 < kCouplingHighE2) {
        c = 2.0f * (1.0f - a) * a;
    }
    const dBodyID carrier = assemblyBody();
    const dReal* w = dBodyGetAngularVel(carrier);
    dVector3 local;
    dBodyVectorFromWorld(body, w[0], w[1], w[2], local);
    const auto x = static_cast<float>(local[0]);
    const auto y = static_cast<float>(local[1]);
    const auto z = static_cast<float>(local[2]);
    const d3dx::Vector3 turned{a * x - c * z, y, c * x + a * z};
    if (!isFinite(turned)) {
        return;
    }
    dVector3 back;
    dBodyVectorToWorld(body, turned.x, turned.y, turned.z, back);
    dBodySetAngularVel(carrier, back[0], back[1], back[2]);
}

void RotorPart::forceCheck() {
    forceSum = {};
    EnginePart* engine = drivingEngine();
    if (!brokenOff && engine && !noStrike) {
        const bool dipping = waterDepth >= 0.0f && waterDepth <= kStrikeWaterDepthM;
        if (contactCount > 1 && rotorSpeed > kStrikeSpeed) {
            if (!dipping) {
                const dJointFeedback& fb = contacts[0].feedback;
                const d3dx::Vector3 worldForce = fromOde(fb.f1) + fromOde(fb.f2);
                dVector3 local;
                dBodyVectorFromWorld(body, worldForce.x, worldForce.y, worldForce.z, local);
                // The struck blades push back on their carrier at most as hard as what
                // they struck pushed them: the push acts in the next world step, and
                // beyond that bound it would launch the craft faster than it came in
                // (mass x span x rotor speed reaches thousands of m/s^2 at full speed).
                const float struckN = static_cast<float>(vectorLength(worldForce));
                const float kick =
                    std::min(assemblyPart()->mass * span * rotorSpeed * kStrikeForceFactor, struckN);
                addForceAtRelPoint(normalizeSafe(fromOde(local)) * kick, {});
                owner->postMessage(kMessageHit);
                owner->breakOff(index, kBreakByForce);
                rotorSpeed = 0.0f;
            }
        } else {
            PhysicsBody::forceCheck();
        }
    }
    // A broken-off rotor, or one without engine, still lets go of its contact records.
    contactCount = 0;
    if (brokenOff && engine) engine->stop();
    waterDepth = -1.0f;
}

void RotorPart::bodyPostStep() {
    PhysicsBody::bodyPostStep();
    if (!brokenOff) {
        worldMatrix = bladeRotationMatrix() * bodyMatrix;
    }
}

void RotorPart::resetBodyState() {
    AirfoilPart::resetBodyState();
    rotorSpeed = 0.0f;
    bladeAngle = 0.0f;
    headingRef = {0.0f, 0.0f, 1.0f};
}

// ---- drawing ----

void RotorPart::drawGeometry(world::DrawLayer& layer) {
    if (hide || !mesh) {
        return;
    }
    // A mesh without materials has no alpha to fade.
    mesh->setMaterialAlpha(0, std::clamp(1.0f - kFadePerRadPerS * rotorSpeed, kLeastBladeAlpha, 1.0f));
    const bool spinning = rotorSpeed > kSpinningMeshSpeed;
    if (spinning) (void)layer.states().setZWrite(0);
    SceneObject::drawGeometry(layer);
    if (spinning) (void)layer.states().setZWrite(1);
}

void RotorPart::updateDistanceKey(d3dx::Vector3 eye) {
    AirfoilPart::updateDistanceKey(eye);
    if (rotorSpeed > kSortNearerSpeed) {
        distanceKey -= kSortNearerRadii * boundRadiusSq;
    }
}

void RotorPart::selectShadowLod() {
    if (rotorSpeed > kSpinningMeshSpeed) {
        shadowLod = -1;
        return;
    }
    SceneObject::selectShadowLod();
}

// ---- records ----

void RotorPart::loadSpinningMesh(const PartAssets& assets) {
    spinningMesh.reset();
    if (!assets.device || !assets.textures) {
        return;
    }
    for (const char* suffix : kSpinningMeshSuffixes) {
        std::unique_ptr<mesh::Mesh> loaded;
        if (mesh::loadMesh(loaded, *assets.device, *assets.textures, assets.folder, name + suffix) == S_OK) {
            spinningMesh = std::move(loaded);
            return;
        }
    }
}

void RotorPart::replaceBladeCurves() {
    curveAngles = kBladeAngles;
    liftCurve = kBladeLift;
    if (owner && owner->craftKind == kPropellerCraft) {
        dragCurve = kPropellerBladeDrag;
        dragCo = kPropellerDragCo;
        maxDragCo = kPropellerMaxDragCo;
    } else {
        dragCurve = kRotorBladeDrag;
        dragCo = kRotorDragCo;
        maxDragCo = kRotorMaxDragCo;
    }
}

Status RotorPart::readPartRecord(sys::TokenReader& in, const PartAssets& assets, PilotBase& partOwner,
                                 std::string& error) {
    // The whole record is checked on a copy of the reader first, so that a refusal
    // leaves the rotor exactly as it was.
    sys::TokenReader probe = in;
    PartRecord base = partRecord();
    AirfoilRecord wing = airfoilRecord();
    RotorRecord rotor = *this;
    if (!readPartRecordText(probe, base, error) || !readAirfoilRecordText(probe, wing, error) ||
        !readRotorRecordText(probe, rotor, error)) {
        return E_FAIL;
    }
    if (!bladeFitsAFloat(wing, rotor)) {
        error = "rotor record has a blade whose mass, inertia or area is beyond a float";
        return E_FAIL;
    }
    const Status read = AirfoilPart::readPartRecord(in, assets, partOwner, error);
    if (read != S_OK) {
        return read;
    }
    if (!readRotorRecordText(in, rotor, error)) {
        return E_FAIL;
    }
    restingMesh = mesh;
    loadSpinningMesh(assets);
    static_cast<RotorRecord&>(*this) = rotor;
    spinDirection = -1.0f;
    replaceBladeCurves();
    updateWingPlanform();
    setRotorInertia();
    // After the planform and the inertia: aspect ratio, taper ratio, the effective curves
    // and the inertia keep the wing lines' values, while span, chords and area take the
    // propeller's.
    if (pitchMode == kPitchFixed) {
        setPropGeometry(propDiameter, propPitch);
    }
    setRotorAngles(di, inc, sweep);
    return S_OK;
}

Status RotorPart::writePartRecord(std::string& out, bool saveMesh) {
    const Status saved = AirfoilPart::writePartRecord(out, saveMesh);
    writeRotorRecordText(out, *this);
    return saved;
}

void RotorPart::storeBodyDefaults() {
    AirfoilPart::storeBodyDefaults();
    defPitchMin = pitchMin;
    defPitchMax = pitchMax;
    defPrecessionDamping = precessionDamping;
    defPrecessionCoupling = precessionCoupling;
    defCyclicGain = cyclicGain;
    defGyroGain = gyroGain;
    defGyroSensitivity = gyroSensitivity;
    defTorqueFeedback = torqueFeedback;
    defSpinDirection = spinDirection;
    defPropDiameter = propDiameter;
    defPropPitch = propPitch;
    defSideDragEffect = sideDragEffect;
    defWindAdj = windAdj;
}

void RotorPart::restoreBodyDefaults() {
    AirfoilPart::restoreBodyDefaults();
    pitchMin = defPitchMin;
    pitchMax = defPitchMax;
    precessionDamping = defPrecessionDamping;
    precessionCoupling = defPrecessionCoupling;
    cyclicGain = defCyclicGain;
    gyroGain = defGyroGain;
    gyroSensitivity = defGyroSensitivity;
    torqueFeedback = defTorqueFeedback;
    // The blade axes are set for the negative spin; a default read from a record
    // cannot turn them.
    propDiameter = defPropDiameter;
    propPitch = defPropPitch;
    sideDragEffect = defSideDragEffect;
    windAdj = defWindAdj;
}

std::unique_ptr<PhysicsBody> RotorPart::cloneMirrored() {
    auto mirror = std::make_unique<RotorPart>(dBodyGetWorld(body), partGraphics);
    copyMirroredInto(*mirror);
    mirror->index = index;
    mirror->parentIndex = parentIndex;
    return mirror;
}

void RotorPart::copyMirroredInto(PhysicsBody& other) {
    AirfoilPart::copyMirroredInto(other);
    auto* rotor = dynamic_cast<RotorPart*>(&other);
    if (!rotor) {
        return;
    }
    rotor->cyclicGain = cyclicGain;
    rotor->torqueFeedback = torqueFeedback;
    rotor->pitchMax = pitchMax;
    rotor->pitchMin = pitchMin;
    rotor->propDiameter = propDiameter;
    rotor->propPitch = propPitch;
    rotor->precessionDamping = precessionDamping;
    rotor->precessionCoupling = precessionCoupling;
}

}  // namespace flight
