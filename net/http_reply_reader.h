#pragma once
// Reads an HTTP/1.0 reply from its bytes as they come off the connection, in pieces of any
// size: finds where the headers end, the status code and the declared length, and tells
// which bytes are the body. It does no I/O and keeps no body; the web request feeds it and
// stores what it hands back. One reply per reader; any thread, no sharing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace net {

class HttpReplyReader {
public:
    enum class Failure {
        None,
        InvalidReply,  // no status line, or the data ended inside the headers
        BadStatus,     // a status other than 2xx; statusCode() holds it
        TooLarge,      // the body passes the reader's limit
        Incomplete,    // the data ended before the declared length had arrived
    };

    // Headers are scanned, not kept; this much of them is looked at for the status line
    // and the declared length.
    static constexpr std::size_t kMaxHeaderBytes = 16 * 1024;
    // The declared length is read from at most this many characters after its name.
    static constexpr std::size_t kMaxLengthDigits = 60;

    explicit HttpReplyReader(std::size_t maxBodyBytes) : maxBody(maxBodyBytes) {}

    // Takes the next bytes of the connection and returns the part of them that is body.
    // When the body would pass the limit, the part that still fits is returned and the
    // reply fails. Once the reply has failed nothing more is taken.
    [[nodiscard]] std::span<const std::uint8_t> feed(std::span<const std::uint8_t> bytes);
    // The connection's data has ended: a reply whose headers never ended is invalid, and
    // one whose body is shorter than its declared length is incomplete.
    void finish();

    [[nodiscard]] bool failed() const { return failure != Failure::None; }
    [[nodiscard]] Failure failureKind() const { return failure; }
    [[nodiscard]] bool headersEnded() const { return ended; }
    // Known once the headers have ended.
    [[nodiscard]] std::optional<int> statusCode() const { return status; }
    // The Content-Length header's leading digits (0 when it has none, saturated at the
    // largest i32), when the headers carried one.
    [[nodiscard]] std::optional<std::int32_t> declaredLength() const { return declared; }
    [[nodiscard]] std::size_t bodyBytes() const { return body; }

private:
    void endHeaders();

    std::size_t maxBody;
    int lineFeedCount = 0;
    bool ended = false;
    std::string headers;
    std::optional<int> status;
    std::optional<std::int32_t> declared;
    std::size_t body = 0;
    Failure failure = Failure::None;
};

}  // namespace net
