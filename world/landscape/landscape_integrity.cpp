/*
 * Ties a scene file's size to a number kept in a small file beside it. One arithmetic function
 * turns the size into a value, the text writer prints that value, and the check computes it again
 * from the size on disk and compares the two. Only the scene file's length enters the value, not
 * its content.
 */
#include "world/landscape/landscape_integrity.h"

#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/sys/token_reader.h"

namespace world {
namespace {

constexpr std::uint64_t kModulus = 2147483647u;
constexpr std::uint64_t kFactor = 40503u;
// Keeps an empty scene file from giving 0: size 0 yields 104729.
constexpr std::uint64_t kOffset = 104729u;
// Far more than one number with its line end needs; a larger file is not ours.
constexpr std::size_t kMaxIntegrityFileBytes = 64;

}  // namespace

// A scene file of 100000 bytes gives 4050300000 + 104729 = 4050404729; one modulus is taken off,
// so the value is 1902921082.
std::int64_t landscapeIntegrityValue(std::uint64_t sceneFileBytes) {
    return static_cast<std::int64_t>(((sceneFileBytes % kModulus) * kFactor + kOffset) % kModulus);
}

std::string integrityFileText(std::uint64_t sceneFileBytes) {
    return std::to_string(landscapeIntegrityValue(sceneFileBytes)) + "\n";
}

bool checkLandscapeIntegrity(const sys::ContentFolder& landscapeFolder, std::string_view sceneFileName,
                             std::string& error) {
    std::filesystem::path scenePath;
    if (landscapeFolder.resolve(sceneFileName, scenePath) != sys::NameError::None) {
        error = "the scene file " + landscapeFolder.pathForNotice(sceneFileName) + " is missing";
        return false;
    }
    // With an error_code, file_size reports a failure here instead of throwing.
    std::error_code ec;
    const std::uintmax_t sceneBytes = std::filesystem::file_size(scenePath, ec);
    if (ec) {
        error = "the size of " + scenePath.string() + " cannot be read";
        return false;
    }
    std::vector<std::uint8_t> bytes;
    if (landscapeFolder.readFile(kIntegrityFileName, bytes) != sys::NameError::None) {
        error = "the integrity file " + landscapeFolder.pathForNotice(kIntegrityFileName) + " cannot be read";
        return false;
    }
    if (bytes.size() > kMaxIntegrityFileBytes) {
        error = "the integrity file " + landscapeFolder.pathForNotice(kIntegrityFileName) + " is too large";
        return false;
    }
    sys::TokenReader in(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // No computed value is negative, so the starting -1 can never pass for a match.
    std::int64_t stored = -1;
    if (!in.value(stored)) {
        error = "the integrity file " + landscapeFolder.pathForNotice(kIntegrityFileName) + " holds no number";
        return false;
    }
    if (stored != landscapeIntegrityValue(sceneBytes)) {
        error = "the integrity file " + landscapeFolder.pathForNotice(kIntegrityFileName) +
                " does not match the scene file's size";
        return false;
    }
    return true;
}

}  // namespace world
