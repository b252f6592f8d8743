/*
 * Creates the target's parent folders where missing, then hands the bytes to
 * files::writeFileAtomically and answers its result.
 */
#include "tools/assets/asset_file.h"

#include <system_error>

#include "platform/base/atomic_file.h"

namespace assets {

bool writeFileAtomically(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
    constexpr unsigned kAssetFileMode = 0644;
    std::error_code ec;
    // This overload reports through `ec` instead of throwing; the write's result alone decides the
    // answer.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    return files::writeFileAtomically(file, bytes, kAssetFileMode);
}

}  // namespace assets
