/*
 * Lists the machine's IPv4 addresses by walking the system's chain of interface entries and
 * copying what is needed before the chain is freed. An interface with several IPv4 addresses
 * therefore appears several times.
 */
#include "platform/net/interfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace net {

std::vector<NetInterface> SystemInterfaceList::interfaces() const {
    std::vector<NetInterface> list;
    ifaddrs* all = nullptr;
    if (::getifaddrs(&all) != 0) {
        return list;
    }
    for (const ifaddrs* entry = all; entry != nullptr; entry = entry->ifa_next) {
        // An entry may have no address at all, so the null test must come before the family is
        // read.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) {
            continue;
        }
        const auto* inet = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        list.push_back(NetInterface{entry->ifa_name != nullptr ? entry->ifa_name : "", ntohl(inet->sin_addr.s_addr),
                                    (entry->ifa_flags & IFF_UP) != 0, (entry->ifa_flags & IFF_LOOPBACK) != 0});
    }
    ::freeifaddrs(all);
    return list;
}

const InterfaceList& systemInterfaces() {
    static const SystemInterfaceList list;
    return list;
}

}  // namespace net
