#pragma once
// The own image container ".qxj" (little-endian): u32 hasAlpha, u32 alphaColour,
// u32 colour size, u32 alpha size, then the colour image file (absent when hasAlpha is
// set with a non-zero alphaColour) and the alpha image file (present when hasAlpha is
// set), each scrambled byte by byte. The embedded files are ordinary image files
// (BMP, TGA, JPEG, PNG, DDS).

#include <cstdint>
#include <span>
#include <vector>

#include "platform/base/status.h"

namespace image {

struct QxjContents {
    bool hasAlpha = false;
    // With hasAlpha set and a non-zero colour the container holds no colour image: the
    // picture is this colour with the alpha image's red channel as alpha.
    std::uint32_t alphaColour = 0;
    std::vector<std::uint8_t> colourFile;  // unscrambled
    std::vector<std::uint8_t> alphaFile;   // unscrambled; empty without hasAlpha

    [[nodiscard]] bool hasColourImage() const { return !(hasAlpha && alphaColour != 0); }
};

// Both directions of the scrambling of one embedded file: byte i is rotated (by 3,
// right when scrambling) or XORed with the key, as the fixed selector table says.
void scrambleQxj(std::span<std::uint8_t> bytes);
void unscrambleQxj(std::span<std::uint8_t> bytes);

// Empty when the contents contradict themselves (a colour image given where the
// header says there is none, or a missing one) or a size does not fit in 32 bits.
[[nodiscard]] std::vector<std::uint8_t> encodeQxj(const QxjContents& contents);

// Checks the header's sizes against the file: a container shorter than its header
// promises fails with D3DXERR_INVALIDDATA and leaves `out` as it was. The embedded
// files are not decoded here.
[[nodiscard]] Status decodeQxj(std::span<const std::uint8_t> bytes, QxjContents& out);

}  // namespace image
