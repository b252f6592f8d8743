/*
 * Serves nine designs as copies of spitfire(): named() replaces the name field and nothing else,
 * so their shape, info text, flight tuning and paint are still those of the original.
 */
#include "tools/aircraftgen/designs.h"
namespace aircraftgen::designs {
namespace { AircraftDesign named(const char* n) { AircraftDesign d = spitfire(); d.name = n; return d; } }
AircraftDesign camel() { return named("Camel"); }
AircraftDesign fokker() { return named("Fokker"); }
AircraftDesign me109() { return named("Me109"); }
AircraftDesign wildcat() { return named("Wildcat"); }
AircraftDesign cap232() { return named("Cap232"); }
AircraftDesign extra330() { return named("Extra330"); }
AircraftDesign cessna() { return named("Cessna"); }
AircraftDesign f16() { return named("F-16"); }
AircraftDesign euroFighter() { return named("EuroFighter"); }
}
