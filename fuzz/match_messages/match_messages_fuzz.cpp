// Whatever the star hands the match's network play, on the host or on a client: the first
// byte picks the role and the player count, the rest is a stream of messages from one
// sender, cut into frames. The match behind it refuses (aborts on) every call that names
// a slot outside the match, a scene object that is no pickup or missile, a world step
// beyond the match or a frame that simulates more than its catch-up budget.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>

#include "game/match_network_play.h"
#include "net/net_message_queue.h"
#include "net/net_messages.h"

namespace {

constexpr std::int32_t kMatchLengthMs = 60000;
// One step stands for 20 ms of match, so 60000 / 20 gives 3000, the highest step that setWorldStep
// and setNewestCorrectionStep accept.
constexpr std::int32_t kLastStep = kMatchLengthMs / 20;
// Scene objects of the world: 5 a pickup, 6 a missile, 7 a medal target.
constexpr std::int32_t kPickup = 5;
constexpr std::int32_t kMissile = 6;
constexpr std::int32_t kMedal = 7;

// Calls made by the network play land here, and a broken rule aborts, which the fuzzer records as
// a crash. Queries check their slot too, so even reading a craft outside the match counts as a
// failure.
class StrictMatch : public game::MatchNetworkHost {
public:
    explicit StrictMatch(int players) : players(players) {}

    // Must run together with the play's own beginFrame. Without it the steps of several frames
    // would add up and physicsStep would abort on a legal run.
    void beginFrame() { frameSteps = 0.0f; }

    [[nodiscard]] int playerCount() const override { return players; }
    [[nodiscard]] std::int32_t matchClockMs() const override { return clock; }
    void setMatchClockMs(std::int32_t ms) override {
        // The clock may stand still or advance, up to and including kIntroMs, but never go back.
        if (ms > game::kIntroMs || ms < clock) std::abort();
        clock = ms;
    }
    [[nodiscard]] bool debugFlag() const override { return true; }
    void setDebugLine(game::NetDebugLine, std::string_view text) override {
        if (text.size() > 1024) std::abort();
    }
    [[nodiscard]] std::int32_t worldStep() const override { return step; }
    void setWorldStep(std::int32_t s) override {
        // Unlike the newest correction step, the world step may move backwards, as long as it
        // stays within 0 to 3000.
        if (s < 0 || s > kLastStep) std::abort();
        step = s;
    }
    [[nodiscard]] std::int32_t newestCorrectionStep() const override { return newest; }
    void setNewestCorrectionStep(std::int32_t s) override {
        if (s < newest || s > kLastStep) std::abort();
        newest = s;
    }
    void physicsStep(float dt) override {
        // Written as a negated range so that a NaN, which fails both comparisons, aborts as well.
        // The bound sits just above 0.2 to leave room for float rounding.
        if (!(dt > 0.0f && dt <= 0.2001f)) std::abort();
        // Time is counted in 20 ms steps: a dt of 0.02 adds 1 and a dt of 0.2 adds 10. The half
        // step of slack below absorbs the rounding of the sum.
        frameSteps += dt * 50.0f;
        if (frameSteps > static_cast<float>(game::kFrameStepBudget) + 0.5f) std::abort();
    }
    void updateCameras() override {}
    void beginResimulation(int slot) override { check(slot); }
    void endResimulation() override {}
    [[nodiscard]] d3dx::Matrix craftRootMatrix(int slot) const override {
        check(slot);
        return d3dx::matrixIdentity();
    }
    [[nodiscard]] game::CraftState craftState(int slot) const override {
        check(slot);
        return {};
    }
    void setCraftState(int slot, const game::CraftState& state, const d3dx::Matrix&) override {
        check(slot);
        const float length = d3dx::quaternionLength(state.orientation);
        // An orientation must be a unit quaternion to within one percent; zero and NaN lengths
        // fail too.
        if (!(length > 0.99f && length < 1.01f)) std::abort();
    }
    [[nodiscard]] bool isComputerPiloted(int slot) const override {
        check(slot);
        return computer[static_cast<std::size_t>(slot)];
    }
    void handToComputerPilot(int slot) override {
        check(slot);
        // Nothing clears this flag, so a craft stays with the computer pilot for the rest of the
        // input.
        computer[static_cast<std::size_t>(slot)] = true;
    }
    void setControlChannel(int slot, int channel, std::int32_t value) override {
        check(slot);
        if (channel < 0 || channel > 3 || value < -game::kAxisLimit || value > game::kAxisLimit) std::abort();
    }
    [[nodiscard]] game::ControlAxes sampledControls(int slot) const override {
        check(slot);
        return {};
    }
    void placeCraftAtStart(int slot) override { check(slot); }
    [[nodiscard]] game::Wreck wreckOf(int slot) const override {
        check(slot);
        return {};
    }
    void breakUpCraft(int slot, int shooter) override {
        check(slot);
        // A shooter of -1 is accepted as it is; any other value must be a slot of the match.
        if (shooter != -1) check(shooter);
    }
    void fireMissile(int slot) override { check(slot); }
    void startGunBurst(int slot) override { check(slot); }
    [[nodiscard]] game::TakeableObject takeableObject(std::int32_t index) const override {
        switch (index) {
            case kPickup: return {game::TakeableKind::Pickup, !taken[0], 1};
            case kMissile: return {game::TakeableKind::Missile, !taken[1], 0};
            // The medal reports itself as a Pickup, which is why collectPickup accepts index 7
            // beside 5. Its flag is taken[2], the missile's taken[1].
            case kMedal: return {game::TakeableKind::Pickup, !taken[2], 7};
            default: return {};
        }
    }
    void collectPickup(std::int32_t index, int slot) override {
        check(slot);
        if (index != kPickup && index != kMedal) std::abort();
        takeOnce(index == kPickup ? 0 : 2);
    }
    void mountMissile(std::int32_t index, int slot) override {
        check(slot);
        if (index != kMissile) std::abort();
        takeOnce(1);
    }
    void explodeMissile(std::int32_t index) override {
        if (index != kMissile) std::abort();
    }
    // The table has kNetworkSlots entries whatever the player count. A slot past them, or a
    // negative one turned huge by the cast, makes at() throw.
    [[nodiscard]] std::int32_t playerScore(int slot) const override { return table.at(static_cast<std::size_t>(slot)); }
    void setPlayerScore(int slot, std::int32_t score) override { table.at(static_cast<std::size_t>(slot)) = score; }
    void creditOwnKill(int victim) override { check(victim); }
    void addChatLine(int slot, std::string_view text) override {
        check(slot);
        if (text.size() > 64) std::abort();
    }
    void playChatSound() override {}
    void storeAvatarLine(int slot, int line, std::span<const std::uint32_t, 32>) override {
        check(slot);
        if (line < 0 || line >= net::AvatarLineMsg::kLines) std::abort();
    }
    [[nodiscard]] std::array<std::uint32_t, 32> ownAvatarLine(int) const override { return {}; }

private:
    void check(int slot) const {
        if (slot < 0 || slot >= players) std::abort();
    }
    void takeOnce(int which) {
        // Taking the same object twice aborts, so a repeated message has to be stopped before it
        // gets here.
        if (taken[static_cast<std::size_t>(which)]) std::abort();
        taken[static_cast<std::size_t>(which)] = true;
    }

    int players;
    std::int32_t clock = 5000;
    std::int32_t step = 100;
    std::int32_t newest = 0;
    float frameSteps = 0.0f;
    std::array<bool, game::kNetworkSlots> computer{};
    std::array<bool, 3> taken{};
    std::array<std::int32_t, game::kNetworkSlots> table{};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool onHost = (data[0] & 1) != 0;
    // The lowest bit is the role and the other seven give 1 to kNetworkSlots players. A first byte
    // of 1, for example, means a host with one player.
    const int players = 1 + (data[0] >> 1) % game::kNetworkSlots;
    StrictMatch match(players);
    net::NetPeer peer;  // no connections: sends reach nobody
    peer.isHost = onHost;
    // A client normally sits in slot 1, but in a one-player match the minimum brings it down to 0,
    // the only valid slot.
    peer.ownSlot = onHost ? 0 : std::min(1, players - 1);
    game::MatchNetworkPlay play(peer, match);
    play.setup({players, players, kMatchLengthMs});

    net::NetMessageQueue queue;
    // A one-byte input feeds an empty span, so the loop is skipped and only the setup and the
    // silence check run.
    queue.queueFeed(std::span<const std::uint8_t>(data + 1, size - 1));
    // On the host a message comes from client 0 (slot 1), as the peer makes it.
    const int sender = 1;
    int handled = 0;
    match.beginFrame();
    play.beginFrame();
    while (queue.count() > 0) {
        std::unique_ptr<net::NetMessage> message = queue.popMessage();
        // The host overwrites the slot read from the bytes, while a client keeps it. With one
        // player, slot 1 lies outside the match, so the play has to cope with such a sender.
        if (message != nullptr && onHost) {
            message->slot = static_cast<std::uint8_t>(sender);
            // Position data names its craft in a second field. If that is not the sender's, the
            // message is dropped, and the play is handed a null instead.
            if (message->messageType() == net::MessageType::PosData &&
                static_cast<const net::PosDataMsg&>(*message).aircraftSlot != sender) {
                message.reset();
            }
        }
        play.handleGameMessage(message.get());
        // Every eighth message starts a new frame, nulls included, and both sides reset together
        // so that their step counts cover the same messages.
        if (++handled % 8 == 0) {
            match.beginFrame();
            play.beginFrame();
        }
    }
    // Comes after the stream, so it meets whatever state the messages left behind.
    play.checkSilence(20000);
    return 0;
}
