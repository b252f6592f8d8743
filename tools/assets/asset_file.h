#pragma once
// Writing one generated asset: to a temporary file beside the target, checked, then
// renamed over it, so an interrupted build never leaves a half-written asset that a
// later run would take for a good one.

#include <cstdint>
#include <filesystem>
#include <span>

namespace assets {

[[nodiscard]] bool writeFileAtomically(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);

}  // namespace assets
