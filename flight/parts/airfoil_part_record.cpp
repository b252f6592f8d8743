/*
 * Converts a wing's curves, planform and flap values to and from bare numbers in a part record.
 * Reader and writer walk the same sequence of 9 x 8 + 14 = 86 values, so a change of order in one
 * must be matched in the other, or values land in the wrong fields.
 */
#include "flight/parts/airfoil_part_record.h"

#include <cstddef>

#include "flight/parts/part_value_text.h"

namespace flight {

bool readAirfoilRecordText(sys::TokenReader& in, AirfoilRecord& record, std::string& error) {
    PartValueReader r(in, error, "wing record");
    // Filled in place of the caller's record, so a failure halfway leaves no mix of old and new
    // values.
    AirfoilRecord w = record;
    for (std::size_t i = 0; i < kCurvePoints; ++i) {
        r.number(w.liftCurve[i], "a curve lift");
        r.number(w.dragCurve[i], "a curve drag");
        r.number(w.thirdCurve[i], "a third-curve value");
        r.number(w.curveAngles[i], "a curve angle");
        r.number(w.defLiftCurve[i], "a default curve lift");
        r.number(w.defDragCurve[i], "a default curve drag");
        r.number(w.defThirdCurve[i], "a default third-curve value");
        r.number(w.defCurveAngles[i], "a default curve angle");
    }
    r.number(w.span, "the span");
    r.number(w.rootChord, "the root chord");
    r.number(w.tipChord, "the tip chord");
    r.number(w.defSpan, "the default span");
    r.number(w.defRootChord, "the default root chord");
    r.number(w.defTipChord, "the default tip chord");
    r.numbers(w.flapLift, "a flap lift");
    r.numbers(w.flapSpare, "a flap spare value");
    r.numbers(w.defFlapLift, "a default flap lift");
    r.numbers(w.defFlapSpare, "a default flap spare value");
    if (!r.ok()) return false;
    record = w;
    return true;
}

void writeAirfoilRecordText(std::string& out, const AirfoilRecord& w) {
    PartValueWriter line(out);
    for (std::size_t i = 0; i < kCurvePoints; ++i) {
        // For a default-built record, point 0 gives 0, 2, 0, -90, then four zeros.
        line << w.liftCurve[i] << w.dragCurve[i] << w.thirdCurve[i] << w.curveAngles[i] << w.defLiftCurve[i]
             << w.defDragCurve[i] << w.defThirdCurve[i] << w.defCurveAngles[i];
        line.end();
    }
    // flapDrag is not written; AirfoilPart::readPartRecord derives it, so a flapLift of 0.3 gives
    // 0.06.
    line << w.span << w.rootChord << w.tipChord << w.defSpan << w.defRootChord << w.defTipChord << w.flapLift
         << w.flapSpare << w.defFlapLift << w.defFlapSpare;
    line.end();
}

}  // namespace flight
