#pragma once
// The driver's match: the program's match screen with its network side, as the waiting
// room's factory makes it, and three additions that change nothing of its play: after each
// world step every slot's shown position goes to the machine's log; the own aircraft is
// flown by a scripted pattern on joystick 0, which reaches the aircraft through the same
// controller channels as a player's stick, and restarted with the restart key whenever it
// has come to rest; and once the closing exchange of the game over
// has ended the scores are logged and Escape leaves the match. Main thread only.

#include <array>
#include <cstdint>

#include "game/match_screen.h"
#include "engine/input/controller_record.h"
#include "platform/input/input_backend.h"
#include "screens/match_hand_over.h"
#include "tools/matchdriver/driver_run.h"

namespace matchdriver {

// The own aircraft's stick at a time of the match clock, as controller channel values
// (-1000..1000): full throttle and slow climbing turns that change direction, the phase
// drawn from the seed so that the machines fly apart.
struct StickChannels {
    std::int32_t throttle = 0;  // channel 1
    std::int32_t rudder = 0;    // channel 2
    std::int32_t elevator = 0;  // channel 3
    std::int32_t aileron = 0;   // channel 4
};
[[nodiscard]] StickChannels scriptedStick(std::int32_t matchClockMs, std::uint32_t seed);
// Puts the channels on the joystick axes that the controller record reads them from, so that
// they reach the aircraft through the player's own mapping and calibration.
void moveStick(input::JoystickState& joystick, const input::ControllerRecord& record, const StickChannels& stick);

class DriverMatch final : public game::MatchScreen {
public:
    DriverMatch(game::MatchServices services, DriverRun& run);

    void update() override;

protected:
    void recordStep() override;

private:
    void logStep();
    void finishWhenClosed();
    void restartWhenStopped();
    DriverRun& driverRun;
    std::array<bool, game::kMatchSlots> computerFlown{};
    bool pilotsSeen = false;
    bool finished = false;
    bool restartHeld = false;
};

// The room's match factory: the match screen above over the hand-over, with the driver's
// match length in place of the room's.
[[nodiscard]] screens::MatchFactory driverMatchFactory(DriverRun& run);

// Drops what the recording graphics device has noted so far, so that a long run keeps
// no growing record of calls.
void forgetRecordedCalls();

}  // namespace matchdriver
