/*
 * Serves HTTP requests over TCP with a thread for each connection. listen has to succeed first;
 * serve then blocks in the accept loop until stop is called, and joins the connection threads
 * before it returns. stop writes to a pipe that is never read, so the wake-up stays visible to the
 * accept loop and to every connection. A connection reads its request, takes the path and answers
 * through the handler or as a test mode demands. The handler runs on the connections' threads,
 * possibly several at once, and has to allow for that.
 */
#include "service/http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include "service/service_log.h"

namespace service {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Every wait is cut into steps this long, so a stop is seen soon.
constexpr milliseconds kStep{100};
// After the reply, what the client still sends is read away for at most this long, so the
// close does not reset a connection whose reply the client has not read yet.
constexpr milliseconds kLingerLimit{2000};

// Never negative, since poll would then wait without end. With 250 ms left it gives 100, with 40
// left 40, and 0 once the deadline has passed.
int waitMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::clamp(left, milliseconds(0), kStep).count());
}

// True when the descriptor is ready for `events` within the step.
bool ready(int fd, short events, int timeoutMs) {
    pollfd entry{fd, events, 0};
    // poll also reports a hang-up or an error as ready; the recv or send that follows then finds
    // it. A failed or interrupted poll counts as not ready, and the callers' loops try again.
    return ::poll(&entry, 1, timeoutMs) > 0;
}

}  // namespace

HttpServer::HttpServer(ServiceLog& log, TestModes modes) : log(log), modes(std::move(modes)) {
    int fds[2] = {-1, -1};
    // Made here so that stop can be used before serve runs. Non-blocking, so stop cannot hang on a
    // full pipe; if the pipe cannot be made, listen fails on its wakeRead test.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead = fds[0];
        wakeWrite = fds[1];
    }
}

// Joins no thread, so serve must have returned before the server is destroyed.
HttpServer::~HttpServer() {
    for (const int fd : {listener, wakeRead, wakeWrite}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

HttpServer::BindResult HttpServer::listen(const std::string& address, std::uint16_t port, std::string& error) {
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    // inet_pton takes a dotted IPv4 address only, no host names. This is checked before any
    // descriptor is opened.
    if (::inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1) {
        error = "not an IPv4 address: " + address;
        return BindResult::Failed;
    }
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    // SO_REUSEADDR lets a restarted server bind its port while old connections on it are still in
    // TIME_WAIT.
    if (listener < 0 || wakeRead < 0 || ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
        error = std::string("cannot make a socket: ") + std::strerror(errno);
        return BindResult::Failed;
    }
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0) {
        // Saved at once, because building the text may change errno before the cases below are
        // told apart.
        const int why = errno;
        error = "cannot listen on " + address + ":" + std::to_string(port) + ": " + std::strerror(why);
        if (why == EACCES || why == EPERM) return BindResult::NotPermitted;
        if (why == EADDRINUSE) return BindResult::InUse;
        return BindResult::Failed;
    }
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (::listen(listener, SOMAXCONN) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        error = std::string("cannot listen: ") + std::strerror(errno);
        return BindResult::Failed;
    }
    // Read back from the socket: for port 0 the system chooses one, and this is the real number.
    boundPort = ntohs(bound.sin_port);
    return BindResult::Listening;
}

void HttpServer::stop() {
    const char wake = 1;
    // Only async-signal-safe calls here; a full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t written = ::write(wakeWrite, &wake, 1);
}

bool HttpServer::stopping() const {
    pollfd entry{wakeRead, POLLIN, 0};
    return ::poll(&entry, 1, 0) > 0;
}

void HttpServer::serve(Handler requestHandler) {
    // Stored before the first connection thread exists, so the threads can read it without a lock.
    handler = std::move(requestHandler);
    acceptConnections();
    // The threads use this object, so none may be left running when serve returns.
    reapConnections(true);
}

void HttpServer::acceptConnections() {
    std::array<pollfd, 2> watched = {pollfd{listener, POLLIN, 0}, pollfd{wakeRead, POLLIN, 0}};
    for (;;) {
        // Done each round, at least about once per step when nothing arrives, so ended threads do
        // not pile up on a quiet server.
        reapConnections(false);
        const int events = ::poll(watched.data(), watched.size(), static_cast<int>(kStep.count()));
        if (events < 0) {
            if (errno == EINTR) continue;
            log.notice(std::string("poll failed: ") + std::strerror(errno));
            return;
        }
        // Looked at before the listener, so no further connection is accepted once a stop has been
        // asked for.
        if (watched[1].revents != 0) {
            return;
        }
        if (watched[0].revents == 0) {
            continue;
        }
        // The flags are given again because on Linux an accepted socket does not inherit them from
        // the listener.
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client >= 0) {
            startConnection(client);
        } else if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
            // Out of descriptors: wait for connections to end rather than spin.
            std::this_thread::sleep_for(kStep);
        }
    }
}

void HttpServer::reapConnections(bool all) {
    for (auto connection = connections.begin(); connection != connections.end();) {
        // With all set, threads still at work are joined too; their waiting loops see stopping()
        // and end. Otherwise only those that have marked their end are joined, so the accept loop
        // is not held up.
        if (all || (*connection)->ended.load(std::memory_order_acquire)) {
            (*connection)->thread.join();
            // erase returns the next element, so the iterator moves on by itself only in the other
            // branch.
            connection = connections.erase(connection);
        } else {
            ++connection;
        }
    }
}

void HttpServer::startConnection(int client) {
    // Ended connections count until they are reaped, which the accept loop does before each
    // accept.
    if (connections.size() >= static_cast<std::size_t>(kMaxConnections)) {
        ::close(client);
        log.notice("connection refused: too many at once");
        return;
    }
    auto connection = std::make_unique<Connection>();
    // Points to the object on the heap, so it stays valid when the owning pointer moves into the
    // list. The object is erased only after its thread has been joined.
    Connection* served = connection.get();
    try {
        connection->thread = std::thread([this, client, served] {
            serveConnection(client);
            ::close(client);
            // The thread's last act. The release pairs with the acquire in reapConnections.
            served->ended.store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        ::close(client);
        // No thread took the descriptor over, so it has to be closed on this path.
        log.notice("connection refused: no thread for it");
        return;
    }
    connections.push_back(std::move(connection));
}

// Never closes the descriptor itself: the thread that calls it does so on every way out.
void HttpServer::serveConnection(int client) {
    std::string request;
    switch (readRequest(client, request)) {
        case ReadResult::Complete: break;
        case ReadResult::TooLarge:
            log.notice("connection: request larger than the limit");
            sendReply(client, HttpReply{400, "Request too large\n", nullptr});
            closeGracefully(client);
            return;
        case ReadResult::TimedOut: log.notice("connection: request not complete in time"); return;
        case ReadResult::Closed: log.notice("connection: closed before its request was complete"); return;
        case ReadResult::Stopped: return;
    }
    const auto path = requestPath(request);
    if (!path) {
        log.notice("connection: not a GET request line");
        sendReply(client, HttpReply{400, "Bad request\n", nullptr});
        closeGracefully(client);
        return;
    }
    // The order settles which mode wins: a delay goes with any of the others, neverAnswer comes
    // before closeWithoutReply, and that before a fixed status.
    if (modes.delayMs > 0) {
        pause(milliseconds(modes.delayMs));
    }
    if (modes.neverAnswer) {
        holdSilently(client);
        return;
    }
    // Asked again here because a stop may have cut the delay short.
    if (modes.closeWithoutReply || stopping()) {
        return;
    }
    if (modes.status) {
        // A fixed status goes out with an empty body, and the handler is not called.
        sendReply(client, HttpReply{*modes.status, {}, nullptr});
    } else {
        sendReply(client, handler(*path));
    }
    closeGracefully(client);
}

HttpServer::ReadResult HttpServer::readRequest(int client, std::string& request) {
    // Set once for the whole request, so a client that sends a byte at a time gains no extra time.
    const auto deadline = Clock::now() + kRequestTimeLimit;
    HeaderEnd end;
    std::array<char, 2048> chunk{};
    while (Clock::now() < deadline) {
        if (stopping()) {
            return ReadResult::Stopped;
        }
        if (!ready(client, POLLIN, waitMs(deadline))) {
            continue;
        }
        // One byte past the limit is enough to know the request is too large.
        const std::size_t room = std::min(chunk.size(), kMaxRequestBytes + 1 - request.size());
        const ssize_t count = ::recv(client, chunk.data(), room, 0);
        // A real end, not an empty buffer: request never holds more than the limit at this point,
        // so at least one byte was asked for.
        if (count == 0) {
            return ReadResult::Closed;
        }
        if (count < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
            return ReadResult::Closed;
        }
        const std::string_view bytes(chunk.data(), static_cast<std::size_t>(count));
        if (const auto at = end.feed(bytes)) {
            // The end is counted within this piece only: with 100 bytes held and an end at 20 the
            // request has 120. Bytes after the end are left out.
            if (request.size() + *at > kMaxRequestBytes) {
                return ReadResult::TooLarge;
            }
            request.append(bytes.substr(0, *at));
            return ReadResult::Complete;
        }
        request.append(bytes);
        if (request.size() > kMaxRequestBytes) {
            return ReadResult::TooLarge;
        }
    }
    return ReadResult::TimedOut;
}

// Reads and throws away what comes, because that is how the client's closing is noticed. Ends then
// or at a stop.
void HttpServer::holdSilently(int client) {
    std::array<char, 512> ignored{};
    while (!stopping()) {
        if (!ready(client, POLLIN, static_cast<int>(kStep.count()))) {
            continue;
        }
        const ssize_t count = ::recv(client, ignored.data(), ignored.size(), 0);
        if (count == 0 || (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            return;
        }
    }
}

void HttpServer::pause(milliseconds duration) {
    const auto until = Clock::now() + duration;
    while (Clock::now() < until && !stopping()) {
        // If the time runs out between the test and this line the rest is negative, and sleep_for
        // returns at once.
        std::this_thread::sleep_for(std::min(kStep, std::chrono::duration_cast<milliseconds>(until - Clock::now())));
    }
}

// Limits the time without progress, not the whole time: a slow client may take long over a large
// body as long as it keeps taking bytes.
bool HttpServer::sendAll(int client, std::string_view bytes) {
    auto stalledSince = Clock::now();
    while (!bytes.empty()) {
        // MSG_NOSIGNAL: a client that has gone gives an error here, never SIGPIPE.
        const ssize_t sent = ::send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            // send may take only part of the bytes; the rest goes in the next round.
            bytes.remove_prefix(static_cast<std::size_t>(sent));
            stalledSince = Clock::now();
            continue;
        }
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            return false;
        }
        if (Clock::now() - stalledSince >= kWriteStallLimit) {
            log.notice("connection: client stopped taking its reply");
            return false;
        }
        (void)ready(client, POLLOUT, static_cast<int>(kStep.count()));
    }
    return true;
}

void HttpServer::sendReply(int client, const HttpReply& reply) {
    const std::string_view body = reply.bodyBytes();
    // The head names the full length even when the body is cut: for 1000 bytes cut to 300 it says
    // 1000 and 300 follow. A cut beyond the body's end sends all of it.
    const std::string head = replyHead(reply.status, body.size());
    const std::string_view sentBody = modes.cutBodyBytes ? body.substr(0, *modes.cutBodyBytes) : body;
    // Small replies go out in one write; a large body follows its head.
    if (sentBody.size() <= 64 * 1024) {
        (void)sendAll(client, head + std::string(sentBody));
    } else if (sendAll(client, head)) {
        (void)sendAll(client, sentBody);
    }
}

// Ends only the sending side, so the client sees the end of the reply while its own bytes can
// still be read. When it closes in turn, recv gives 0 and the wait ends early.
void HttpServer::closeGracefully(int client) {
    ::shutdown(client, SHUT_WR);
    const auto until = Clock::now() + kLingerLimit;
    std::array<char, 512> ignored{};
    while (Clock::now() < until) {
        if (!ready(client, POLLIN, waitMs(until))) {
            continue;
        }
        const ssize_t count = ::recv(client, ignored.data(), ignored.size(), 0);
        if (count == 0 || (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            return;
        }
    }
}

}  // namespace service
