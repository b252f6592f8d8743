#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "platform/d3dx/image.h"
#include "platform/d3dx/image_bytes.h"

namespace d3dx {
namespace {

// libjpeg reports errors by calling error_exit, which must not return; it jumps back
// to the decoder. Warnings (a truncated file is only a warning to libjpeg, which then
// pads the picture with grey) fail the decode too.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void onError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void onMessage(j_common_ptr info, int level) {
    if (level < 0) std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Everything the jump may skip is plain data owned by the caller, so jumping out of
// libjpeg leaves nothing to destroy but the decompressor itself.
bool decodeInto(std::span<const std::uint8_t> bytes, jpeg_decompress_struct& info, JpegError& error,
                std::vector<std::uint8_t>& rgb, int& width, int& height) {
    if (setjmp(error.jump) != 0) return false;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
    if (!imageSizeAllowed(info.image_width, info.image_height)) return false;
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) return false;
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_components != 3) return false;
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = &rgb[static_cast<std::size_t>(info.output_scanline) * static_cast<std::size_t>(width) * 3];
        if (jpeg_read_scanlines(&info, &row, 1) != 1) return false;
    }
    jpeg_finish_decompress(&info);
    return true;
}

}  // namespace

Status decodeJpeg(std::span<const std::uint8_t> bytes, ArgbImage& out) {
    if (bytes.empty()) return D3DXERR_INVALIDDATA;
    jpeg_decompress_struct info;
    std::memset(&info, 0, sizeof info);  // so that destroying is safe whatever failed
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = onError;
    error.manager.emit_message = onMessage;
    std::vector<std::uint8_t> rgb;
    int width = 0;
    int height = 0;
    const bool decoded = decodeInto(bytes, info, error, rgb, width, height);
    jpeg_destroy_decompress(&info);
    if (!decoded) return D3DXERR_INVALIDDATA;

    ArgbImage image(width, height);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        image.pixels[i] = detail::argb(255, rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]);
    }
    image.sourceFormat = pixel::Format::X8R8G8B8;
    out = std::move(image);
    return S_OK;
}

}  // namespace d3dx
