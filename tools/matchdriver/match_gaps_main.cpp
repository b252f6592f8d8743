// quarvelind-matchgaps HOST_LOG CLIENT_LOG...: prints, for each client, how far its shown
// positions of the match's aircraft were from the host's at equal world steps (the 95th
// percentile and the largest gap), and the same over all clients, beside the goals. It
// judges nothing: the exit status is 0 whenever every log could be read.

#include <algorithm>
#include <cstdio>
#include <vector>

#include "tools/matchdriver/match_gaps.h"
#include "tools/matchdriver/match_log.h"

namespace {

constexpr double kGoalP95M = 1.5;
constexpr double kGoalLargestM = 8.0;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s HOST_LOG CLIENT_LOG...\n", argv[0]);
        return 2;
    }
    std::string error;
    const auto host = matchdriver::readMatchLog(argv[1], error);
    if (!host) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (!host->isHost) std::fprintf(stderr, "%s: warning: this machine was not the host\n", argv[1]);
    std::vector<float> p95s;
    float largest = 0.0f;
    for (int i = 2; i < argc; ++i) {
        const auto client = matchdriver::readMatchLog(argv[i], error);
        if (!client) {
            std::fprintf(stderr, "%s: %s\n", argv[i], error.c_str());
            return 1;
        }
        const matchdriver::PositionGaps g = matchdriver::positionGaps(*host, *client);
        std::printf("client slot %d: %zu common steps, %zu samples, p95 %.2f m, largest %.2f m (slot %d, step %d)\n",
                    client->ownSlot, g.steps, g.samples, static_cast<double>(g.p95M), static_cast<double>(g.largestM),
                    g.largestSlot, g.largestStep);
        if (g.samples > 0) p95s.push_back(g.p95M);
        largest = std::max(largest, g.largestM);
    }
    const float worstP95 = p95s.empty() ? 0.0f : *std::max_element(p95s.begin(), p95s.end());
    std::printf("all clients: worst p95 %.2f m (goal %.1f m), largest %.2f m (goal %.1f m)\n",
                static_cast<double>(worstP95), kGoalP95M, static_cast<double>(largest), kGoalLargestM);
    return 0;
}
