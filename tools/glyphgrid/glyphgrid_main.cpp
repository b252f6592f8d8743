// glyphgrid <output folder>: writes the bitmap fonts' glyph grids from DejaVu Sans.

#include <cstdio>
#include <filesystem>

#include "tools/assets/asset_file.h"
#include "tools/glyphgrid/glyph_grid.h"

// Exits with 2 on a wrong argument count, with 1 at the first font that cannot be made or written,
// and with 0 otherwise. Grids written before a failure stay in the folder.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: glyphgrid <output folder>\n");
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    for (const glyphgrid::GridFont& font : glyphgrid::programFonts()) {
        // Starts as a failure, so the message below never prints an unset status.
        Status status = E_FAIL;
        // One face per font, since each grid has its own em height: 26, 54 and 90 pixels.
        const auto face = fonts::createFreeTypeRasterizer({"Verdana", font.emHeightPx, true, false}, &status);
        if (!face) {
            std::fprintf(stderr, "glyphgrid: no font for %s: %s\n", font.fileName.c_str(), statusText(status));
            return 1;
        }
        const assets::ArgbImage image = glyphgrid::drawGlyphGrid(*face, font);
        if (!assets::writeFileAtomically(folder / font.fileName, assets::encodeTga32(image))) {
            std::fprintf(stderr, "glyphgrid: cannot write %s\n", (folder / font.fileName).c_str());
            return 1;
        }
    }
    return 0;
}
