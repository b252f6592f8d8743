// Address texts from outside: the host address a lobby game or the pairing names, and the
// machine's own address as the service requests carry it. A text the socket layer takes as
// an address must print back to one that means the same; a refused one changes nothing. The
// requests take a local address only in its fixed width of digits and dots, and carry it as
// it stands.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "net/service_requests.h"
#include "platform/net/sockets.h"

namespace {

// The characters that would change what the pairing path means.
constexpr std::string_view kQueryCharacters = " \"#$%&'+,/:;<=>?@[\\]^`{|}~";

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool isPaddedAddressShape(std::string_view text) {
    return text.size() == net::kLocalAddressLength &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

void checkSocketLayer(std::string_view text) {
    net::Address address{0x01020304u, 99, false};
    if (!net::nlStringToAddr(text, address)) {
        require(address.ip == 0x01020304u && address.port == 99 && !address.valid);
        return;
    }
    require(address.valid);
    std::string printed;
    require(net::nlAddrToString(address, printed));
    net::Address again;
    require(net::nlStringToAddr(printed, again));
    require(again.ip == address.ip && again.port == address.port);
    std::string printedAgain;
    require(net::nlAddrToString(again, printedAgain) && printedAgain == printed);
}

void checkRequests(std::string_view text) {
    const auto create = net::createGameUrl("ab", "cd", "duel", "Mars", text, 4);
    require(create.has_value() == isPaddedAddressShape(text));
    if (create) {
        require(create->ends_with(std::string(text) + "04"));
    }
    const auto connect = net::gameConnectUrl(text, net::kGameConnectId, 6, 40);
    if (connect) {
        require(connect->find("addr=" + std::string(text) + "&id=") != std::string::npos);
        require(std::none_of(text.begin(), text.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u < 0x20 || u == 0x7F || kQueryCharacters.find(c) != std::string_view::npos;
        }));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkSocketLayer(text);
    checkRequests(text);
    return 0;
}
