#pragma once
// The network side of a match screen: the match's network play driven from the screen's
// own polls, timers and step hooks, with the screen (which is the peer) behind the play's
// host interface. The world and crafts go through a MatchNetworkScene over the screen's
// physics scene. The play is made at the first hook, with the screen's player counts and
// match length as handed over; each new frame of the screen fills its catch-up budget.
// The send timers are the screen's: a timer below 0 has run out, and the position and
// score timers start again here when they did. Main thread only.

#include <cstdint>
#include <memory>

#include "game/match_network_play.h"
#include "game/match_screen.h"

namespace game {

class MatchNetworkScreenSide final : public MatchNetworkSide {
public:
    MatchNetworkScreenSide();
    ~MatchNetworkScreenSide() override;

    void hostPoll(MatchScreen& match) override;
    void clientPoll(MatchScreen& match) override;
    void handleGameMessage(MatchScreen& match, const net::NetMessage* message) override;
    void onConnectionLost(MatchScreen& match) override;
    void checkSilentPlayers(MatchScreen& match) override;
    [[nodiscard]] d3dx::Matrix remoteDisplayPose(MatchScreen& match, int slot, const d3dx::Matrix& simulated) override;
    void recordPositionHistory(MatchScreen& match) override;
    void beginGameOver(MatchScreen& match) override;
    [[nodiscard]] bool closingFrame(MatchScreen& match, std::int32_t frameMs) override;

    // Null until the first hook has run.
    [[nodiscard]] MatchNetworkPlay* play() const { return netPlay.get(); }

private:
    class ScreenHost;
    MatchNetworkPlay& bind(MatchScreen& match);
    [[nodiscard]] static DueSends dueSends(const MatchScreen& match);
    static void restartTimers(MatchScreen& match, const DueSends& due);

    std::unique_ptr<ScreenHost> host;
    std::unique_ptr<MatchNetworkPlay> netPlay;
    std::int32_t lastFrame = -1;
};

}  // namespace game
