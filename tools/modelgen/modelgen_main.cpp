// modelgen <data folder>: writes the smoke pictures the aircraft's parts and guns draw
// into "pics". The aircraft's model folders themselves come from aircraftgen.

#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/modelgen/smoke_pictures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: modelgen <data folder>\n");
        return 2;
    }
    const std::filesystem::path data(argv[1]);
    std::string error;
    if (!modelgen::writeSmokePictures(data / "pics", error)) {
        std::fprintf(stderr, "modelgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
