#pragma once
// Turning a WAVE file into the program's own ".qxw" sound file, for the content build.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/base/status.h"

namespace qxwtool {

// S_OK and `out` holding the ".qxw" bytes; the WAVE reader's status when the file
// cannot be read as a playable WAVE file (`out` is then unchanged).
[[nodiscard]] Status convertWaveToQxw(std::span<const std::uint8_t> wave, std::vector<std::uint8_t>& out);

}  // namespace qxwtool
