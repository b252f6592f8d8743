/*
 * Flies the channels in two stages. setControlChannel only works out a channel's target from a
 * command, and stepControls later moves the outputs towards the targets as time passes. Settings
 * from readControlSection act on the next command; a target already set is not worked out again.
 */
#include "flight/pilot/control_block.h"

#include <algorithm>
#include <limits>

namespace flight {
namespace {

std::int64_t saturate32(std::int64_t v) {
    return std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::max());
}

// sign(v) x v^2 / 1000 with the division truncated.
std::int64_t expoCommand(std::int64_t v) {
    // 500 becomes 250 and 1000 stays 1000, so small commands are softened. The 64-bit square of a
    // 32-bit command cannot overflow.
    const std::int64_t curved = v * v / 1000;
    return v < 0 ? -curved : curved;
}

bool readFlag(sys::TokenReader& in, bool& flag) {
    // Starts from the flag held, so a failed read leaves it as it was.
    int value = flag ? 1 : 0;
    const bool ok = in.value(value);
    flag = value != 0;
    return ok;
}

}  // namespace

ControlBlock::ControlBlock() { channels[kSwitchChannelA].output = -1.0f; }

void ControlBlock::setControlChannel(int c, std::int32_t command) {
    if (c < 0 || c >= kControlChannelCount) {
        return;
    }
    ControlChannel& ch = channel(c);
    if (ch.locked) {
        return;
    }
    std::int64_t raw = ch.expo ? expoCommand(command) : command;
    // Saturating before the product keeps both factors within 32 bits, so 64 bits hold the result.
    // Without expo, a command of 500 with trim 50 and multiplier -1 gives -550, a target of -0.55.
    raw = saturate32(saturate32(raw) + ch.trim);
    raw = saturate32(raw * ch.multiplier);
    ch.rawValue = static_cast<std::int32_t>(raw);
    ch.target = static_cast<float>(ch.rawValue) * 0.001f;
    if (c == kSwitchChannelB) {
        ch.target = (1.0f - ch.target) / 2.0f;
    }
}

void ControlBlock::stepControls(float dtS) {
    const float step = outputRatePerS * dtS;
    for (ControlChannel& ch : channels) {
        if (ch.target > ch.output) {
            // The last step is cut to the remaining gap, so the output lands on the target instead
            // of swinging around it.
            ch.output += std::min(ch.target - ch.output, step);
        } else if (ch.target < ch.output) {
            ch.output -= std::min(ch.output - ch.target, step);
        }
    }
}

void ControlBlock::resetControls() {
    for (ControlChannel& ch : channels) {
        ch.locked = false;
        ch.output = 0.0f;
    }
    channels[kSwitchChannelA].output = -1.0f;
    channels[kSwitchChannelB].output = 0.0f;
}

void ControlBlock::setExpoAll(bool on) {
    for (ControlChannel& ch : channels) {
        ch.expo = on;
    }
}

int ControlBlock::readControlSection(sys::TokenReader& in) {
    in.skip();
    for (ControlChannel& ch : channels) {
        in.value(ch.firstSpare);
        readFlag(in, ch.spareFlag);
        in.value(ch.secondSpare);
        in.value(ch.multiplier);
        readFlag(in, ch.expo);
        in.value(ch.trim);
    }
    in.skip();
    // The first two pairs stand in the file with their second element first, the later pairs in
    // index order.
    in.value(spares.floats[1]);
    in.value(spares.floats[0]);
    in.value(spares.integers[1]);
    in.value(spares.integers[0]);
    in.skip();
    in.value(spares.negativeIntegers[0]);
    in.value(spares.negativeIntegers[1]);
    in.skip();
    in.value(spares.unitFloats[0]);
    in.value(spares.unitFloats[1]);
    in.skip();
    in.value(outputRatePerS);
    // The file's rate is not used: every craft's servos move at the same speed.
    outputRatePerS = kControlOutputRatePerS;
    return 0;
}

}  // namespace flight
