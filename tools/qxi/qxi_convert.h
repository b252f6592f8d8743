#pragma once
// The content tool's conversion of a PNG or TGA picture into the own ".qxi" format.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/base/status.h"

namespace qxitool {

// D3DXERR_INVALIDDATA for a file that is neither a readable PNG nor a readable TGA;
// `qxi` is replaced only on success.
[[nodiscard]] Status convertToQxi(std::span<const std::uint8_t> picture, std::vector<std::uint8_t>& qxi);

}  // namespace qxitool
