// Writes small valid files of every decoder into <corpus>/image_decoders, image_bmp,
// image_tga, image_qxi and image_qxj, from the same builders the decoder tests use.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/image/qxi_format.h"
#include "engine/image/qxj_format.h"
#include "tests/platform/d3dx/image_fixtures.h"

namespace {

// Creates the folder on first use and replaces a seed of the same name, so a rerun refreshes the
// corpus. A file that can't be opened or written gives false, but a folder that can't be created
// throws.
bool writeSeed(const std::filesystem::path& folder, const std::string& name, const imagefixtures::Bytes& bytes) {
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: image_seeds <corpus folder>\n");
        return 2;
    }
    using namespace imagefixtures;
    const std::filesystem::path corpus(argv[1]);
    const auto known = knownPicture();
    const auto bmp = corpus / "image_bmp";
    const auto tga = corpus / "image_tga";
    const auto all = corpus / "image_decoders";
    // Each write hangs on the ones before it through &&, so the first failure skips all later
    // seeds and the exit code becomes 1.
    bool ok = writeSeed(bmp, "bmp24", d3dx::encodeBmp(known, 24)) && writeSeed(bmp, "bmp32", d3dx::encodeBmp(known, 32)) &&
              writeSeed(bmp, "bmp8_palette", bmpPalette8());
    ok = ok && writeSeed(tga, "tga32", tgaRaw(known, 32, Origin::BottomLeft)) &&
         writeSeed(tga, "tga24_top_right", tgaRaw(known, 24, Origin::TopRight)) &&
         writeSeed(tga, "tga_rle", tgaRle(known, Origin::TopLeft)) && writeSeed(tga, "tga16", tga16()) &&
         writeSeed(tga, "tga_grey", tgaGrey()) && writeSeed(tga, "tga_mapped", tgaMapped());
    // The palette BMP and RLE TGA are written again here because this folder feeds the target that
    // picks among all the standard decoders.
    ok = ok && writeSeed(all, "png", d3dx::encodePng(known)) &&
         writeSeed(all, "jpeg", d3dx::encodeJpeg(blockyPicture(), 80)) && writeSeed(all, "dds_argb", ddsArgb(known)) &&
         writeSeed(all, "dds_r5g6b5", ddsR5G6B5()) && writeSeed(all, "dds_dxt1", ddsDxt1()) &&
         writeSeed(all, "dds_dxt3", ddsDxt3()) && writeSeed(all, "dds_dxt5", ddsDxt5()) &&
         writeSeed(all, "bmp8_palette", bmpPalette8()) && writeSeed(all, "tga_rle", tgaRle(known, Origin::TopLeft));
    const auto qxi = corpus / "image_qxi";
    // 33 rows is one more than a multiple of 4, 8, 16 or 32, so blocks of such a height leave a
    // partial last row.
    d3dx::ArgbImage blocks(40, 33);
    // The product keeps its low 32 bits: pixel 1 becomes 0x9E3779B1 and pixel 2 0x3C6EF362. The
    // odd multiplier makes every pixel differ, alpha included, the opposite of the single-colour
    // "flat" seed.
    for (std::size_t i = 0; i < blocks.pixels.size(); ++i) blocks.pixels[i] = static_cast<std::uint32_t>(i * 2654435761u);
    ok = ok && writeSeed(qxi, "raw", image::encodeQxi(known)) && writeSeed(qxi, "blocks", image::encodeQxi(blocks)) &&
         writeSeed(qxi, "flat", image::encodeQxi(d3dx::ArgbImage(32, 32, 0xFF336699u)));
    const auto qxj = corpus / "image_qxj";
    const auto png = d3dx::encodePng(known);
    const auto tgaFile = tgaRaw(known, 24, Origin::TopLeft);
    // The three containers hold a colour file alone, both files, and an alpha file with the colour
    // file left empty.
    ok = ok && writeSeed(qxj, "colour", image::encodeQxj({false, 0, png, {}})) &&
         writeSeed(qxj, "colour_alpha", image::encodeQxj({true, 0, png, tgaFile})) &&
         writeSeed(qxj, "alpha_colour", image::encodeQxj({true, 0xFF000000u, {}, tgaFile}));
    return ok ? 0 : 1;
}
