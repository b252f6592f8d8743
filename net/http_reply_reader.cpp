#include "net/http_reply_reader.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace net {

namespace {

constexpr std::array<std::string_view, 4> kLengthNames = {"Content-Length:", "content-length:", "Content-length:",
                                                          "content-Length:"};

// Leading white space, then the leading digits; 0 when there are none. Saturates rather
// than overflowing on a hostile header.
std::int32_t leadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), INT32_MAX);
    }
    return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> findDeclaredLength(std::string_view headers) {
    for (const std::string_view name : kLengthNames) {
        const std::size_t at = headers.find(name);
        if (at == std::string_view::npos) {
            continue;
        }
        std::string_view value = headers.substr(at + name.size(), HttpReplyReader::kMaxLengthDigits);
        value = value.substr(0, value.find_first_of("\r\n"));
        return leadingNumber(value);
    }
    return std::nullopt;
}

// The code of an "HTTP/x.y nnn ..." status line, or nullopt when the reply has none.
std::optional<int> findStatusCode(std::string_view headers) {
    const std::string_view line = headers.substr(0, headers.find_first_of("\r\n"));
    if (!line.starts_with("HTTP/")) {
        return std::nullopt;
    }
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos || line.size() < space + 4) {
        return std::nullopt;
    }
    int code = 0;
    for (std::size_t i = space + 1; i < space + 4; ++i) {
        if (line[i] < '0' || line[i] > '9') {
            return std::nullopt;
        }
        code = code * 10 + (line[i] - '0');
    }
    if (line.size() > space + 4 && line[space + 4] != ' ') {
        return std::nullopt;
    }
    return code;
}

}  // namespace

std::span<const std::uint8_t> HttpReplyReader::feed(std::span<const std::uint8_t> bytes) {
    if (failed()) {
        return {};
    }
    if (!ended) {
        // A line feed counts, a carriage return keeps the count, anything else resets it:
        // the headers end at the second line feed in a row ("\r\n\r\n" or "\n\n"), even
        // when that blank line is split between two pieces.
        std::size_t i = 0;
        for (; i < bytes.size() && !ended; ++i) {
            const std::uint8_t b = bytes[i];
            if (b == '\n') {
                ended = ++lineFeedCount == 2;
            } else if (b != '\r') {
                lineFeedCount = 0;
            }
            if (headers.size() < kMaxHeaderBytes) {
                headers += static_cast<char>(b);
            }
        }
        if (!ended) {
            return {};
        }
        endHeaders();
        if (failed()) {
            return {};
        }
        bytes = bytes.subspan(i);
    }
    const std::size_t room = maxBody - body;
    if (bytes.size() > room) {
        // A body cut to fit would be taken for the whole of it.
        failure = Failure::TooLarge;
        bytes = bytes.first(room);
    }
    body += bytes.size();
    return bytes;
}

void HttpReplyReader::endHeaders() {
    declared = findDeclaredLength(headers);
    status = findStatusCode(headers);
    headers.clear();
    headers.shrink_to_fit();
    if (!status) {
        failure = Failure::InvalidReply;
    } else if (*status < 200 || *status > 299) {
        failure = Failure::BadStatus;
    }
}

void HttpReplyReader::finish() {
    if (failed()) {
        return;
    }
    if (!ended) {
        failure = Failure::InvalidReply;
    } else if (declared && body < static_cast<std::size_t>(*declared)) {
        failure = Failure::Incomplete;
    }
}

}  // namespace net
