/*
 * Each hook reaches the network play through bind, which makes the play on the first call and
 * opens a new frame once per screen frame before the hook's own work runs. The play calls back
 * into ScreenHost, which reads and writes the screen's players, counters and display directly and
 * builds a scene wrapper on the spot for work on the physics. Without a physics scene the wrapped
 * calls do nothing or give neutral values. The two polls note which timers have run out, pass that
 * to the play, and restart timers from the same note.
 */
#include "game/match_network_screen_side.h"

#include <algorithm>
#include <optional>
#include <string>

#include "app/process_flags.h"
#include "app/startup_data.h"
#include "engine/sound/sound_calls.h"
#include "app/screen.h"
#include "game/match_network_scene.h"
#include "platform/base/log.h"

namespace game {

// Holds only a reference to the screen, so the screen must outlive it. It keeps no copy of match
// state: a value the play sets here is at once the value the screen uses.
class MatchNetworkScreenSide::ScreenHost final : public MatchNetworkHost {
public:
    explicit ScreenHost(MatchScreen& m) : m(m) {}

    [[nodiscard]] int playerCount() const override { return m.playerCount; }
    [[nodiscard]] std::int32_t matchClockMs() const override { return m.matchClockMs; }
    void setMatchClockMs(std::int32_t clockMs) override { m.matchClockMs = clockMs; }
    [[nodiscard]] bool debugFlag() const override { return app::loopFlags().debugOverlay; }
    // General text and read errors share one line on the screen, so whichever is set last is the
    // one that stays.
    void setDebugLine(NetDebugLine line, std::string_view text) override {
        switch (line) {
            case NetDebugLine::Input: m.debugLineInput = std::string(text); break;
            case NetDebugLine::Position: m.debugLinePosition = std::string(text); break;
            case NetDebugLine::General:
            case NetDebugLine::ReadError: m.debugLineGeneral = std::string(text); break;
        }
    }
    // Goes through the screen because it has a fallback: without a physics scene the flight
    // screen's own step count is given. The setter has no such fallback and then changes nothing.
    [[nodiscard]] std::int32_t worldStep() const override { return m.currentWorldStep(); }
    void setWorldStep(std::int32_t step) override { m.setCurrentWorldStep(step); }
    [[nodiscard]] std::int32_t newestCorrectionStep() const override {
        const flight::PhysicsScene* s = m.physicsScene();
        return s != nullptr ? s->correctionStepCount : 0;
    }
    void setNewestCorrectionStep(std::int32_t step) override {
        if (flight::PhysicsScene* s = m.physicsScene()) s->correctionStepCount = step;
    }
    // Steps the flight world rather than the physics scene behind it, so this also works for a
    // world that is not a physics scene. updateCameras takes the same route.
    void physicsStep(float dtSeconds) override {
        if (FlightWorld* w = m.flightWorld()) w->physicsStep(dtSeconds);
    }
    void updateCameras() override {
        if (FlightWorld* w = m.flightWorld()) w->updateCameras();
    }
    void beginResimulation(int slot) override {
        if (auto s = scene()) s->beginResimulation(slot);
    }
    void endResimulation() override {
        if (auto s = scene()) s->endResimulation();
    }
    // Identity is the same answer the scene wrapper gives for a slot without an aircraft, so the
    // play sees one neutral pose in both cases.
    [[nodiscard]] d3dx::Matrix craftRootMatrix(int slot) const override {
        const auto s = scene();
        return s ? s->craftRootMatrix(slot) : d3dx::matrixIdentity();
    }
    [[nodiscard]] CraftState craftState(int slot) const override {
        const auto s = scene();
        return s ? s->craftState(slot) : CraftState{};
    }
    void setCraftState(int slot, const CraftState& state, const d3dx::Matrix& rotation) override {
        if (auto s = scene()) s->setCraftState(slot, state, rotation);
    }
    [[nodiscard]] bool isComputerPiloted(int slot) const override {
        const flight::Aircraft* a = player(slot).aircraft;
        return a != nullptr && a->computerPiloted;
    }
    // May be called again for a craft already handed over: the flags are simply set again and only
    // the first change is logged. Both flags must change together, since a craft left remote would
    // still count as driven from another machine. loadPlayers sets the same pair for the host's
    // computer pilots.
    void handToComputerPilot(int slot) override {
        if (flight::Aircraft* a = player(slot).aircraft) {
            if (!a->computerPiloted) {
                qxlog::write(qxlog::Level::Info, "match", "the aircraft of slot %d goes to a computer pilot", slot);
            }
            a->computerPiloted = true;
            a->remote = false;
        }
    }
    void setControlChannel(int slot, int channel, std::int32_t value) override {
        if (flight::Aircraft* a = player(slot).aircraft) a->controlBlock.setControlChannel(channel, value);
    }
    // The last two channels swap places: the third axis comes from channel 3 and the fourth from
    // channel 2. Channels of 10, 20, 30, 40 come out as 10, 20, 40, 30.
    [[nodiscard]] ControlAxes sampledControls(int slot) const override {
        const auto& c = player(slot).sampledChannels;
        return ControlAxes{c[0], c[1], c[3], c[2]};
    }
    void placeCraftAtStart(int slot) override {
        if (auto s = scene()) s->placeCraftAtStart(slot);
    }
    // A craft that still flies, or a slot without one, gives the default Wreck. The attacker is
    // passed on only once the craft is dead, though it may have been recorded earlier.
    [[nodiscard]] Wreck wreckOf(int slot) const override {
        const flight::Aircraft* a = player(slot).aircraft;
        if (a == nullptr || !a->dead) return {};
        return Wreck{true, a->firstAttacker};
    }
    void breakUpCraft(int slot, int shooterSlot) override {
        if (auto s = scene()) s->breakUpCraft(slot, shooterSlot);
    }
    void fireMissile(int slot) override {
        if (auto s = scene()) s->fireMissile(slot);
    }
    // Sets the count instead of adding to it: a burst started while rounds are still pending
    // begins again at the full size and does not pile up.
    void startGunBurst(int slot) override { player(slot).pendingRounds = m.burstSize; }

    [[nodiscard]] TakeableObject takeableObject(std::int32_t objectIndex) const override {
        const auto s = scene();
        return s ? s->takeableObject(objectIndex) : TakeableObject{};
    }
    void collectPickup(std::int32_t objectIndex, int slot) override {
        if (auto s = scene()) s->collectPickup(objectIndex, slot);
    }
    void mountMissile(std::int32_t objectIndex, int slot) override {
        if (auto s = scene()) s->mountMissile(objectIndex, slot);
    }
    void explodeMissile(std::int32_t objectIndex) override {
        if (auto s = scene()) s->explodeMissile(objectIndex);
    }

    [[nodiscard]] std::int32_t playerScore(int slot) const override { return m.playerScore(slot); }
    void setPlayerScore(int slot, std::int32_t score) override { m.setPlayerScore(slot, score); }
    // The spoon holder is compared at the moment of the kill, so the holder must not be changed
    // before this call. The flag is only ever set here, so a later kill of someone else does not
    // clear it.
    void creditOwnKill(int victimSlot) override {
        ++m.ownKills;
        if (victimSlot == m.display().spoonHolder()) m.shotSpoonHolder = true;
        m.markAircraftMedal(player(victimSlot).aircraftIndex);
    }
    void addChatLine(int slot, std::string_view text) override { m.display().addChatLine(text, slot); }
    void playChatSound() override {
        sound::SoundContext sounds = app::screenEnvironment().sounds;
        sound::playSound(sounds, app::startupData().clickSound.get());
    }
    // Packs the line into the message form the display takes. Slot and line number are cut to one
    // byte each, so both must lie within 0..255.
    void storeAvatarLine(int slot, int line, std::span<const std::uint32_t, 32> pixels) override {
        net::AvatarLineMsg message;
        message.slot = static_cast<std::uint8_t>(slot);
        message.lineNumber = static_cast<std::uint8_t>(line);
        std::copy(pixels.begin(), pixels.end(), message.pixels.begin());
        m.display().storeAvatarLine(message);
    }
    [[nodiscard]] std::array<std::uint32_t, 32> ownAvatarLine(int line) const override {
        // Cleared first, so pixels that copyLine leaves unwritten go out as 0 and not as stack
        // contents.
        std::array<std::uint32_t, 32> pixels{};
        m.display().avatar(m.ownSlot).copyLine(line, pixels);
        return pixels;
    }
    // Copies the step and both poses together. They describe one correction, and a blend of an old
    // pose with a new step would start from the wrong place.
    void correctionChanged(int slot, const CorrectionPoses& poses) override {
        MatchPlayer& p = player(slot);
        p.lastCorrectionStep = poses.lastCorrectionStep;
        p.poseBeforeCorrection = poses.before;
        p.poseAfterCorrection = poses.after;
    }

private:
    // Made afresh for each call and not to be kept: loading a world can replace the physics scene,
    // and a stored wrapper would still refer to the old one. Empty when the screen has no physics
    // scene.
    [[nodiscard]] std::optional<MatchNetworkScene> scene() const {
        flight::PhysicsScene* s = m.physicsScene();
        if (s == nullptr) return std::nullopt;
        return MatchNetworkScene(*s);
    }
    // A slot outside the range lands on the nearest end instead of reading past the array: -1
    // gives player 0, kMatchSlots gives the last player. Callers therefore get a real player for
    // such a slot, not an empty one.
    [[nodiscard]] MatchPlayer& player(int slot) const {
        return m.players[static_cast<std::size_t>(std::clamp(slot, 0, kMatchSlots - 1))];
    }
    MatchScreen& m;
};

MatchNetworkScreenSide::MatchNetworkScreenSide() = default;
// Defined here, where ScreenHost is complete; the header only declares it, and the unique_ptr that
// owns it needs the full type to delete it.
MatchNetworkScreenSide::~MatchNetworkScreenSide() = default;

// The play keeps working with the screen of the first call, so every later call must pass that
// same screen. The host is made first because the play is constructed with a reference to it.
// Player counts and match length are read only at that moment; changing them on the screen
// afterwards does not repeat the setup.
MatchNetworkPlay& MatchNetworkScreenSide::bind(MatchScreen& match) {
    if (!netPlay) {
        host = std::make_unique<ScreenHost>(match);
        netPlay = std::make_unique<MatchNetworkPlay>(match, *host);
        netPlay->setup({match.playerCount, match.humanPlayers, match.matchLengthMs});
    }
    // Several hooks can run in one frame, but only the first to see a new frame counter calls
    // beginFrame. Calling it per hook would refill the play's per-frame budget several times.
    if (match.frameCounter() != lastFrame) {
        lastFrame = match.frameCounter();
        netPlay->beginFrame();
    }
    return *netPlay;
}

// A timer standing at exactly 0 is not yet due; it has to drop below.
DueSends MatchNetworkScreenSide::dueSends(const MatchScreen& match) {
    return DueSends{match.inputTimerMs < 0, match.positionTimerMs < 0, match.scoreTimerMs < 0};
}

// Restarts at the full period and drops the overshoot: a timer at -7 with a period of 1000 goes to
// 1000, not 993. The input timer is not restarted here, though it is reported as due.
void MatchNetworkScreenSide::restartTimers(MatchScreen& match, const DueSends& due) {
    if (due.positions) match.positionTimerMs = match.positionPeriodMs;
    if (due.scores) match.scoreTimerMs = match.scorePeriodMs;
}

void MatchNetworkScreenSide::hostPoll(MatchScreen& match) {
    // Read before the poll and reused after it, so a timer is restarted only if the play was told
    // it was due.
    const DueSends due = dueSends(match);
    bind(match).hostPoll(due);
    restartTimers(match, due);
}

void MatchNetworkScreenSide::clientPoll(MatchScreen& match) {
    const DueSends due = dueSends(match);
    bind(match).clientPoll(due);
    restartTimers(match, due);
}

void MatchNetworkScreenSide::handleGameMessage(MatchScreen& match, const net::NetMessage* message) {
    bind(match).handleGameMessage(message);
}

void MatchNetworkScreenSide::onConnectionLost(MatchScreen& match) { bind(match).onConnectionLost(match.clientBeingRead()); }

void MatchNetworkScreenSide::checkSilentPlayers(MatchScreen& match) {
    MatchNetworkPlay& play = bind(match);
    play.checkSilence(match.frameTimeMs());
    // Copies the play's count back for each network slot, including those whose silence did not
    // change, so the screen's figures follow the play's.
    for (int slot = 0; slot < kNetworkSlots; ++slot) {
        match.players[static_cast<std::size_t>(slot)].silenceMs = play.silenceMs(slot);
    }
}

d3dx::Matrix MatchNetworkScreenSide::remoteDisplayPose(MatchScreen& match, int slot, const d3dx::Matrix& simulated) {
    return bind(match).remoteDisplayPose(slot, simulated);
}

void MatchNetworkScreenSide::recordPositionHistory(MatchScreen& match) { bind(match).recordPositionHistory(); }

void MatchNetworkScreenSide::beginGameOver(MatchScreen& match) { bind(match).beginGameOver(); }

bool MatchNetworkScreenSide::closingFrame(MatchScreen& match, std::int32_t frameMs) {
    return bind(match).closingFrame(frameMs);
}

}  // namespace game
