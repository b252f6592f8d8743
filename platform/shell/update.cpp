/*
 * Carries an update from signed download to running process. verifyUpdate reads the signed file
 * into memory under a size limit, deletes it, checks the signature on those bytes and writes only
 * the payload to a new file; a launcher then starts a given path with its arguments. PrivateFolder
 * makes a folder that can hold both files and removes it on destruction, so keep() has to come
 * first when the update is to run from there.
 */
#include "platform/shell/update.h"

#include <fcntl.h>
#include <signal.h>
#include <sodium.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/base/log.h"

extern char** environ;

namespace shell {

namespace {

constexpr mode_t kPrivateMode = 0700;

// A descriptor closed on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    [[nodiscard]] int get() const { return fd; }
    // Gives up the descriptor before closing it, so the destructor cannot close the same number
    // again. The result matters to a writer, since close can report a late write error.
    [[nodiscard]] bool closeNow() {
        const int f = fd;
        fd = -1;
        return ::close(f) == 0;
    }

private:
    int fd;
};

// The whole file, or none when it cannot be read or is over the limit (tooLarge then set).
std::optional<std::vector<std::uint8_t>> readBounded(const std::string& file, std::size_t maxBytes, bool& tooLarge) {
    tooLarge = false;
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info{};
    // fstat asks about the open descriptor, not the path, so the file checked is the file read.
    // Folders and devices are refused here.
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        tooLarge = true;
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        // The file may grow while it is read; the limit holds for what is read.
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
            tooLarge = true;
            return std::nullopt;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

// O_EXCL makes an existing path fail at open, before the unlink below can be reached, so a failure
// only ever removes the file made here.
bool writeNewFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateMode));
    if (fd.get() < 0) {
        qxlog::write(qxlog::Level::Warning, "shell", "cannot make the update file: %s", std::strerror(errno));
        return false;
    }
    bool written = ::fchmod(fd.get(), kPrivateMode) == 0;  // the umask may have narrowed it
    // write may take fewer bytes than asked: with 100000 bytes and a first write of 65536, the
    // next round asks for the remaining 34464. A result of 0 counts as failure, so the loop cannot
    // spin.
    for (std::size_t done = 0; written && done < size;) {
        const ssize_t n = ::write(fd.get(), data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        if (written) done += static_cast<std::size_t>(n);
    }
    written = written && ::fsync(fd.get()) == 0;
    // closeNow stands on the left so that it runs even when writing has already failed.
    written = fd.closeNow() && written;
    if (!written) {
        qxlog::write(qxlog::Level::Warning, "shell", "cannot write the update file: %s", std::strerror(errno));
        ::unlink(path.c_str());
    }
    return written;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// With parent "/tmp" and prefix "up-" the pattern is "/tmp/up-XXXXXX". mkdtemp replaces the six X
// in place, so afterwards pattern holds the real folder name.
std::unique_ptr<PrivateFolder> PrivateFolder::make(const std::string& parent, std::string_view prefix) {
    if (parent.empty() || parent.front() != '/') return nullptr;
    std::string pattern = parent;
    if (pattern.back() != '/') pattern += '/';
    pattern += prefix;
    pattern += "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        qxlog::write(qxlog::Level::Warning, "shell", "cannot make a private folder in %s: %s", parent.c_str(),
                     std::strerror(errno));
        return nullptr;
    }
    // mkdtemp makes it 0700 already; said again so that no umask or platform can widen it.
    if (::chmod(pattern.c_str(), kPrivateMode) != 0) {
        ::rmdir(pattern.c_str());
        return nullptr;
    }
    return std::unique_ptr<PrivateFolder>(new PrivateFolder(pattern));
}

PrivateFolder::~PrivateFolder() {
    if (kept) return;
    // With an error_code, remove_all reports a file system failure instead of throwing it out of
    // the destructor.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (ec) qxlog::write(qxlog::Level::Warning, "shell", "cannot remove %s: %s", folder.c_str(), ec.message().c_str());
}

std::optional<UpdateKey> parseUpdateKey(std::string_view hex) {
    // The length is checked first, which keeps both indices below in range.
    if (hex.size() != kUpdateKeyBytes * 2) return std::nullopt;
    UpdateKey key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        const int high = hexDigit(hex[2 * i]);
        const int low = hexDigit(hex[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // The first digit is the high half: "1f" gives 1 * 16 + 15 = 31.
        key[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return key;
}

UpdateCheck verifyUpdate(const std::string& signedFile, const UpdateKey& key, const std::string& payloadPath,
                         std::size_t maxSignedBytes) {
    bool tooLarge = false;
    std::optional<std::vector<std::uint8_t>> signedBytes = readBounded(signedFile, maxSignedBytes, tooLarge);
    // Whatever it holds, the download is not kept: only a payload that verified may stay.
    ::unlink(signedFile.c_str());
    if (!signedBytes) return tooLarge ? UpdateCheck::TooLarge : UpdateCheck::Unreadable;
    // sodium_init returns 1 when it has run before, so only a negative result is a failure. A file
    // of 64 bytes or fewer has no room for a payload.
    if (sodium_init() < 0 || signedBytes->size() <= kUpdateSignatureBytes) return UpdateCheck::NotSigned;
    // The opened message is the signed size less the signature: 1064 signed bytes leave 1000.
    std::vector<std::uint8_t> payload(signedBytes->size() - kUpdateSignatureBytes);
    unsigned long long payloadBytes = 0;
    if (crypto_sign_open(payload.data(), &payloadBytes, signedBytes->data(), signedBytes->size(), key.data()) != 0 ||
        payloadBytes == 0) {
        return UpdateCheck::NotSigned;
    }
    payload.resize(static_cast<std::size_t>(payloadBytes));
    return writeNewFile(payloadPath, payload.data(), payload.size()) ? UpdateCheck::Verified
                                                                      : UpdateCheck::CannotWrite;
}

Status SpawnUpdateLauncher::start(const std::string& absolutePath, const std::vector<std::string>& argv) {
    if (absolutePath.empty() || absolutePath.front() != '/' || argv.empty()) return E_INVALIDARG;
    // The pointers refer to the strings in argv, which outlive the call; the list has to end in a
    // null pointer.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // The settings lock, the display connection and the sockets stay with this program.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    // Blocked and ignored signals would otherwise carry over into the new program.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // The mask and the default set take effect only when their flags are given here.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    // posix_spawn returns the error number itself, so the log uses err and not errno.
    const int err = ::posix_spawn(&pid, absolutePath.c_str(), &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) {
        qxlog::write(qxlog::Level::Warning, "shell", "cannot start the update: %s", std::strerror(err));
        return E_FAIL;
    }
    qxlog::write(qxlog::Level::Info, "shell", "the update runs as process %d", static_cast<int>(pid));
    return S_OK;
}

// _exit runs no destructors and no atexit handlers and flushes no stdio buffers; a PrivateFolder
// still alive stays on disk, kept or not.
void SpawnUpdateLauncher::endProgram() { ::_exit(0); }

// Reads the file during the call, so a test can compare the bytes after the folder is gone. A file
// that cannot be opened is recorded with no bytes.
Status RecordingUpdateLauncher::start(const std::string& absolutePath, const std::vector<std::string>& argv) {
    std::ifstream in(absolutePath, std::ios::binary);
    started.push_back(Started{absolutePath, argv,
                              std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
    return answer;
}

}  // namespace shell
