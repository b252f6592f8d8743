#pragma once
// What the head-up display reads of the match it is drawn over, and the little it
// writes back (a score lifted to 0, the crown and spoon flags, the missile warnings it
// has shown, the view-name timer it holds). The match implements it over its own fields
// and its aircraft; nothing here knows an aircraft class, so the aircraft answer the
// match and the match answers the display. Main thread only; the view must outlive the
// display that reads it.

#include <cstdint>
#include <string_view>
#include <vector>

#include "game/hud_geometry.h"
#include "net/net_message.h"
#include "platform/d3dx/math.h"

namespace game {

// One aircraft as the dials, lights, tags and radar read it.
struct HudCraft {
    // The root part's simulated world matrix (position in its last row) ...
    d3dx::Matrix rootWorld = d3dx::matrixIdentity();
    // ... and the pose it is drawn at this frame: the same, or for a remote aircraft
    // under a position correction the blended pose.
    d3dx::Matrix displayPose = d3dx::matrixIdentity();
    d3dx::Vector3 linearVelocity;  // m/s, world frame
    float engineRpmPercent = 0.0f;  // engine 0, of its rated speed; 0 without engines
    float tankFillPercent = 0.0f;   // the mean fill of the tanks that feed the engines
    int ammoPercent = 0;            // rounds left of a full magazine
    int mountedPercent = 0;         // missiles left of the mount points
    int mountedCount = 0;           // missiles mounted now
    bool stopped = false;           // at rest after a landing or a crash: it may restart
};

// The match's phase, timers and flags, read once per drawing operation.
struct HudMatchState {
    int playerCount = 1;  // 1..6
    int ownSlot = 0;
    int viewedSlot = 0;
    int matchClockMs = 0;
    int introEndMs = 12000;
    int hudFade = 0;       // alpha byte of the faded elements, 0..255
    int frameTimeMs = 0;   // this frame's clamped time
    bool gameOver = false;
    bool chatEntryOpen = false;
    bool quitPromptShown = false;
    bool lowFrameRate = false;  // the slow-frame time is past its limit
    // The view-name strip: time since it was set, how long it shows, and its alpha
    // colour (0x7F000000 at first, fading to 0 over the last second).
    int viewTextTimerMs = 3000;
    int viewTextDurationMs = 3000;
    std::uint32_t viewTextColour = 0;
};

class HudMatchView {
public:
    virtual ~HudMatchView() = default;

    [[nodiscard]] virtual HudMatchState matchState() const = 0;

    // Per player slot, 0 .. player count - 1.
    [[nodiscard]] virtual std::string_view playerName(int slot) const = 0;
    [[nodiscard]] virtual std::uint32_t playerColour(int slot) const = 0;
    [[nodiscard]] virtual std::int32_t playerScore(int slot) const = 0;
    virtual void setPlayerScore(int slot, std::int32_t score) = 0;
    [[nodiscard]] virtual int playerRank(int slot) const = 0;
    // False, and `out` untouched, while the slot has no aircraft.
    [[nodiscard]] virtual bool craft(int slot, HudCraft& out) const = 0;
    // The score table's marks, read by the computer pilots.
    virtual void setCrownAndSpoon(int slot, bool crown, bool spoon) = 0;
    // The root part's incoming-missile and lock-on flags, which missiles set; each
    // answer clears its flag.
    [[nodiscard]] virtual bool takeIncomingMissile(int slot) = 0;
    [[nodiscard]] virtual bool takeLockOn(int slot) = 0;
    // The player whose root part the slot's next missile is aimed at; -1 when nothing is
    // mounted or the target is not a player's aircraft.
    [[nodiscard]] virtual int missileTargetSlot(int slot) const = 0;
    // The edge distance the match keeps (distanceInsideField) and its out-of-range flag.
    [[nodiscard]] virtual float edgeDistance(int slot) const = 0;
    [[nodiscard]] virtual bool outOfRange(int slot) const = 0;

    // The world positions of the missiles in flight, appended to `out`.
    virtual void missilesInFlight(std::vector<d3dx::Vector3>& out) const = 0;
    // The view matrix of the local player's current camera: the radar turns with it.
    [[nodiscard]] virtual d3dx::Matrix localCameraView() const = 0;
    [[nodiscard]] virtual GroundExtent groundExtent() const = 0;

    [[nodiscard]] virtual bool actionHeld(int action) const = 0;
    // The strip stops at its duration once shown out.
    virtual void setViewTextTimer(int timerMs) = 0;
    // The sending rule: from the host to every client, from a client to the host. False
    // when a write failed.
    virtual bool sendToPlayers(const net::NetMessage& message) = 0;
};

}  // namespace game
