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

// Every 8 x 8 block of every component is coded at least once, and no Huffman code is
// shorter than one bit: data after the header with fewer bits than blocks cannot hold
// the picture it claims. (Arithmetic coding could go below that; such a file is refused
// along with the hostile ones.)
bool dataCoversBlocks(const jpeg_decompress_struct& info) {
    std::uint64_t blocks = 0;
    for (int c = 0; c < info.num_components; ++c) {
        blocks += std::uint64_t{info.comp_info[c].width_in_blocks} * info.comp_info[c].height_in_blocks;
    }
    return blocks <= std::uint64_t{info.src->bytes_in_buffer} * 8;
}

// The caller owns everything the jump may skip (the picture, the row buffer), so
// jumping out of libjpeg leaves nothing to destroy but the decompressor itself.
bool decodeInto(std::span<const std::uint8_t> bytes, jpeg_decompress_struct& info, JpegError& error,
                std::vector<std::uint8_t>& row, ArgbImage& image) {
    if (setjmp(error.jump) != 0) return false;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
    if (!imageSizeAllowed(info.image_width, info.image_height) || !dataCoversBlocks(info)) return false;
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) return false;
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_components != 3 || info.output_width != info.image_width ||
        info.output_height != info.image_height) {
        return false;
    }
    image = ArgbImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
    row.resize(static_cast<std::size_t>(info.output_width) * 3);
    while (info.output_scanline < info.output_height) {
        const int y = static_cast<int>(info.output_scanline);
        JSAMPROW rows[1] = {row.data()};
        if (jpeg_read_scanlines(&info, rows, 1) != 1) return false;
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = &row[static_cast<std::size_t>(x) * 3];
            image.at(x, y) = detail::argb(255, p[0], p[1], p[2]);
        }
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
    std::vector<std::uint8_t> row;
    ArgbImage image;
    const bool decoded = decodeInto(bytes, info, error, row, image);
    jpeg_destroy_decompress(&info);
    if (!decoded) return D3DXERR_INVALIDDATA;
    image.sourceFormat = pixel::Format::X8R8G8B8;
    out = std::move(image);
    return S_OK;
}

}  // namespace d3dx
