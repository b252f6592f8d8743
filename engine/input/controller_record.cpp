/*
 * Turns raw axis readings into values within -1000..1000 and hands them to the control channels. A
 * raw reading is scaled on its own side of the centre, softened near zero, inverted if the axis
 * asks for it and stored, while setAxisValue stores a finished value through a clamp. Channels
 * hold no values of their own: they go through the map to an axis, so two channels can share one.
 * The whole state converts to and from a fixed byte layout, and toBytes and fromBytes must keep
 * the same field order.
 */
#include "engine/input/controller_record.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/base/byte_io.h"

namespace input {

namespace {

bool validIndex(int i) { return i >= 0 && i < kAxisCount; }

float clampValue(float v) {
    // A NaN fails both comparisons inside std::clamp and would come back unchanged, so it becomes
    // 0 first; infinities clamp to the limits.
    if (std::isnan(v)) {
        return 0.0f;
    }
    return std::clamp(v, -kAxisLimit, kAxisLimit);
}

// 1000 over a side's range, or 0 when that side is empty or reversed.
float sideScale(std::int64_t range) {
    return range > 0 ? static_cast<float>(1000.0 / static_cast<double>(range)) : 0.0f;
}

}  // namespace

// With minimum 0, centre 127 and maximum 255 the upper scale is 1000 / 128 = 7.8125, so raw 191
// gives 64 x 7.8125 = 500.
int calibratedReading(int raw, int centre, float scaleAbove, float scaleBelow) {
    const float scale = raw > centre ? scaleAbove : scaleBelow;
    if (scale == 0.0f || !std::isfinite(scale)) {
        return 0;
    }
    // The subtraction runs in 64 bits because raw and centre can lie at opposite ends of int.
    // Clamping before the cast keeps the conversion in range.
    const double scaled = static_cast<double>(static_cast<std::int64_t>(raw) - centre) * scale;
    int v = static_cast<int>(std::trunc(std::clamp(scaled, -1000.0, 1000.0)));
    // Readings within 10 of zero end as 0 and 99 becomes 98; from 100 on the value passes
    // unchanged, so the curve joins up almost without a step.
    if (v > -100 && v < 100) {
        // The soft zone squares the reading; 0.01 is the single-precision constant, so 50 gives 24.
        const int squared = v * (v < 0 ? -v : v);
        v = static_cast<int>(std::trunc(squared * static_cast<double>(0.01f)));
    }
    return v;
}

ControllerRecord::ControllerRecord() {
    for (int i = 0; i < kAxisCount; ++i) {
        axisOfChannel[i] = i;
        minimum[i] = -1000;
        maximum[i] = 1000;
        centre[i] = 0;
        scaleAbove[i] = 1.0f;
        scaleBelow[i] = 1.0f;
    }
    // Channel 5 starts on axis 2, which channel 2 reads as well; no channel reads axis 5 until the
    // map is changed.
    axisOfChannel[5] = 2;
}

void ControllerRecord::computeScales(int axis) {
    if (maximum[axis] > minimum[axis]) {
        scaleAbove[axis] = sideScale(static_cast<std::int64_t>(maximum[axis]) - centre[axis]);
        scaleBelow[axis] = sideScale(static_cast<std::int64_t>(centre[axis]) - minimum[axis]);
    } else {
        scaleAbove[axis] = 0.0f;
        scaleBelow[axis] = 0.0f;
    }
}

void ControllerRecord::setAxisCalibration(int axis, int newMinimum, int newMaximum, int newCentre) {
    if (!validIndex(axis)) {
        return;
    }
    minimum[axis] = newMinimum;
    if (newMaximum > newMinimum) {
        maximum[axis] = newMaximum;
        centre[axis] = newCentre;
        computeScales(axis);
    } else {
        scaleAbove[axis] = 0.0f;
        scaleBelow[axis] = 0.0f;
    }
}

void ControllerRecord::setRawAxis(int axis, int raw) {
    if (!validIndex(axis)) {
        return;
    }
    const int v = calibratedReading(raw, centre[axis], scaleAbove[axis], scaleBelow[axis]);
    value[axis] = static_cast<float>(inverted[axis] ? -v : v);
}

void ControllerRecord::setAxisValue(int axis, float v) {
    if (validIndex(axis)) {
        value[axis] = clampValue(v);
    }
}

void ControllerRecord::setChannelValue(int channel, float v) { setAxisValue(channelAxis(channel), v); }

float ControllerRecord::axisValue(int axis) const { return validIndex(axis) ? value[axis] : 0.0f; }

float ControllerRecord::channelValue(int channel) const { return axisValue(channelAxis(channel)); }

int ControllerRecord::channelAxis(int channel) const {
    if (!validIndex(channel) || !validIndex(axisOfChannel[channel])) {
        return -1;
    }
    return axisOfChannel[channel];
}

void ControllerRecord::setChannelAxis(int channel, int axis) {
    if (validIndex(channel)) {
        axisOfChannel[channel] = validIndex(axis) ? axis : -1;
    }
}

std::array<std::uint8_t, kControllerRecordBytes> ControllerRecord::toBytes() const {
    std::vector<std::uint8_t> written;
    written.reserve(kControllerRecordBytes);
    byteio::ByteWriter w(written);
    // These four zero bytes are skipped on reading. With the 8 inversion flags after them, the map
    // starts at byte 12, the scales at 140 and the values at 208.
    w.u32(0);
    for (auto f : inverted) w.u8(f);
    for (auto a : axisOfChannel) w.i32(a);
    for (auto v : minimum) w.i32(v);
    for (auto v : maximum) w.i32(v);
    for (auto v : centre) w.i32(v);
    for (auto s : scaleAbove) w.f32(s);
    for (auto s : scaleBelow) w.f32(s);
    w.u8(reservedFlag);
    w.zeros(3);
    for (auto v : value) w.f32(v);
    w.u8(smoothing);
    w.zeros(3);
    assert(written.size() == kControllerRecordBytes);
    std::array<std::uint8_t, kControllerRecordBytes> bytes{};
    std::copy_n(written.begin(), std::min(written.size(), bytes.size()), bytes.begin());
    return bytes;
}

bool ControllerRecord::fromBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kControllerRecordBytes) {
        return false;
    }
    ControllerRecord r;
    byteio::ByteReader in(bytes);
    in.skip(4);
    for (auto& f : r.inverted) f = in.u8() != 0 ? 1 : 0;
    for (auto& a : r.axisOfChannel) {
        const std::int32_t axis = in.i32();
        a = validIndex(axis) ? axis : -1;
    }
    for (auto& v : r.minimum) v = in.i32();
    for (auto& v : r.maximum) v = in.i32();
    for (auto& v : r.centre) v = in.i32();
    for (auto& s : r.scaleAbove) s = in.f32();
    for (auto& s : r.scaleBelow) s = in.f32();
    r.reservedFlag = in.u8();
    in.skip(3);
    for (auto& v : r.value) v = clampValue(in.f32());
    r.smoothing = in.u8() != 0 ? 1 : 0;
    for (int axis = 0; axis < kAxisCount; ++axis) {
        // One scale that is not finite recomputes both sides. This waits until the fields are
        // read, since it needs minimum, maximum and centre.
        if (!std::isfinite(r.scaleAbove[axis]) || !std::isfinite(r.scaleBelow[axis])) {
            r.computeScales(axis);
        }
    }
    *this = r;
    return true;
}

}  // namespace input
