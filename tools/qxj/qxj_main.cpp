// qxj <output.qxj> <colour image> [alpha image]
// qxj --colour AARRGGBB <output.qxj> <alpha image>
// Packs image files into the own scrambled container. With an alpha image the
// picture's alpha is that image's red channel; with --colour the container holds only
// the alpha image and the picture is that colour.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "tools/assets/asset_file.h"
#include "tools/qxj/qxj_pack.h"

namespace {

bool readAll(const char* name, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

int usage() {
    std::fprintf(stderr, "usage: qxj <output.qxj> <colour image> [alpha image]\n"
                         "       qxj --colour AARRGGBB <output.qxj> <alpha image>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint32_t colour = 0;
    int first = 1;
    if (argc >= 2 && std::strcmp(argv[1], "--colour") == 0) {
        if (argc != 5) return usage();
        char* end = nullptr;
        const unsigned long value = std::strtoul(argv[2], &end, 16);
        if (end == argv[2] || *end != '\0' || value == 0 || value > 0xFFFFFFFFul) return usage();
        colour = static_cast<std::uint32_t>(value);
        first = 3;
    } else if (argc != 3 && argc != 4) {
        return usage();
    }
    const char* output = argv[first];
    std::vector<std::uint8_t> colourFile, alphaFile;
    const char* colourName = colour == 0 ? argv[first + 1] : nullptr;
    const char* alphaName = colour != 0 ? argv[first + 1] : (argc == 4 ? argv[3] : nullptr);
    if ((colourName && !readAll(colourName, colourFile)) || (alphaName && !readAll(alphaName, alphaFile))) {
        std::fprintf(stderr, "qxj: cannot read an input file\n");
        return 1;
    }
    std::vector<std::uint8_t> qxj;
    const Status s = qxjtool::packQxj({colourFile, alphaFile, colour}, qxj);
    if (failed(s)) {
        std::fprintf(stderr, "qxj: the inputs are not readable image files\n");
        return 1;
    }
    if (!assets::writeFileAtomically(output, qxj)) {
        std::fprintf(stderr, "qxj: cannot write %s\n", output);
        return 1;
    }
    return 0;
}
