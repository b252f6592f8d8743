#pragma once
// A userspace TCP proxy on 127.0.0.1 for match tests: every connection made to it is
// carried to the target address, each way with a delay of delayMs +- jitterMs, and a
// share of the writes held back holdMs longer. The stream's order is kept: nothing
// overtakes what was read before it. It runs on a thread of its own through the program's
// socket layer (whose calls may come from any thread) and stops when it is destroyed.
// The caller keeps the socket layer started for the proxy's life.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "platform/net/sockets.h"

namespace testsupport {

struct DelayProxyOptions {
    int delayMs = 50;
    int jitterMs = 20;
    int holdPercent = 2;
    int holdMs = 200;
    std::uint32_t seed = 1;
};

class DelayProxy {
public:
    using Clock = std::chrono::steady_clock;

    DelayProxy(net::Address target, DelayProxyOptions options) : target(target), options(options), random(options.seed) {}
    ~DelayProxy() { stop(); }
    DelayProxy(const DelayProxy&) = delete;
    DelayProxy& operator=(const DelayProxy&) = delete;

    // Listens on a free port of 127.0.0.1 and starts carrying; false when it cannot listen.
    [[nodiscard]] bool start() {
        listener = net::nlOpen(0, net::kTcpStream);
        if (listener == net::kInvalidSocket || !net::nlListen(listener)) return false;
        net::Address local;
        if (!net::nlGetLocalAddr(listener, local)) return false;
        own = net::Address{0x7F000001u, local.port, true};
        worker = std::thread([this] { run(); });
        return true;
    }
    void stop() {
        stopping = true;
        if (worker.joinable()) worker.join();
        for (Link& link : links) closeLink(link);
        if (listener != net::kInvalidSocket) (void)net::nlClose(listener);
        listener = net::kInvalidSocket;
    }
    [[nodiscard]] net::Address address() const { return own; }
    // Chunks carried so far, and how many of them were held back.
    [[nodiscard]] int carried() const { return carriedCount; }
    [[nodiscard]] int held() const { return heldCount; }

private:
    struct Chunk {
        Clock::time_point due;
        std::vector<std::uint8_t> bytes;
    };
    struct Direction {
        net::Socket from = net::kInvalidSocket;
        net::Socket to = net::kInvalidSocket;
        std::deque<Chunk> pending;
        Clock::time_point lastDue{};
        bool ended = false;
    };
    struct Link {
        net::Socket inbound = net::kInvalidSocket;
        net::Socket outbound = net::kInvalidSocket;
        Direction up;    // inbound -> outbound
        Direction down;  // outbound -> inbound
        bool closed = false;
    };

    void run() {
        while (!stopping) {
            acceptLinks();
            for (Link& link : links) {
                if (link.closed) continue;
                carry(link.up);
                carry(link.down);
                if ((link.up.ended && link.up.pending.empty()) || (link.down.ended && link.down.pending.empty())) {
                    closeLink(link);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    void acceptLinks() {
        const net::Socket inbound = net::nlAcceptConnection(listener);
        if (inbound == net::kInvalidSocket) return;
        Link link;
        link.inbound = inbound;
        link.outbound = net::nlOpen(0, net::kTcpStream);
        if (link.outbound == net::kInvalidSocket || !net::nlConnect(link.outbound, target)) {
            (void)net::nlClose(inbound);
            return;
        }
        link.up.from = link.inbound;
        link.up.to = link.outbound;
        link.down.from = link.outbound;
        link.down.to = link.inbound;
        links.push_back(std::move(link));
    }

    int delayFor() {
        std::uniform_int_distribution<int> jitter(-options.jitterMs, options.jitterMs);
        std::uniform_int_distribution<int> percent(0, 99);
        int ms = std::max(0, options.delayMs + jitter(random));
        if (percent(random) < options.holdPercent) {
            ms += options.holdMs;
            ++heldCount;
        }
        return ms;
    }

    void carry(Direction& d) {
        std::uint8_t buffer[4096];
        int n = 0;
        while (!d.ended && (n = net::nlRead(d.from, buffer)) > 0) {
            const Clock::time_point due =
                std::max(d.lastDue, Clock::now() + std::chrono::milliseconds(delayFor()));
            d.lastDue = due;
            d.pending.push_back(Chunk{due, std::vector<std::uint8_t>(buffer, buffer + n)});
            ++carriedCount;
        }
        if (n < 0 && net::nlGetError() != net::kNotReady) d.ended = true;
        while (!d.pending.empty() && d.pending.front().due <= Clock::now()) {
            if (net::nlWrite(d.to, d.pending.front().bytes) < 0) {
                // The send buffer is full: again on the next round.
                if (net::nlGetError() != net::kNotReady) d.ended = true;
                break;
            }
            d.pending.pop_front();
        }
    }

    static void closeLink(Link& link) {
        if (link.closed) return;
        (void)net::nlClose(link.inbound);
        (void)net::nlClose(link.outbound);
        link.closed = true;
    }

    net::Address target;
    DelayProxyOptions options;
    std::minstd_rand random;
    net::Socket listener = net::kInvalidSocket;
    net::Address own;
    std::thread worker;
    std::atomic<bool> stopping{false};
    std::vector<Link> links;
    std::atomic<int> carriedCount{0};
    std::atomic<int> heldCount{0};
};

}  // namespace testsupport
