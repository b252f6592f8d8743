// picgen <pics folder>: draws the pictures the screens share, their backgrounds and the
// pictures of the match's head-up display, and the aircraft preview's environment picture.

#include <cstdio>
#include <filesystem>

#include "tools/picgen/environment_map.h"
#include "tools/picgen/hud_pictures.h"
#include "tools/picgen/picture_set.h"
#include "tools/picgen/stats_pictures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: picgen <pics folder>\n");
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    if (!picgen::writeStartupPictures(folder) || !picgen::writeHudPictures(folder) ||
        !picgen::writeStatsPictures(folder) || !picgen::writeEnvironmentMap(folder)) {
        std::fprintf(stderr, "picgen: cannot write the pictures into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
