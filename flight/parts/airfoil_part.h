#pragma once
// The wing, part kind 2: a physics body that turns the air flowing past it into lift and
// drag. Its record adds a planform (span, root and tip chord) and four curves of nine
// points over the angle of attack. From the planform it derives area, aspect ratio and
// taper ratio, pushes its curve points outward by the induced angle of a finite wing and
// tabulates lift per whole degree along a smooth curve through them; each physics step it
// applies lift and drag at five stations along its span to the body that carries it.
// Its inputs (0 and 1) act as flaps, adding lift and drag. The rotor derives from it and
// uses its planform and curves for its blades. Main thread only, inside loading and the
// fixed physics step.
//
// Part frame: x along the span, y up (the lift axis), z forward; angles in degrees.

#include <array>
#include <memory>
#include <string>

#include "flight/body/physics_body.h"
#include "flight/parts/airfoil_part_record.h"

namespace flight {

// Entry i of the lift table is the lift at i - 90 degrees.
inline constexpr int kLiftTableSize = 180;

class AirfoilPart : public PhysicsBody, public AirfoilRecord {
public:
    // Kind 2, part code 4, two inputs on channel 7 with weight 1, liftCo 1.2 (for the base
    // coefficients a rotor's blades use), then the derived planform of the defaults.
    explicit AirfoilPart(dWorldID world, const BodyGraphics& graphics = {});

    [[nodiscard]] std::unique_ptr<PhysicsBody> cloneMirrored() override;
    // The body's mirrored copy, then the planform, the four curves (not their defaults)
    // and the flap values of at most the first two inputs; `other` derives its planform
    // anew. A part that is no wing gets only the body's copy.
    void copyMirroredInto(PhysicsBody& other) override;
    // The coefficients at the current angle of attack with the flap inputs applied: input
    // 0 alone, or the mean of inputs 0 and 1 for a part with two or more; third 0.
    void aeroCoefficient(float& lift, float& drag, float& extra) override;
    // The body's step, then lift and drag at five stations along the span, while the
    // root part carries the wing and it is neither broken off nor passive. The part's
    // air density is raised by a tenth for this step. dt in s.
    void bodyPhysicsStep(float dtSeconds) override;
    // The body's record and the ten wing lines; flapDrag becomes 0.2 x flapLift and the
    // planform is derived anew. A record refused in either part leaves the wing as it was.
    [[nodiscard]] Status readPartRecord(sys::TokenReader& in, const PartAssets& assets, PilotBase& owner,
                                        std::string& error) override;
    [[nodiscard]] Status writePartRecord(std::string& out, bool saveMesh) override;
    // The body's values, then the curves, the planform and the flap lift and spare value
    // of at most the first two inputs, to and from their defaults; a restore derives the
    // planform anew (flapDrag keeps its value).
    void storeBodyDefaults() override;
    void restoreBodyDefaults() override;

    // Lift, drag and third value at the part's angle of attack with the given increments
    // (the spare one has no effect): lift from the table (times 0.7 for air from behind),
    // drag from the effective drag curve plus the induced drag and |dragIncrement|, the
    // third value only for sub-kind 2. Beyond the inner points a lift increment counts
    // 20 / |angle| of itself.
    virtual void airfoilCoefficients(float& lift, float& drag, float& third, float spare, float liftIncrement,
                                     float dragIncrement);

    // Area, aspect ratio (1..15), taper ratio (0.3..1), the effective curves and the lift
    // table, from the planform and the record curves.
    void updateWingPlanform();
    // The induced-drag factor of a taper ratio, interpolated in the taper table.
    [[nodiscard]] static float taperFactor(float taperRatio);
    // Lift at an angle in degrees on the smooth curve through the effective points; the
    // segment around zero runs from the -10 to the +10 point.
    [[nodiscard]] float liftCurveAt(float angleDeg) const;

    // The wing's record values as they stand.
    [[nodiscard]] const AirfoilRecord& airfoilRecord() const { return *this; }

    // Drag increment per unit of input: 0.2 x flapLift once a record is read.
    FlapValues flapDrag{0.02f, 0.02f};
    float aspectRatio = 1.0f;
    float taperRatio = 1.0f;
    // Derived by updateWingPlanform, never stored.
    CurveValues effAngles{};
    CurveValues effLift{};
    CurveValues effDrag{};
    CurveValues effThird{};
    std::array<float, kLiftTableSize> liftTable{};

protected:
    // What the part was made with, for the mirrored clone.
    BodyGraphics partGraphics;
};

}  // namespace flight
