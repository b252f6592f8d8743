#pragma once
// Where the online service answers: the host name the settings hold and its port. The
// screens that ask the service take it from their creator; the program works it out once
// at start, from the "Service Host" setting or, for that run only, from the environment.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/service_requests.h"

namespace screens {

// Names a service ("host:port") in place of the setting for one run; never saved.
inline constexpr const char* kServiceEnvironmentVariable = "QUARVELIND_SERVICE";

struct ServiceAddress {
    std::string host{net::kDefaultServiceHost};
    std::uint16_t port = net::kServicePort;
    bool operator==(const ServiceAddress&) const = default;
};

// "host" (port 80) or "host:port". None for an empty or over-long host, a host holding a
// blank, a control character or a slash, and a port that is not a decimal in 1..65535.
[[nodiscard]] std::optional<ServiceAddress> parseServiceAddress(std::string_view text);

// The environment's address when it is set and readable, else the setting's, else the
// default (localhost, port 80); an unreadable value is logged and passed over.
[[nodiscard]] ServiceAddress chooseServiceAddress(std::string_view setting, const char* environment);

}  // namespace screens
