/*
 * Places each request in a waiting group of its game id or opens a new one, after clearing groups
 * whose time is up.
 */
#include "service/pairing.h"

namespace service {

namespace {

// The first request's waitSeconds counts for the whole group; reaching it exactly is already too
// late.
bool runOut(const auto& group, Pairing::Clock::time_point now) {
    return now - group.started >= std::chrono::seconds(group.waitSeconds);
}

}  // namespace

PairingAnswer Pairing::join(std::string_view id, std::string_view address, std::int64_t players,
                            std::int64_t waitSeconds, Clock::time_point now, std::int64_t nowSeconds) {
    const std::lock_guard<std::mutex> guard(mutex);
    // Must run before the lookup, since it erases map entries and could leave found dangling.
    forgetRunOut(now);
    auto found = groups.find(id);
    if (found == groups.end()) {
        found = groups.emplace(std::string(id), std::deque<Group>{}).first;
    }
    std::deque<Group>& ofId = found->second;
    for (auto group = ofId.rbegin(); group != ofId.rend(); ++group) {
        // The size is the first request's too: with players 2, a second request makes the count 2
        // and a third opens another group.
        if (group->count < group->players && !runOut(*group, now)) {
            ++group->count;
            return PairingAnswer{group->count, group->hostAddress, group->stampSeconds};
        }
    }
    // Dropping the front, the oldest, keeps the deque within its limit.
    if (ofId.size() >= kMaxGroupsPerId) {
        ofId.pop_front();
    }
    ofId.push_back(Group{now, nowSeconds, players, waitSeconds, 1, std::string(address)});
    return PairingAnswer{1, std::string(address), nowSeconds};
}

void Pairing::forgetRunOut(Clock::time_point now) {
    for (auto entry = groups.begin(); entry != groups.end();) {
        std::erase_if(entry->second, [now](const Group& group) { return runOut(group, now); });
        entry = entry->second.empty() ? groups.erase(entry) : std::next(entry);
    }
    // A flood of ids cannot grow the map without end: past the limit ids are dropped in
    // name order, waiting groups and all.
    while (groups.size() > kMaxIds) {
        groups.erase(groups.begin());
    }
}

}  // namespace service
