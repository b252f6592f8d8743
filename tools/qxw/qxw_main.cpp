// qxw <input.wav> <output.qxw>: converts a WAVE file into the program's own sound format.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tools/assets/asset_file.h"
#include "tools/qxw/qxw_convert.h"

// Holds the whole input in memory and converts it before writing, so a failed open or conversion
// leaves the output path alone. Exits with 2 for a wrong argument count and 1 for a failure.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: qxw <input.wav> <output.qxw>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "qxw: cannot open %s\n", argv[1]);
        return 1;
    }
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<std::uint8_t> wave((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::uint8_t> qxw;
    if (const Status s = qxwtool::convertWaveToQxw(wave, qxw); failed(s)) {
        std::fprintf(stderr, "qxw: %s is not a playable WAVE file: %s\n", argv[1], statusText(s));
        return 1;
    }
    if (!assets::writeFileAtomically(argv[2], qxw)) {
        std::fprintf(stderr, "qxw: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
