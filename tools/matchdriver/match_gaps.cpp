/*
 * Pairs the two logs by world step, collects one distance per slot and step, and draws the largest
 * gap and the 95th percentile from them. With no common step the result keeps its zero defaults.
 */
#include "tools/matchdriver/match_gaps.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace matchdriver {

PositionGaps positionGaps(const MatchLog& host, const MatchLog& client) {
    PositionGaps gaps;
    const int slots = std::min(host.players, client.players);
    std::vector<float> distances;
    for (const auto& [step, hostShown] : host.positions) {
        const auto other = client.positions.find(step);
        if (other == client.positions.end()) continue;
        ++gaps.steps;
        for (int slot = 0; slot < slots; ++slot) {
            const Position& a = hostShown[static_cast<std::size_t>(slot)];
            const Position& b = other->second[static_cast<std::size_t>(slot)];
            const double dx = a[0] - b[0];
            const double dy = a[1] - b[1];
            const double dz = a[2] - b[2];
            const auto d = static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
            distances.push_back(d);
            if (d > gaps.largestM) {
                gaps.largestM = d;
                gaps.largestStep = step;
                gaps.largestSlot = slot;
            }
        }
    }
    gaps.samples = distances.size();
    if (!distances.empty()) {
        // Nearest rank: the smallest value with at least 95 % of the samples at or below it.
        const std::size_t rank = (distances.size() * 95 + 99) / 100;
        const auto at = distances.begin() + static_cast<std::ptrdiff_t>(rank - 1);
        // Only the element at the rank has to be in its sorted place, so a full sort is not
        // needed.
        std::nth_element(distances.begin(), at, distances.end());
        gaps.p95M = *at;
    }
    return gaps;
}

}  // namespace matchdriver
