#pragma once
// The eight control channels through which a craft is flown. The match, the network
// and the computer pilot write integer commands of full travel -1000..1000; each
// channel turns its command into a target (expo, trim, multiplier), and its output
// follows the target at a limited rate, like a servo. Parts and joints read the
// outputs (-1..1 at full travel) once per physics step.
// Channels: 0 aileron, 1 elevator, 2 throttle, 3 rudder, 4 and 5 switches, 6 and 7
// for parts whose inputs name them. Owned by its pilot; main thread only.

#include <array>
#include <cassert>
#include <cstdint>

#include "engine/sys/token_reader.h"

namespace flight {

inline constexpr int kControlChannelCount = 8;
inline constexpr int kAileronChannel = 0;
inline constexpr int kElevatorChannel = 1;
inline constexpr int kThrottleChannel = 2;
inline constexpr int kRudderChannel = 3;
// Switch channels. Channel 4 rests at -1; channel 5 maps full travel -1000..1000 onto
// the target 1..0.
inline constexpr int kSwitchChannelA = 4;
inline constexpr int kSwitchChannelB = 5;

// Outputs move by at most this much per second: a full sweep of 2 takes 0.25 s.
inline constexpr float kControlOutputRatePerS = 8.0f;

struct ControlChannel {
    std::int32_t rawValue = 0;   // the last command after expo, trim and multiplier
    std::int32_t trim = 0;       // in command units, added before the multiplier
    std::int32_t secondSpare = 0;
    std::int32_t multiplier = 1; // -1 reverses the channel
    std::int32_t firstSpare = 1;
    float target = 0.0f;
    float output = 0.0f;
    bool expo = false;
    bool spareFlag = false;
    bool locked = false;  // a control failure: new commands are ignored
};

// Values the model file carries for the whole block that nothing flies with; kept so
// that a loaded block holds what its file said.
struct ControlSpares {
    std::array<float, 2> floats{100.0f, 100.0f};
    std::array<std::int32_t, 2> integers{100, 100};
    std::array<std::int32_t, 2> negativeIntegers{-100, -100};
    std::array<float, 2> unitFloats{1.0f, 1.0f};
    std::int32_t unset = 0;
};

class ControlBlock {
public:
    ControlBlock();

    // Nothing for a channel outside 0..7 or a locked one. The command is not clamped
    // (2000 gives the target 2.0); arithmetic saturates at the 32-bit range, so values
    // from a damaged model file cannot overflow.
    void setControlChannel(int channel, std::int32_t command);

    // Every output moves toward its target by at most kControlOutputRatePerS x dtS.
    void stepControls(float dtS);

    // Unlocks every channel and rests the outputs (0; channel 4 at -1); targets, raw
    // values and settings stay.
    void resetControls();

    void setExpoAll(bool on);

    // The control-channel section of a model file, the last one: per channel six
    // integers (first spare, spare flag, second spare, multiplier, expo, trim), then
    // the block's spare values and an output rate that is read and replaced by 8.0.
    // Keywords are read and not compared; a value the text cannot deliver keeps its
    // previous contents. Always 0.
    [[nodiscard]] int readControlSection(sys::TokenReader& in);

    // c in 0..7.
    [[nodiscard]] ControlChannel& channel(int c) {
        assert(c >= 0 && c < kControlChannelCount);
        return channels[static_cast<std::size_t>(c)];
    }
    [[nodiscard]] const ControlChannel& channel(int c) const {
        assert(c >= 0 && c < kControlChannelCount);
        return channels[static_cast<std::size_t>(c)];
    }
    // What a part reads for its input. Part records name the channel, so a channel
    // outside 0..7 reads 0 rather than beyond the block.
    [[nodiscard]] float output(int c) const {
        return c >= 0 && c < kControlChannelCount ? channels[static_cast<std::size_t>(c)].output : 0.0f;
    }

    std::array<ControlChannel, kControlChannelCount> channels;
    float outputRatePerS = kControlOutputRatePerS;
    ControlSpares spares;
};

}  // namespace flight
