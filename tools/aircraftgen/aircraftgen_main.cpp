// aircraftgen <models folder>: writes every generated aircraft as a model folder of its
// own, named as it: the flight model (model file, size check, mounts) through the model
// folder writer, then its look and sound (meshes, shape files, skin, thumbnail,
// information text, sounds and the part plan).

#include <ode/ode.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/aircraftgen/aircraft_art.h"
#include "tools/aircraftgen/flight_model.h"
#include "tools/modelgen/model_folder.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: aircraftgen <models folder>\n");
        return 2;
    }
    const std::filesystem::path models(argv[1]);
    // The parts write their own records, and a part is a body of an ODE world.
    dInitODE2(0);
    dWorldID world = dWorldCreate();
    std::string error;
    bool ok = true;
    for (const aircraftgen::AircraftDesign& design : aircraftgen::aircraftDesigns()) {
        aircraftgen::AircraftArt art = aircraftgen::makeAircraftArt(design);
        aircraftgen::balanceOnOrigin(art.airframe.plan, design.flight);
        const modelgen::ModelSpec spec = aircraftgen::flightModel(art.airframe.plan, design.flight, world);
        ok = modelgen::writeModelFolder(models, spec, error) &&
             aircraftgen::writeAircraftArt(models / design.name, art, error);
        if (!ok) break;
    }
    dWorldDestroy(world);
    dCloseODE();
    if (!ok) {
        std::fprintf(stderr, "aircraftgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
