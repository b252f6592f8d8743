// The match's network frame when the network is a peer of its own: the send timers, the
// intro's avatar lines and clock, and the polls.

#include "game/match_network.h"

#include <algorithm>

namespace game {

namespace {

// The intro sends the avatar two half rows a frame and the clock every 10th frame.
constexpr int kAvatarLinesPerFrame = 2;
constexpr std::int32_t kSynchEveryFrames = 10;

}  // namespace

MatchNetwork::MatchNetwork(MatchNetworkHost& host) : host(host), netPlay(*this, host) {}

MatchNetwork::~MatchNetwork() = default;

void MatchNetwork::startMatch(net::NetPeer& room, const MatchNetworkSetup& setup) {
    adoptConnections(room);
    netPlay.setup(setup);
}

bool MatchNetwork::inIntro() const { return host.matchClockMs() < kIntroMs; }

void MatchNetwork::networkFrame(std::int32_t frameMs) {
    if (netPlay.isGameOver()) {
        return;
    }
    netPlay.beginFrame();
    if (!inIntro()) {
        // Each timer is set back once it has run out, so one subtraction never overflows.
        const std::int32_t elapsed = std::clamp(frameMs, 0, kScoreSendPeriodMs);
        inputTimerMs -= elapsed;
        positionTimerMs -= elapsed;
        scoreTimerMs -= elapsed;
    }
    netPeerPoll();
    // Set back at the end of the frame in which it ran out: the match samples its controls
    // on the same timer.
    if (inputTimerMs <= 0) {
        inputTimerMs = kInputSendPeriodMs;
    }
}

bool MatchNetwork::closingFrame(std::int32_t frameMs) {
    netPlay.beginFrame();
    netPeerPoll();
    return netPlay.closingFrame(frameMs);
}

DueSends MatchNetwork::dueSends() const {
    return DueSends{inputTimerMs <= 0, positionTimerMs <= 0, scoreTimerMs <= 0};
}

void MatchNetwork::introFrame() {
    for (int i = 0; i < kAvatarLinesPerFrame && avatarLinesSent < net::AvatarLineMsg::kLines; ++i) {
        netPlay.sendAvatarLine(avatarLinesSent++);
    }
    if (introFrames % kSynchEveryFrames == 0) {
        netPlay.sendSynch(host.matchClockMs());
    }
    ++introFrames;
}

void MatchNetwork::hostPoll() {
    if (inIntro() && !netPlay.isGameOver()) {
        introFrame();
        netPeerHostRead();
        return;
    }
    const DueSends due = dueSends();
    netPlay.hostPoll(due);
    if (due.positions) positionTimerMs = kPositionSendPeriodMs;
    if (due.scores) scoreTimerMs = kScoreSendPeriodMs;
}

void MatchNetwork::clientPoll() {
    if (inIntro() && !netPlay.isGameOver()) {
        introFrame();
        netPeerClientRead();
        return;
    }
    const DueSends due = dueSends();
    netPlay.clientPoll(due);
    if (due.positions) positionTimerMs = kPositionSendPeriodMs;
}

}  // namespace game
