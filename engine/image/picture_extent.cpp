/*
 * Finds a picture's claimed size from its file bytes, using the loader's own extension tests so
 * that both treat a name alike.
 */
#include "engine/image/picture_extent.h"

#include "engine/image/image_loader.h"
#include "engine/image/qxj_format.h"
#include "platform/base/byte_io.h"

namespace image {

std::optional<d3dx::ImageExtent> readPictureExtent(std::span<const std::uint8_t> bytes, std::string_view name) {
    if (hasQxiExtension(name)) {
        byteio::ByteReader r(bytes);
        const std::uint32_t lead = r.u32();
        const std::int64_t height = r.i32();
        const std::int64_t width = r.i32();
        // Height is stored before width. One check after the three reads covers a file cut short
        // at any of them.
        if (!r.ok() || lead != 0) return std::nullopt;
        return d3dx::ImageExtent{width, height};
    }
    if (hasQxjExtension(name)) {
        QxjContents contents;
        if (decodeQxj(bytes, contents) != S_OK) return std::nullopt;
        return d3dx::readImageExtent(contents.hasColourImage() ? contents.colourFile : contents.alphaFile);
    }
    return d3dx::readImageExtent(bytes);
}

}  // namespace image
