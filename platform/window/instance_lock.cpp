#include "platform/window/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/base/log.h"

namespace window {

InstanceLock::~InstanceLock() { ::close(fd); }

InstanceLock::Result InstanceLock::acquire(const std::string& path, std::unique_ptr<InstanceLock>& lock) {
    lock.reset();
    // The first start of all comes before the settings folder exists.
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code ec;
    if (!parent.empty() && !std::filesystem::exists(parent, ec)) {
        std::filesystem::create_directories(parent, ec);
        std::filesystem::permissions(parent, std::filesystem::perms::owner_all, ec);
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        qxlog::write(qxlog::Level::Warning, "window", "cannot open the instance lock %s: %s", path.c_str(),
                     std::strerror(errno));
        return Result::Failed;
    }
    // flock, not fcntl locks: an fcntl lock is dropped when any descriptor of the file
    // closes, and it does not exclude a second lock from the same process.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) return Result::HeldElsewhere;
        qxlog::write(qxlog::Level::Warning, "window", "cannot lock %s: %s", path.c_str(), std::strerror(err));
        return Result::Failed;
    }
    lock = std::make_unique<InstanceLock>(Key{}, fd);
    return Result::Acquired;
}

}  // namespace window
