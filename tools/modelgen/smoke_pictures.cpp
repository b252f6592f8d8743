/*
 * Computes round puffs pixel by pixel and writes them as pictures in two formats. One template
 * fills either image type from the same pixel function, so the puffs differ in colour and strength
 * but not in shape.
 */
#include "tools/modelgen/smoke_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "engine/image/qxi_format.h"
#include "tools/assets/asset_file.h"
#include "tools/assets/tga_writer.h"

namespace modelgen {
namespace {

constexpr int kEdge = 64;

// Alpha falling from `alpha` at the centre to 0 at the edge, a little lumpy.
std::uint32_t puffPixel(int x, int y, std::uint32_t rgb, double alpha) {
    // Takes the pixel's centre into -1..1: column 0 becomes -0.984 and column 63 becomes 0.984.
    const double dx = (x + 0.5) / kEdge * 2.0 - 1.0;
    const double dy = (y + 0.5) / kEdge * 2.0 - 1.0;
    const double r = std::sqrt(dx * dx + dy * dy);
    // Seven waves around the circle, growing with the radius, so the centre stays smooth.
    const double lumps = 0.08 * std::sin(7.0 * std::atan2(dy, dx)) * r;
    // Lumps aside, the factor 1.6 keeps full alpha out to r = 0.375; the clamp holds the corners,
    // where r passes 1, at 0.
    const double a = std::clamp((1.0 - r - lumps) * 1.6, 0.0, 1.0) * alpha;
    return (static_cast<std::uint32_t>(std::lround(a * 255.0)) << 24) | (rgb & 0xFFFFFFu);
}

template <typename Image>
Image puff(std::uint32_t rgb, double alpha) {
    Image image(kEdge, kEdge);
    for (int y = 0; y < kEdge; ++y) {
        for (int x = 0; x < kEdge; ++x) image.at(x, y) = puffPixel(x, y, rgb, alpha);
    }
    return image;
}

bool write(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes, std::string& error) {
    // An empty buffer counts as a failed encoding and is not written.
    if (bytes.empty() || !assets::writeFileAtomically(file, bytes)) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace

bool writeSmokePictures(const std::filesystem::path& picturesFolder, std::string& error) {
    // Taking the error code keeps create_directories from throwing; the result reported is that of
    // the writes below.
    std::error_code ec;
    std::filesystem::create_directories(picturesFolder, ec);
    return write(picturesFolder / "blackSmoke.qxi", image::encodeQxi(puff<d3dx::ArgbImage>(0x202020, 0.85)), error) &&
           write(picturesFolder / "fireSmoke.qxi", image::encodeQxi(puff<d3dx::ArgbImage>(0xFF8A1E, 0.9)), error) &&
           write(picturesFolder / "gunFireSmoke.tga", assets::encodeTga32(puff<assets::ArgbImage>(0xD8D8D0, 0.7)),
                 error);
}

}  // namespace modelgen
