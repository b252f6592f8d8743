/*
 * Checks the lock file that keeps a second instance of the program from running. Holding the lock
 * means owning an InstanceLock object: acquire fills the pointer passed to it on success, and
 * destroying the object frees the lock. The tests go through contention, the death of a holder, a
 * missing folder and a path that can't be opened.
 */
#include "platform/window/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/temp_folder.h"

namespace {

using window::InstanceLock;

TEST(InstanceLock, SecondHolderIsRefusedUntilTheFirstEnds) {
    testsupport::TempFolder dir;
    const std::string path = (dir.path() / "instance.lock").string();
    std::unique_ptr<InstanceLock> first;
    ASSERT_EQ(InstanceLock::acquire(path, first), InstanceLock::Result::Acquired);
    ASSERT_NE(first, nullptr);
    std::unique_ptr<InstanceLock> second;
    // Both attempts come from one process, so the lock must belong to the open file; a record lock
    // owned by the process, as fcntl sets, would not refuse the second.
    EXPECT_EQ(InstanceLock::acquire(path, second), InstanceLock::Result::HeldElsewhere);
    EXPECT_EQ(second, nullptr);
    first.reset();
    EXPECT_EQ(InstanceLock::acquire(path, second), InstanceLock::Result::Acquired);
}

TEST(InstanceLock, ProcessThatDiesWithoutCleaningUpLeavesNoStaleLock) {
    testsupport::TempFolder dir;
    const std::string path = (dir.path() / "instance.lock").string();
    // The pipe lets the child report that it holds the lock, so the parent doesn't try too early.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::unique_ptr<InstanceLock> held;
        const bool ok = InstanceLock::acquire(path, held) == InstanceLock::Result::Acquired;
        const char c = ok ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        // Keeps the lock held until SIGKILL arrives, which ends the child without running a
        // destructor. Only the kernel can free the lock then.
        pause();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    std::unique_ptr<InstanceLock> mine;
    EXPECT_EQ(InstanceLock::acquire(path, mine), InstanceLock::Result::HeldElsewhere);
    kill(child, SIGKILL);
    int status = 0;
    // kill returns before the child is gone. Waiting for it makes sure that its descriptors are
    // closed before the next attempt.
    waitpid(child, &status, 0);
    EXPECT_EQ(InstanceLock::acquire(path, mine), InstanceLock::Result::Acquired);
    close(ready[0]);
    close(ready[1]);
}

TEST(InstanceLock, FirstStartMakesTheMissingSettingsFolder) {
    testsupport::TempFolder dir;
    // Two levels are missing, so the parent has to be created as well.
    const std::filesystem::path folder = dir.path() / "config" / "quarvelind";
    std::unique_ptr<InstanceLock> lock;
    ASSERT_EQ(InstanceLock::acquire((folder / "instance.lock").string(), lock), InstanceLock::Result::Acquired);
    // The mask leaves out the special bits and compares only the permissions, which must be
    // exactly 0700.
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    std::unique_ptr<InstanceLock> second;
    EXPECT_EQ(InstanceLock::acquire((folder / "instance.lock").string(), second), InstanceLock::Result::HeldElsewhere);
}

TEST(InstanceLock, UnopenableFileIsAFailureNotAnotherInstance) {
    testsupport::TempFolder dir;
    // A plain file where the folder should be: nothing can be made below it.
    dir.write("config", "not a folder");
    std::unique_ptr<InstanceLock> lock;
    // Failed is kept apart from HeldElsewhere, so a caller can tell a broken path from a running
    // instance.
    EXPECT_EQ(InstanceLock::acquire((dir.path() / "config" / "instance.lock").string(), lock),
              InstanceLock::Result::Failed);
    EXPECT_EQ(lock, nullptr);
}

}  // namespace
