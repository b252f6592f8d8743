/*
 * Turns pictures into files. Both writePicture forms end in the one taking an ArgbImage, which
 * checks the sides, encodes by extension and writes the bytes; the canvas form only converts
 * first. greyImage makes such an image from plain numbers.
 */
#include "tools/landgen/picture_files.h"

#include <algorithm>
#include <cmath>

#include "engine/image/qxi_format.h"
#include "platform/d3dx/image_encode.h"
#include "tools/assets/asset_file.h"
#include "tools/assets/tga_writer.h"

namespace landgen {
namespace {

constexpr int kJpegQuality = 90;

std::string lowerExtension(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    // The unsigned char matters: tolower is undefined for negative values.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

}  // namespace

// A power of two has a single bit set: 128 & 127 is 0, while 96 & 95 is 64. Zero and negatives are
// refused.
bool isPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

bool writePicture(const std::filesystem::path& file, const d3dx::ArgbImage& image, std::string& error) {
    if (!isPowerOfTwo(image.width) || !isPowerOfTwo(image.height)) {
        error = file.filename().string() + ": a side is no power of two";
        return false;
    }
    const std::string ext = lowerExtension(file);
    std::vector<std::uint8_t> bytes;
    if (ext == ".jpg") {
        bytes = d3dx::encodeJpeg(image, kJpegQuality);
    } else if (ext == ".bmp") {
        // At 24 bits the alpha is not stored, so pictures with clear parts need another format.
        bytes = d3dx::encodeBmp(image, 24);
    } else if (ext == ".tga") {
        assets::ArgbImage tga(image.width, image.height);
        tga.pixels = image.pixels;
        bytes = assets::encodeTga32(tga);
    } else if (ext == ".qxi") {
        bytes = image::encodeQxi(image);
    } else {
        error = file.filename().string() + ": no encoder for this extension";
        return false;
    }
    // An empty result counts as a failed encoding, and no file is written for it.
    if (bytes.empty() || !assets::writeFileAtomically(file, bytes)) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

bool writePicture(const std::filesystem::path& file, const picgen::Canvas& canvas, std::string& error) {
    return writePicture(file, canvas.toArgb(), error);
}

d3dx::ArgbImage greyImage(int width, int height, const std::vector<float>& values) {
    d3dx::ArgbImage image(width, height);
    for (std::size_t i = 0; i < image.pixels.size() && i < values.size(); ++i) {
        // Values are clamped before scaling, so 0.5 becomes 128 and anything above 1 becomes 255.
        const auto g = static_cast<std::uint32_t>(std::lround(std::clamp(values[i], 0.0f, 1.0f) * 255.0f));
        image.pixels[i] = 0xFF000000u | (g << 16) | (g << 8) | g;
    }
    return image;
}

}  // namespace landgen
