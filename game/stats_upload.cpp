#include "game/stats_upload.h"

#include <algorithm>

#include "net/service_requests.h"

namespace game {

std::optional<std::string> uploadStatsUrl(PilotStats& stats) {
    stats.firstStreak = std::min(stats.firstStreak, kMaxUploadedStreak);
    stats.secondStreak = std::min(stats.secondStreak, kMaxUploadedStreak);
    stats.shots = std::min(stats.shots, kMaxUploadedShots);

    std::string medals;
    for (const std::uint8_t flag : stats.medals) {
        medals += flag != 0 ? '1' : '0';
    }
    return net::RequestData()
        .text(stats.userName)
        .text(stats.password)
        .number(stats.reservedCounter, 2)
        .number(stats.games, 6)
        .number(stats.wins, 6)
        .number(stats.lastPlaces, 6)
        .number(stats.firstStreak, 2)
        .number(stats.secondStreak, 2)
        .number(stats.shots, 6)
        .number(stats.kills, 6)
        .number(stats.points, 6)
        .number(stats.bestAccuracy, 5)
        .raw(medals)
        .url(net::ServiceAction::UploadStats);
}

}  // namespace game
