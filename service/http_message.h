#pragma once
// The HTTP/1.0 of the stand-in: finding the end of a request's headers, reading its
// request line, and the head of a reply. Pure functions; any thread.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace service {

// Finds where a request's headers end, fed the bytes as they arrive: a line feed counts,
// a carriage return keeps the count and any other byte resets it, so the headers end at
// the second line feed in a row ("\r\n\r\n", "\n\n", and the client's bare line feed
// after "Host:" in between is just a line end).
class HeaderEnd {
public:
    // The number of bytes of `bytes` up to and including the end, or none when it has not
    // come yet.
    [[nodiscard]] std::optional<std::size_t> feed(std::string_view bytes);

private:
    int lineFeeds = 0;
};

// The path of "GET <path> HTTP/1.x", the request's first line (ended by a line feed, with
// or without a carriage return). None for any other method, version or shape.
[[nodiscard]] std::optional<std::string> requestPath(std::string_view request);

// What the server sends back for one request: a status and a body. A large body that many
// replies share (the update file) is held once and pointed to.
struct HttpReply {
    int status = 200;
    std::string body;
    std::shared_ptr<const std::string> sharedBody;  // used instead of `body` when set

    [[nodiscard]] std::string_view bodyBytes() const { return sharedBody ? *sharedBody : std::string_view(body); }
};

// The status line's reason text for the codes the stand-in sends ("OK", "Not Found", ...);
// "Status" for any other.
[[nodiscard]] std::string_view reasonPhrase(int status);

// The status line and headers of a reply whose body has `bodyLength` bytes, up to and
// including the blank line.
[[nodiscard]] std::string replyHead(int status, std::size_t bodyLength);

}  // namespace service
