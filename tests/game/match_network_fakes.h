/*
 * Stands in for the game on the far side of the network code: tests set the public fields first,
 * let the code under test call the overrides, then read the same fields as a log. The awake flags
 * join three calls: beginResimulation leaves one craft awake, physicsStep moves just the awake
 * ones, and endResimulation puts the flags back. The step counter is plain storage that
 * physicsStep does not advance, so whoever steps the world must also set it. Storage covers
 * kNetworkSlots crafts, while physics runs over the first players of them.
 */
#pragma once
// A match behind MatchNetworkHost with a stub world: each craft is one point body that
// moves by its velocity while awake, every physics step is recorded with its dt and the
// crafts it moved, and every call the network play makes is kept for the test to read.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/match_network_host.h"

namespace gametest {

using game::ControlAxes;
using game::CraftState;
using game::kNetworkSlots;
using game::NetDebugLine;
using game::TakeableKind;
using game::TakeableObject;

struct FakeCraft {
    CraftState state;
    bool awake = true;
    bool computerPiloted = false;
    // Indexed by channel number as setControlChannel gets it. In the input tests that comes out as
    // aileron, elevator, throttle, rudder.
    std::array<std::int32_t, 4> channels{};
    ControlAxes sampled;
    int placedAtStart = 0;
    // The start value must differ from any shooter a test can pass, including the -1 that the
    // game-over cases use where nobody shot.
    int brokenUpBy = -100;  // -100: not broken up
    int missilesFired = 0;
    int gunBursts = 0;
    game::Wreck wreck;
};

struct RecordedStep {
    float dtSeconds = 0.0f;
    // Slots that were awake in this step, in rising order. A craft with no speed is listed too.
    std::vector<int> movedSlots;
    bool resimulating = false;
};

class FakeMatch : public game::MatchNetworkHost {
public:
    // Puts the crafts 10 apart along x at height 100, so slot 2 starts at (20, 100, 0). Tests
    // compare against these places to show that a craft was left alone.
    explicit FakeMatch(int players = 3) : players(players) {
        for (int i = 0; i < kNetworkSlots; ++i) {
            crafts[static_cast<std::size_t>(i)].state.position = {10.0f * static_cast<float>(i), 100.0f, 0.0f};
        }
    }

    // at() throws on a slot outside the array; a negative slot turns into a huge index in the cast
    // and throws as well.
    FakeCraft& craft(int slot) { return crafts.at(static_cast<std::size_t>(slot)); }
    const FakeCraft& craft(int slot) const { return crafts.at(static_cast<std::size_t>(slot)); }

    // ---- MatchNetworkHost ----
    [[nodiscard]] int playerCount() const override { return players; }
    [[nodiscard]] std::int32_t matchClockMs() const override { return clockMs; }
    void setMatchClockMs(std::int32_t ms) override { clockMs = ms; }
    [[nodiscard]] bool debugFlag() const override { return debug; }
    void setDebugLine(NetDebugLine line, std::string_view text) override { debugLines[line] = std::string(text); }

    [[nodiscard]] std::int32_t worldStep() const override { return step; }
    void setWorldStep(std::int32_t s) override { step = s; }
    [[nodiscard]] std::int32_t newestCorrectionStep() const override { return newestCorrection; }
    void setNewestCorrectionStep(std::int32_t s) override { newestCorrection = s; }
    // Moves each awake craft of the match by velocity times dt: 10 along x for 0.2 s adds 2. The
    // flag resimulating is copied into the record, because it will have changed by the time the
    // test reads it.
    void physicsStep(float dt) override {
        RecordedStep record{dt, {}, resimulating};
        for (int i = 0; i < players; ++i) {
            FakeCraft& c = craft(i);
            if (c.awake) {
                c.state.position += c.state.linearVelocity * dt;
                record.movedSlots.push_back(i);
            }
        }
        steps.push_back(record);
    }
    void updateCameras() override { ++cameraUpdates; }
    // Saves the awake flags before changing them. The calls must come in pairs: a second begin
    // before the end would save the reduced flags, and the other crafts would then stay asleep.
    void beginResimulation(int slot) override {
        for (int i = 0; i < kNetworkSlots; ++i) {
            wasAwake[static_cast<std::size_t>(i)] = craft(i).awake;
            craft(i).awake = i == slot;
        }
        resimulating = true;
    }
    // Restores the saved flags instead of waking all crafts, so one that slept before the
    // re-simulation sleeps again after it.
    void endResimulation() override {
        resimulating = false;
        for (int i = 0; i < kNetworkSlots; ++i) craft(i).awake = wasAwake[static_cast<std::size_t>(i)];
        ++resimulations;
    }

    [[nodiscard]] d3dx::Matrix craftRootMatrix(int slot) const override {
        const CraftState& s = craft(slot).state;
        d3dx::Matrix m = d3dx::matrixRotationQuaternion(s.orientation);
        // The translation goes into the fourth row, as D3DX matrices with row vectors have it.
        m.m[3][0] = s.position.x;
        m.m[3][1] = s.position.y;
        m.m[3][2] = s.position.z;
        return m;
    }
    [[nodiscard]] CraftState craftState(int slot) const override { return craft(slot).state; }
    // The matrix is left unused; craftRootMatrix builds its own from the stored state.
    void setCraftState(int slot, const CraftState& state, const d3dx::Matrix&) override { craft(slot).state = state; }
    [[nodiscard]] bool isComputerPiloted(int slot) const override { return craft(slot).computerPiloted; }
    void handToComputerPilot(int slot) override { craft(slot).computerPiloted = true; }
    void setControlChannel(int slot, int channel, std::int32_t value) override {
        craft(slot).channels.at(static_cast<std::size_t>(channel)) = value;
    }
    [[nodiscard]] ControlAxes sampledControls(int slot) const override { return craft(slot).sampled; }
    void placeCraftAtStart(int slot) override { ++craft(slot).placedAtStart; }
    [[nodiscard]] game::Wreck wreckOf(int slot) const override { return craft(slot).wreck; }
    void breakUpCraft(int slot, int shooter) override { craft(slot).brokenUpBy = shooter; }
    void fireMissile(int slot) override { ++craft(slot).missilesFired; }
    void startGunBurst(int slot) override { ++craft(slot).gunBursts; }

    // An index that was not set up gives a default TakeableObject rather than a throw, so messages
    // naming unknown objects can be tested.
    [[nodiscard]] TakeableObject takeableObject(std::int32_t index) const override {
        const auto found = objects.find(index);
        return found == objects.end() ? TakeableObject{} : found->second;
    }
    // Pickups and missiles both end in take, so takenBy tells who has the object but not which of
    // the two calls came.
    void collectPickup(std::int32_t index, int slot) override { take(index, slot); }
    void mountMissile(std::int32_t index, int slot) override { take(index, slot); }
    void explodeMissile(std::int32_t index) override { exploded.push_back(index); }

    [[nodiscard]] std::int32_t playerScore(int slot) const override { return scoreTable.at(static_cast<std::size_t>(slot)); }
    void setPlayerScore(int slot, std::int32_t score) override { scoreTable.at(static_cast<std::size_t>(slot)) = score; }
    void creditOwnKill(int victim) override { kills.push_back(victim); }
    // Copies the text, since the view may point into a message that is gone when the test reads
    // the chat.
    void addChatLine(int slot, std::string_view text) override { chat.emplace_back(slot, std::string(text)); }
    void playChatSound() override { ++chatSounds; }
    // Keeps the first pixel alone, which is enough for tests that fill a whole line with one
    // value.
    void storeAvatarLine(int slot, int line, std::span<const std::uint32_t, 32> pixels) override {
        avatarLines[{slot, line}] = pixels[0];
    }
    [[nodiscard]] std::array<std::uint32_t, 32> ownAvatarLine(int line) const override {
        std::array<std::uint32_t, 32> pixels{};
        pixels.fill(0xFF000000u + static_cast<std::uint32_t>(line));
        return pixels;
    }

    // The whole text has to match, not a part of it, and the slot with it.
    [[nodiscard]] bool hasChat(int slot, std::string_view text) const {
        for (const auto& [s, t] : chat) {
            if (s == slot && t == text) return true;
        }
        return false;
    }

    int players;
    std::int32_t clockMs = 20000;  // past the intro unless a test says otherwise
    bool debug = false;
    std::map<NetDebugLine, std::string> debugLines;
    std::int32_t step = 0;
    std::int32_t newestCorrection = 0;
    std::vector<RecordedStep> steps;
    int cameraUpdates = 0;
    int resimulations = 0;
    bool resimulating = false;
    // Holds meaningful values just between beginResimulation and endResimulation.
    std::array<bool, kNetworkSlots> wasAwake{};
    std::array<FakeCraft, kNetworkSlots> crafts{};
    std::map<std::int32_t, TakeableObject> objects;
    std::map<std::int32_t, int> takenBy;
    std::vector<std::int32_t> exploded;
    std::array<std::int32_t, kNetworkSlots> scoreTable{};
    std::vector<int> kills;
    std::vector<std::pair<int, std::string>> chat;
    int chatSounds = 0;
    std::map<std::pair<int, int>, std::uint32_t> avatarLines;

private:
    // Throws for an index missing from objects. Clearing available makes the next takeableObject
    // call report the object as gone.
    void take(std::int32_t index, int slot) {
        objects.at(index).available = false;
        takenBy[index] = slot;
    }
};

}  // namespace gametest
