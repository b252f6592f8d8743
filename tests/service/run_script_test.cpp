// The run command starts the stand-in for the program and stops it when the program ends.
// A stub program takes the real one's place: it records what it was given and asks the
// stand-in for a version check.

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/service/service_fixture.h"

namespace {

using servicetest::readFile;

// The tests run the real script under bash with a controlled environment and a stub for the
// program, then judge it by its exit status, its output and the files left behind. SetUp writes
// the stub, run() starts the script and waits for it, and each test reads the results afterwards.
// What differs is the state of the offered ports: free, refused to the service, held by a silent
// socket, or served by a service already running.
struct ScriptRun {
    // Stays -1 when the script could not be started, a value no finished process gives.
    int status = -1;
    std::string output;
};

class RunScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        program = writeScript("bin/quarvelind",
                              "#!/usr/bin/env bash\n"
                              "out='" + folder.path().string() + "'\n"
                              "echo \"$QUARVELIND_SERVICE\" > \"$out/service.txt\"\n"
                              "pwd > \"$out/cwd.txt\"\n"
                              "exec 3<>\"/dev/tcp/127.0.0.1/${QUARVELIND_SERVICE##*:}\"\n"
                              "printf 'GET /cgi-bin/quarvelind2.cgi?action=1&data=106 HTTP/1.0\\r\\n\\r\\n' >&3\n"
                              "cat <&3 > \"$out/version.txt\"\n"
                              "exit 7\n");
    }

    // The execute permission is needed because the script starts these files as programs.
    std::filesystem::path writeScript(const std::string& name, const std::string& text) {
        const auto file = folder.write(name, text);
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
        return file;
    }

    ScriptRun run(const std::string& ports, const std::filesystem::path& service = QX_SERVICE_PATH) {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string_view text(*entry);
            // Drops inherited settings, so the developer's shell cannot steer the script and no
            // name appears twice. QUARVELIND_SERVICE is not set again below: the value the stub
            // records must come from the script.
            if (!text.starts_with("QX_RUN_") && !text.starts_with("QX_SERVICE_PORTS=") &&
                !text.starts_with("QUARVELIND_SERVICE=") && !text.starts_with("XDG_DATA_HOME=")) {
                environment.emplace_back(text);
            }
        }
        environment.push_back("QX_RUN_PROGRAM=" + program.string());
        environment.push_back("QX_RUN_SERVICE=" + service.string());
        environment.push_back("QX_SERVICE_PORTS=" + ports);
        // Keeps the database and log in the temporary folder instead of the user's own data
        // directory.
        environment.push_back("XDG_DATA_HOME=" + dataHome().string());
        std::vector<char*> envp;
        // These pointers lead into the strings of environment, which must not grow or change from
        // here on.
        for (std::string& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);

        std::string bash = "/bin/bash";
        std::string script = QX_RUN_SCRIPT;
        char* argv[] = {bash.data(), script.data(), nullptr};
        const auto outputFile = folder.path() / "run-output.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard output is opened first and then copied to standard error, so both share one
        // file position and neither overwrites the other.
        posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = -1;
        ScriptRun result;
        // posix_spawn returns 0 on success. Waiting is skipped otherwise, since waitpid with -1
        // would wait for any child of the test.
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data()) == 0) {
            int raw = 0;
            ::waitpid(pid, &raw, 0);
            result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        }
        posix_spawn_file_actions_destroy(&actions);
        result.output = readFile(outputFile);
        return result;
    }

    std::filesystem::path dataHome() const { return folder.path() / "data"; }

    testsupport::TempFolder folder;
    std::filesystem::path program;
};

// A port nothing listens on, found by letting the system pick one and letting it go.
std::uint16_t freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port is left at 0, which makes bind choose a free one; getsockname then reads back which
    // it was.
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof where;
    ::bind(fd, reinterpret_cast<const sockaddr*>(&where), sizeof where);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&where), &length);
    ::close(fd);
    // The port is kept in network byte order: on a little-endian machine 8080 would read as 36895
    // without the conversion.
    return ntohs(where.sin_port);
}

// Works for directories too; the file type bits are masked off, so a private folder gives plain
// 0700.
unsigned modeOf(const std::filesystem::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? info.st_mode & 0777u : 0u;
}

TEST_F(RunScriptTest, StartsTheStandInForTheProgramAndStopsItWhenTheProgramEnds) {
    const std::uint16_t port = freePort();
    const ScriptRun result = run(std::to_string(port));

    EXPECT_EQ(result.status, 7) << result.output;  // the program's own status
    EXPECT_EQ(readFile(folder.path() / "service.txt"), "127.0.0.1:" + std::to_string(port) + "\n");
    // The blank line ends the headers, so this matches the start of the body: success, then the
    // version.
    EXPECT_NE(readFile(folder.path() / "version.txt").find("\r\n\r\n1\n106\n"), std::string::npos);
    EXPECT_EQ(readFile(folder.path() / "cwd.txt"), program.parent_path().string() + "\n");
    // Tried right after the script returns, so the service must have stopped listening before the
    // script itself ends.
    EXPECT_FALSE(servicetest::RawClient(port).isConnected());

    const auto data = dataHome() / "quarvelind";
    EXPECT_EQ(modeOf(data), 0700u);
    EXPECT_EQ(modeOf(data / "service.db"), 0600u);
    EXPECT_NE(readFile(data / "service.log").find("version user=- ok"), std::string::npos);
}

TEST_F(RunScriptTest, TakesTheNextPortWhenTheFirstMayNotBeBound) {
    // This stand-in may not bind the first port, as an ordinary user may not bind port 80.
    const std::uint16_t refused = freePort();
    const std::uint16_t port = freePort();
    // Exits with 3 for the first port, which sends the script on to the next one. This relies on
    // the port being the second argument. For another port exec puts the real service in the same
    // process, so a signal sent to the wrapper's process id reaches it.
    const auto service = writeScript("fake/service",
                                     "#!/usr/bin/env bash\n"
                                     "[ \"$2\" = " + std::to_string(refused) + " ] && exit 3\n"
                                     "exec '" QX_SERVICE_PATH "' \"$@\"\n");
    const ScriptRun result = run(std::to_string(refused) + " " + std::to_string(port), service);

    EXPECT_EQ(result.status, 7) << result.output;
    EXPECT_EQ(readFile(folder.path() / "service.txt"), "127.0.0.1:" + std::to_string(port) + "\n");
    EXPECT_FALSE(servicetest::RawClient(port).isConnected());
}

TEST_F(RunScriptTest, StopsWithAMessageWhenThePortIsHeldBySomethingThatDoesNotAnswer) {
    // Close-on-exec keeps this socket out of the script, so the test alone holds the port.
    const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof where;
    ASSERT_EQ(::bind(holder, reinterpret_cast<const sockaddr*>(&where), sizeof where), 0);
    // Nothing ever accepts here, yet the kernel completes connections up to the backlog. The
    // script can therefore connect but gets no reply, unlike on a port that refuses.
    ASSERT_EQ(::listen(holder, 8), 0);
    ::getsockname(holder, reinterpret_cast<sockaddr*>(&where), &length);
    const std::string port = std::to_string(ntohs(where.sin_port));

    const ScriptRun result = run(port);
    ::close(holder);

    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find("port " + port + " is held"), std::string::npos) << result.output;
    // The script must give up before it starts the program, not after.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "service.txt"));
}

TEST_F(RunScriptTest, UsesAStandInThatAlreadyAnswersAndLeavesItRunning) {
    // Declared before the service, so the process is stopped before its folder object is
    // destroyed.
    testsupport::TempFolder elsewhere;
    servicetest::ServiceProcess running(elsewhere.path());
    ASSERT_TRUE(running.start());
    const std::string port = std::to_string(running.port());

    const ScriptRun result = run(port);

    EXPECT_EQ(result.status, 7) << result.output;
    EXPECT_EQ(readFile(folder.path() / "service.txt"), "127.0.0.1:" + port + "\n");
    // The script may stop only a service that it started itself.
    EXPECT_TRUE(running.running());
}

}  // namespace
