/*
 * Turns an engine's values into record text and back. Reading and writing are two hand-kept lists
 * of the same fields in the same order, so a field added, dropped or moved in one must change in
 * the other. EnginePart runs the reader twice, first on a copy of the token reader as a trial and
 * then on the real one, after the body's own record each time.
 */
#include "flight/parts/engine_part_record.h"

#include <cstddef>

#include "flight/parts/part_value_text.h"

namespace flight {

bool readEngineRecordText(sys::TokenReader& in, EngineRecord& record, std::string& error) {
    PartValueReader r(in, error, "engine record");
    EngineRecord e = record;
    r.keyword("engine");
    // The bounds are the first and last type constants, so a type added after the turbine needs a
    // new upper bound here.
    r.integer(e.engineType, "the engine type", kEngineFuel, kEngineTurbine);
    r.number(e.rpm, "rpm");
    r.number(e.defRpm, "the default rpm");
    r.number(e.horsePower, "the horsepower");
    r.number(e.defHorsePower, "the default horsepower");
    r.number(e.engineSpare1, "the first spare value");
    r.number(e.fuelUse, "the fuel use");
    r.number(e.defFuelUse, "the default fuel use");
    // Only the range is checked here; whether that part is a tank is decided by feedingTank at
    // each use.
    r.integer(e.tankIndex, "the tank index", 0, kMaxCraftParts - 1);
    r.number(e.idleRpm, "the idle rpm");
    r.number(e.engineSpare2, "the second spare value");
    r.number(e.fixedThrottle, "the fixed throttle");
    r.number(e.idleThrottle, "the idle throttle");
    r.number(e.defIdleThrottle, "the default idle throttle");
    r.number(e.rocketThrust, "the rocket thrust");
    r.number(e.defRocketThrust, "the default rocket thrust");

    r.number(e.jetThrust, "the jet thrust");
    r.number(e.defJetThrust, "the default jet thrust");
    r.number(e.spoolTime, "the spool time");
    r.number(e.defSpoolTime, "the default spool time");

    r.keyword("powerCurve");
    // Entry i holds the factor at i/4 of the rated speed. With the default curve, 0.6 of it gives
    // 0.6 x 4 = 2.4, so 0.95 + 0.4 x (1.0 - 0.95) = 0.97.
    for (std::size_t i = 0; i < kPowerCurvePoints; ++i) {
        r.number(e.defPowerCurve[i], "a default power factor");
        r.number(e.powerCurve[i], "a power factor");
    }

    r.keyword("smoke");
    r.flag(e.smoke, "the smoke flag");
    r.field("scale", e.smokeScale);
    r.field("rate", e.smokeRate);
    r.field("age", e.smokeAge);
    r.field("damping", e.smokeDamping);
    r.field("cone", e.smokeCone);
    r.field("vel", e.smokeVel);
    r.field("fade", e.smokeFade);
    r.keyword("pos");
    r.number(e.smokePos, "the smoke position");
    r.keyword("dir");
    r.number(e.smokeDir, "the smoke direction");

    r.keyword("engIn");
    // Nothing is lost: setEnginePower derives the engine's inertia from the horsepower, and driven
    // parts add their load anew for each spin step.
    r.ignoredWord("the engine inertia");
    r.ignoredWord("the load inertia");
    r.keyword("clutch");
    r.flag(e.clutch, "the clutch flag");
    r.keyword("bearing");
    r.flag(e.bearing, "the bearing flag");
    // The one check for all the reads above; until it passes, values sit only in the local copy.
    if (!r.ok()) return false;
    record = e;
    return true;
}

void writeEngineRecordText(std::string& out, const EngineRecord& e, float engineInertia, float loadInertia) {
    PartValueWriter line(out);
    line << "engine" << e.engineType << e.rpm << e.defRpm << e.horsePower << e.defHorsePower << e.engineSpare1
         << e.fuelUse << e.defFuelUse << e.tankIndex << e.idleRpm << e.engineSpare2 << e.fixedThrottle
         << e.idleThrottle << e.defIdleThrottle << e.rocketThrust << e.defRocketThrust;
    line.end();
    line << e.jetThrust << e.defJetThrust << e.spoolTime << e.defSpoolTime;
    line.end();
    line << "powerCurve";
    for (std::size_t i = 0; i < kPowerCurvePoints; ++i) {
        line << e.defPowerCurve[i] << e.powerCurve[i];
    }
    line.end();
    line << "smoke" << e.smoke << "scale" << e.smokeScale << "rate" << e.smokeRate << "age" << e.smokeAge
         << "damping" << e.smokeDamping << "cone" << e.smokeCone << "vel" << e.smokeVel << "fade" << e.smokeFade
         << "pos" << e.smokePos;
    line.end();
    line << "dir" << e.smokeDir;
    line.end();
    // Both come in as arguments because they are EnginePart's running state, not fields of the
    // record.
    line << "engIn" << engineInertia << loadInertia;
    line.end();
    line << "clutch" << e.clutch;
    line.end();
    line << "bearing" << e.bearing;
    line.end();
}

}  // namespace flight
