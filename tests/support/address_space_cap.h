#pragma once
// Runs a piece of work in a child process whose address space may grow by at most a
// given number of bytes beyond what it holds when it starts: a decoder that allocates
// from a size it has not checked fails there (std::bad_alloc, or the sanitizer's out of
// memory report) instead of succeeding slowly. The limit covers every allocator in the
// child, libpng's and libjpeg's included. Use it where the test process has no other
// threads (the child gets only the calling one).

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <new>

#include <gtest/gtest.h>

namespace testsupport {

inline constexpr std::uint64_t kDecoderAddressSpaceCap = 64ull * 1024 * 1024;

// What the process maps now, in bytes (the sanitizers' reserved shadow included).
inline std::uint64_t mappedBytes() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// Success when `work` returned true in the capped child.
inline ::testing::AssertionResult withinAddressSpace(std::uint64_t capBytes, const std::function<bool()>& work) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return ::testing::AssertionFailure() << "fork failed";
    if (child == 0) {
        // Exit codes: 0 work held, 1 work did not, 2 an allocation was refused, 3 no cap.
        int code = 3;
        rlimit limit{};
        if (::getrlimit(RLIMIT_AS, &limit) == 0) {
            limit.rlim_cur = mappedBytes() + capBytes;
            if (::setrlimit(RLIMIT_AS, &limit) == 0) {
                try {
                    code = work() ? 0 : 1;
                } catch (const std::bad_alloc&) {
                    code = 2;
                }
            }
        }
        std::fflush(nullptr);
        ::_exit(code);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return ::testing::AssertionFailure() << "lost the child";
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return ::testing::AssertionSuccess();
    if (WIFSIGNALED(status)) return ::testing::AssertionFailure() << "child killed by signal " << WTERMSIG(status);
    static const char* const kMeanings[] = {"", "the work's check failed, or a sanitizer report",
                                            "an allocation beyond the cap was refused",
                                            "the cap could not be set"};
    const int code = WEXITSTATUS(status);
    return ::testing::AssertionFailure() << "child exited with " << code << " ("
                                         << (code >= 1 && code <= 3 ? kMeanings[code] : "a sanitizer report")
                                         << ")";
}

}  // namespace testsupport
