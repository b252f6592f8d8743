#include "tools/aircraftgen/designs.h"
namespace aircraftgen::designs {
namespace { AircraftDesign named(const char* n) { AircraftDesign d = spitfire(); d.name = n; return d; } }
AircraftDesign f16() { return named("F-16"); }
AircraftDesign euroFighter() { return named("EuroFighter"); }
}
