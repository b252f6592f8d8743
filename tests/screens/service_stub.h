#pragma once
// A stand-in of the online service for screen tests: an HTTP server on a free port of
// 127.0.0.1, on a thread of its own, that answers one connection after another with what
// the test's handler returns for the request's path, and keeps every path it was asked.

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/net/sockets.h"

namespace screenstest {

// A whole reply with status 200 and the body.
inline std::string okReply(std::string_view body) { return "HTTP/1.0 200 OK\r\n\r\n" + std::string(body); }

class ServiceStub {
public:
    // The whole reply to send, then the connection is closed. An empty reply sends nothing
    // and holds the connection until the client closes it or the stub stops. The handler
    // runs on the stub's thread.
    using Handler = std::function<std::string(const std::string& path)>;

    explicit ServiceStub(Handler handler) : handler(std::move(handler)) {
        started = net::nlInit();
        listener = net::nlOpen(0, net::kTcpStream);
        net::Address local;
        listening = listener != net::kInvalidSocket && net::nlListen(listener) && net::nlGetLocalAddr(listener, local);
        port = local.port;
        worker = std::thread([this] { serve(); });
    }
    ~ServiceStub() {
        stop = true;
        worker.join();
        (void)net::nlClose(listener);
        if (started) net::nlShutdown();
    }
    ServiceStub(const ServiceStub&) = delete;
    ServiceStub& operator=(const ServiceStub&) = delete;

    [[nodiscard]] bool ready() const { return started && listening; }
    [[nodiscard]] std::uint16_t serverPort() const { return port; }
    [[nodiscard]] std::vector<std::string> paths() {
        const std::lock_guard<std::mutex> guard(mutex);
        return asked;
    }
    // Connections whose reply has gone out, or that the client closed while held.
    [[nodiscard]] int finished() const { return done.load(); }

private:
    void serve() {
        while (!stop) {
            const net::Socket client = net::nlAcceptConnection(listener);
            if (client == net::kInvalidSocket) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            const std::string path = readPath(client);
            {
                const std::lock_guard<std::mutex> guard(mutex);
                asked.push_back(path);
            }
            const std::string reply = handler(path);
            if (!reply.empty()) sendAll(client, reply);
            drain(client, reply.empty());
            (void)net::nlClose(client);
            ++done;
        }
    }

    std::string readPath(net::Socket client) {
        std::array<std::uint8_t, 1024> buffer{};
        std::string text;
        while (!stop && text.find("\r\n\r\n") == std::string::npos) {
            const int n = net::nlRead(client, buffer);
            if (n < 0) break;
            text.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(n));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const std::size_t from = text.find(' ');
        const std::size_t to = text.find(' ', from == std::string::npos ? 0 : from + 1);
        if (from == std::string::npos || to == std::string::npos) return text;
        return text.substr(from + 1, to - from - 1);
    }

    void sendAll(net::Socket client, std::string_view bytes) {
        const auto span = std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        while (!stop) {
            if (net::nlWrite(client, span) >= 0) return;
            if (net::nlGetError() != net::kNotReady) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Until what is queued has gone out; when holding, until the client closes.
    void drain(net::Socket client, bool hold) {
        std::array<std::uint8_t, 256> ignored{};
        while (!stop && (hold || net::nlGetSocketStat(client, net::SocketStat::BytesQueued) > 0)) {
            if (net::nlRead(client, ignored) < 0 && net::nlGetError() != net::kNotReady) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    Handler handler;
    bool started = false;
    bool listening = false;
    net::Socket listener = net::kInvalidSocket;
    std::uint16_t port = 0;
    std::atomic<bool> stop{false};
    std::atomic<int> done{0};
    std::mutex mutex;
    std::vector<std::string> asked;
    std::thread worker;
};

}  // namespace screenstest
