#pragma once
// The wing's own values after the physics body's part record: ten lines of numbers
// without keywords. Lines 1 to 9, one per curve point: lift, drag, third value and angle,
// then their default copies in the same order; line 10: span, root chord, tip chord,
// their default copies, the flap lift and spare value of inputs 0 and 1 and their
// default copies (fourteen values). The reader goes by the order of the numbers, not by
// the line ends. A rotor's blades are wings too and begin their record with these lines.

#include <array>
#include <string>

#include "engine/sys/token_reader.h"

namespace flight {

inline constexpr int kCurvePoints = 9;
// The wing keeps flap values for its first two inputs only.
inline constexpr int kFlapInputs = 2;

using CurveValues = std::array<float, kCurvePoints>;
using FlapValues = std::array<float, kFlapInputs>;

struct AirfoilRecord {
    // Breakpoint angles of attack in degrees; index 4 is the zero point, 2, 3, 5 and 6
    // are the inner points.
    CurveValues curveAngles{-90.0f, -45.0f, -24.0f, -10.0f, 0.0f, 10.0f, 24.0f, 45.0f, 90.0f};
    CurveValues liftCurve{0.0f, -1.0f, -1.0f, -1.1f, 0.0f, 1.1f, 1.0f, 1.0f, 0.0f};
    CurveValues dragCurve{2.0f, 1.0f, 0.2f, 0.02f, 0.012f, 0.02f, 0.2f, 1.0f, 2.0f};
    // Reported for parts of sub-kind 2 only; no force uses it.
    CurveValues thirdCurve{};
    // 0 until a record is read or the defaults are stored.
    CurveValues defCurveAngles{};
    CurveValues defLiftCurve{};
    CurveValues defDragCurve{};
    CurveValues defThirdCurve{};
    // Planform in metres.
    float span = 1.0f;
    float rootChord = 0.5f;
    float tipChord = 0.5f;
    float defSpan = 1.0f;
    float defRootChord = 0.5f;
    float defTipChord = 0.5f;
    // Lift increment per unit of input, and a value carried without effect.
    FlapValues flapLift{0.3f, 0.3f};
    FlapValues flapSpare{3.0f, 3.0f};
    FlapValues defFlapLift{0.3f, 0.3f};
    FlapValues defFlapSpare{3.0f, 3.0f};
};

// On a refusal `record` is unchanged and `error` says why.
[[nodiscard]] bool readAirfoilRecordText(sys::TokenReader& in, AirfoilRecord& record, std::string& error);
// The ten lines, each ended by a line end.
void writeAirfoilRecordText(std::string& out, const AirfoilRecord& record);

}  // namespace flight
