/*
 * Checks the folders the program works from and the starting of outside programs. A stub opener
 * logs its arguments, which shows that a document path arrives unchanged, and since the opener
 * runs on its own the test has to wait for its files before comparing.
 */
#include "platform/shell/shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/temp_folder.h"

namespace {

// Waits for the .done file, which the stub creates after its last argument, because the log itself
// may exist half written. The wait ends after about 5 seconds (500 times 10 ms), and a missing log
// then reads as empty.
std::string readWhenWritten(const std::filesystem::path& file) {
    // The opener runs detached; give it time to write, without asserting on time.
    for (int i = 0; i < 500 && !std::filesystem::exists(file.string() + ".done"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Shell, StartFolderHoldsTheRunningExecutable) {
    const std::string folder = shell::startFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    EXPECT_NE(folder.back(), '/');
    // This ties the test to the name of its own executable; renaming the build target breaks it.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder) / "test_platform_shell"));
}

TEST(Shell, TempFolderTakesOnlyAnAbsoluteTmpdir) {
    const char* old = std::getenv("TMPDIR");
    // Copied because setenv may invalidate the pointer from getenv; afterwards old only tells
    // whether the variable was set.
    const std::string saved = old ? old : "";
    setenv("TMPDIR", "/var/tmp//", 1);
    EXPECT_EQ(shell::tempFolder(), "/var/tmp");
    setenv("TMPDIR", "relative/dir", 1);
    EXPECT_EQ(shell::tempFolder(), "/tmp");
    if (old) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");
}

TEST(Shell, DocumentPathReachesTheOpenerAsOneArgumentNeverThroughAShell) {
    testsupport::TempFolder dir;
    const auto log = dir.path() / "args.txt";
    const auto script = dir.write("opener.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\" >> \"" +
                                                   log.string() + "\"; done\ntouch \"" + log.string() + ".done\"\n");
    ASSERT_EQ(chmod(script.c_str(), 0700), 0);
    const auto canary = dir.path() / "pwned";
    const std::string hostile = "help/$(touch " + canary.string() + ") ;x 'y'.html";
    shell::XdgDocumentOpener opener(script.string());
    // S_OK says that the opener was started, not that it has finished.
    ASSERT_EQ(opener.open(hostile), S_OK);
    EXPECT_EQ(readWhenWritten(log), "[" + hostile + "]\n");
    EXPECT_FALSE(std::filesystem::exists(canary));
}

TEST(Shell, OpenerThatCannotStartIsAFailure) {
    shell::XdgDocumentOpener opener("qx-no-such-opener-program");
    EXPECT_EQ(opener.open("help/English_Help.html"), E_FAIL);
    // An empty argument list names no program, and is told apart from a program that fails to
    // start.
    EXPECT_EQ(shell::spawnDetached({}), E_INVALIDARG);
}

}  // namespace
