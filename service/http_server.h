#pragma once
// The stand-in's HTTP/1.0 server: one listening IPv4 socket, each connection served on a
// thread of its own so a slow or dead client never holds up another. A connection has
// kRequestTimeLimit to send its request and at most kMaxRequestBytes of it; its reply is
// written without ever raising SIGPIPE, then the connection closes.
//
// Threads: listen and serve run on one thread; stop may be called from a signal handler.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "service/http_message.h"
#include "service/options.h"

namespace service {

class ServiceLog;

class HttpServer {
public:
    static constexpr std::chrono::seconds kRequestTimeLimit{10};
    static constexpr std::size_t kMaxRequestBytes = 8 * 1024;
    // A reply whose client takes nothing for this long is given up.
    static constexpr std::chrono::seconds kWriteStallLimit{10};
    // Connections past this many at once are closed at once.
    static constexpr int kMaxConnections = 128;

    using Handler = std::function<HttpReply(std::string_view path)>;

    enum class BindResult { Listening, NotPermitted, InUse, Failed };

    HttpServer(ServiceLog& log, TestModes modes);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    [[nodiscard]] BindResult listen(const std::string& address, std::uint16_t port, std::string& error);
    // The port bound by listen (the one the system picked for port 0).
    [[nodiscard]] std::uint16_t port() const { return boundPort; }

    // Serves until stop, then waits for every connection to end.
    void serve(Handler handler);
    // Async-signal-safe.
    void stop();

private:
    struct Connection {
        std::thread thread;
        std::atomic<bool> ended{false};
    };

    void acceptConnections();
    // Joins the connections whose threads have ended; with `all`, waits for every one.
    void reapConnections(bool all);
    void startConnection(int client);
    void serveConnection(int client);
    enum class ReadResult { Complete, TooLarge, TimedOut, Closed, Stopped };
    [[nodiscard]] ReadResult readRequest(int client, std::string& request);
    // Holds a connection until its client closes it or the server stops.
    void holdSilently(int client);
    // Waits, in small steps so that a stop is noticed.
    void pause(std::chrono::milliseconds duration);
    [[nodiscard]] bool sendAll(int client, std::string_view bytes);
    void sendReply(int client, const HttpReply& reply);
    void closeGracefully(int client);
    [[nodiscard]] bool stopping() const;

    ServiceLog& log;
    TestModes modes;
    Handler handler;
    int listener = -1;
    int wakeRead = -1;
    int wakeWrite = -1;
    std::uint16_t boundPort = 0;
    std::list<std::unique_ptr<Connection>> connections;  // the serving thread's own
};

}  // namespace service
