#include "platform/net/sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <map>
#include <mutex>
#include <vector>

#include "platform/net/error_state.h"

namespace net {

namespace {

enum class Kind { Stream, Listening };

struct Entry {
    int fd = -1;
    Kind kind = Kind::Stream;
    std::vector<std::uint8_t> pending;  // written by the caller, not yet taken by the system
    std::int64_t bytesSent = 0;
    std::int64_t bytesReceived = 0;
};

// Every call works under one lock: none of them waits on the network, so the lock is
// held only briefly, and a shutdown on one thread cannot close a socket under another.
struct Table {
    std::mutex mutex;
    int starts = 0;
    Socket nextHandle = 0;
    std::map<Socket, Entry> sockets;
};

Table& table() {
    static Table instance;
    return instance;
}

Entry* find(Table& t, Socket socket) {
    const auto it = t.sockets.find(socket);
    if (it == t.sockets.end()) {
        detail::setError(kBadSocket);
        return nullptr;
    }
    return &it->second;
}

Entry* findStream(Table& t, Socket socket) {
    Entry* entry = find(t, socket);
    if (entry != nullptr && entry->kind != Kind::Stream) {
        detail::setError(kWrongSocketKind);
        return nullptr;
    }
    return entry;
}

// Handles are never reused, so an old handle cannot reach a newer socket.
Socket addEntry(Table& t, int fd, Kind kind) {
    while (t.sockets.count(t.nextHandle) != 0) {
        t.nextHandle = t.nextHandle == INT32_MAX ? 0 : t.nextHandle + 1;
    }
    const Socket handle = t.nextHandle;
    t.nextHandle = t.nextHandle == INT32_MAX ? 0 : t.nextHandle + 1;
    t.sockets[handle] = Entry{fd, kind, {}, 0, 0};
    return handle;
}

bool isWouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// Sends as much as the system takes now. -1 on a hard error (errno kept), else the count.
long sendNow(int fd, const std::uint8_t* bytes, std::size_t count) {
    std::size_t sent = 0;
    while (sent < count) {
        const ssize_t n = ::send(fd, bytes + sent, count - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && isWouldBlock(errno)) {
            // Also what a connection still being made answers: its bytes wait in the buffer.
            break;
        } else {
            return -1;
        }
    }
    return static_cast<long>(sent);
}

// Sends what the buffer holds, oldest first. False on a hard error.
bool flushPending(Entry& entry) {
    if (entry.pending.empty()) {
        return true;
    }
    const long sent = sendNow(entry.fd, entry.pending.data(), entry.pending.size());
    if (sent < 0) {
        return false;
    }
    entry.bytesSent += sent;
    entry.pending.erase(entry.pending.begin(), entry.pending.begin() + sent);
    return true;
}

sockaddr_in toSockaddr(const Address& address) {
    sockaddr_in inet{};
    inet.sin_family = AF_INET;
    inet.sin_port = htons(address.port);
    inet.sin_addr.s_addr = htonl(address.ip);
    return inet;
}

Address fromSockaddr(const sockaddr_in& inet) { return Address{ntohl(inet.sin_addr.s_addr), ntohs(inet.sin_port), true}; }

void setOption(int fd, int level, int name) {
    const int on = 1;
    // A socket without the option still works, only slower to reuse or to send.
    (void)::setsockopt(fd, level, name, &on, sizeof on);
}

void closeEntry(Entry& entry) {
    (void)flushPending(entry);
    ::close(entry.fd);
}

}  // namespace

bool nlInit() {
    Table& t = table();
    const std::lock_guard lock(t.mutex);
    ++t.starts;
    return true;
}

void nlShutdown() {
    Table& t = table();
    const std::lock_guard lock(t.mutex);
    if (t.starts == 0 || --t.starts > 0) {
        return;
    }
    for (auto& [handle, entry] : t.sockets) {
        closeEntry(entry);
    }
    t.sockets.clear();
}

namespace {

bool isStarted(Table& t) {
    if (t.starts == 0) {
        detail::setError(kNotInitialised);
        return false;
    }
    return true;
}

}  // namespace

bool nlSelectNetwork(int network) {
    Table& t = table();
    const std::lock_guard lock(t.mutex);
    if (!isStarted(t)) {
        return false;
    }
    if (network != kIpNetwork) {
        detail::setError(kUnknownNetwork);
        return false;
    }
    return true;
}

bool nlEnable(int) {
    Table& t = table();
    const std::lock_guard lock(t.mutex);
    return isStarted(t);
}

bool nlHint(int, int) {
    Table& t = table();
    const std::lock_guard lock(t.mutex);
    return isStarted(t);
}

Socket nlOpen(int port, int type) {
    Table& t = table();
    const std::lock_guard lock(t.mutex);
    if (!isStarted(t)) {
        return kInvalidSocket;
    }
    if (type != kTcpStream || port < 0 || port > 65535) {
        detail::setError(kBadArgument);
        return kInvalidSocket;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        detail::setSystemError(errno);
        return kInvalidSocket;
    }
    // A host that restarts must get its port back while old connections linger, and the
    // match's small messages must leave at once rather than wait to be coalesced.
    setOption(fd, SOL_SOCKET, SO_REUSEADDR);
    setOption(fd, IPPROTO_TCP, TCP_NODELAY);
    const sockaddr_in local = toSockaddr(Address{INADDR_ANY, static_cast<std::uint16_t>(port), true});
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        detail::setSystemError(errno);
        ::close(fd);
        return kInvalidSocket;
    }
    return addEntry(t, fd, Kind::Stream);
}

bool nlListen(Socket socket) {
    Table& t = table();
    const std::lock_guard lock(t.mutex);
    Entry* entry = findStream(t, socket);
    if (entry == nullptr) {
        return false;
    }
    if (::listen(entry->fd, SOMAXCONN) != 0) {
        detail::setSystemError(errno);
        return false;
    }
    entry->kind = Kind::Listening;
    return true;
}

Socket nlAcceptConnection(Socket listener) {
    Table& t = table();
    const std::lock_guard lock(t.mutex);
    Entry* entry = find(t, listener);
    if (entry == nullptr) {
        return kInvalidSocket;
    }
    if (entry->kind != Kind::Listening) {
        detail::setError(kWrongSocketKind);
        return kInvalidSocket;
    }
    int fd = -1;
    do {
        fd = ::accept4(entry->fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // A connection that was dropped before it was taken is as good as none pending.
        if (isWouldBlock(errno) || errno == ECONNABORTED) {
            detail::setError(kNotReady);
        } else {
            detail::setSystemError(errno);
        }
        return kInvalidSocket;
    }
    setOption(fd, IPPROTO_TCP, TCP_NODELAY);
    return addEntry(t, fd, Kind::Stream);
}

bool nlConnect(Socket socket, const Address& address) {
    Table& t = table();
    const std::lock_guard lock(t.mutex);
    Entry* entry = findStream(t, socket);
    if (entry == nullptr) {
        return false;
    }
    if (!address.valid || address.port == 0) {
        detail::setError(kBadAddress);
        return false;
    }
    const sockaddr_in remote = toSockaddr(address);
    if (::connect(entry->fd, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0 &&
        errno != EINPROGRESS && errno != EINTR) {
        detail::setSystemError(errno);
        return false;
    }
    return true;
}

bool nlClose(Socket socket) {
    Table& t = table();
    const std::lock_guard lock(t.mutex);
    Entry* entry = find(t, socket);
    if (entry == nullptr) {
        return false;
    }
    closeEntry(*entry);
    t.sockets.erase(socket);
    return true;
}

int nlRead(Socket socket, std::span<std::uint8_t> buffer) {
    Table& t = table();
    const std::lock_guard lock(t.mutex);
    Entry* entry = findStream(t, socket);
    if (entry == nullptr) {
        return -1;
    }
    // Reads are where a socket that only listens gets its buffered writes out; a hard
    // error here shows again in the recv below.
    (void)flushPending(*entry);
    if (buffer.empty()) {
        return 0;
    }
    const std::size_t wanted = std::min<std::size_t>(buffer.size(), INT_MAX);
    ssize_t n = 0;
    do {
        n = ::recv(entry->fd, buffer.data(), wanted, 0);
    } while (n < 0 && errno == EINTR);
    if (n > 0) {
        entry->bytesReceived += n;
        return static_cast<int>(n);
    }
    if (n == 0) {
        detail::setError(kEndOfData);
        return -1;
    }
    if (isWouldBlock(errno)) {
        return 0;
    }
    detail::setSystemError(errno);
    return -1;
}

int nlWrite(Socket socket, std::span<const std::uint8_t> bytes) {
    Table& t = table();
    const std::lock_guard lock(t.mutex);
    Entry* entry = findStream(t, socket);
    if (entry == nullptr) {
        return -1;
    }
    if (bytes.size() > INT_MAX) {
        detail::setError(kBadArgument);
        return -1;
    }
    if (!flushPending(*entry)) {
        detail::setSystemError(errno);
        return -1;
    }
    if (bytes.empty()) {
        return 0;
    }
    std::size_t sent = 0;
    if (entry->pending.empty()) {
        const long n = sendNow(entry->fd, bytes.data(), bytes.size());
        if (n < 0) {
            detail::setSystemError(errno);
            return -1;
        }
        sent = static_cast<std::size_t>(n);
        entry->bytesSent += n;
    }
    const std::size_t rest = bytes.size() - sent;
    // Once part of a block is on the stream its rest must follow whatever its size;
    // a block of which nothing left yet is refused whole when it does not fit.
    if (sent == 0 && entry->pending.size() + rest > kSendBufferBytes) {
        detail::setError(kNotReady);
        return -1;
    }
    entry->pending.insert(entry->pending.end(), bytes.begin() + static_cast<std::ptrdiff_t>(sent), bytes.end());
    return static_cast<int>(bytes.size());
}

bool nlGetRemoteAddr(Socket socket, Address& address) {
    Table& t = table();
    const std::lock_guard lock(t.mutex);
    Entry* entry = findStream(t, socket);
    if (entry == nullptr) {
        return false;
    }
    sockaddr_in remote{};
    socklen_t length = sizeof remote;
    if (::getpeername(entry->fd, reinterpret_cast<sockaddr*>(&remote), &length) != 0) {
        detail::setSystemError(errno);
        return false;
    }
    address = fromSockaddr(remote);
    return true;
}

bool nlGetLocalAddr(Socket socket, Address& address) {
    Table& t = table();
    const std::lock_guard lock(t.mutex);
    Entry* entry = find(t, socket);
    if (entry == nullptr) {
        return false;
    }
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (::getsockname(entry->fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        detail::setSystemError(errno);
        return false;
    }
    address = fromSockaddr(local);
    return true;
}

std::int64_t nlGetSocketStat(Socket socket, SocketStat stat) {
    Table& t = table();
    const std::lock_guard lock(t.mutex);
    const Entry* entry = find(t, socket);
    if (entry == nullptr) {
        return -1;
    }
    switch (stat) {
    case SocketStat::BytesSent: return entry->bytesSent;
    case SocketStat::BytesReceived: return entry->bytesReceived;
    case SocketStat::BytesQueued: return static_cast<std::int64_t>(entry->pending.size());
    }
    detail::setError(kBadArgument);
    return -1;
}

}  // namespace net
