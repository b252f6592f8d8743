#pragma once
// The head-up display's view of a real flight: what the flight knows is answered from the
// physics scene (each player slot's aircraft, its dials, lights and warnings, the crown
// and spoon flags, the missiles in flight, the ground grid's extent, the edge distance,
// the viewed slot's camera); what only the match knows (names, colours, scores, ranks,
// the phase and its timers, the actions, the sending rule) from the fields and hooks its
// owner sets each frame. A match may derive from it and answer those itself. The view
// exists before the world it reads (the display is made before the match loads its
// world) and is told the scene once it stands; without one it knows no aircraft.
// Main thread only; a scene it is given must outlive it or be replaced first.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/image/device_context.h"
#include "flight/scene/physics_scene.h"
#include "game/avatar_file.h"
#include "game/flight_screen.h"
#include "game/head_up_display.h"
#include "game/hud_view.h"

namespace game {

// An aircraft farther than this outside the ground grid is out of range (m).
inline constexpr float kOutOfRangeM = -100.0f;

struct HudPlayer {
    std::string name;  // at most 16 characters are shown
    std::uint32_t colour = 0xFFFFFFFF;
    std::int32_t score = 0;
    int rank = 0;  // 0..9
};

class FlightHudView : public HudMatchView {
public:
    explicit FlightHudView(flight::PhysicsScene* scene = nullptr) : scene(scene) {}
    // The scene of the world now loaded; null when the world goes.
    void setScene(flight::PhysicsScene* given) {
        scene = given;
        displayPoses = {};
    }
    [[nodiscard]] flight::PhysicsScene* physicsScene() const { return scene; }

    // ---- answered from the flight ----
    [[nodiscard]] HudMatchState matchState() const override { return state; }
    // The slot's aircraft: the root part's simulated pose, and as its display pose the one
    // handed to setDisplayPoses for the slot, else the simulated one.
    [[nodiscard]] bool craft(int slot, HudCraft& out) const override;
    void setCrownAndSpoon(int slot, bool crown, bool spoon) override;
    [[nodiscard]] bool takeIncomingMissile(int slot) override;
    [[nodiscard]] bool takeLockOn(int slot) override;
    // -1: the aircraft's mounts do not name the target they hold yet.
    [[nodiscard]] int missileTargetSlot(int slot) const override;
    [[nodiscard]] float edgeDistance(int slot) const override;
    [[nodiscard]] bool outOfRange(int slot) const override;
    void missilesInFlight(std::vector<d3dx::Vector3>& out) const override;
    // The viewed slot's camera for its current mode.
    [[nodiscard]] d3dx::Matrix localCameraView() const override;
    [[nodiscard]] GroundExtent groundExtent() const override;

    // ---- answered from what the owner sets ----
    [[nodiscard]] std::string_view playerName(int slot) const override;
    [[nodiscard]] std::uint32_t playerColour(int slot) const override;
    [[nodiscard]] std::int32_t playerScore(int slot) const override;
    void setPlayerScore(int slot, std::int32_t score) override;
    [[nodiscard]] int playerRank(int slot) const override;
    // False without a query.
    [[nodiscard]] bool actionHeld(int action) const override;
    void setViewTextTimer(int timerMs) override;
    // False, and nothing sent, without a sender.
    bool sendToPlayers(const net::NetMessage& message) override;

    // The poses the frame draws the aircraft at, by slot; not owned, valid until replaced.
    void setDisplayPoses(std::span<const flight::CraftDisplayPose> poses) { displayPoses = poses; }

    // A missile counts as in flight while it flies by itself: a missile body that is
    // shown, awake, fired by someone (an owner) and on no aircraft's mount.
    [[nodiscard]] virtual bool missileFlying(const flight::PhysicsBody& missile) const;

    HudMatchState state;
    std::array<HudPlayer, kHudSlots> players{};
    std::function<bool(int action)> actionHeldQuery;
    std::function<void(int timerMs)> viewTextTimerSink;
    std::function<bool(const net::NetMessage&)> sender;

protected:
    // The slot's aircraft with a root part; null outside the players.
    [[nodiscard]] flight::Aircraft* playerCraft(int slot) const;

    flight::PhysicsScene* scene = nullptr;

private:
    [[nodiscard]] const HudPlayer* player(int slot) const;
    [[nodiscard]] bool mountedOnAnyCraft(const flight::PhysicsBody& body) const;

    std::span<const flight::CraftDisplayPose> displayPoses;
};

// The display's own-avatar hook bound to the avatar file: "avatar.qxi" of `folder` (the
// user's settings folder by default), else the pictures folder's default picture.
[[nodiscard]] std::function<Status(const sys::ContentFolder& pics, std::unique_ptr<image::Texture>& out)>
ownAvatarLoader(const image::DeviceContext& context, std::filesystem::path folder);

// The display's load over a flight screen in the program: its renderer, input and start
// folder, the "Sound" switch with the sound system and the effects and music volumes;
// the flight screen's gauges loaded first and its release run by the display's; the own
// avatar from the avatar file in `ownAvatarFolder`; then `loadWorldAndPlayers`, the
// match's world and players. The flight screen must outlive the display's load and
// release; a match whose own load wraps the display's starts the frame clock after it.
[[nodiscard]] HudLoadContext flightHudLoadContext(FlightScreen& flight, std::string landscapeName,
                                                  std::function<Status()> loadWorldAndPlayers,
                                                  std::filesystem::path ownAvatarFolder = avatarFolder());

}  // namespace game
