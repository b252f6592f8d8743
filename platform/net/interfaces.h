#pragma once
// The machine's network interfaces, as far as finding its own address needs them: each
// interface's IPv4 addresses with whether it is up and whether it is the loopback. The
// system's list reads them afresh at each call; a fixed list stands in for it in tests.
// Any thread.

#include <cstdint>
#include <string>
#include <vector>

namespace net {

struct NetInterface {
    std::string name;
    std::uint32_t ipv4 = 0;  // host order: 10.0.0.1 is 0x0A000001
    bool up = false;
    bool loopback = false;
    bool operator==(const NetInterface&) const = default;
};

class InterfaceList {
public:
    virtual ~InterfaceList() = default;
    // One entry per IPv4 address, in the system's order; empty when the list cannot be read.
    [[nodiscard]] virtual std::vector<NetInterface> interfaces() const = 0;
};

class SystemInterfaceList final : public InterfaceList {
public:
    [[nodiscard]] std::vector<NetInterface> interfaces() const override;
};

class FixedInterfaceList final : public InterfaceList {
public:
    explicit FixedInterfaceList(std::vector<NetInterface> list) : list(std::move(list)) {}
    [[nodiscard]] std::vector<NetInterface> interfaces() const override { return list; }

private:
    std::vector<NetInterface> list;
};

// The program's one system list.
[[nodiscard]] const InterfaceList& systemInterfaces();

}  // namespace net
