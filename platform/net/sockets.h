#pragma once
// The program's socket layer: IPv4 TCP streams that never block, reached through small
// handles. A handle names one socket for as long as it is open and is never given out
// again, so closing a stale or already closed handle only reports an error.
//
// The library is started and stopped by reference count: every nlInit needs its own
// nlShutdown, and the last nlShutdown closes every socket still open. The error codes
// (nlGetError, nlGetSystemError) belong to the calling thread; every other call may be
// made from any thread.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace net {

using Socket = std::int32_t;
inline constexpr Socket kInvalidSocket = -1;

// Error codes of nlGetError. A failing call sets one; a succeeding call leaves the last
// one in place.
inline constexpr int kNoError = 0;
inline constexpr int kSystemError = 262;      // the system refused; nlGetSystemError says why
inline constexpr int kEndOfData = 268;        // the other end closed the stream; nothing more will come
inline constexpr int kNotReady = 276;         // try again later: no pending connection, or the send buffer is full
inline constexpr int kNotInitialised = 301;   // nlInit has not been called (or every start was shut down)
inline constexpr int kBadSocket = 302;        // no open socket has this handle
inline constexpr int kBadArgument = 303;      // a port, type, option or buffer out of range
inline constexpr int kUnknownNetwork = 304;   // nlSelectNetwork was given another network than kIpNetwork
inline constexpr int kBadAddress = 305;       // a text that is no address, or an address without a host
inline constexpr int kUnknownHost = 306;      // a host name that does not resolve
inline constexpr int kWrongSocketKind = 307;  // reading or writing a listening socket, accepting on a stream

inline constexpr int kIpNetwork = 3;  // the one network of nlSelectNetwork
inline constexpr int kTcpStream = 16; // the one socket type of nlOpen

// Bytes one socket keeps of writes the system could not take yet.
inline constexpr std::size_t kSendBufferBytes = 64 * 1024;

// An IPv4 address with its port. `ip` is in host order: 127.0.0.1 is 0x7F000001.
struct Address {
    std::uint32_t ip = 0;
    std::uint16_t port = 0;
    bool valid = false;
};

enum class SocketStat { BytesSent, BytesReceived, BytesQueued };

[[nodiscard]] bool nlInit();
// Undoes one nlInit; the last one closes every open socket. Without a start it does nothing.
void nlShutdown();
[[nodiscard]] bool nlSelectNetwork(int network);
// Options and hints are accepted once the library is started. Sockets are always
// non-blocking, send small writes at once and reuse their listening port whatever is
// enabled, so no option changes how they behave.
[[nodiscard]] bool nlEnable(int option);
[[nodiscard]] bool nlHint(int name, int value);

// A TCP socket bound to the port on every local address (port 0: a free port of the
// system's choosing); kInvalidSocket on failure.
[[nodiscard]] Socket nlOpen(int port, int type);
[[nodiscard]] bool nlListen(Socket socket);
// One pending connection of a listening socket, or kInvalidSocket: error kNotReady when
// none is pending, kSystemError when the system failed.
[[nodiscard]] Socket nlAcceptConnection(Socket listener);
// Starts connecting and returns without waiting. A refused or unreachable host shows as
// a system error on a later read or write.
[[nodiscard]] bool nlConnect(Socket socket, const Address& address);
// False (kBadSocket) for a handle that is not open; nothing else happens then.
bool nlClose(Socket socket);

// What has arrived, up to buffer.size() bytes: the count read, 0 when nothing has
// arrived yet, -1 on failure (kEndOfData when the other end has closed).
[[nodiscard]] int nlRead(Socket socket, std::span<std::uint8_t> buffer);
// Takes the whole block or none of it. What the system cannot take at once is kept in the
// socket's send buffer and sent, in order, ahead of anything later, by the following
// reads and writes of that socket. Returns the block's length when taken, -1 on failure
// (kNotReady when the send buffer cannot hold it: nothing of it was sent or kept).
[[nodiscard]] int nlWrite(Socket socket, std::span<const std::uint8_t> bytes);
void nlThreadYield();

[[nodiscard]] int nlGetError();
[[nodiscard]] const char* nlGetErrorStr(int error);
// The system's error number of the last kSystemError of this thread, and its text.
[[nodiscard]] int nlGetSystemError();
[[nodiscard]] std::string nlGetSystemErrorStr(int systemError);

// A dotted address ("10.0.0.1", optionally with ":port") or a host name, resolved to its
// first IPv4 address. Names longer than 255 characters are refused.
[[nodiscard]] bool nlGetAddrFromName(std::string_view name, Address& address);
[[nodiscard]] bool nlSetAddrPort(Address& address, int port);
// "a.b.c.d:port"; false (and an empty text) for an address that is not valid.
[[nodiscard]] bool nlAddrToString(const Address& address, std::string& text);
// Four decimal groups 0..255, zero-padded or not ("010.000.000.001" is 10.0.0.1), and an
// optional ":port" of 0..65535. Nothing else is an address.
[[nodiscard]] bool nlStringToAddr(std::string_view text, Address& address);
[[nodiscard]] bool nlGetRemoteAddr(Socket socket, Address& address);
// The address a socket is bound to; with port 0 at open, the port the system chose.
[[nodiscard]] bool nlGetLocalAddr(Socket socket, Address& address);
// The count, or -1 (kBadSocket) for a handle that is not open.
[[nodiscard]] std::int64_t nlGetSocketStat(Socket socket, SocketStat stat);

}  // namespace net
