/*
 * Turns an ARGB picture into the bytes of a BMP, PNG or JPEG file held in memory. Each encoder
 * first has encodable check the picture and then reorders the channels as its format wants them.
 * BMP is written by hand, PNG goes through libpng's simplified interface, and JPEG through
 * libjpeg, whose errors jump back into compressInto. That is why encodeJpeg owns the compressor,
 * the output buffer and the row, and cleans up after either outcome.
 */
#include "platform/d3dx/image_encode.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "platform/base/byte_io.h"

namespace d3dx {
namespace {

// The encoders take their loop limits and buffer sizes from width and height, so the pixel count
// has to match them exactly.
bool encodable(const ArgbImage& image) {
    return imageSizeAllowed(image.width, image.height) &&
           image.pixels.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
}

// The manager has to stay the first member: libjpeg hands back a pointer to it, which onJpegError
// casts to the whole struct.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return. The jump is valid only while compressInto is
// still running, as that call holds the setjmp.
[[noreturn]] void onJpegError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// libjpeg allocates the output with malloc and may grow it; `*buffer` is freed by the caller.
bool compressInto(const ArgbImage& image, int quality, jpeg_compress_struct& info, JpegError& error,
                  unsigned char** buffer, unsigned long* size, std::vector<std::uint8_t>& row) {
    // Set before the first libjpeg call, since any of them may report an error. setjmp returns 0
    // at first and 1 after a jump, which ends up here. A jump runs no destructors, so this
    // function must not own anything that needs one.
    if (setjmp(error.jump) != 0) return false;
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, buffer, size);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Needs the input colour space set beforehand, and resets the quantisation tables, so the
    // quality has to come after it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    row.resize(static_cast<std::size_t>(image.width) * 3);
    // jpeg_write_scanlines advances next_scanline, which is both the loop counter and the row to
    // fetch.
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t c = image.at(x, static_cast<int>(info.next_scanline));
            row[static_cast<std::size_t>(x) * 3] = static_cast<std::uint8_t>(c >> 16);
            row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<std::uint8_t>(c >> 8);
            row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<std::uint8_t>(c);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

}  // namespace

std::vector<std::uint8_t> encodeBmp(const ArgbImage& image, int bitsPerPixel) {
    if (!encodable(image) || (bitsPerPixel != 24 && bitsPerPixel != 32)) return {};
    const std::size_t bytes = static_cast<std::size_t>(bitsPerPixel / 8);
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and are
    // stored as 16.
    const std::size_t stride = ((static_cast<std::size_t>(image.width) * bytes + 3) / 4) * 4;
    const std::size_t pixelBytes = stride * static_cast<std::size_t>(image.height);
    std::vector<std::uint8_t> out;
    out.reserve(54 + pixelBytes);
    byteio::ByteWriter w(out);
    w.chars("BM");
    w.u32(static_cast<std::uint32_t>(54 + pixelBytes));
    w.u32(0);
    w.u32(54);
    w.u32(40);
    w.i32(image.width);
    w.i32(image.height);
    w.u16(1);
    w.u16(static_cast<std::uint16_t>(bitsPerPixel));
    w.u32(0);  // uncompressed
    w.u32(static_cast<std::uint32_t>(pixelBytes));
    w.u32(2835);  // 72 dots per inch
    w.u32(2835);
    w.u32(0);
    w.u32(0);
    // A positive height in the header means that the bottom row comes first.
    for (int y = image.height - 1; y >= 0; --y) {
        const std::size_t rowStart = out.size();
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t c = image.at(x, y);
            if (bytes == 4) {
                w.u32(c);
            } else {
                // The low word carries blue and green, and red follows, which gives the B, G, R
                // order of the format.
                w.u16(static_cast<std::uint16_t>(c));
                w.u8(static_cast<std::uint8_t>(c >> 16));
            }
        }
        w.zeros(rowStart + stride - out.size());
    }
    return out;
}

std::vector<std::uint8_t> encodePng(const ArgbImage& image) {
    if (!encodable(image)) return {};
    bool opaque = true;
    // One pixel that is not fully opaque switches the whole file to four channels.
    for (const std::uint32_t c : image.pixels) opaque = opaque && (c >> 24) == 0xFF;
    const int channels = opaque ? 3 : 4;
    std::vector<std::uint8_t> raw(image.pixels.size() * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        const std::uint32_t c = image.pixels[i];
        std::uint8_t* p = &raw[i * static_cast<std::size_t>(channels)];
        p[0] = static_cast<std::uint8_t>(c >> 16);
        p[1] = static_cast<std::uint8_t>(c >> 8);
        p[2] = static_cast<std::uint8_t>(c);
        if (channels == 4) p[3] = static_cast<std::uint8_t>(c >> 24);
    }
    png_image png;
    // libpng's simplified interface expects the structure zeroed and its version set before the
    // first call.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = opaque ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first call gets no memory and only reports the size needed; the second one writes. A row
    // stride of 0 means tightly packed rows, which is how raw is filled.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, raw.data(), 0, nullptr)) return {};
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, raw.data(), 0, nullptr)) return {};
    out.resize(size);
    return out;
}

std::vector<std::uint8_t> encodeJpeg(const ArgbImage& image, int quality) {
    if (!encodable(image) || quality < 1 || quality > 100) return {};
    jpeg_compress_struct info;
    // Zeroed so that jpeg_destroy_compress finds no memory manager to release if creation itself
    // fails. This has to precede setting err, which it would wipe.
    std::memset(&info, 0, sizeof info);
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = onJpegError;
    // A null buffer makes libjpeg allocate one of its own.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<std::uint8_t> row;
    const bool ok = compressInto(image, quality, info, error, &buffer, &size, row);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> out;
    if (ok && buffer != nullptr) out.assign(buffer, buffer + size);
    std::free(buffer);
    return out;
}

}  // namespace d3dx
