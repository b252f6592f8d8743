// The stand-in's options: the test modes that drive the clients' failure paths, the
// update it offers, registration, seeds it refuses and ports it cannot have.

#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/service_requests.h"
#include "tests/service/service_fixture.h"

namespace {

using servicetest::Answer;
using servicetest::readFile;
using servicetest::ServiceProcess;

// One row of the mode table: the switches handed to the service, how long the client waits, and
// the outcome it must report. A null status or body is left unchecked, while an empty body is a
// real expectation that the client kept nothing.
struct TestModeCase {
    const char* name;
    std::vector<std::string> arguments;
    std::int32_t clientTimeoutMs;
    bool fails;
    const char* status;  // the client's status text when it matters
    const char* body;    // the reply the client keeps when it matters
};
// gtest finds this through the namespace of the type and prints the row's name in failure messages
// instead of its raw bytes.
void PrintTo(const TestModeCase& c, std::ostream* os) { *os << c.name; }

class TestModeTest : public ::testing::TestWithParam<TestModeCase> {
protected:
    testsupport::TempFolder folder;
};

TEST_P(TestModeTest, ChangesHowTheStandInAnswers) {
    const TestModeCase& mode = GetParam();
    ServiceProcess service(folder.path(), mode.arguments);
    ASSERT_TRUE(service.start()) << readFile(service.logPath());
    const Answer answer = servicetest::fetch(service.port(), net::loginUrl("Tester1", "testpw"), mode.clientTimeoutMs);
    EXPECT_EQ(answer.failed, mode.fails) << answer.status;
    // A null pointer must not reach the string comparison, so the row's optional expectations are
    // tested first.
    if (mode.status != nullptr) {
        EXPECT_EQ(answer.status, mode.status);
    }
    if (mode.body != nullptr) {
        EXPECT_EQ(answer.body, mode.body);
    }
    // Whatever the mode did to the connection, the process itself must survive the request.
    EXPECT_TRUE(service.running());
}

// The timeouts are chosen against the delays: 700 ms against an answer held back 1500 ms must
// fail, 5000 ms against 300 ms must not. The row names become parts of the test names, so they
// have to be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Modes, TestModeTest,
    ::testing::Values(
        TestModeCase{"late_answer_after_the_time_out", {"--test-delay-ms", "1500"}, 700, true, "Request timed out.",
                     nullptr},
        TestModeCase{"late_answer_within_the_time_out", {"--test-delay-ms", "300"}, 5000, false, nullptr, "1\n"},
        TestModeCase{"never_answers", {"--test-never-answer"}, 700, true, "Request timed out.", nullptr},
        TestModeCase{"closes_without_a_reply", {"--test-close"}, 5000, true, nullptr, ""},
        TestModeCase{"status_500", {"--test-status", "500"}, 5000, true, nullptr, ""},
        // The head still declares the whole body, so the client can tell it was cut.
        TestModeCase{"body_cut_after_one_byte", {"--test-cut-body", "1"}, 5000, true, "Download incomplete.", nullptr},
        TestModeCase{"login_answered_with_a_failure",
                     {"--test-fail-action", "13", "--test-fail-text", "Down for repairs."},
                     5000,
                     true,
                     "Down for repairs.",
                     nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OptionsTest, TheVersionReplyNamesTheUpdateFileWhichIsServedThere) {
    testsupport::TempFolder folder;
    std::string update(200000, '\0');
    // The pattern repeats every 251 bytes, which divides no power of two, so a block lost or
    // written twice shifts what follows: skipping 4096 bytes moves the pattern by 80. It also puts
    // zero bytes and line ends into the file.
    for (std::size_t i = 0; i < update.size(); ++i) update[i] = static_cast<char>(i * 7 % 251);
    const auto file = folder.write("offered/setup-107.bin", update);
    ServiceProcess service(folder.path(), {"--latest-version", "107", "--update-file", file.string()});
    ASSERT_TRUE(service.start()) << readFile(service.logPath());

    const Answer version = servicetest::fetch(service.port(), net::versionCheckUrl(106));
    const std::string address = "http://127.0.0.1:" + std::to_string(service.port()) + "/updates/setup-107.bin";
    // The address is the third line and has no line end after it.
    EXPECT_EQ(version.body, "1\n107\n" + address);

    net::WebRequest download;
    download.setRequestPort(service.port());
    // A folder apart from offered/, so the download cannot overwrite the file being served.
    const auto target = folder.path() / "downloaded" / "setup-107.bin";
    std::filesystem::create_directories(target.parent_path());
    ASSERT_TRUE(download.setRequestTarget("127.0.0.1", "/updates/setup-107.bin"));
    ASSERT_TRUE(download.setRequestFile(target));
    ASSERT_TRUE(download.startThread());
    while (download.isThreadRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The outcome and the file are read only after the join, when the thread can no longer change
    // them.
    download.joinThread();
    EXPECT_FALSE(download.requestFailed()) << download.requestStatusText();
    EXPECT_EQ(readFile(target), update);
    // Another name under /updates/ is not found, although an update is being offered.
    EXPECT_EQ(servicetest::rawStatus(service.port(), "/updates/other.bin"), 404);
}

TEST(OptionsTest, WithoutRegistrationAnUnknownPilotIsRefusedAtLogin) {
    testsupport::TempFolder folder;
    ServiceProcess service(folder.path(), {"--no-register"});
    ASSERT_TRUE(service.start());
    const Answer login = servicetest::fetch(service.port(), net::loginUrl("Stranger", "strangepw"));
    EXPECT_TRUE(login.failed);
    EXPECT_EQ(login.status, "Wrong user name or password.");
    // The refused login must not have left a pilot behind, so asking for the same name fails as
    // well.
    EXPECT_TRUE(servicetest::fetch(service.port(), net::playerInfoUrl("Stranger")).failed);
}

TEST(OptionsTest, ASeedWithABadLineStopsTheStartAndNamesTheLine) {
    testsupport::TempFolder folder;
    // The first line is valid, which shows that lines are counted from 1 and that one bad line is
    // enough to stop the start.
    const auto seed = folder.write("seed.txt", "pilot Good1 goodpw\npilot Bad2 badpw games=lots\n");
    ServiceProcess service(folder.path(), {"--seed", seed.string()});
    EXPECT_FALSE(service.start());
    EXPECT_EQ(service.waitForExit(), 1);
    EXPECT_NE(readFile(service.logPath()).find("line 2: games needs a number"), std::string::npos)
        << readFile(service.logPath());
}

TEST(OptionsTest, APortInUseEndsTheStartWithItsOwnStatus) {
    testsupport::TempFolder folder;
    ServiceProcess first(folder.path());
    ASSERT_TRUE(first.start());
    // The second process gets its own folder, so the port is the one thing the two contend for.
    testsupport::TempFolder other;
    ServiceProcess second(other.path(), {"--port", std::to_string(first.port())});
    EXPECT_FALSE(second.start());
    // Status 4 tells a port in use from a refused seed, which ends with 1.
    EXPECT_EQ(second.waitForExit(), 4);
}

}  // namespace
