/*
 * Converts the rotor's own values between a RotorRecord and the labelled text that follows the
 * wing lines of a part record. Reader and writer are two hand-kept lists of the same fields in the
 * same order, so a label or value added, moved or renamed in one must change in the other, or
 * saved records no longer load. Values without effect pass through both ways, which keeps them
 * when a model is loaded and saved again.
 */
#include "flight/parts/rotor_part_record.h"

#include "flight/body/part_record.h"
#include "flight/parts/part_value_text.h"

namespace flight {

bool readRotorRecordText(sys::TokenReader& in, RotorRecord& record, std::string& error) {
    PartValueReader r(in, error, "rotor record");
    // Parsing fills this copy, so a failure halfway through the lines leaves the caller's record
    // untouched.
    RotorRecord p = record;
    r.keyword("rotor");
    r.number(p.pitchMin, "the least pitch");
    r.number(p.defPitchMin, "the default least pitch");
    r.number(p.pitchMax, "the greatest pitch");
    r.number(p.defPitchMax, "the default greatest pitch");
    // The mode and the gear ratio have no default copies, and neither is range-checked here: a
    // ratio of 0 is stored as 0.
    r.integer(p.pitchMode, "the pitch mode");
    r.number(p.gearRatio, "the gear ratio");
    r.keyword("procession");
    r.number(p.precessionDamping, "the precession damping");
    r.number(p.defPrecessionDamping, "the default precession damping");
    r.number(p.precessionCoupling, "the precession coupling");
    r.number(p.defPrecessionCoupling, "the default precession coupling");
    r.numbers(p.processionSpare, "a value after the precession line");
    // The one value with bounds here: a negative index or one of kMaxCraftParts and above refuses
    // the whole record.
    r.integer(p.drivingEngineIndex, "the engine index", 0, kMaxCraftParts - 1);
    r.numbers(p.engineSpare, "a value after the engine index");
    // Both gains come before both defaults, unlike the value-default pairs around them: 5 6 7 7
    // gives gains 5 and 6 with defaults 7 and 7.
    r.numbers(p.cyclicGain, "a cyclic gain");
    r.numbers(p.defCyclicGain, "a default cyclic gain");
    r.field("Gyro", p.gyroGain);
    r.number(p.defGyroGain, "the default gyro gain");
    r.flag(p.gyroOff, "the gyro-off flag");
    r.field("GyroSensitivity", p.gyroSensitivity);
    r.number(p.defGyroSensitivity, "the default gyro sensitivity");
    r.keyword("offsetPitch");
    r.numbers(p.offsetPitchSpare, "offsetPitch");
    // Still under the "offsetPitch" label: the third and fourth numbers after it are the torque
    // feedback and its default.
    r.number(p.torqueFeedback, "the torque feedback");
    r.number(p.defTorqueFeedback, "the default torque feedback");
    r.keyword("torqueEffect");
    r.numbers(p.torqueEffect, "torqueEffect");
    r.keyword("bladeStiffness");
    r.numbers(p.bladeStiffness, "bladeStiffness");
    r.keyword("Response");
    r.numbers(p.response, "Response");
    r.field("spinDirection", p.spinDirection);
    r.number(p.defSpinDirection, "the default spin direction");
    r.field("props", p.propDiameter);
    r.number(p.defPropDiameter, "the default propeller diameter");
    r.number(p.propPitch, "the propeller pitch");
    r.number(p.defPropPitch, "the default propeller pitch");
    r.flag(p.noStrike, "the no-strike flag");
    r.field("sideDragEffect", p.sideDragEffect);
    r.number(p.defSideDragEffect, "the default side drag");
    r.keyword("ductedFan");
    r.flag(p.ductedFan, "the ducted-fan flag");
    r.field("windAdj", p.windAdj);
    r.number(p.defWindAdj, "the default wind adjustment");
    // The outcome of all the reads above is tested once, here, before anything is handed over.
    if (!r.ok()) return false;
    record = p;
    return true;
}

// Appends to `out`, so the wing lines already there stay in front.
void writeRotorRecordText(std::string& out, const RotorRecord& p) {
    PartValueWriter line(out);
    line << "rotor" << p.pitchMin << p.defPitchMin << p.pitchMax << p.defPitchMax << p.pitchMode << p.gearRatio;
    line.end();
    line << "procession" << p.precessionDamping << p.defPrecessionDamping << p.precessionCoupling
         << p.defPrecessionCoupling;
    line.end();
    // This line and the next two carry no label, so only their position tells the reader what they
    // hold.
    line << p.processionSpare;
    line.end();
    line << p.drivingEngineIndex << p.engineSpare;
    line.end();
    line << p.cyclicGain << p.defCyclicGain;
    line.end();
    line << "Gyro" << p.gyroGain << p.defGyroGain << p.gyroOff << "GyroSensitivity" << p.gyroSensitivity
         << p.defGyroSensitivity;
    line.end();
    line << "offsetPitch" << p.offsetPitchSpare << p.torqueFeedback << p.defTorqueFeedback;
    line.end();
    line << "torqueEffect" << p.torqueEffect;
    line.end();
    line << "bladeStiffness" << p.bladeStiffness;
    line.end();
    line << "Response" << p.response;
    line.end();
    line << "spinDirection" << p.spinDirection << p.defSpinDirection;
    line.end();
    // The no-strike flag ends the line without a default, so five values follow "props".
    line << "props" << p.propDiameter << p.defPropDiameter << p.propPitch << p.defPropPitch << p.noStrike;
    line.end();
    line << "sideDragEffect" << p.sideDragEffect << p.defSideDragEffect;
    line.end();
    line << "ductedFan" << p.ductedFan;
    line.end();
    line << "windAdj" << p.windAdj << p.defWindAdj;
    line.end();
}

}  // namespace flight
