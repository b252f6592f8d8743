#pragma once
// One running program per user: an exclusive lock on a file in the settings folder. The
// kernel drops the lock when the process ends however it ends, so a crash never leaves a
// stale lock behind.

#include <memory>
#include <string>

namespace window {

class InstanceLock {
public:
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    enum class Result { Acquired, HeldElsewhere, Failed };
    // The folder of `path` is made (mode 0700) when missing. Acquired: `lock` holds it until destroyed. HeldElsewhere: another process has it.
    // Failed: the file cannot be opened (logged); the caller decides whether to go on.
    [[nodiscard]] static Result acquire(const std::string& path, std::unique_ptr<InstanceLock>& lock);

    // Only acquire can make one.
    class Key {
        friend class InstanceLock;
        Key() = default;
    };
    InstanceLock(Key, int descriptor) : fd(descriptor) {}

private:
    int fd;
};

}  // namespace window
