#pragma once
// How far apart two machines showed the match's aircraft: for every world step both logged
// and every slot of the match, the distance between the host's shown position and the
// client's. Steps that only one machine logged (its world was moved past them by a catch-up)
// are left out.

#include <cstddef>
#include <cstdint>

#include "tools/matchdriver/match_log.h"

namespace matchdriver {

struct PositionGaps {
    std::size_t steps = 0;    // world steps both machines logged
    std::size_t samples = 0;  // steps x slots
    float p95M = 0.0f;        // the 95th percentile (nearest rank)
    float largestM = 0.0f;
    std::int32_t largestStep = 0;
    int largestSlot = 0;
};

[[nodiscard]] PositionGaps positionGaps(const MatchLog& host, const MatchLog& client);

}  // namespace matchdriver
