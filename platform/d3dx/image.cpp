/*
 * Picks a decoder by the first bytes of a file and passes on its status; it also holds the size
 * limit and the pixel storage of decoded pictures.
 */
#include "platform/d3dx/image.h"

#include <cstring>

namespace d3dx {

// A zero or negative side gives no pixels, though width and height keep the values passed in.
ArgbImage::ArgbImage(int w, int h, std::uint32_t fill)
    : width(w), height(h),
      pixels(static_cast<std::size_t>(w > 0 ? w : 0) * static_cast<std::size_t>(h > 0 ? h : 0), fill) {}

bool imageSizeAllowed(std::int64_t width, std::int64_t height) {
    return width >= 1 && height >= 1 && width <= kMaxImageEdge && height <= kMaxImageEdge;
}

ImageFileType detectImageFileType(std::span<const std::uint8_t> bytes) {
    const auto starts = [bytes](const char* magic, std::size_t n) {
        // The length is tested first, so an empty or very short file never reaches memcmp and ends
        // up as TGA.
        return bytes.size() >= n && std::memcmp(bytes.data(), magic, n) == 0;
    };
    if (starts("BM", 2)) return ImageFileType::Bmp;
    if (starts("\x89PNG", 4)) return ImageFileType::Png;
    if (starts("\xFF\xD8\xFF", 3)) return ImageFileType::Jpeg;
    if (starts("DDS ", 4)) return ImageFileType::Dds;
    return ImageFileType::Tga;
}

Status decodeImage(std::span<const std::uint8_t> bytes, ArgbImage& out) {
    switch (detectImageFileType(bytes)) {
    case ImageFileType::Bmp: return decodeBmp(bytes, out);
    case ImageFileType::Png: return decodePng(bytes, out);
    case ImageFileType::Jpeg: return decodeJpeg(bytes, out);
    case ImageFileType::Dds: return decodeDds(bytes, out);
    // Leaves the switch for the TGA call below, which also gives the function a return on every
    // path.
    case ImageFileType::Tga: break;
    }
    return decodeTga(bytes, out);
}

}  // namespace d3dx
