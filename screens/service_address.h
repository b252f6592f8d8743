#pragma once
// Where the online service answers: the host name the settings hold and its port. The
// screens that ask the service take it from their creator.

#include <cstdint>
#include <string>

#include "net/service_requests.h"

namespace screens {

struct ServiceAddress {
    std::string host{net::kDefaultServiceHost};
    std::uint16_t port = net::kServicePort;
};

}  // namespace screens
