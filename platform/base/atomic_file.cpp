/*
 * Reads a regular file whole within a size limit, replaces a file's content by way of a temporary
 * one, and creates folders along with their parents. Descriptors are held by a small owning type,
 * so each early return closes them. The write path depends on its order: content, then fsync, then
 * a checked close, then the rename, and last a sync of the folder that holds the new name.
 */
#include "platform/base/atomic_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

class Fd {
public:
    explicit Fd(int fd) : fd(fd) {}
    ~Fd() {
        // A failed open or an earlier close() leaves fd negative, so nothing is closed twice.
        if (fd >= 0) {
            ::close(fd);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    [[nodiscard]] int get() const { return fd; }
    // Closing can report a deferred write error; it must be looked at before renaming.
    [[nodiscard]] bool close() {
        const int r = ::close(fd);
        // Cleared even when closing failed: the number may already belong to a file another thread
        // has opened, and the destructor must not close that one.
        fd = -1;
        return r == 0;
    }

private:
    int fd;
};

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // write may take fewer bytes than asked: if 4096 of 10000 are taken, the next round offers
        // the remaining 5904.
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void syncFolder(const std::filesystem::path& folder) {
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) {
        (void)::fsync(dir.get());
    }
}

}  // namespace

ReadResult readWholeFile(const std::filesystem::path& file, std::size_t maxBytes, std::vector<std::uint8_t>& bytes) {
    Fd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        // errno still comes from open, as the Fd constructor makes no system call. A symbolic link
        // as the last path component fails with ELOOP and so counts as Failed, not Missing.
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return ReadResult::Failed;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        return ReadResult::TooLarge;
    }
    std::vector<std::uint8_t> data(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::read(fd.get(), data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A result of 0 means the file became shorter after fstat; without this test the loop
        // would never end.
        if (n <= 0) {
            return ReadResult::Failed;
        }
        done += static_cast<std::size_t>(n);
    }
    // The caller's vector is replaced only here, so it keeps its content on each failure.
    bytes = std::move(data);
    return ReadResult::Ok;
}

bool writeFileAtomically(const std::filesystem::path& file, std::span<const std::uint8_t> bytes, unsigned mode) {
    std::filesystem::path temp = file;
    temp += ".tmp";
    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode));
    if (fd.get() < 0) {
        return false;
    }
    const bool written = ::fchmod(fd.get(), mode) == 0 && writeAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
    // close() stands first so that it runs even when writing failed; the rename is reached only if
    // both went well.
    if (!fd.close() || !written || ::rename(temp.c_str(), file.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    syncFolder(file.parent_path());
    return true;
}

bool makePrivateFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) {
        return true;
    }
    // Parents are made first, and the recursion ends at an existing folder, at a relative path's
    // first component or at the root, which is its own parent.
    if (!folder.has_parent_path() || folder.parent_path() == folder || makePrivateFolder(folder.parent_path())) {
        // EEXIST covers another process making the folder in the meantime; the check that follows
        // still refuses a plain file of that name.
        if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) {
            return std::filesystem::is_directory(folder, ec);
        }
    }
    return false;
}

}  // namespace files
