// The stand-in under clients that misbehave, under kill -9, and with secrets passing
// through it.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "game/stats_upload.h"
#include "net/service_requests.h"
#include "tests/service/service_fixture.h"

namespace {

using namespace std::chrono_literals;
using servicetest::Answer;
using servicetest::RawClient;
using servicetest::readFile;
using servicetest::ServiceProcess;

// Three tests put the service under strain and check what survives. The first runs one misbehaving
// client on its own thread beside nineteen ordinary logins; an atomic flag tells it when they are
// done. The second kills the service amid uploads, restarts it on the same folder and compares the
// stored counters with the answers received. The third sends right and wrong passwords, stops the
// service and searches its files for them. Several misbehaving clients send this complete request
// whole, cut short or byte by byte.
const std::string kVersionRequest = "GET /cgi-bin/quarvelind2.cgi?action=1&data=106 HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";

// What a misbehaving client does; it runs until `othersDone` or its own end, and says what
// it saw when that matters.
struct Misbehaviour {
    const char* name;
    // Runs on a second thread that the test joins, so it has to return by itself; one that lasts
    // as long as the logins must watch othersDone.
    std::function<void(std::uint16_t port, const std::atomic<bool>& othersDone)> act;
};
void PrintTo(const Misbehaviour& c, std::ostream* os) { *os << c.name; }

class MisbehavingClientTest : public ::testing::TestWithParam<Misbehaviour> {
protected:
    testsupport::TempFolder folder;
};

TEST_P(MisbehavingClientTest, TheOtherNineteenGetTheirRepliesAndTheStandInKeepsRunning) {
    ServiceProcess service(folder.path());
    ASSERT_TRUE(service.start()) << readFile(service.logPath());
    std::atomic<bool> othersDone{false};
    // Captures the service and the flag by reference, which holds because the thread is joined
    // before either goes out of scope.
    std::thread misbehaving([&] { GetParam().act(service.port(), othersDone); });
    // A head start, so that the bad connection is likely to be open before the logins begin.
    std::this_thread::sleep_for(200ms);

    // Each thread writes only its own element and the results are read after the joins, so no lock
    // is needed.
    std::array<Answer, 19> answers;
    std::vector<std::thread> clients;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        clients.emplace_back([&, i] {
            const std::string name = "pilot" + std::to_string(i);
            // No pilots are seeded: a first login registers the name, and the expected body is the
            // same success line. The 5 s limit makes a login fail if it has to queue behind the
            // slow client.
            answers[i] = servicetest::fetch(service.port(), net::loginUrl(name, "pw" + std::to_string(i)), 5000);
        });
    }
    for (std::thread& client : clients) client.join();
    // Set after the logins are joined, so the client misbehaves throughout, and before its own
    // join, which would otherwise wait for the slow sender to finish.
    othersDone = true;
    misbehaving.join();

    for (std::size_t i = 0; i < answers.size(); ++i) {
        EXPECT_FALSE(answers[i].failed) << "client " << i << ": " << answers[i].status;
        EXPECT_EQ(answers[i].body, "1\n");
    }
    // A live process could still have stopped answering, so a fresh request follows this check.
    EXPECT_TRUE(service.running());
    EXPECT_EQ(servicetest::fetch(service.port(), net::versionCheckUrl(106)).body, "1\n106\n");
}

INSTANTIATE_TEST_SUITE_P(
    Clients, MisbehavingClientTest,
    ::testing::Values(
        Misbehaviour{"one_byte_a_second",
                     [](std::uint16_t port, const std::atomic<bool>& othersDone) {
                         RawClient client(port);
                         // The request is 76 bytes long, so at this pace it would take over a
                         // minute, far beyond the time a login is given. The flag is seen within
                         // about a second.
                         for (std::size_t i = 0; i < kVersionRequest.size() && !othersDone; ++i) {
                             // Fails once the service has given up on the connection, which is an
                             // accepted way for this client to end.
                             if (!client.send(kVersionRequest.substr(i, 1))) break;
                             std::this_thread::sleep_for(1s);
                         }
                     }},
        Misbehaviour{"request_line_of_100_kb",
                     [](std::uint16_t port, const std::atomic<bool>&) {
                         RawClient client(port);
                         (void)client.send("GET /" + std::string(100 * 1024, 'a') + " HTTP/1.0\r\n\r\n");
                         // The result of the send is ignored because the service may answer before
                         // it has taken in the whole line; the reply is what counts.
                         EXPECT_TRUE(client.readAll().starts_with("HTTP/1.0 400 "));
                     }},
        Misbehaviour{"closes_half_way",
                     [](std::uint16_t port, const std::atomic<bool>&) {
                         // The first 30 bytes end at "?a", in the middle of the request line.
                         RawClient client(port);
                         (void)client.send(kVersionRequest.substr(0, 30));
                         client.closeNow();
                     }},
        Misbehaviour{"resets_before_its_reply",
                     [](std::uint16_t port, const std::atomic<bool>&) {
                         RawClient client(port);
                         (void)client.send(kVersionRequest);
                         // The request was complete, so the service may have a reply to write to a
                         // connection that is gone. Such a write can raise SIGPIPE, which ends a
                         // process that does not deal with it.
                         client.resetNow();
                     }},
        Misbehaviour{"no_blank_line",
                     [](std::uint16_t port, const std::atomic<bool>&) {
                         RawClient client(port);
                         (void)client.send("GET /cgi-bin/quarvelind2.cgi?action=1&data=106 HTTP/1.0\r\nHost: x\r\n");
                         // Given up once its ten seconds are over, without a reply.
                         EXPECT_EQ(client.readAll(15s), "");
                         // An empty text alone could also mean that the 15 s ran out, so this
                         // tells a closed connection from a silent one.
                         EXPECT_TRUE(client.serverClosed());
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KillTest, KillDuringAnUploadBurstLosesNoAnsweredUploadAndLeavesTheFileWhole) {
    testsupport::TempFolder folder;
    constexpr int kPilots = 8;
    std::string seed;
    for (int p = 0; p < kPilots; ++p) seed += "pilot burst" + std::to_string(p) + " pw" + std::to_string(p) + "\n";
    ServiceProcess service(folder.path(), {"--seed", folder.write("seed.txt", seed).string()});
    ASSERT_TRUE(service.start()) << readFile(service.logPath());

    // Each pilot's uploads go one after another with games 1, 2, 3...: the stored count
    // is the last answered one, or the one in flight when the process died.
    std::array<std::atomic<int>, kPilots> answered{};
    std::atomic<int> total{0};
    std::vector<std::thread> uploaders;
    for (int p = 0; p < kPilots; ++p) {
        uploaders.emplace_back([&, p] {
            game::PilotStats record;
            record.userName = "burst" + std::to_string(p);
            record.password = "pw" + std::to_string(p);
            // The loop normally ends through the failed request after the kill; the bound is only
            // a backstop.
            for (int games = 1; games < 100000; ++games) {
                record.games = games;
                const Answer answer = servicetest::fetch(service.port(), game::uploadStatsUrl(record), 3000);
                if (answer.failed || answer.body != "1\n") return;
                // Stored after the reply has been read, so it never runs ahead of what the service
                // has confirmed.
                answered[static_cast<std::size_t>(p)] = games;
                ++total;
            }
        });
    }
    // On a slow machine the wait ends here and the count check below fails, instead of the test
    // hanging.
    const auto limit = std::chrono::steady_clock::now() + 30s;
    while (total < 200 && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(1ms);
    // Killed while the uploaders are still sending, so that requests are in flight; their next
    // fetch fails and ends them. SIGKILL is 9, so 137 shows that this signal ended the process and
    // not an earlier crash.
    EXPECT_EQ(service.stop(SIGKILL), 128 + SIGKILL);
    for (std::thread& uploader : uploaders) uploader.join();
    // Comes after the joins because a failed ASSERT returns at once, and destroying a thread that
    // is still joinable terminates the whole test program.
    ASSERT_GE(total.load(), 200);

    // Checked before the restart, so the service has had no chance to repair or rewrite the file.
    EXPECT_EQ(servicetest::integrityCheck(service.databasePath()), "ok");
    // Same folder but no seed, so the pilots can only come from the database that survived the
    // kill.
    ServiceProcess restarted(folder.path());
    ASSERT_TRUE(restarted.start()) << readFile(restarted.logPath());
    for (int p = 0; p < kPilots; ++p) {
        game::PilotStats stored;
        const Answer info = servicetest::fetch(restarted.port(), net::playerInfoUrl("burst" + std::to_string(p)));
        ASSERT_TRUE(game::parsePilotStats(stored, info.body)) << info.status;
        // If 41 was the last answer, 41 or 42 may be stored: upload 42 may have been saved without
        // its reply getting out. 40 would be a lost upload.
        const int last = answered[static_cast<std::size_t>(p)];
        EXPECT_GE(stored.games, last) << "pilot " << p;
        EXPECT_LE(stored.games, last + 1) << "pilot " << p;
    }
}

bool holds(const std::string& haystack, const std::string& needle) { return haystack.find(needle) != std::string::npos; }

// Keeps the nine permission bits and drops the file type. A file that cannot be examined gives 0,
// which matches none of the expected modes.
unsigned modeOf(const std::filesystem::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? info.st_mode & 0777u : 0u;
}

TEST(SecretsTest, NoPasswordInTheOutputTheLogOrTheDatabase) {
    testsupport::TempFolder folder;
    // Both passwords are unusual and neither contains the other, so a match in the files points to
    // one of them and not to chance.
    const std::string password = "Qz7Secret";
    const std::string wrong = "Qz7Wrong";
    ServiceProcess service(folder.path());
    ASSERT_TRUE(service.start());
    const std::uint16_t port = service.port();

    game::PilotStats record;
    record.userName = "Keeper1";
    record.password = password;
    record.games = 3;
    // Order matters: the first login registers Keeper1 with the right password, which the later
    // requests need, and the game is created before it is listed and removed. In the last entry
    // the lengths 07 and 09 fit the name and password, and the X is left over.
    const std::vector<std::optional<std::string>> requests = {
        net::versionCheckUrl(106),
        net::loginUrl("Keeper1", password),
        net::loginUrl("Keeper1", wrong),
        game::uploadStatsUrl(record),
        net::postChatUrl("Keeper1", password, "Keeper1> hello"),
        net::postChatUrl("Keeper1", wrong, "Keeper1> hello"),
        net::fetchChatUrl(),
        net::createGameUrl("Keeper1", password, "Vault", "Meadow", "010.000.000.001", 4),
        net::gameListUrl("Keeper1", password, 1, 12),
        net::removeGameUrl("Keeper1", password, "Vault"),
        net::pilotRankingUrl("Keeper1"),
        net::highScoresUrl(1, 15),
        net::playerInfoUrl("Keeper1"),
        net::gameConnectUrl("010.000.000.001", "quarvel", 6, 40),
        // Refused for its layout, with the password in the data all the same.
        net::statsRequestUrl(net::ServiceAction::Login, "07Keeper109" + password + "X"),
    };
    for (const auto& path : requests) (void)servicetest::fetch(port, path);
    // Stopped before the files are read, so the log and output are complete. Status 0 means the
    // service ended in order on SIGTERM; being killed by it would give 143.
    EXPECT_EQ(service.stop(), 0);

    const std::string log = readFile(service.logPath());
    // Shows that the requests were really handled; finding no password would mean little if they
    // had failed early. The refused layout is logged with a dash for its user.
    for (const char* line : {"login user=Keeper1 registered", "login user=Keeper1 refused: wrong password",
                             "upload user=Keeper1 ok", "post-chat user=Keeper1 ok", "create-game user=Keeper1 ok",
                             "remove-game user=Keeper1 ok", "player-info user=Keeper1 ok", "login user=- 400"}) {
        EXPECT_TRUE(holds(log, line)) << line << " missing from\n" << log;
    }
    std::string everything = log + readFile(service.outputPath());
    // SQLite may keep recent pages in the -wal file beside the database. A side file that does not
    // exist reads as empty text.
    for (const char* suffix : {"", "-wal", "-shm"}) everything += readFile(service.databasePath().string() + suffix);
    EXPECT_FALSE(holds(everything, password));
    EXPECT_FALSE(holds(everything, wrong));
    // Proves that the searched text includes a stored password hash, so the two searches above
    // looked in the right place.
    EXPECT_TRUE(holds(everything, "$argon2id$"));

    EXPECT_EQ(modeOf(service.databasePath()), 0600u);
    EXPECT_EQ(modeOf(service.logPath()), 0600u);
}

}  // namespace
