// Statistics replies come from the network: any bytes must either be refused, leaving the
// record as it was, or give a record whose counters and derived values are in range.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/pilot_stats.h"

namespace {
void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    game::PilotStats stats;
    stats.medals[20] = 1;
    game::updateDerivedStats(stats);
    const game::PilotStats before = stats;

    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    if (!game::parsePilotStats(stats, reply)) {
        require(stats == before);
        return 0;
    }
    for (const std::int32_t counter : {stats.games, stats.wins, stats.lastPlaces, stats.firstStreak,
                                       stats.secondStreak, stats.shots, stats.kills, stats.bestAccuracy}) {
        require(counter >= 0 && counter <= 999999);
    }
    for (const std::uint8_t flag : stats.medals) {
        require(flag == 0 || flag == 1);
    }
    require(stats.points == game::computePoints(stats) && stats.points >= 0 && stats.points <= game::kMaxPoints);
    require(stats.rank >= 0 && stats.rank < game::kRankCount);
    require(std::isfinite(stats.winPercentage) && std::isfinite(stats.lastPlacePercentage) &&
            std::isfinite(stats.accuracy));
    return 0;
}
