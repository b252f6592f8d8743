#pragma once
// Instant-match pairing, kept in memory only: requests of one game id gather in groups. A
// request joins the newest group of its id that has room and whose waiting time has not
// run out since the group's first request; otherwise it opens a new group as its host.
// Any thread: one lock guards the groups.

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace service {

struct PairingAnswer {
    std::int64_t count = 0;        // players in the group so far, this request included
    std::string hostAddress;       // the address of the group's first request
    std::int64_t stampSeconds = 0;  // the group's start, seconds since 1970
};

class Pairing {
public:
    using Clock = std::chrono::steady_clock;
    // Groups kept per id at most; the oldest go first, and they have long run out.
    static constexpr std::size_t kMaxGroupsPerId = 64;
    static constexpr std::size_t kMaxIds = 256;

    // Two requests from one address are two players: several program instances may share
    // one machine.
    [[nodiscard]] PairingAnswer join(std::string_view id, std::string_view address, std::int64_t players,
                                     std::int64_t waitSeconds, Clock::time_point now, std::int64_t nowSeconds);

private:
    struct Group {
        Clock::time_point started;
        std::int64_t stampSeconds = 0;
        std::int64_t players = 0;
        std::int64_t waitSeconds = 0;
        std::int64_t count = 0;
        std::string hostAddress;
    };

    void forgetRunOut(Clock::time_point now);

    std::mutex mutex;
    std::map<std::string, std::deque<Group>, std::less<>> groups;  // oldest group first
};

}  // namespace service
