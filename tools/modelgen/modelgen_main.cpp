// modelgen <data folder>: writes the aircraft model folders into "models" and the smoke
// pictures into "pics".

#include <ode/ode.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/modelgen/first_aircraft.h"
#include "tools/modelgen/smoke_pictures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: modelgen <data folder>\n");
        return 2;
    }
    const std::filesystem::path data(argv[1]);
    std::string error;
    // The parts write their own records, and a part is a body of an ODE world.
    dInitODE2(0);
    dWorldID world = dWorldCreate();
    bool ok = true;
    {
        const modelgen::ModelSpec first = modelgen::firstAircraft(world);
        ok = modelgen::writeModelFolder(data / "models", first, error) &&
             modelgen::writeSmokePictures(data / "pics", error);
    }
    dWorldDestroy(world);
    dCloseODE();
    if (!ok) {
        std::fprintf(stderr, "modelgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
