#include "game/stats_upload.h"

#include <algorithm>

#include "net/service_requests.h"

namespace game {

namespace {

void lowerTo(std::int32_t& counter, std::int32_t maximum) { counter = std::clamp(counter, 0, maximum); }

// A best accuracy above 99999 is no fault of the record: ten kills per cannon shot in one
// match, missile kills counted in, give it. The service keeps five digits of it.
void lowerToUploadedWidths(PilotStats& stats) {
    lowerTo(stats.reservedCounter, kMaxUploadedReserved);
    lowerTo(stats.games, kMaxUploadedCounter);
    lowerTo(stats.wins, kMaxUploadedCounter);
    lowerTo(stats.lastPlaces, kMaxUploadedCounter);
    lowerTo(stats.firstStreak, kMaxUploadedStreak);
    lowerTo(stats.secondStreak, kMaxUploadedStreak);
    lowerTo(stats.shots, kMaxUploadedCounter);
    lowerTo(stats.kills, kMaxUploadedCounter);
    lowerTo(stats.points, kMaxUploadedCounter);
    lowerTo(stats.bestAccuracy, kMaxUploadedBestAccuracy);
}

}  // namespace

std::optional<std::string> uploadStatsUrl(PilotStats& stats) {
    lowerToUploadedWidths(stats);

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
