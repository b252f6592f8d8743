/*
 * Plays a multiplayer match without a person at the controls. The factory builds a match around a
 * screen that, each frame, runs the normal update, moves a scripted stick for the next frame and
 * presses the restart key when its aircraft has stopped. Each recorded world step is also written
 * to the run's log, with the positions shown and any change to computer piloting. The run object
 * is shared by reference throughout and carries options, input, log and outcome, so it must
 * outlive the factory and the matches made from it.
 */
#include "tools/matchdriver/driver_match.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <numbers>

#include "app/init_systems.h"
#include "app/settings.h"
#include "game/action_bindings.h"
#include "game/match_network_screen_side.h"
#include "platform/base/log.h"
#include "platform/gfx/recording_device.h"

namespace matchdriver {

namespace {

constexpr int kEscapeKey = 1;  // DirectInput scan code
constexpr const char* kLog = "matchdriver";

// A slow wave of the match clock, its period in seconds and its phase from the seed.
double wave(std::int32_t clockMs, double periodS, double phase) {
    // The quotient counts turns: with a period of 9 seconds, a clock of 4500 ms is half a turn.
    // The result lies between -1 and 1.
    return std::sin(2.0 * std::numbers::pi * static_cast<double>(clockMs) / (1000.0 * periodS) + phase);
}

// Clamped before the cast, because converting an out-of-range double to an integer is undefined;
// the fraction is cut off.
std::int32_t units(double value) { return static_cast<std::int32_t>(std::clamp(value, -1000.0, 1000.0)); }

// Adapts the driven screen to the interface the lobby side expects, forwarding run() to it. The
// screen is itself the network peer, so network() returns the same object.
class DriverMultiplayerMatch final : public screens::MultiplayerMatch {
public:
    DriverMultiplayerMatch(const screens::MatchHandOver& handOver, net::NetPeer& room, DriverRun& run)
        : screen(servicesFor(run), run) {
        screen.adoptConnections(room);
        game::MatchSetup setup = screens::matchSetupOf(handOver);
        // The run's match length replaces the one in the hand-over, and must be set before the
        // screen receives the setup.
        setup.matchLengthMs = run.options.matchLengthMs;
        screen.handOver(setup);
        run.log.header(handOver.network.ownSlot, handOver.network.isHost, std::clamp(handOver.playerCount, 1, 6));
        qxlog::write(qxlog::Level::Info, kLog, "the match starts: slot %d of %d, %d people, %s", handOver.network.ownSlot,
                     handOver.playerCount, handOver.humanCount, handOver.network.isHost ? "host" : "client");
    }
    [[nodiscard]] std::int32_t run() override { return screen.run(); }
    [[nodiscard]] net::NetPeer& network() override { return screen; }

private:
    static game::MatchServices servicesFor(DriverRun& run) {
        game::MatchServices services;
        services.networkSide = std::make_unique<game::MatchNetworkScreenSide>();
        // A notice would wait for a key nobody presses: it ends the run instead.
        services.showMessage = [&run](std::string_view text) { run.fail(text); };
        return services;
    }

    DriverMatch screen;
};

}  // namespace

// Records the failure but stops nothing by itself; callers end their own work. The length is
// passed along because a string_view need not end in a null character.
void DriverRun::fail(std::string_view why) {
    qxlog::write(qxlog::Level::Error, kLog, "%.*s", static_cast<int>(why.size()), why.data());
    failed = true;
}

// Unlike wall-clock time, this clock does not jump when the system time is set. Its start is
// arbitrary, so only differences and comparisons mean something. A reading of 2 s and 500000000 ns
// gives 2500.
std::int64_t monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Depends only on the clock and the seed, so equal inputs give the same flight. The seed acts as
// degrees of phase: 90 and 450 give the same script. Elevator swings between 260 and 500, aileron
// between -250 and 250, and rudder against the aileron at two fifths of its size.
StickChannels scriptedStick(std::int32_t matchClockMs, std::uint32_t seed) {
    const double phase = static_cast<double>(seed % 360u) * std::numbers::pi / 180.0;
    StickChannels stick;
    stick.throttle = 1000;
    stick.elevator = units(380.0 + 120.0 * wave(matchClockMs, 9.0, phase));
    stick.aileron = units(250.0 * wave(matchClockMs, 13.0, phase));
    stick.rudder = units(-100.0 * wave(matchClockMs, 13.0, phase));
    return stick;
}

void moveStick(input::JoystickState& joystick, const input::ControllerRecord& record, const StickChannels& stick) {
    const auto put = [&](int channel, std::int32_t value) {
        // The record maps a channel to an axis of the player's own configuration. A channel with
        // no axis in range is left out, which also keeps the array index valid.
        const int axis = record.channelAxis(channel);
        if (axis >= 0 && axis < input::kJoystickAxisCount) joystick.axes[static_cast<std::size_t>(axis)] = value;
    };
    put(1, stick.throttle);
    put(2, stick.rudder);
    put(3, stick.elevator);
    put(4, stick.aileron);
}

DriverMatch::DriverMatch(game::MatchServices services, DriverRun& run) : MatchScreen(std::move(services)), driverRun(run) {}

void DriverMatch::update() {
    // Done first, so that it also happens on a frame that ends at the deadline.
    forgetRecordedCalls();
    if (driverRun.pastDeadline()) {
        driverRun.fail("the match did not end within the time limit");
        done = true;
        return;
    }
    MatchScreen::update();
    // Read at the next frame's poll, as a stick is.
    if (driverRun.input != nullptr) {
        const app::Settings& settings = app::globalSettings();
        // The setting is used as an array index below, so it is brought into range first.
        const int controller = std::clamp(settings.singlePilot.controller, 0, app::kControllerCount - 1);
        moveStick(driverRun.input->joystickState(0), settings.controllers[static_cast<std::size_t>(controller)],
                  scriptedStick(matchClockMs, driverRun.options.seed));
        restartWhenStopped();
    }
    finishWhenClosed();
}

void DriverMatch::restartWhenStopped() {
    // The restart key, pressed for one frame as a player does once the aircraft has come to
    // rest after a landing or a crash: the restart and its cost go round the star.
    const app::KeyBinding& reset = app::globalSettings().keyBindings[game::kActionResetAircraft];
    // Only a keyboard binding can be pressed through setKey(); with another kind of binding, no
    // restart is made.
    if (reset.kind != app::kBindKey) return;
    const flight::Aircraft* own = players[static_cast<std::size_t>(std::clamp(ownSlot, 0, game::kMatchSlots - 1))].aircraft;
    // The held flag forces a release on the frame after a press. If the aircraft is still stopped
    // then, the key goes down again one frame later, so the game sees separate presses. When a
    // condition fails, the same call releases the key.
    const bool press = !restartHeld && running() && !gameOver && own != nullptr && own->stopped;
    driverRun.input->setKey(reset.code, press);
    restartHeld = press;
}

void DriverMatch::recordStep() {
    // The base class records first, so the log describes the step after that work is done.
    MatchScreen::recordStep();
    logStep();
}

void DriverMatch::logStep() {
    // Where this frame would draw each aircraft if it ended after this step.
    smoothRemoteCraft();
    const int slots = std::clamp(playerCount, 1, game::kMatchSlots);
    std::array<Position, game::kMatchSlots> shown{};
    for (int slot = 0; slot < slots; ++slot) {
        const d3dx::Matrix& pose = displayPoses[static_cast<std::size_t>(slot)].pose;
        // The fourth row of a D3DX matrix holds the translation, which is the aircraft's position.
        shown[static_cast<std::size_t>(slot)] = {pose.m[3][0], pose.m[3][1], pose.m[3][2]};
    }
    const std::int32_t step = currentWorldStep();
    driverRun.log.step(step, std::span<const Position>(shown.data(), static_cast<std::size_t>(slots)));
    for (int slot = 0; slot < slots; ++slot) {
        const flight::Aircraft* craft = players[static_cast<std::size_t>(slot)].aircraft;
        const bool computer = craft != nullptr && craft->computerPiloted;
        bool& was = computerFlown[static_cast<std::size_t>(slot)];
        // The first step only notes who flies each slot, so craft that are computer-flown from the
        // start are not logged as changes. Later, only a switch from person to computer is logged;
        // the flag follows both directions, so a second switch is logged again.
        if (pilotsSeen && computer && !was) {
            driverRun.log.computerPilot(step, slot, monotonicMs());
            qxlog::write(qxlog::Level::Info, kLog, "slot %d is computer-flown from step %d", slot, step);
        }
        was = computer;
    }
    pilotsSeen = true;
}

void DriverMatch::finishWhenClosed() {
    // Waits until the closing sequence has begun and finished and the end-of-match work is done,
    // so the scores are read after that. The finished flag makes the log entry and the key press
    // happen once.
    if (finished || !gameOver || !closingBegun || closingRunning || !endOfMatchDone) return;
    finished = true;
    std::array<std::int32_t, kLogSlots> table{};
    for (int slot = 0; slot < kLogSlots; ++slot) table[static_cast<std::size_t>(slot)] = playerScore(slot);
    driverRun.log.scores(table);
    driverRun.matchEnded();
    qxlog::write(qxlog::Level::Info, kLog, "the match has ended: %d %d %d %d %d %d", table[0], table[1], table[2],
                 table[3], table[4], table[5]);
    // Leaves the game-over screen the way a player does.
    if (driverRun.input != nullptr) driverRun.input->setKey(kEscapeKey, true);
}

screens::MatchFactory driverMatchFactory(DriverRun& run) {
    // Captures the run by reference; each call creates a new match that holds the same reference.
    return [&run](const screens::MatchHandOver& handOver, net::NetPeer& room) -> std::unique_ptr<screens::MultiplayerMatch> {
        return std::make_unique<DriverMultiplayerMatch>(handOver, room, run);
    };
}

void forgetRecordedCalls() {
    const app::RendererHost* host = app::systems().graphics.get();
    const render::Renderer* renderer = host != nullptr ? host->renderer() : nullptr;
    // Does nothing when there is no graphics host, no renderer, or a device of another type.
    // Otherwise it empties the recorded calls, which would pile up over a long match if they were
    // not cleared each frame.
    if (auto* device = renderer != nullptr ? dynamic_cast<gfx::RecordingDevice*>(renderer->device()) : nullptr) {
        device->clearCalls();
    }
}

}  // namespace matchdriver
