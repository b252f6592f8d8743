/*
 * Turns text from the environment or the settings into a host and port. chooseServiceAddress sends
 * each candidate through parseServiceAddress, which rejects a text as a whole if either part is
 * bad, and ends with a default address, so its caller always gets one.
 */
#include "screens/service_address.h"

#include <charconv>

#include "net/web_request.h"
#include "platform/base/log.h"

namespace screens {

namespace {

bool usableHost(std::string_view host) {
    if (host.empty() || host.size() > net::WebRequest::kMaxHostLength) return false;
    for (const char c : host) {
        // Where char is signed, bytes from 0x80 up would be negative and fail the blank test
        // below.
        const auto u = static_cast<unsigned char>(c);
        if (u <= ' ' || u == 0x7F || c == '/' || c == ':') return false;
    }
    return true;
}

std::optional<std::uint16_t> portNumber(std::string_view digits) {
    if (digits.empty() || digits.size() > 5) return std::nullopt;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops at the first non-digit, so the end test refuses "80x"; the range test
    // refuses "0" and "99999".
    if (error != std::errc{} || end != digits.data() + digits.size() || value < 1 || value > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

}  // namespace

std::optional<ServiceAddress> parseServiceAddress(std::string_view text) {
    ServiceAddress address;
    const std::size_t colon = text.find(':');
    // Without a colon this is the whole text and the port keeps its default. "a:1:2" splits at the
    // first colon, and "1:2" then fails as a port.
    const std::string_view host = text.substr(0, colon);
    if (!usableHost(host)) return std::nullopt;
    address.host = std::string(host);
    if (colon != std::string_view::npos) {
        const std::optional<std::uint16_t> port = portNumber(text.substr(colon + 1));
        if (!port) return std::nullopt;
        address.port = *port;
    }
    return address;
}

ServiceAddress chooseServiceAddress(std::string_view setting, const char* environment) {
    if (environment != nullptr) {
        if (std::optional<ServiceAddress> chosen = parseServiceAddress(environment)) return *chosen;
        qxlog::write(qxlog::Level::Warning, "service", "%s is not host:port (\"%s\"); the setting is used",
                     kServiceEnvironmentVariable, environment);
    }
    if (std::optional<ServiceAddress> chosen = parseServiceAddress(setting)) return *chosen;
    const std::string shown(setting);
    qxlog::write(qxlog::Level::Warning, "service", "the Service Host setting is not host or host:port (\"%s\"); %s is used",
                 shown.c_str(), std::string(net::kDefaultServiceHost).c_str());
    return ServiceAddress{};
}

}  // namespace screens
