#pragma once
// One match of one to six players: the people gathered in the waiting room, each on a
// machine of its own, and computer pilots in the other places. It is a flight screen over
// the physics scene of a landscape, the match's end of the network star, and the view the
// head-up display reads. The waiting room makes it, hands over its fields, runs it and
// deletes it.
//
// Its work is split by responsibility: construction, loading and run here and in
// match_screen.cpp; the frame (keys and update) in match_screen_frame.cpp; drawing in
// match_screen_render.cpp; the end of the match in match_screen_end.cpp; the events of the
// aircraft this machine flies in pilot_events.cpp; the head-up display's view of the match
// in match_screen_view.cpp.
//
// What other parts of the program bring in behind seams of this header: the loading of an
// aircraft with its computer pilot (MatchServices::loadAircraftModel and the
// MatchComputerPilot it gives), the rules of pickups and lying missiles (MatchPickupRules),
// and the networked side of a match (MatchNetworkSide): what is sent each frame, what a
// received message does, silent players and the smoothing of corrected remote aircraft.
// Without a network side the match plays alone and reads its sockets only to drop what
// comes in.
//
// Main thread only; the statistics upload runs on its request's own thread, which the
// match polls each frame and joins only after it has ended (or, when the match is
// destroyed first, cancels and joins).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "flight/aircraft/aircraft.h"
#include "flight/scene/physics_scene.h"
#include "game/camera_path.h"
#include "game/camera_views.h"
#include "engine/render/render_state_layer.h"
#include "game/flight_screen.h"
#include "game/head_up_display.h"
#include "game/hud_flight_view.h"
#include "game/hud_view.h"
#include "game/pilot_stats.h"
#include "net/net_messages.h"
#include "net/net_peer.h"
#include "net/web_request.h"
#include "platform/d3dx/math.h"

namespace game {

class PhysicsFlightWorld;
class MatchScreen;

inline constexpr int kMatchSlots = 6;
inline constexpr std::size_t kMaxPlayerNameLength = 16;
inline constexpr std::size_t kMaxMissilePickups = 128;
inline constexpr std::size_t kMaxPickups = 512;
inline constexpr std::int32_t kDefaultMatchLengthMs = 600000;
// The own aircraft and the computer pilots take new control values this often.
inline constexpr std::int32_t kInputPeriodMs = 50;
inline constexpr std::int32_t kPositionPeriodMs = 1000;
inline constexpr std::int32_t kScorePeriodMs = 10000;
inline constexpr std::int32_t kFirePeriodMs = 250;
inline constexpr std::int32_t kBurstRounds = 5;
// A gun burst fires one round on every world step that is a multiple of this.
inline constexpr std::int32_t kBurstStepSpacing = 5;
inline constexpr std::int32_t kIntroFadeStartMs = 7000;
inline constexpr std::int32_t kSlowFrameLimitMs = 5000;
// A frame at least this long counts toward the slow-frame time.
inline constexpr std::int32_t kSlowFrameMs = 100;
inline constexpr std::int32_t kLostConnectionLimitMs = 15000;
inline constexpr std::int32_t kUploadTimeoutMs = 20000;
inline constexpr std::size_t kUploadReplyBytes = 4096;
// Without a ground grid nothing is ever out of range.
inline constexpr float kNoEdgeDistanceM = 100000.0f;
inline constexpr std::int32_t kRestartCost = 10;
// A wreck is put back at its start once it has lain dead longer than this.
inline constexpr float kWreckRestartS = 3.0f;
// Points of the events on the host (pickups) and of hits.
inline constexpr std::int32_t kShotDownPoints = 50;
inline constexpr std::int32_t kCrashPoints = 15;
inline constexpr std::int32_t kMedalTargetPoints = 5;

// The slots' colours, slot 0 first.
inline constexpr std::array<std::uint32_t, kMatchSlots> kSlotColours{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
                                                                     0xFFFFFF00u, 0xFFFF7700u, 0xFF00FFFFu};

// ---- seams ----

// What a computer pilot asks of its aircraft each tick, as fractions of full travel.
struct PilotDemands {
    float aileron = 0.0f;
    float elevator = 0.0f;
    float throttle = 0.0f;
    float rudder = 0.0f;
};

// Channel travel per unit of demand, from the pilot's profile.
struct PilotStrengths {
    float aileron = 900.0f;
    float elevator = 900.0f;
    float rudder = 900.0f;
};

// The computer pilot of one aircraft as the match runs it: one tick per frame with the
// match's pickup lists, then the demands and the two fire flags. It never moves the
// aircraft itself.
class MatchComputerPilot {
public:
    virtual ~MatchComputerPilot() = default;
    // The pilot wants its aircraft back at its start; asking clears the request.
    [[nodiscard]] virtual bool takeRestartRequest() = 0;
    virtual void aiTick(std::span<flight::PhysicsBody* const> missilePickups,
                        std::span<flight::PhysicsBody* const> pickups, float dtSeconds) = 0;
    [[nodiscard]] virtual PilotDemands demands() const = 0;
    [[nodiscard]] virtual PilotStrengths strengths() const = 0;
    [[nodiscard]] virtual bool wantsGuns() const = 0;
    [[nodiscard]] virtual bool wantsMissile() const = 0;
};

// A loaded aircraft of the scene and the computer pilot made for it (none: nobody flies
// it when it is computer-piloted).
struct LoadedAircraft {
    flight::Aircraft* aircraft = nullptr;
    std::unique_ptr<MatchComputerPilot> pilot;
};

// Loads the aircraft of the sorted aircraft list's entry into the scene: placed, bounded
// and in the scene, or nothing (the scene's aircraft list as it was) with the reason.
using AircraftModelLoader =
    std::function<LoadedAircraft(flight::PhysicsScene& scene, std::int32_t aircraftIndex, std::string& error)>;

// The pickups (part kind 8) and lying missiles (kind 7) as the match and its events use
// them.
class MatchPickupRules {
public:
    virtual ~MatchPickupRules() = default;
    // Each object's own sounds, with the sounds folder of the start folder.
    virtual void loadSounds(flight::PhysicsBody& object, const sound::SoundContext& sounds) = 0;
    // Still to be taken: a pickup not collected; a missile neither collected, launched nor
    // locked on.
    [[nodiscard]] virtual bool available(const flight::PhysicsBody& object) const = 0;
    // The object taken by the aircraft: a pickup's effect, a missile mounted.
    virtual void collect(flight::PhysicsBody& object, flight::Aircraft& craft) = 0;
    // A lying missile looks for its target among the players' root parts.
    virtual void seek(flight::PhysicsBody& missile, std::span<flight::PhysicsBody* const> roots) = 0;
};

// The networked side of the match. Each hook runs inside the match's frame on the main
// thread; the defaults are what a match with no other machine does.
class MatchNetworkSide {
public:
    virtual ~MatchNetworkSide() = default;
    // Each running frame, from the network poll: sends, then reads the sockets (each read
    // message reaches handleGameMessage).
    virtual void hostPoll(MatchScreen& match);
    virtual void clientPoll(MatchScreen& match);
    // One received message (null: one that did not decode).
    virtual void handleGameMessage(MatchScreen& match, const net::NetMessage* message);
    virtual void onConnectionLost(MatchScreen& match);
    // Each running frame after the slow-frame count: the silence of the other players.
    virtual void checkSilentPlayers(MatchScreen& match);
    // The drawn pose of a remote, human-flown aircraft with a correction (last
    // correction step above 0); the simulated pose by default.
    [[nodiscard]] virtual d3dx::Matrix remoteDisplayPose(MatchScreen& match, int slot, const d3dx::Matrix& simulated);
    // After each world step.
    virtual void recordPositionHistory(MatchScreen& match);
    // Once, in the first frame of the game over: nothing more is sent by the polls.
    virtual void beginGameOver(MatchScreen& match);
    // Each game-over frame after the peer's poll, until it returns false: the closing
    // exchange of scores and farewells.
    [[nodiscard]] virtual bool closingFrame(MatchScreen& match, std::int32_t frameMs);
};

// Where and how the match runs, given by its maker.
struct MatchServices {
    // None: loadDefaultAircraftModel.
    AircraftModelLoader loadAircraftModel;
    // None: the world's pickups and missiles by their own rules.
    std::unique_ptr<MatchPickupRules> pickupRules;
    // None: the match plays alone.
    std::unique_ptr<MatchNetworkSide> networkSide;
    // How the world is made; none: the flight screen's physics world on the program's device.
    FlightWorldMaker worldMaker;
    // The state layer the world is drawn through; none: the program's graphics host's.
    render::RenderStateLayer* stateLayer = nullptr;
    // The statistics upload goes here; an empty host uploads nothing and allows leaving.
    std::string serviceHost;
    std::uint16_t servicePort = 80;
    ppm::PulseDeviceOpener* pulseOpener = nullptr;  // none: the device files
    // Shows a notice and waits until it is dismissed; none: a MessageScreen.
    std::function<void(std::string_view text)> showMessage;
};

// What the waiting room hands over before running the match.
struct MatchPlayerSetup {
    std::int32_t aircraftIndex = 0;  // into the sorted aircraft list
    std::string userName;
    std::int32_t rank = 0;  // 0..9
};

struct MatchSetup {
    std::int32_t viewedSlot = 0;
    std::int32_t humanCount = 1;
    std::int32_t playerCount = 1;  // 1..6
    std::int32_t landscapeIndex = 0;
    std::array<MatchPlayerSetup, kMatchSlots> players;
    std::int32_t matchLengthMs = kDefaultMatchLengthMs;  // also the time left at the start
};

// One player slot of the match.
struct MatchPlayer {
    flight::Aircraft* aircraft = nullptr;  // owned by the world; none while it is unloaded
    std::int32_t aircraftIndex = 0;
    flight::PhysicsBody* rootPart = nullptr;
    std::string name;  // at most kMaxPlayerNameLength characters
    std::int32_t rank = 0;
    std::uint32_t colour = 0;
    std::int32_t score = 0;
    bool outOfRange = false;
    float edgeDistanceM = kNoEdgeDistanceM;
    std::int32_t fireCooldownMs = 0;
    std::int32_t pendingRounds = 0;
    std::int32_t silenceMs = 0;
    // World step at which a position message last corrected the aircraft; 0: none.
    std::int32_t lastCorrectionStep = 0;
    d3dx::Matrix poseBeforeCorrection = d3dx::matrixIdentity();
    d3dx::Matrix poseAfterCorrection = d3dx::matrixIdentity();
    // The integers given to setControlChannel at the last 50 ms sample, channels 0..3
    // (aileron, elevator, throttle, rudder) after the look-around freeze and the
    // out-of-range override: what the network sends for this slot.
    std::array<std::int32_t, 4> sampledChannels{};
    std::unique_ptr<MatchComputerPilot> pilot;
};

// The program's aircraft loader (loadAircraftModel) over the start folder and the sorted
// aircraft list, on the scene's device and sounds. It makes no computer pilot yet.
[[nodiscard]] LoadedAircraft loadDefaultAircraftModel(flight::PhysicsScene& scene, std::int32_t aircraftIndex,
                                                      std::string& error);

class MatchScreen : public FlightScreen, public net::NetPeer, public HudMatchView {
public:
    // The fields at their defaults: "Player n" names, the slots' colours, no score, the
    // intro ahead, a copy of the global pilot statistics.
    explicit MatchScreen(MatchServices services = {});
    // matchScreenDestroy: the release, the sounds, an upload still running cancelled and
    // joined, then the rest.
    ~MatchScreen() override;

    // The waiting room's hand-over, after construction and before run. Names are cut to 16
    // characters, counts kept within the slots.
    void handOver(const MatchSetup& setup);

    // ---- the modal loop's slots ----
    // The head-up display's load with the flight screen's, the world's and the players'.
    [[nodiscard]] Status load() override;
    void release() override;
    // The window locked, the flight screen's run, the departure message, the window back.
    [[nodiscard]] std::int32_t run() override;
    void keys() override { handleMatchKeys(); }
    void update() override { updateMatch(); }
    void render() override { renderMatch(); }

    // ---- loading ----
    [[nodiscard]] Status loadWorld() override { return loadMatchWorld(); }
    [[nodiscard]] Status loadMatchWorld();
    [[nodiscard]] Status loadPlayers() override;

    // ---- the frame (match_screen_frame.cpp) ----
    void handleMatchKeys();
    void updateMatch();
    virtual void gearKey();
    virtual void nextView();
    // Turns the look direction by the look-around keys; called by the render.
    virtual void lookAround();
    virtual void resetGear() { gearFlag = false; }
    // The smallest distance of the slot's root part to the ground grid's four sides (x, z;
    // negative outside), at most kNoEdgeDistanceM; kNoEdgeDistanceM without a grid or an
    // aircraft.
    [[nodiscard]] float distanceInsideField(int slot) const;
    void updateOutOfRange();
    // Return toggles the chat entry; a closing Return with text sends it and shows it.
    void chatInput();
    void updateChatEntry();
    // Before each world step: one round of each pending burst on every 5th step.
    void fireGunBursts();
    // The slow-frame time, then the network side's silence check.
    void checkLostConnections();
    // Each slot's display pose for this frame.
    void smoothRemoteCraft();

    // ---- events (pilot_events.cpp) ----
    void processWorldEvents();
    // ---- drawing (match_screen_render.cpp) ----
    void renderMatch();
    void drawHintLine();
    // ---- end of the match (match_screen_end.cpp) ----
    [[nodiscard]] int placingOf() const;
    [[nodiscard]] std::string placingText() const;
    void endMatch();
    void showUploadStatus();
    void markAircraftMedal(std::int32_t aircraftIndex);

    // ---- for the network side and the tests ----
    // The sending rule: host to every client, client to the host; true while inactive.
    bool sendToPlayers(const net::NetMessage& message) override;
    // The match's scene; null before the world loads.
    [[nodiscard]] flight::PhysicsScene* physicsScene() const;
    [[nodiscard]] MatchNetworkSide& networkSide() const { return *network; }
    [[nodiscard]] MatchPickupRules& pickupRules() const { return *pickups; }
    [[nodiscard]] HeadUpDisplay& display() const { return *hud; }
    // The world's step count (the physics scene's, which the network may move).
    [[nodiscard]] std::int32_t currentWorldStep() const;
    void setCurrentWorldStep(std::int32_t step);
    [[nodiscard]] std::int32_t accumulator() const { return accumulatorMs; }
    [[nodiscard]] bool running() const { return worldRunning; }

    // ---- HudMatchView (match_screen_view.cpp) ----
    [[nodiscard]] HudMatchState matchState() const override;
    [[nodiscard]] std::string_view playerName(int slot) const override;
    [[nodiscard]] std::uint32_t playerColour(int slot) const override;
    [[nodiscard]] std::int32_t playerScore(int slot) const override;
    void setPlayerScore(int slot, std::int32_t score) override;
    [[nodiscard]] int playerRank(int slot) const override;
    [[nodiscard]] bool craft(int slot, HudCraft& out) const override;
    void setCrownAndSpoon(int slot, bool crown, bool spoon) override;
    [[nodiscard]] bool takeIncomingMissile(int slot) override;
    [[nodiscard]] bool takeLockOn(int slot) override;
    [[nodiscard]] int missileTargetSlot(int slot) const override;
    [[nodiscard]] float edgeDistance(int slot) const override;
    [[nodiscard]] bool outOfRange(int slot) const override;
    void missilesInFlight(std::vector<d3dx::Vector3>& out) const override;
    [[nodiscard]] d3dx::Matrix localCameraView() const override;
    [[nodiscard]] GroundExtent groundExtent() const override;
    [[nodiscard]] bool actionHeld(int action) const override;
    [[nodiscard]] bool actionPressed(int action) const;
    void setViewTextTimer(int timerMs) override { FlightScreen::setViewTextTimer(timerMs); }
    [[nodiscard]] int localCameraSlot() const override { return viewedSlot; }

    // ---- the match's fields (the network side and the display read them all) ----
    std::array<MatchPlayer, kMatchSlots> players;
    // Where each slot's aircraft is drawn this frame (smoothRemoteCraft).
    std::array<flight::CraftDisplayPose, kMatchSlots> displayPoses{};
    std::int32_t viewedSlot = 0;
    std::int32_t playerCount = 1;
    PilotStats statsCopy;
    std::int32_t ownShots = 0;
    std::int32_t ownKills = 0;
    bool ownShotDown = false;
    bool shotSpoonHolder = false;
    std::vector<flight::PhysicsBody*> missilePickups;  // at most kMaxMissilePickups
    std::vector<flight::PhysicsBody*> pickupObjects;   // at most kMaxPickups
    std::int32_t inputTimerMs = 0;
    std::int32_t inputPeriodMs = kInputPeriodMs;
    std::int32_t positionTimerMs = 0;
    std::int32_t positionPeriodMs = kPositionPeriodMs;
    std::int32_t scoreTimerMs = 0;
    std::int32_t scorePeriodMs = kScorePeriodMs;
    std::int32_t firePeriodMs = kFirePeriodMs;
    std::int32_t burstSize = kBurstRounds;
    bool gearFlag = false;
    float lookYawDeg = 0.0f;
    float lookPitchDeg = 0.0f;
    d3dx::Vector3 lookDirection{0.0f, 0.0f, 1.0f};
    std::int32_t matchClockMs = 0;
    std::int32_t introFadeStartMs = kIntroFadeStartMs;
    std::int32_t introEndMs = kIntroEndMs;
    d3dx::Vector3 introEye;
    d3dx::Vector3 introDirection{0.0f, 0.0f, 1.0f};
    d3dx::Vector3 introUp{0.0f, 1.0f, 0.0f};
    CameraPath cameraPath;
    std::int32_t matchLengthMs = kDefaultMatchLengthMs;
    std::int32_t timeLeftMs = kDefaultMatchLengthMs;
    std::int32_t slowFrameTimeMs = 0;
    std::int32_t slowFrameLimitMs = kSlowFrameLimitMs;
    std::int32_t lostConnectionLimitMs = kLostConnectionLimitMs;
    std::uint32_t hudFadeColour = 0;
    bool quitPromptShown = false;
    bool mayLeave = false;
    bool endOfMatchDone = false;
    bool gameOver = false;
    // The network side's closing exchange has begun, and is still running.
    bool closingBegun = false;
    bool closingRunning = false;
    std::int32_t timeSinceGameOverMs = 0;
    bool chatEntryOpen = false;
    // The log names the first drawn frame once: how long a match takes to show is read from it.
    bool firstFrameDrawn = false;
    std::unique_ptr<net::WebRequest> uploadRequest;
    // The upload's reply, taken when it has ended; never examined.
    std::string uploadReply;
    // The debug overlay's measurements, ms.
    std::int32_t renderTimeMs = 0;
    std::int32_t netTimeMs = 0;
    // Written by the network side for the debug overlay: the lag in world steps and the
    // last and largest position error (m).
    std::int32_t lagSteps = 0;
    float lastPositionErrorM = 0.0f;
    float largestPositionErrorM = 0.0f;
    // The debug overlay's three lines, written by the network side.
    std::string debugLineGeneral;
    std::string debugLineInput;
    std::string debugLinePosition;
    // How many times the end of the match ran its body (once per match).
    std::int32_t endOfMatchRuns = 0;

protected:
    // ---- the flight screen's step hooks ----
    void beforeStep() override { fireGunBursts(); }
    void recordStep() override { network->recordPositionHistory(*this); }

    // ---- NetPeer ----
    void hostPoll() override { network->hostPoll(*this); }
    void clientPoll() override { network->clientPoll(*this); }
    void handleMessage(const net::NetMessage* message) override { network->handleGameMessage(*this, message); }
    void onConnectionLost() override { network->onConnectionLost(*this); }

private:
    void updateIntro();
    void updateGameOver();
    void updateRunning();
    void sampleOwnControls();
    void runComputerPilots();
    void ownFire();
    void updateListener();
    void restartOwnAircraft();
    void leaveMatch();
    [[nodiscard]] d3dx::Matrix rootMatrix(int slot) const;
    [[nodiscard]] const world::PlayerCameraRecord* cameraRecord(int slot) const;
    void renderWorld();
    // The camera of the phase: the orbit after the game is over, the intro path, else the
    // viewed slot's camera turned by the look-around.
    [[nodiscard]] CameraView phaseView();
    [[nodiscard]] render::RenderStateLayer* drawingStates() const;
    void drawRunningHud();
    void drawGameOver();
    void drawDebugBlock();
    // The bytes the match's sockets have sent and received, for the debug overlay's rates.
    void sampleNetStats();
    struct NetRates {
        std::uint32_t startMs = 0;
        std::uint32_t secondStartMs = 0;
        std::int64_t secondSent = 0;
        std::int64_t secondReceived = 0;
        double averageSentPerS = 0.0;
        double averageReceivedPerS = 0.0;
        double highestSentPerS = 0.0;
        double highestReceivedPerS = 0.0;
        bool started = false;
    } netRates;
    [[nodiscard]] Status loadMatchHud();
    void startUpload();
    [[nodiscard]] sound::Sound* hudSound(HudSound which) const;
    [[nodiscard]] const sound::SoundContext& soundContext() const;
    void showMessage(std::string_view text);

    MatchServices services;
    std::unique_ptr<MatchPickupRules> pickups;
    std::unique_ptr<MatchNetworkSide> network;
    std::unique_ptr<HeadUpDisplay> hud;
    // What the display reads of the aircraft, the missiles, the ground and the cameras.
    FlightHudView flightView;
    // The screens' sound context with the settings' switch, refreshed when read.
    mutable sound::SoundContext sounds;
};

}  // namespace game
