/*
 * Handles the text of one HTTP exchange: where the request's headers end, which path it asks for,
 * and what goes before the reply's body. Only HeaderEnd keeps state, its count of line feeds, so
 * each request needs a new one.
 */
#include "service/http_message.h"

namespace service {

std::optional<std::size_t> HeaderEnd::feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            // The count lasts between calls: if one piece ends in "\r\n" and the next is "\r\n",
            // the second call returns 2.
            if (++lineFeeds == 2) {
                return i + 1;
            }
        } else if (bytes[i] != '\r') {
            lineFeeds = 0;
        }
    }
    return std::nullopt;
}

std::optional<std::string> requestPath(std::string_view request) {
    // Without a line feed, find gives npos and the whole request is taken as the line.
    std::string_view line = request.substr(0, request.find('\n'));
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    constexpr std::string_view kMethod = "GET ";
    if (!line.starts_with(kMethod)) {
        return std::nullopt;
    }
    line.remove_prefix(kMethod.size());
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view path = line.substr(0, space);
    // Everything after the first space, so a further space in the line makes the comparison fail.
    const std::string_view version = line.substr(space + 1);
    if (!path.starts_with('/') || (version != "HTTP/1.0" && version != "HTTP/1.1")) {
        return std::nullopt;
    }
    return std::string(path);
}

std::string_view reasonPhrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}

std::string replyHead(int status, std::size_t bodyLength) {
    std::string head = "HTTP/1.0 " + std::to_string(status) + " " + std::string(reasonPhrase(status)) + "\r\n";
    head += "Content-Type: text/plain\r\n";
    head += "Content-Length: " + std::to_string(bodyLength) + "\r\n";
    head += "Connection: close\r\n\r\n";
    return head;
}

}  // namespace service
