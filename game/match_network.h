#pragma once
// A match's end of the TCP star that runs the match's network play on its own: the peer,
// taken over from the waiting room with what its connections have received, the send
// timers of the match's rates (inputs 50 ms, positions 1 s, scores 10 s), and the intro's
// avatar lines and clock. For a match that is not a peer itself; a match screen that is one
// drives a MatchNetworkPlay from its own polls and timers instead.
//
// The match owns it, implements MatchNetworkHost and calls networkFrame, checkSilence and
// the sends in its frame. Main thread only.

#include <cstdint>

#include "game/match_network_play.h"

namespace game {

class MatchNetwork : public net::NetPeer {
public:
    explicit MatchNetwork(MatchNetworkHost& host);
    ~MatchNetwork() override;

    // Takes over the room's star (its role, slots, sockets and what they have received)
    // and the match's figures. Without a network (the room inactive) the match plays
    // alone and every send reaches nobody.
    void startMatch(net::NetPeer& room, const MatchNetworkSetup& setup);

    // The frame's network, once per frame: the timers lowered by the frame time while the
    // match runs; during the intro two avatar half rows a frame, the match clock every 10th
    // frame and the reads; afterwards the polls. Nothing once the game is over.
    void networkFrame(std::int32_t frameMs);
    // The closing exchange after beginGameOver (see MatchNetworkPlay); false once done.
    [[nodiscard]] bool closingFrame(std::int32_t frameMs);

    [[nodiscard]] MatchNetworkPlay& play() { return netPlay; }
    [[nodiscard]] const MatchNetworkPlay& play() const { return netPlay; }

protected:
    void hostPoll() override;
    void clientPoll() override;
    void handleMessage(const net::NetMessage* message) override { netPlay.handleGameMessage(message); }
    void onConnectionLost() override { netPlay.onConnectionLost(clientBeingRead()); }

private:
    [[nodiscard]] bool inIntro() const;
    void introFrame();
    [[nodiscard]] DueSends dueSends() const;

    MatchNetworkHost& host;
    MatchNetworkPlay netPlay;
    std::int32_t inputTimerMs = kInputSendPeriodMs;
    std::int32_t positionTimerMs = kPositionSendPeriodMs;
    std::int32_t scoreTimerMs = kScoreSendPeriodMs;
    std::int32_t introFrames = 0;
    int avatarLinesSent = 0;
};

}  // namespace game
