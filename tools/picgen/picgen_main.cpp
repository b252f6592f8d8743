// picgen <pics folder>: draws the pictures the screens share and their backgrounds.

#include <cstdio>
#include <filesystem>

#include "tools/picgen/picture_set.h"
#include "tools/picgen/stats_pictures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: picgen <pics folder>\n");
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    if (!picgen::writeStartupPictures(folder) || !picgen::writeStatsPictures(folder)) {
        std::fprintf(stderr, "picgen: cannot write the pictures into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
