#pragma once
// The content tool's packer of ".qxj" containers: a colour image, optionally with an
// alpha image, or an alpha image alone with one colour.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/base/status.h"

namespace qxjtool {

struct PackRequest {
    std::span<const std::uint8_t> colourFile;  // empty when alphaColour is not 0
    std::span<const std::uint8_t> alphaFile;   // empty: no alpha image
    std::uint32_t alphaColour = 0;
};

// Every embedded file must be an image file the loader reads (BMP, TGA, JPEG, PNG,
// DDS), so a packed container always loads; D3DXERR_INVALIDDATA otherwise, and
// E_INVALIDARG for a request that names no colour image and no alpha colour, or both.
// `qxj` is replaced only on success.
[[nodiscard]] Status packQxj(const PackRequest& request, std::vector<std::uint8_t>& qxj);

}  // namespace qxjtool
