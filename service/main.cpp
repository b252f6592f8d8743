// The local stand-in of the online service: answers the service's requests on one address
// and port until SIGTERM or SIGINT. Exit status: 0 after a stop, 1 when it cannot start,
// 2 for a bad command line, 3 when the port may not be bound by this user, 4 when the
// port is in use.

#include <sodium.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "service/http_server.h"
#include "service/options.h"
#include "service/pairing.h"
#include "service/password_hash.h"
#include "service/protocol.h"
#include "service/seed.h"
#include "service/service_log.h"
#include "service/store.h"

namespace {

constexpr int kExitCannotStart = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNotPermitted = 3;
constexpr int kExitInUse = 4;
// An update file is served from memory.
constexpr std::uintmax_t kMaxUpdateBytes = 256u * 1024u * 1024u;

// Holds the server only while run is serving, so the signal handler finds null before and after
// that span. It is atomic because a signal can arrive between any two steps.
std::atomic<service::HttpServer*> runningServer{nullptr};

// Does nothing but an atomic load and a call to stop, because a signal handler may use only
// async-signal-safe operations.
extern "C" void onStopSignal(int) {
    if (service::HttpServer* server = runningServer.load()) {
        server->stop();
    }
}

void installStopSignals() {
    // The empty braces zero sa_flags. Without SA_RESTART, a blocking call that the signal
    // interrupts can fail with EINTR instead of quietly resuming.
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

std::int64_t wallClockMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Returns null with error set on failure. The size is checked before any byte is read, so an
// oversized file never fills memory.
std::shared_ptr<const std::string> readUpdateFile(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxUpdateBytes) {
        error = ec ? "cannot read the update file " + file.string() : "the update file is larger than 256 MB";
        return nullptr;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // A file that did not open is caught here too. An empty file passes, since inserting nothing
    // marks bytes as failed, not in.
    if (!in) {
        error = "cannot read the update file " + file.string();
        return nullptr;
    }
    return std::make_shared<const std::string>(bytes.str());
}

// How the version reply names this stand-in: the address clients reach it on, with the
// port unless it is HTTP's own.
std::string selfAddress(const std::string& address, std::uint16_t port) {
    const std::string host = address == "0.0.0.0" ? "127.0.0.1" : address;
    return port == 80 ? host : host + ":" + std::to_string(port);
}

int run(const service::Options& options) {
    std::unique_ptr<service::ServiceLog> log = options.logFile
                                                   ? std::make_unique<service::ServiceLog>(*options.logFile)
                                                   : std::make_unique<service::ServiceLog>();
    // Goes straight to standard error because fail writes to the log, which is what could not be
    // opened.
    if (options.logFile && !log->opened()) {
        std::fprintf(stderr, "quarvelind-service: cannot open the log file %s\n", options.logFile->c_str());
        return kExitCannotStart;
    }
    const auto fail = [&](const std::string& why) {
        log->notice("cannot start: " + why);
        return kExitCannotStart;
    };
    // sodium_init returns 1 when the library is already set up, so only a negative result is a
    // failure. It must come before the first password hash, which seeding may need.
    if (sodium_init() < 0) {
        return fail("libsodium did not start");
    }
    service::ProtocolConfig config;
    config.latestVersion = options.latestVersion;
    config.registerUnknownPilots = options.registerUnknownPilots;
    config.failAction = options.test.failAction;
    config.failText = options.test.failText;
    std::string error;
    if (options.updateFile) {
        // Read once at start; a later change to the file is not served until a restart.
        config.updateBytes = readUpdateFile(*options.updateFile, error);
        if (!config.updateBytes) {
            return fail(error);
        }
        config.updateName = options.updateFile->filename().string();
    }

    const std::unique_ptr<service::Store> store = service::Store::open(options.database, error);
    if (!store) {
        return fail(error);
    }
    const service::PasswordHasher hasher(options.hashCost);
    // Seeding ends before the port opens, so no client meets a half-seeded database.
    if (options.seedFile && !service::applySeedFile(*options.seedFile, *store, hasher, wallClockMs(), error)) {
        return fail(error);
    }

    service::HttpServer server(*log, options.test);
    switch (server.listen(options.address, options.port, error)) {
        case service::HttpServer::BindResult::Listening: break;
        case service::HttpServer::BindResult::NotPermitted: log->notice(error); return kExitNotPermitted;
        case service::HttpServer::BindResult::InUse: log->notice(error); return kExitInUse;
        case service::HttpServer::BindResult::Failed: return fail(error);
    }
    // With port 0 the real port is known only after listen, and Protocol takes config by value, so
    // this must fall between the two.
    config.selfAddress = selfAddress(options.address, server.port());
    service::Pairing pairing;
    service::Protocol protocol(*store, pairing, hasher, *log, config);

    // The pointer is set before the handlers go in; the other way round, a signal in between would
    // find null and be lost.
    runningServer.store(&server);
    installStopSignals();
    log->notice("listening on " + options.address + ":" + std::to_string(server.port()));
    server.serve([&protocol](std::string_view path) { return protocol.answer(path); });
    // The handlers stay installed, so the pointer is cleared before server is destroyed at the end
    // of run.
    runningServer.store(nullptr);
    log->notice("stopped");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Everything the stand-in creates (database, journals, log) is the user's alone.
    ::umask(077);
    std::signal(SIGPIPE, SIG_IGN);

    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const service::ParsedOptions parsed = service::parseOptions(arguments);
    // Tested before options, which is empty for a help request as well as for an error.
    if (parsed.help) {
        std::fputs(service::usageText().data(), stdout);
        return 0;
    }
    if (!parsed.options) {
        std::fprintf(stderr, "quarvelind-service: %s\n%s", parsed.error.c_str(), service::usageText().data());
        return kExitUsage;
    }
    return run(*parsed.options);
}
