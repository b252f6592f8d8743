#pragma once
// A stand-in of the online service started for one test: the real program on a free port
// of 127.0.0.1 with its database, log and output in the test's temporary folder, stopped
// when the fixture goes. The client side is the program's own: requests go through
// net::WebRequest; a raw socket client plays the clients that misbehave.

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/web_request.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace servicetest {

using namespace std::chrono_literals;

inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One running stand-in. Its options are those every test needs (a free port, the
// folder's database and log, the cheapest password hash) and the test's own after them.
class ServiceProcess {
public:
    ServiceProcess(const std::filesystem::path& folder, std::vector<std::string> extraArguments = {})
        : folder(folder), extra(std::move(extraArguments)) {}
    ~ServiceProcess() { stop(); }
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    std::filesystem::path databasePath() const { return folder / "service.db"; }
    std::filesystem::path logPath() const { return folder / "service.log"; }
    std::filesystem::path outputPath() const { return folder / "output.txt"; }
    std::uint16_t port() const { return listeningPort; }

    // Starts the program and waits until its log names the port it listens on. False when
    // it ended first (exitStatus then tells why) or did not listen within 20 s.
    [[nodiscard]] bool start() {
        std::vector<std::string> arguments = {QX_SERVICE_PATH, "--port", "0", "--database", databasePath().string(),
                                              "--log", logPath().string(), "--hash-cost", "min"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outputPath().c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const std::size_t logStart = readFile(logPath()).size();
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            pid = -1;
            return false;
        }
        const auto limit = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < limit) {
            const std::string log = readFile(logPath()).substr(logStart);
            const std::size_t at = log.find("listening on 127.0.0.1:");
            if (at != std::string::npos && log.find('\n', at) != std::string::npos) {
                listeningPort = static_cast<std::uint16_t>(std::stoi(log.substr(at + 23)));
                return true;
            }
            if (reap(false)) return false;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    // Sends the signal and waits for the process to end; its exit status, or 128 + the
    // signal that ended it.
    int stop(int signal = SIGTERM) {
        if (pid > 0) {
            ::kill(pid, signal);
            reap(true);
        }
        return status;
    }
    // Waits for the process to end by itself.
    int waitForExit() {
        reap(true);
        return status;
    }
    [[nodiscard]] bool running() { return pid > 0 && !reap(false); }
    [[nodiscard]] int exitStatus() const { return status; }

private:
    // True once the process has ended (and been reaped).
    bool reap(bool wait) {
        if (pid <= 0) return true;
        int raw = 0;
        const pid_t done = ::waitpid(pid, &raw, wait ? 0 : WNOHANG);
        if (done != pid) return false;
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        pid = -1;
        return true;
    }

    std::filesystem::path folder;
    std::vector<std::string> extra;
    pid_t pid = -1;
    int status = -1;
    std::uint16_t listeningPort = 0;
};

// What the program's own client made of one request.
struct Answer {
    bool failed = true;
    std::string status;  // the request's status text: its failure when failed
    std::string body;
};

inline Answer fetch(std::uint16_t port, const std::optional<std::string>& path, std::int32_t timeoutMs = 10000) {
    Answer answer;
    if (!path) {
        answer.status = "no path: the request builder refused";
        return answer;
    }
    net::WebRequest request;
    request.setRequestPort(port);
    request.setRequestTimeout(timeoutMs);
    if (!request.setRequestTarget("127.0.0.1", *path) || !request.startThread()) {
        answer.status = "the request could not start";
        return answer;
    }
    while (request.isThreadRunning()) std::this_thread::sleep_for(2ms);
    request.joinThread();
    answer.failed = request.requestFailed();
    answer.status = request.requestStatusText();
    answer.body = request.requestResponseText();
    return answer;
}

// A blocking TCP client that sends and reads exactly what a test says.
class RawClient {
public:
    explicit RawClient(std::uint16_t port) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(port);
        where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0;
    }
    ~RawClient() {
        if (fd >= 0) ::close(fd);
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    [[nodiscard]] bool isConnected() const { return connected; }
    // False once the server has closed or reset the connection.
    bool send(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }
    // Everything until the server closes, or what came within the limit.
    std::string readAll(std::chrono::milliseconds limit = 10s) {
        std::string text;
        const auto until = std::chrono::steady_clock::now() + limit;
        char chunk[4096];
        while (std::chrono::steady_clock::now() < until) {
            pollfd entry{fd, POLLIN, 0};
            if (::poll(&entry, 1, 50) <= 0) continue;
            const ssize_t count = ::recv(fd, chunk, sizeof chunk, 0);
            if (count <= 0) {
                closedByServer = true;
                break;
            }
            text.append(chunk, static_cast<std::size_t>(count));
        }
        return text;
    }
    [[nodiscard]] bool serverClosed() const { return closedByServer; }
    void closeNow() {
        ::close(fd);
        fd = -1;
    }
    // Closes with a reset rather than an orderly end: the server's next write fails.
    void resetNow() {
        const linger abort{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        closeNow();
    }

private:
    int fd = -1;
    bool connected = false;
    bool closedByServer = false;
};

// The status code of a whole raw exchange: the request line, a Host line, the blank line.
inline int rawStatus(std::uint16_t port, const std::string& path) {
    RawClient client(port);
    if (!client.send("GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n")) return -1;
    const std::string reply = client.readAll();
    if (!reply.starts_with("HTTP/1.0 ") || reply.size() < 12) return -1;
    return std::stoi(reply.substr(9, 3));
}

// Every row of the stand-in's tables as text, read straight from the file: two dumps are
// equal exactly when the data is.
inline std::string databaseDump(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    std::string dump;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return "<cannot open>";
    }
    sqlite3_busy_timeout(db, 5000);
    for (const char* table : {"pilots", "chat", "games"}) {
        sqlite3_stmt* rows = nullptr;
        const std::string sql = std::string("SELECT * FROM ") + table + " ORDER BY id";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &rows, nullptr) != SQLITE_OK) {
            dump += "<no table>";
            continue;
        }
        dump += table;
        while (sqlite3_step(rows) == SQLITE_ROW) {
            dump += "\n";
            for (int c = 0; c < sqlite3_column_count(rows); ++c) {
                const void* bytes = sqlite3_column_blob(rows, c);
                dump.append(bytes == nullptr ? "" : static_cast<const char*>(bytes),
                            static_cast<std::size_t>(sqlite3_column_bytes(rows, c)));
                dump += '|';
            }
        }
        sqlite3_finalize(rows);
        dump += "\n";
    }
    sqlite3_close(db);
    return dump;
}

inline std::string integrityCheck(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    std::string result = "<cannot open>";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
            sqlite3_step(check) == SQLITE_ROW) {
            result = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        }
        sqlite3_finalize(check);
    }
    sqlite3_close(db);
    return result;
}

// The lines of a reply body, each without its line feed; a last line without one counts.
inline std::vector<std::string> lines(std::string_view body) {
    std::vector<std::string> out;
    while (!body.empty()) {
        const std::size_t end = std::min(body.find('\n'), body.size());
        out.emplace_back(body.substr(0, end));
        body.remove_prefix(std::min(end + 1, body.size()));
    }
    return out;
}

}  // namespace servicetest
