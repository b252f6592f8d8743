// Feeds arbitrary text to the control-channel section of a model file, the last one,
// then flies the block with the largest commands either way. The reader always answers
// 0 and restores the servo rate; whatever trims and multipliers the text set, every
// target stays within what a saturated 32-bit raw value gives, and every output stays
// finite and moves by no more than the rate allows.

#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "flight/pilot/control_block.h"

namespace {

constexpr float kStepS = 0.02f;
// |raw| <= 2^31 gives |target| <= 2^31 x 0.001; channel 5's mapping halves it and adds 0.5.
constexpr float kMostTarget = 2147483.648f + 1.0f;

void checkChannels(const flight::ControlBlock& block, const flight::ControlBlock& before) {
    for (int c = 0; c < flight::kControlChannelCount; ++c) {
        const flight::ControlChannel& ch = block.channel(c);
        if (!std::isfinite(ch.target) || std::fabs(ch.target) > kMostTarget || !std::isfinite(ch.output)) {
            __builtin_trap();
        }
        const float moved = std::fabs(ch.output - before.channel(c).output);
        // The tolerance covers float rounding of outputs far from 0.
        if (moved > flight::kControlOutputRatePerS * kStepS * 1.001f + std::fabs(ch.output) * 1e-6f) {
            __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sys::TokenReader in(std::string_view(reinterpret_cast<const char*>(data), size));
    flight::ControlBlock block;
    if (block.readControlSection(in) != 0 || block.outputRatePerS != flight::kControlOutputRatePerS) __builtin_trap();

    constexpr std::int32_t kCommands[] = {std::numeric_limits<std::int32_t>::min(), -1000, 0, 1000,
                                          std::numeric_limits<std::int32_t>::max()};
    for (const bool expo : {false, true}) {
        block.setExpoAll(expo);
        for (const std::int32_t command : kCommands) {
            for (int c = -1; c <= flight::kControlChannelCount; ++c) block.setControlChannel(c, command);
            const flight::ControlBlock before = block;
            block.stepControls(kStepS);
            checkChannels(block, before);
        }
    }
    block.resetControls();
    if (block.channel(flight::kSwitchChannelA).output != -1.0f) __builtin_trap();
    return 0;
}
