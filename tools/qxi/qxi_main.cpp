// qxi <picture.png|picture.tga> <output.qxi>: converts a picture to the own format.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tools/assets/asset_file.h"
#include "tools/qxi/qxi_convert.h"

// Loads the whole input into memory, converts it and only then writes, so a failed read or
// conversion leaves the output path untouched. Exit code 2 means wrong usage, 1 a failed step.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: qxi <picture.png|picture.tga> <output.qxi>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<std::uint8_t> picture((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened is reported here instead of reaching the converter as empty
    // data.
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "qxi: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<std::uint8_t> qxi;
    const Status s = qxitool::convertToQxi(picture, qxi);
    if (failed(s)) {
        std::fprintf(stderr, "qxi: %s is not a readable PNG or TGA picture\n", argv[1]);
        return 1;
    }
    if (!assets::writeFileAtomically(argv[2], qxi)) {
        std::fprintf(stderr, "qxi: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
