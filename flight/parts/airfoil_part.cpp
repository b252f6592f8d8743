#include "flight/parts/airfoil_part.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "flight/parts/airfoil_part_curves.h"
#include "flight/pilot/pilot_base.h"

namespace flight {
namespace {

// Inputs 0 and 1 of a wing read the spare channel until its record names others.
constexpr std::int32_t kWingInputChannel = 7;
constexpr std::int32_t kWingPartCode = 4;
constexpr float kWingLiftCo = 1.2f;
// A record's flap drag is this share of its flap lift.
constexpr float kFlapDragShare = 0.2f;

// Aspect ratio and taper ratio are held to these ranges.
constexpr float kMinAspectRatio = 1.0f;
constexpr float kMaxAspectRatio = 15.0f;
constexpr float kMinTaperRatio = 0.3f;
constexpr float kMaxTaperRatio = 1.0f;
// 180 / pi^2: with it the shift is the induced angle of attack, in degrees, at the lift
// of the +10 degree point.
constexpr float kInducedAngleFactor = 18.24f;
// 1 / pi, in the induced drag CL^2 / (pi AR).
constexpr float kInducedDragFactor = 0.318f;

// Taper ratios and the induced-drag factors at them.
constexpr std::array<float, 5> kTaperRatios{0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
constexpr std::array<float, 5> kTaperFactors{0.163f, 0.01f, 0.035f, 0.11f, 0.163f};

// Five stations along the span, as shares of it; each carries a fifth of the wing.
constexpr std::array<float, 5> kStationShares{-0.5f, -0.25f, 0.0f, 0.25f, 0.5f};
constexpr float kStationWeight = 0.2f;
// The part's air density is raised by this share of the jitter's draw for the step.
constexpr float kDensityJitterShare = 0.1f;
// Air from behind the wing lifts this much of what it would from the front.
constexpr float kBackwardLiftShare = 0.7f;
// Beyond the inner points a flap adds 1 / (this x |angle|) of its lift increment.
constexpr float kStalledFlapFactor = 0.05f;

constexpr d3dx::Vector3 kUp{0.0f, 1.0f, 0.0f};
constexpr d3dx::Vector3 kForward{0.0f, 0.0f, 1.0f};

// The one point of the Catmull-Rom curve through the effective lift points.
float hermite(float s, float p1, float t1, float p2, float t2) {
    const float s2 = s * s;
    const float s3 = s2 * s;
    return (2.0f * s3 - 3.0f * s2 + 1.0f) * p1 + (s3 - 2.0f * s2 + s) * t1 + (-2.0f * s3 + 3.0f * s2) * p2 +
           (s3 - s2) * t2;
}

}  // namespace

AirfoilPart::AirfoilPart(dWorldID world, const BodyGraphics& graphics) : PhysicsBody(world, graphics), partGraphics(graphics) {
    kind = kKindAirfoil;
    partCode = kWingPartCode;
    inputCount = 2;
    inputChannel[0] = kWingInputChannel;
    inputChannel[1] = kWingInputChannel;
    inputWeight[0] = 1;
    inputWeight[1] = 1;
    liftCo = kWingLiftCo;
    updateWingPlanform();
}

// ---- planform and curves ----

float AirfoilPart::taperFactor(float taperRatio) {
    const float t = std::max(taperRatio, 0.0f);
    if (t >= kTaperRatios.back()) {
        return kTaperFactors.back();
    }
    for (std::size_t i = 0; i + 1 < kTaperRatios.size(); ++i) {
        if (t <= kTaperRatios[i + 1]) {
            const float s = (t - kTaperRatios[i]) / (kTaperRatios[i + 1] - kTaperRatios[i]);
            return kTaperFactors[i] + s * (kTaperFactors[i + 1] - kTaperFactors[i]);
        }
    }
    return kTaperFactors.back();
}

void AirfoilPart::updateWingPlanform() {
    area = span * (rootChord + tipChord) * 0.5f;
    aspectRatio = span != 0.0f && area != 0.0f ? span * span / area : 0.0f;
    aspectRatio = std::min(std::max(aspectRatio, kMinAspectRatio), kMaxAspectRatio);
    taperRatio = tipChord != 0.0f && rootChord != 0.0f ? tipChord / rootChord : 0.0f;
    taperRatio = std::max(std::min(taperRatio, kMaxTaperRatio), kMinTaperRatio);
    const float shift = (1.0f + taperFactor(taperRatio)) * liftCurve[5] * kInducedAngleFactor / aspectRatio;

    effAngles = curveAngles;
    effLift = liftCurve;
    effDrag = dragCurve;
    effThird = thirdCurve;
    // The inner points lose lift on a short wing (a large shift). A wing without area
    // makes no force, and a zero shift (no lift at +10 degrees) has no cap to give.
    if (area != 0.0f && shift != 0.0f && std::isfinite(shift)) {
        for (std::size_t i : {5u, 6u}) {
            effLift[i] = std::min(effLift[i], liftCurve[i] / shift * curveAngles[i]);
        }
        for (std::size_t i : {3u, 2u}) {
            effLift[i] = std::max(effLift[i], -(liftCurve[i] / shift * curveAngles[i]));
        }
    }
    if (std::isfinite(shift)) {
        effAngles[2] -= shift;
        effAngles[3] -= shift;
        effAngles[5] += shift;
        effAngles[6] += shift;
        effAngles[1] -= shift * 0.5f;
        effAngles[7] += shift * 0.5f;
    }
    for (int i = 0; i < kLiftTableSize; ++i) {
        liftTable[static_cast<std::size_t>(i)] = liftCurveAt(static_cast<float>(i - 90));
    }
}

float AirfoilPart::liftCurveAt(float angleDeg) const {
    const float a = foldAngle(angleDeg);
    CurveSegment seg = findCurveSegment(effAngles, a);
    // The zero point does not enter the curve: the segment around zero runs from the
    // -10 point to the +10 point.
    if (seg.lo == 4) seg.lo = 3;
    if (seg.hi == 4) seg.hi = 5;
    const auto lo = static_cast<std::size_t>(seg.lo);
    const auto hi = static_cast<std::size_t>(seg.hi);
    const auto prev = static_cast<std::size_t>(std::max(seg.lo - 1, 0));
    const auto next = static_cast<std::size_t>(std::min(seg.hi + 1, kCurvePoints - 1));
    const float tangent1 = (effLift[hi] - effLift[prev]) * 0.5f;
    const float tangent2 = (effLift[next] - effLift[lo]) * 0.5f;
    const float s = segmentShare(a, effAngles[lo], effAngles[hi]);
    return hermite(s, effLift[lo], tangent1, effLift[hi], tangent2);
}

// ---- coefficients ----

void AirfoilPart::airfoilCoefficients(float& lift, float& drag, float& third, float /*spare*/, float liftIncrement,
                                      float dragIncrement) {
    const float alpha = angleOfAttack;
    const float a = foldAngle(alpha);
    const CurveSegment seg = findCurveSegment(effAngles, a);
    if ((seg.hi > 6 || seg.lo < 2) && a != 0.0f) {
        liftIncrement /= kStalledFlapFactor * std::fabs(a);
    }
    lift = liftTableAt(liftTable, a) + liftIncrement;
    const auto lo = static_cast<std::size_t>(seg.lo);
    const auto hi = static_cast<std::size_t>(seg.hi);
    const float s = segmentShare(a, effAngles[lo], effAngles[hi]);
    drag = effDrag[lo] + s * (effDrag[hi] - effDrag[lo]);
    third = subCode == 2 ? effThird[lo] + s * (effThird[hi] - effThird[lo]) : 0.0f;
    if (alpha < -90.0f || alpha > 90.0f) {
        lift *= kBackwardLiftShare;
    }
    drag += (1.0f + taperFactor(taperRatio)) * lift * lift * kInducedDragFactor / aspectRatio;
    drag += std::fabs(dragIncrement);
}

void AirfoilPart::aeroCoefficient(float& lift, float& drag, float& extra) {
    const float in0 = inputValue(0);
    float third = 0.0f;
    airfoilCoefficients(lift, drag, third, in0 * flapSpare[0], in0 * flapLift[0], in0 * flapDrag[0]);
    if (inputCount >= 2) {
        const float in1 = inputValue(1);
        float lift1 = 0.0f;
        float drag1 = 0.0f;
        airfoilCoefficients(lift1, drag1, third, in1 * flapSpare[1], in1 * flapLift[1], in1 * flapDrag[1]);
        lift = (lift + lift1) * 0.5f;
        drag = (drag + drag1) * 0.5f;
    }
    extra = 0.0f;
}

// ---- the aerodynamic step ----

void AirfoilPart::bodyPhysicsStep(float dtSeconds) {
    PhysicsBody::bodyPhysicsStep(dtSeconds);
    // Forces handed to a sleeping body would wait in its accumulators until it wakes.
    if (brokenOff || passive || !owner || assemblyPart() != owner->getPart(0) || !dBodyIsEnabled(assemblyBody())) {
        return;
    }
    airDensity *= 1.0f + kDensityJitterShare * jitter.jitterNext();
    const d3dx::Vector3 carrierAir = airVelocity - spinVelocity;
    const d3dx::Vector3 flow = -airVelocity;
    // The angle and the coefficients are the same at every station; only the dynamic
    // pressure differs, so a rolling or yawing wing is damped.
    computeAngleOfAttack(flow, kUp, kForward);
    const d3dx::Vector3 w = normalizeSafe(flow);
    float lift = 0.0f;
    float drag = 0.0f;
    float extra = 0.0f;
    aeroCoefficient(lift, drag, extra);
    const d3dx::Vector3 liftDirection = d3dx::vec3Cross(d3dx::vec3Cross(w, kUp), w);
    const d3dx::Vector3 coefficients = liftDirection * lift + w * drag;
    for (float share : kStationShares) {
        const d3dx::Vector3 station{share * span, 0.0f, 0.0f};
        const d3dx::Vector3 v = carrierAir + d3dx::vec3Cross(localAngularVelocity, station + modelPosition);
        const float q = kStationWeight * aeroForce(airDensity, static_cast<float>(vectorLength(v)));
        addForceAtRelPoint(coefficients * q, station);
    }
}

// ---- records ----

Status AirfoilPart::readPartRecord(sys::TokenReader& in, const PartAssets& assets, PilotBase& partOwner,
                                   std::string& error) {
    // The whole record is checked on a copy of the reader first, so that a refusal
    // leaves the wing exactly as it was.
    sys::TokenReader probe = in;
    PartRecord base = partRecord();
    AirfoilRecord wing = airfoilRecord();
    if (!readPartRecordText(probe, base, error) || !readAirfoilRecordText(probe, wing, error)) {
        return E_FAIL;
    }
    // The area is written back with the part; one beyond a float would not read again.
    if (!std::isfinite(wing.span * (wing.rootChord + wing.tipChord) * 0.5f)) {
        error = "wing record has a planform whose area is beyond a float";
        return E_FAIL;
    }
    const Status read = PhysicsBody::readPartRecord(in, assets, partOwner, error);
    if (read != S_OK) {
        return read;
    }
    if (!readAirfoilRecordText(in, wing, error)) {
        return E_FAIL;
    }
    static_cast<AirfoilRecord&>(*this) = wing;
    for (std::size_t i = 0; i < kFlapInputs; ++i) {
        flapDrag[i] = kFlapDragShare * flapLift[i];
    }
    updateWingPlanform();
    return S_OK;
}

Status AirfoilPart::writePartRecord(std::string& out, bool saveMesh) {
    const Status saved = PhysicsBody::writePartRecord(out, saveMesh);
    writeAirfoilRecordText(out, *this);
    return saved;
}

namespace {

// The flap values of the first inputs, at most two, of a part with `inputs` inputs.
std::size_t flapInputs(std::int32_t inputs) {
    return static_cast<std::size_t>(std::clamp(inputs, 0, kFlapInputs));
}

}  // namespace

void AirfoilPart::storeBodyDefaults() {
    PhysicsBody::storeBodyDefaults();
    defCurveAngles = curveAngles;
    defLiftCurve = liftCurve;
    defDragCurve = dragCurve;
    defThirdCurve = thirdCurve;
    for (std::size_t i = 0; i < flapInputs(inputCount); ++i) {
        defFlapLift[i] = flapLift[i];
        defFlapSpare[i] = flapSpare[i];
    }
    defSpan = span;
    defRootChord = rootChord;
    defTipChord = tipChord;
}

void AirfoilPart::restoreBodyDefaults() {
    PhysicsBody::restoreBodyDefaults();
    curveAngles = defCurveAngles;
    liftCurve = defLiftCurve;
    dragCurve = defDragCurve;
    thirdCurve = defThirdCurve;
    for (std::size_t i = 0; i < flapInputs(inputCount); ++i) {
        flapLift[i] = defFlapLift[i];
        flapSpare[i] = defFlapSpare[i];
    }
    span = defSpan;
    rootChord = defRootChord;
    tipChord = defTipChord;
    updateWingPlanform();
}

std::unique_ptr<PhysicsBody> AirfoilPart::cloneMirrored() {
    auto mirror = std::make_unique<AirfoilPart>(dBodyGetWorld(body), partGraphics);
    copyMirroredInto(*mirror);
    mirror->index = index;
    mirror->parentIndex = parentIndex;
    return mirror;
}

void AirfoilPart::copyMirroredInto(PhysicsBody& other) {
    PhysicsBody::copyMirroredInto(other);
    auto* wing = dynamic_cast<AirfoilPart*>(&other);
    if (!wing) {
        return;
    }
    wing->span = span;
    wing->rootChord = rootChord;
    wing->tipChord = tipChord;
    wing->curveAngles = curveAngles;
    wing->liftCurve = liftCurve;
    wing->dragCurve = dragCurve;
    wing->thirdCurve = thirdCurve;
    for (std::size_t i = 0; i < flapInputs(inputCount); ++i) {
        wing->flapLift[i] = flapLift[i];
        wing->flapSpare[i] = flapSpare[i];
        wing->flapDrag[i] = flapDrag[i];
    }
    wing->updateWingPlanform();
}

}  // namespace flight
