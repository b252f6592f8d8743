#pragma once
// Starting a downloaded update in place of the program, only once it has proved to come
// from whoever holds the update signing key: the download lands in a folder of its own
// that only this user may enter, its Ed25519 signature is checked with libsodium, and only
// the payload it vouches for is written out and started. Main thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/status.h"

namespace shell {

inline constexpr std::size_t kUpdateSignatureBytes = 64;
inline constexpr std::size_t kUpdateKeyBytes = 32;
using UpdateKey = std::array<std::uint8_t, kUpdateKeyBytes>;

// A new folder below `parent` that only this user may enter (mode 0700), made with mkdtemp.
// It is removed with everything in it when dropped, unless it was kept.
class PrivateFolder {
public:
    // None when the folder cannot be made (the reason is logged).
    [[nodiscard]] static std::unique_ptr<PrivateFolder> make(const std::string& parent, std::string_view prefix);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    // Absolute, without a trailing '/'.
    [[nodiscard]] const std::string& path() const { return folder; }
    // The folder outlives this object (the started update runs from it).
    void keep() { kept = true; }

private:
    explicit PrivateFolder(std::string path) : folder(std::move(path)) {}
    std::string folder;
    bool kept = false;
};

// Exactly 64 hexadecimal digits (either case) give the key; anything else gives none.
[[nodiscard]] std::optional<UpdateKey> parseUpdateKey(std::string_view hex);

enum class UpdateCheck {
    Verified,      // the payload stands at the payload path
    Unreadable,    // the signed file could not be read
    TooLarge,      // the signed file is over the limit
    NotSigned,     // no valid signature under the key, or nothing behind it
    CannotWrite,   // the payload file could not be made as a new file
};

// Reads the signed file (libsodium's combined form: the 64-byte signature, then the payload)
// and deletes it, whatever it holds. When it opens under `key` and the payload is not empty,
// the payload is written to `payloadPath` as a new file (never over an existing file or
// through a link), mode 0700. Whenever the answer is not Verified, neither file is left.
[[nodiscard]] UpdateCheck verifyUpdate(const std::string& signedFile, const UpdateKey& key,
                                       const std::string& payloadPath, std::size_t maxSignedBytes);

// Starts a verified update and ends the program in its favour.
class UpdateLauncher {
public:
    virtual ~UpdateLauncher() = default;
    // Starts the program at `absolutePath` with exactly `argv` (argv[0] included), without
    // waiting. S_OK once it runs; E_INVALIDARG for a relative path; E_FAIL when it cannot start.
    [[nodiscard]] virtual Status start(const std::string& absolutePath, const std::vector<std::string>& argv) = 0;
    // Ends this program at once, without its normal shutdown.
    virtual void endProgram() = 0;
};

// posix_spawn, never a shell and never a PATH lookup. The update gets the environment, a
// session of its own, default signal handling and no descriptor of the program but the
// first three.
class SpawnUpdateLauncher final : public UpdateLauncher {
public:
    [[nodiscard]] Status start(const std::string& absolutePath, const std::vector<std::string>& argv) override;
    [[noreturn]] void endProgram() override;
};

// For tests: records what it is asked and starts nothing.
class RecordingUpdateLauncher final : public UpdateLauncher {
public:
    struct Started {
        std::string path;
        std::vector<std::string> argv;
        std::vector<std::uint8_t> bytes;  // the file's contents when it was started
    };
    explicit RecordingUpdateLauncher(Status answer = S_OK) : answer(answer) {}
    [[nodiscard]] Status start(const std::string& absolutePath, const std::vector<std::string>& argv) override;
    void endProgram() override { ++ends; }

    std::vector<Started> started;
    int ends = 0;
    Status answer;
};

}  // namespace shell
