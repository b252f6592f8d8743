// The match's frame: keys (quit prompt, keyboard flying, chat, restart, gear, views and
// zoom) and update (the fixed steps, the match clock and intro, the game over, the time
// left, the 50 ms control samples, the computer pilots, firing, events, sound and network).

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/modal_loop.h"
#include "app/process_flags.h"
#include "app/screen.h"
#include "app/services.h"
#include "app/settings.h"
#include "engine/input/input_engine.h"
#include "engine/sound/sound_calls.h"
#include "engine/sys/clock.h"
#include "game/camera_views.h"
#include "game/chat_filter.h"
#include "game/hud_geometry.h"
#include "game/match_screen.h"

namespace game {

namespace {

// DirectInput scan codes.
constexpr int kKeyEscape = 1;
constexpr int kKeyQ = 16;
constexpr int kKeyReturn = 28;

// Degrees are rate times channel value times milliseconds: at full deflection a 20 ms frame turns
// the look by 1000 * 20 * 0.0002 = 4 degrees.
constexpr float kLookRateDegPerMsPerUnit = 0.0002f;  // full deflection: 200 degrees per second
constexpr float kLookReturnDegPerMs = 0.36f;          // 360 degrees per second
// Full travel of a control channel in either direction. A computer pilot's throttle demand is
// multiplied by it, so 0.5 becomes 500.
constexpr std::int32_t kFullDeflection = 1000;
constexpr std::int32_t kAlarmFromMs = 2000;
constexpr std::int32_t kHornUntilMs = 7500;
constexpr std::int32_t kCountdownFromMs = 10000;
constexpr int kSynchEveryFrames = 10;

// A float demand turned into a channel integer, toward zero; NaN and infinities never
// reach the conversion.
std::int32_t channelInteger(float value) {
    if (!std::isfinite(value)) return 0;
    // A float outside the integer's range has no defined conversion, so the value is held within a
    // million first: 1e9 becomes 1000000, while -712.9 passes the clamp and is cut to -712.
    const float kept = std::clamp(value, -1.0e6f, 1.0e6f);
    return static_cast<std::int32_t>(kept);
}

const input::ControllerRecord& selectedController() {
    const app::Settings& s = app::globalSettings();
    // The stored index is held to the array's range, so a setting out of range picks the nearest
    // controller instead of reading past the end.
    const int c = std::clamp(s.singlePilot.controller, 0, app::kControllerCount - 1);
    return s.controllers[static_cast<std::size_t>(c)];
}

float controllerValue(int channel) { return selectedController().channelValue(channel); }

// Subtracts in 64 bits and stops at the lowest 32-bit value, so a timer that keeps running down
// after it is due cannot wrap round to a large positive one. Only the lower end is held, so the
// amount must not be negative.
std::int32_t lowered(std::int32_t value, std::int32_t by) {
    const std::int64_t r = static_cast<std::int64_t>(value) - by;
    return static_cast<std::int32_t>(std::max<std::int64_t>(r, std::numeric_limits<std::int32_t>::min()));
}

}  // namespace

// ---- keys ----

void MatchScreen::handleMatchKeys() {
    // The base loop handles its keys first and may end the screen or ask to quit; the match then
    // takes no key of its own in this frame.
    app::ModalLoop::keys();
    if (done || app::loopFlags().quitRequested) return;
    const input::InputEngine* in = app::services().input;
    if (in == nullptr) return;
    // After the end of the match the one key still answered is Escape, and only once mayLeave is
    // set. Flying, chat and views stay off.
    if (gameOver) {
        if (in->isKeyPressed(kKeyEscape) && mayLeave) done = true;
        return;
    }
    // With the prompt up, a pressed key takes it down again. Escape does so too, because opening
    // the prompt sits in the other branch. Q is tested after that and puts the prompt back before
    // leaving.
    if (quitPromptShown) {
        if (in->anyKeyPressed()) quitPromptShown = false;
        if (in->isKeyPressed(kKeyQ)) {
            quitPromptShown = true;
            leaveMatch();
            return;
        }
    } else if (in->isKeyPressed(kKeyEscape)) {
        quitPromptShown = true;
    }
    // While a chat line is being typed the letters must not steer, so the keyboard channels are
    // left as they were.
    if (!chatEntryOpen) {
        const int controller = std::clamp(app::globalSettings().singlePilot.controller, 0, app::kControllerCount - 1);
        keyboardFlying(keyboardChannels, actionQueries(), app::globalSettings(), *app::services().input, controller,
                       simulatedTimeMs());
    }
    // Chat runs before the test below because Return changes chatEntryOpen. The press that opens
    // the entry thus already blocks restart, gear, view and zoom in the same frame.
    chatInput();
    if (chatEntryOpen || gameOver || quitPromptShown) return;
    if (actionPressed(kActionResetAircraft)) restartOwnAircraft();
    gearKey();
    nextView();
    zoomIn();
    zoomOut();
}

// Works only on an aircraft that has stopped. The other players are told, the craft is put at its
// start here, the gear is reset and the restart's cost comes off the score, which may fall below
// zero.
void MatchScreen::restartOwnAircraft() {
    MatchPlayer& own = players[static_cast<std::size_t>(ownSlot)];
    flight::PhysicsScene* scene = physicsScene();
    if (own.aircraft == nullptr || scene == nullptr || !own.aircraft->stopped) return;
    net::RespawnMsg restart;
    restart.slot = static_cast<std::uint8_t>(ownSlot);
    restart.kind = net::RespawnMsg::kRestart;
    (void)sendToPlayers(restart);
    scene->placeCraftAtStart(ownSlot);
    resetGear();
    own.score = lowered(own.score, kRestartCost);
}

// With the toggle setting each press flips the flag; otherwise the flag follows the key and falls
// back on release. The flag reaches the aircraft later, when sampleOwnControls writes the
// controls.
void MatchScreen::gearKey() {
    if (app::globalSettings().singlePilot.toggleGear) {
        if (actionPressed(kActionGear)) gearFlag = !gearFlag;
    } else {
        gearFlag = actionHeld(kActionGear);
    }
}

// Cycles the camera of the viewed player, who need not be the own one, and stores the mode in the
// settings. A negative mode leaves both the view and the setting unchanged.
void MatchScreen::nextView() {
    flight::PhysicsScene* scene = physicsScene();
    if (scene == nullptr || !actionPressed(kActionChangeView)) return;
    // 0, 1, 2, 3, then 2 and 3 in turn.
    const std::int32_t mode = scene->cycleCameraMode(viewedSlot);
    if (mode < 0) return;
    setCameraView(mode, true);
    app::globalSettings().singlePilot.view = mode;
}

// Return both opens and closes the entry. Closing it with text sends the text and empties the
// field; closing it empty sends nothing.
void MatchScreen::chatInput() {
    const input::InputEngine* in = app::services().input;
    if (in == nullptr || !in->isKeyPressed(kKeyReturn)) return;
    gui::TextField* entry = hud->chatEntry();
    if (chatEntryOpen && entry != nullptr) {
        const std::string typed = entry->getText() != nullptr ? entry->getText() : "";
        if (!typed.empty()) {
            std::string filtered = typed;
            ChatFilter filter;
            // The filter is loaded anew for each message. If loading fails, the text goes out as
            // typed.
            if (filter.load(app::screenEnvironment().startFolder.subfolder("chat"))) filter.filterChat(filtered);
            net::ChatMsg message;
            message.slot = static_cast<std::uint8_t>(ownSlot);
            message.setText(filtered);
            (void)sendToPlayers(message);
            // The own chat list shows the typed text, while the message to the others carries the
            // filtered one.
            hud->addChatLine(typed, ownSlot);
            entry->setText("");
        }
    }
    chatEntryOpen = !chatEntryOpen;
}

void MatchScreen::updateChatEntry() {
    if (!chatEntryOpen) return;
    gui::TextField* entry = hud->chatEntry();
    if (entry == nullptr) return;
    // Runs in the intro as well as in play. The focus is set again in each frame while the entry
    // is open.
    entry->update(frameTimeMs());
    entry->setFocused(true);
}

// Turns the look by controller channels 4 and 3 while the action is held and lets it swing back to
// the front otherwise. The same channels steer the aircraft, which is why sampleOwnControls leaves
// them alone during a look-around.
void MatchScreen::lookAround() {
    const float t = static_cast<float>(frameTimeMs());
    if (actionHeld(kActionLookAround)) {
        lookYawDeg = std::clamp(lookYawDeg + controllerValue(4) * t * kLookRateDegPerMsPerUnit, -180.0f, 180.0f);
        // Pitch stops at 89 degrees, short of straight up or down from the camera's direction,
        // where a view direction can line up with the up vector and leave the view without a
        // sideways axis.
        lookPitchDeg = std::clamp(lookPitchDeg + controllerValue(3) * t * kLookRateDegPerMsPerUnit, -89.0f, 89.0f);
    } else {
        const float step = t * kLookReturnDegPerMs;
        for (float* angle : {&lookYawDeg, &lookPitchDeg}) {
            // Within one step of the front the angle is set to exactly 0; subtracting a full step
            // would carry it past and make it swing from side to side. A 20 ms frame has a step of
            // 7.2 degrees, so 10 goes to 2.8 and then to 0.
            if (std::fabs(*angle) <= step) {
                *angle = 0.0f;
            } else {
                *angle -= *angle > 0.0f ? step : -step;
            }
        }
    }
    const world::PlayerCameraRecord* record = cameraRecord(viewedSlot);
    if (record == nullptr) return;
    // The result is kept for phaseView, which adds it to the eye. The game:: prefix is needed
    // because the member of the same name hides the free function.
    lookDirection = game::lookDirection(record->directions[viewedMode(*record)], lookYawDeg, lookPitchDeg);
}

// Returns null without a scene or for a slot outside the records. The record belongs to the scene,
// so the pointer must not be kept beyond it.
const world::PlayerCameraRecord* MatchScreen::cameraRecord(int slot) const {
    const flight::PhysicsScene* scene = physicsScene();
    if (scene == nullptr || slot < 0 || slot >= world::kPlayerCameraRecords) return nullptr;
    return &scene->playerCameras[static_cast<std::size_t>(slot)];
}

// ---- update ----

void MatchScreen::updateMatch() {
    // The simulation steps come first, so that the poses chosen by smoothRemoteCraft for drawing
    // start from where the craft are now.
    fixedStepUpdate();
    smoothRemoteCraft();
    const std::int32_t frame = frameTimeMs();
    matchClockMs += frame;

    if (matchClockMs < introFadeStartMs) {
        hudFadeColour = 0;
    } else {
        // 0.1275 per millisecond reaches 255 after 2000 ms. Half way, at 1000 ms, alpha is 127.5,
        // cut to 127, and the colour is 0x7F000000: black with alpha in the top byte.
        const double alpha = std::min(255.0, static_cast<double>(matchClockMs - introFadeStartMs) * 0.1275);
        hudFadeColour = static_cast<std::uint32_t>(alpha) << 24;
    }

    // The intro has its own update and returns here, so no time left, controls or firing are
    // handled until it ends.
    if (matchClockMs < introEndMs) {
        updateIntro();
        return;
    }
    worldRunning = true;
    // timeLeftMs is still the value worked out by updateRunning in the frame before.
    if (timeLeftMs < kCountdownFromMs && !gameOver) sound::playSound(soundContext(), hudSound(HudSound::Countdown));
    // Once the match is over updateRunning no longer renews timeLeftMs. It stays negative, and
    // this line keeps calling updateGameOver frame after frame.
    if (timeLeftMs < 0) updateGameOver();
    if (done || gameOver) return;
    updateRunning();
}

void MatchScreen::updateIntro() {
    const sound::SoundContext& sounds = soundContext();
    // The alarm loops from 2000 ms until the fade starts and is stopped after that.
    if (matchClockMs > kAlarmFromMs && matchClockMs < introFadeStartMs) {
        sound::playSoundLooped(sounds, hudSound(HudSound::Alarm));
    } else if (matchClockMs > introFadeStartMs) {
        sound::stopSound(sounds, hudSound(HudSound::Alarm));
    }
    hud->sendAvatarLine();
    hud->sendAvatarLine();
    updateChatEntry();
    // Frames 0, 10, 20 and so on send the match clock to the other players.
    if (frameCounter() % kSynchEveryFrames == 0) {
        net::SynchMsg synch;
        synch.slot = static_cast<std::uint8_t>(ownSlot);
        synch.time = matchClockMs;
        (void)sendToPlayers(synch);
    }
    if (active) {
        if (isHost) {
            netPeerHostRead();
        } else {
            netPeerClientRead();
        }
    }
    // Fills the eye, direction and up vector that phaseView turns into the intro's camera.
    cameraPath.evaluateCameraPath(matchClockMs, introEye, introDirection, introUp);
    // No simulated time builds up while the intro runs.
    accumulatorMs = 0;
    // The horn belongs to the stretch between the start of the fade and 7500 ms; a fade starting
    // later than that would leave no time for it.
    if (matchClockMs > introFadeStartMs && matchClockMs < kHornUntilMs) {
        sound::playSound(sounds, hudSound(HudSound::AirHorn));
    }
}

void MatchScreen::updateGameOver() {
    const std::int32_t frame = frameTimeMs();
    if (sound::Sound* music = hudSound(HudSound::EndScene); music != nullptr) music->updateVolumeFade(frame);
    if (flight::PhysicsScene* scene = physicsScene(); scene != nullptr) scene->stopBodySounds();
    // updateMatch sets this flag to true just before the call, so it has to be cleared again in
    // each frame of the game over.
    worldRunning = false;
    gameOver = true;
    timeSinceGameOverMs += frame;
    // The guard lets beginGameOver run once, although this method is called every frame.
    if (!closingBegun) {
        closingBegun = true;
        closingRunning = true;
        network->beginGameOver(*this);
    }
    // The peer still reads and hands on what arrives while the closing scores go round.
    if (closingRunning) {
        netPeerPoll();
        closingRunning = network->closingFrame(*this, frame);
    }
    // The placing and the record wait for the closing scores, so that every machine ends on
    // the same table; until then the game-over frame shows no placing.
    quitPromptShown = false;
    // When closingFrame returns false, the same frame goes on to the two calls below. Later frames
    // reach them again, so both must bear being repeated.
    if (closingRunning) return;
    endMatch();
    showUploadStatus();
}

void MatchScreen::updateRunning() {
    const std::int32_t frame = frameTimeMs();
    // These timers run down through zero, and a negative value means due. A due timer is not reset
    // here but by the code that acts on it.
    inputTimerMs = lowered(inputTimerMs, frame);
    positionTimerMs = lowered(positionTimerMs, frame);
    scoreTimerMs = lowered(scoreTimerMs, frame);
    for (MatchPlayer& p : players) p.fireCooldownMs = lowered(p.fireCooldownMs, frame);
    // The time left follows the simulated steps, not the frame clock. If a step were 10 ms, 29100
    // steps of a 300000 ms match would leave 9000 ms. The product is taken in 64 bits so that it
    // cannot overflow before the clamp.
    const std::int64_t left = static_cast<std::int64_t>(matchLengthMs) -
                              static_cast<std::int64_t>(currentWorldStep()) * kWorldStepMs;
    timeLeftMs = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(left, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    hud->advanceHudTimers(frame);
    // Has to come before the controls, the computer pilots and the firing, which all read the
    // outOfRange flag it sets.
    updateOutOfRange();
    sampleOwnControls();
    runComputerPilots();
    ownFire();
    processWorldEvents();
    std::vector<flight::PhysicsBody*> roots;
    // One entry for each player in slot order, so an index in this list is also a slot number.
    for (int slot = 0; slot < playerCount; ++slot) roots.push_back(players[static_cast<std::size_t>(slot)].rootPart);
    for (flight::PhysicsBody* missile : missilePickups) pickups->seek(*missile, roots);
    if (MusicPlaylist* music = hud->playlist(); music != nullptr) {
        music->updatePlaylist();
        music->playlistForEachSong1(frame);
    }
    updateListener();
    const std::uint32_t netStart = sys::timeMs();
    netPeerPoll();
    // The cap of a million milliseconds keeps the unsigned difference inside the signed field.
    netTimeMs = static_cast<std::int32_t>(std::min<std::uint32_t>(sys::elapsedMs(netStart, sys::timeMs()), 1000000u));
    updateChatEntry();
    // Rearmed only after sampleOwnControls and runComputerPilots have both seen the negative
    // value; a reset between them would starve the pilots. The overshoot is dropped: with a 50 ms
    // period and 20 ms frames the timer goes 30, 10, -10, so samples come every 60 ms.
    if (inputTimerMs < 0) inputTimerMs = inputPeriodMs;
    hud->showTimeLeft(timeLeftMs);
    checkLostConnections();
}

void MatchScreen::sampleOwnControls() {
    if (inputTimerMs >= 0) return;
    MatchPlayer& own = players[static_cast<std::size_t>(ownSlot)];
    if (own.aircraft == nullptr) return;
    flight::ControlBlock& controls = own.aircraft->controlBlock;
    // Each value goes to the aircraft and into sampledChannels, so that the record of what was
    // sampled agrees with what is flown.
    const auto set = [&](int channel, std::int32_t value) {
        controls.setControlChannel(channel, value);
        own.sampledChannels[static_cast<std::size_t>(channel)] = value;
    };
    // Outside the field the player loses control: channels 0 and 2, which the computer pilots use
    // for aileron and throttle, go to full negative, and 1 and 3 keep their last values. During a
    // look-around all four keep theirs.
    if (own.outOfRange) {
        set(0, -kFullDeflection);
        set(2, -kFullDeflection);
    } else if (!actionHeld(kActionLookAround)) {
        set(0, channelInteger(-controllerValue(4)));
        set(1, channelInteger(-controllerValue(3)));
        set(3, channelInteger(controllerValue(2)));
        set(2, channelInteger(controllerValue(1)));
    }
    // The gear is written whether or not the stick was. Without an input engine there are no
    // bindings to ask, so the flag alone decides the switch channel.
    if (app::services().input != nullptr) {
        gearFromBinding(controls, actionQueries(), kActionGear, gearFlag);
    } else {
        controls.setControlChannel(flight::kSwitchChannelA, gearFlag ? kFullDeflection : -kFullDeflection);
    }
}

void MatchScreen::runComputerPilots() {
    flight::PhysicsScene* scene = physicsScene();
    if (scene == nullptr) return;
    for (int slot = 0; slot < playerCount; ++slot) {
        MatchPlayer& p = players[static_cast<std::size_t>(slot)];
        if (p.aircraft == nullptr || !p.aircraft->computerPiloted) continue;
        flight::ControlBlock& controls = p.aircraft->controlBlock;
        const auto set = [&](int channel, std::int32_t value) {
            controls.setControlChannel(channel, value);
            p.sampledChannels[static_cast<std::size_t>(channel)] = value;
        };
        // A restart is carried out before the pilot's tick, so the tick already works from the
        // start position.
        if (p.pilot && p.pilot->takeRestartRequest()) scene->placeCraftAtStart(slot);
        if (p.pilot) p.pilot->aiTick(missilePickups, pickupObjects, kWorldStepS);
        // The same forced controls as for the own player, but set in every frame rather than at
        // the sampling times. The continue also keeps the pilot from firing.
        if (p.outOfRange) {
            set(0, -kFullDeflection);
            set(2, -kFullDeflection);
            continue;
        }
        if (!p.pilot) continue;
        // Demands are sampled on the same timer as the own controls. Aileron, elevator and rudder
        // are scaled by the pilot's strengths, the throttle by the full deflection.
        if (inputTimerMs < 0) {
            const PilotDemands d = p.pilot->demands();
            const PilotStrengths k = p.pilot->strengths();
            set(0, channelInteger(-(k.aileron * d.aileron)));
            set(2, channelInteger(d.throttle * static_cast<float>(kFullDeflection)));
            set(1, channelInteger(k.elevator * d.elevator));
            set(3, channelInteger(-(k.rudder * d.rudder)));
        }
        net::FireWeaponMsg fire;
        fire.slot = static_cast<std::uint8_t>(slot);
        fire.time = currentWorldStep();
        if (p.pilot->wantsGuns()) {
            // Sets the rounds instead of adding to them, so a renewed wish refills the burst and
            // never stacks two. The rounds themselves leave in fireGunBursts. Guns go before a
            // missile when both are wanted.
            p.pendingRounds = burstSize;
            fire.weapon = net::FireWeaponMsg::kGunBurst;
            (void)sendToPlayers(fire);
        } else if (p.pilot->wantsMissile()) {
            p.aircraft->fireWeapon(currentWorldStep(), 1);
            fire.weapon = net::FireWeaponMsg::kMissile;
            (void)sendToPlayers(fire);
        }
    }
}

void MatchScreen::ownFire() {
    MatchPlayer& own = players[static_cast<std::size_t>(ownSlot)];
    // The cooldown must have passed below zero; exactly 0 still waits.
    if (own.aircraft == nullptr || own.fireCooldownMs >= 0 || own.outOfRange) return;
    // A held missile key wins over the cannon, and both weapons share one cooldown. A missile
    // leaves at once, while the cannon only loads a burst for fireGunBursts.
    const bool missile = actionHeld(kActionFireMissile);
    if (!missile && !actionHeld(kActionFireCannon)) return;
    net::FireWeaponMsg fire;
    fire.slot = static_cast<std::uint8_t>(ownSlot);
    fire.time = currentWorldStep();
    fire.weapon = missile ? net::FireWeaponMsg::kMissile : net::FireWeaponMsg::kGunBurst;
    (void)sendToPlayers(fire);
    if (missile) {
        own.aircraft->fireWeapon(currentWorldStep(), 1);
    } else {
        own.pendingRounds = burstSize;
    }
    own.fireCooldownMs = firePeriodMs;
}

// The ears stay with the own player's camera even while another player is viewed. The listener is
// placed before the body and ambient sounds are updated.
void MatchScreen::updateListener() {
    flight::PhysicsScene* scene = physicsScene();
    sound::SoundSystem* system = soundContext().system;
    if (scene == nullptr || system == nullptr || !system->isStarted()) return;
    const world::PlayerCameraRecord* record = cameraRecord(ownSlot);
    const MatchPlayer& own = players[static_cast<std::size_t>(ownSlot)];
    if (record == nullptr) return;
    // The mode is used as an index into the eyes, directions and ups, so it is clamped to the
    // modes there are.
    const auto mode = static_cast<std::size_t>(std::clamp(record->cameraMode, 0, static_cast<int>(world::kCameraModes) - 1));
    (void)system->setListenerPosition(record->eyes[mode]);
    (void)system->setListenerOrientation(record->directions[mode], record->ups[mode]);
    if (own.aircraft != nullptr) (void)system->setListenerVelocity(own.aircraft->craftLinearVelocity());
    scene->updateBodySounds();
    scene->updateAmbientSounds(record->eyes[mode], rawFrameTimeMs());
}

float MatchScreen::distanceInsideField(int slot) const {
    if (slot < 0 || slot >= kMatchSlots) return kNoEdgeDistanceM;
    const MatchPlayer& p = players[static_cast<std::size_t>(slot)];
    if (p.aircraft == nullptr) return kNoEdgeDistanceM;
    const d3dx::Vector3 at = p.aircraft->craftPosition();
    // The prefix picks the free function; without it the lookup would stop at this member.
    return game::distanceInsideField(at, groundExtent());
}

void MatchScreen::updateOutOfRange() {
    // Covers all match slots, not just the players present, because the display may ask for a slot
    // without an aircraft.
    for (int slot = 0; slot < kMatchSlots; ++slot) {
        MatchPlayer& p = players[static_cast<std::size_t>(slot)];
        p.edgeDistanceM = distanceInsideField(slot);
        p.outOfRange = p.edgeDistanceM < kOutOfRangeM;
    }
}

// Releases at most one round per aircraft on each step divisible by the spacing. If the spacing
// were 5, a burst of 3 would leave at steps 100, 105 and 110. It must run once per world step,
// since a second call on the same step would fire again.
void MatchScreen::fireGunBursts() {
    if (currentWorldStep() % kBurstStepSpacing != 0) return;
    for (int slot = 0; slot < playerCount; ++slot) {
        MatchPlayer& p = players[static_cast<std::size_t>(slot)];
        // An aircraft out of range keeps its pending rounds and goes on firing them when it comes
        // back.
        if (p.aircraft == nullptr || p.outOfRange || p.pendingRounds <= 0) continue;
        p.aircraft->fireWeapon(currentWorldStep(), 0);
        --p.pendingRounds;
        if (slot == ownSlot) ++ownShots;
    }
}

void MatchScreen::checkLostConnections() {
    // The raw time: a frame cut to 100 ms still counts as slow.
    const std::int32_t frame = rawFrameTimeMs();
    // Slow frames add up only while unbroken; a single fast one sets the sum back to 0. The limit
    // of half the integer range leaves room for the next addition.
    slowFrameTimeMs = frame >= kSlowFrameMs ? std::min(slowFrameTimeMs + frame, std::numeric_limits<std::int32_t>::max() / 2)
                                            : 0;
    network->checkSilentPlayers(*this);
}

void MatchScreen::smoothRemoteCraft() {
    for (int slot = 0; slot < playerCount; ++slot) {
        MatchPlayer& p = players[static_cast<std::size_t>(slot)];
        if (p.aircraft == nullptr) continue;
        const d3dx::Matrix current = rootMatrix(slot);
        const bool flownHere = slot == ownSlot || p.aircraft->computerPiloted;
        flight::CraftDisplayPose& shown = displayPoses[static_cast<std::size_t>(slot)];
        // Craft flown on this machine are shown where they are, and so is a remote one before its
        // first correction. The others get a smoothed pose, marked true. renderMatch puts these
        // poses in for drawing.
        if (flownHere || p.lastCorrectionStep <= 0) {
            shown = {current, false};
        } else {
            shown = {network->remoteDisplayPose(*this, slot, current), true};
        }
    }
}

}  // namespace game
