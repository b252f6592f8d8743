// aircraftgen <folder>: writes the look and sound of every generated aircraft, one
// folder per aircraft named as it, into <folder> (meshes, shape files, skin, thumbnail,
// information text, sounds and the part plan). The folder is a staging place beside the
// data folder: without the flight model's files these folders are no aircraft yet.

#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/aircraftgen/aircraft_art.h"
#include "tools/aircraftgen/thumbnail_renderer.h"
#include "tools/assets/tga_writer.h"
#include "tools/assets/asset_file.h"
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: aircraftgen <folder>\n");
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    for (const aircraftgen::AircraftDesign& design : aircraftgen::aircraftDesigns()) {
        const aircraftgen::AircraftArt art = aircraftgen::makeAircraftArt(design);
        std::string error;
        if (!aircraftgen::writeAircraftArt(folder / design.name, art, error)) {
            std::fprintf(stderr, "aircraftgen: %s\n", error.c_str());
            return 1;
        }
        if (std::getenv("AA_REVIEW")) {  // SCRATCH
            for (int k = 0; k < 3; ++k) {
                aircraftgen::ThumbnailView v; v.sizePx = 512; v.supersample = 2;
                const float az[3] = {-38.0f, 120.0f, 90.0f}; const float el[3] = {24.0f, 20.0f, 0.0f};
                v.azimuthDeg = az[k]; v.elevationDeg = el[k];
                const auto img = aircraftgen::renderThumbnail(art.airframe.plan, art.skin, v);
                assets::ArgbImage t(img.width, img.height); t.pixels = img.pixels;
                (void)assets::writeFileAtomically(folder / (design.name + "Review" + std::to_string(k) + ".tga"), assets::encodeTga32(t));
            }
        }
    }
    return 0;
}
