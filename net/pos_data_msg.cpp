/*
 * Packs a position message into 30 bytes and unpacks it again. Each position and velocity
 * component is split into an offset whole number and a 7-bit fraction, and each quaternion
 * component becomes one byte. The pieces fill six 32-bit words at bytes 6 to 29, behind the base
 * class's fields and the aircraft slot in byte 5. Reading takes the same bit positions in reverse,
 * so a change to a width, an offset or a position on the writing side must be made on the reading
 * side too.
 */
#include <cmath>
#include <cstdio>

#include "net/net_messages.h"

namespace net {

namespace {

// The low `bits` bits of trunc(value), as two's complement would keep them. Computed in
// double so that no value, however large or not finite, reaches an integer conversion
// out of range; a value that is not finite gives 0.
std::uint32_t lowBits(double value, int bits) {
    if (!std::isfinite(value)) {
        return 0;
    }
    const double range = std::ldexp(1.0, bits);
    // fmod keeps the sign, so a negative remainder is lifted by one range: -1 in 8 bits becomes
    // 255, and 600 in 9 bits becomes 88. The result is below 2^bits and fits the cast.
    double kept = std::fmod(std::trunc(value), range);
    if (kept < 0) {
        kept += range;
    }
    return static_cast<std::uint32_t>(kept);
}

// The 7-bit fraction above floor(x), taken from the value itself before any offset.
std::uint32_t fraction(float x) {
    const double v = x;
    return std::isfinite(v) ? lowBits((v - std::floor(v)) * 128.0, 7) : 0;
}

struct Fixed {
    std::uint32_t whole;
    std::uint32_t frac;
};

Fixed toFixed(float x, double offset, int bits) { return Fixed{lowBits(double{x} + offset, bits), fraction(x)}; }

float fromFixed(std::uint32_t whole, std::uint32_t frac, int offset) {
    return static_cast<float>(static_cast<int>(whole) - offset) + static_cast<float>(frac) / 128.0f;
}

// Zero becomes 128 and 0.5 becomes 192; the byte reaches from -1 up to 127/128.
std::uint32_t quaternionByte(float q) { return lowBits((double{q} + 1.0) * 128.0, 8); }

float quaternionFromByte(std::uint32_t byte) { return static_cast<float>(byte) / 128.0f - 1.0f; }

// The offsets shift the lowest value of each range to 0, so the whole part can travel unsigned: 14
// bits then hold -8192..8191 for x and z and -2048..14335 for y, and 9 bits hold -256..255 for
// velocities.
constexpr int kPositionXzOffset = 8192;
constexpr int kPositionYOffset = 2048;
constexpr int kVelocityOffset = 256;

// Two velocity components share a word: int in bits 0-8 and 16-24, fractions above each.
void putVelocityPair(std::uint32_t& word, float first, float second) {
    const Fixed a = toFixed(first, kVelocityOffset, 9);
    const Fixed b = toFixed(second, kVelocityOffset, 9);
    putBits32(&word, 0, 9, a.whole, 0);
    putBits32(&word, 9, 7, a.frac, 0);
    putBits32(&word, 16, 9, b.whole, 0);
    putBits32(&word, 25, 7, b.frac, 0);
}

// The component starts at the given bit, 0 or 16, with its fraction nine bits higher.
float velocityAt(std::uint32_t word, int bit) {
    std::uint32_t whole = 0;
    std::uint32_t frac = 0;
    putBits32(&whole, 0, 9, word, bit);
    putBits32(&frac, 0, 7, word, bit + 9);
    return fromFixed(whole, frac, kVelocityOffset);
}

}  // namespace

void PosDataMsg::writeFields(std::span<std::uint8_t> out) const {
    TimeStampMsg::writeFields(out);
    out[5] = static_cast<std::uint8_t>(aircraftSlot);

    std::uint32_t w6 = 0;
    std::uint32_t w10 = 0;
    std::uint32_t w14 = 0;
    putVelocityPair(w6, linearVelocity.x, linearVelocity.y);
    putVelocityPair(w10, linearVelocity.z, angularVelocity.x);
    putVelocityPair(w14, angularVelocity.y, angularVelocity.z);

    std::uint32_t w18 = 0;
    putBits32(&w18, 0, 8, quaternionByte(orientation.x), 0);
    putBits32(&w18, 8, 8, quaternionByte(orientation.y), 0);
    putBits32(&w18, 16, 8, quaternionByte(orientation.z), 0);
    putBits32(&w18, 24, 8, quaternionByte(orientation.w), 0);

    const Fixed px = toFixed(position.x, kPositionXzOffset, 14);
    const Fixed py = toFixed(position.y, kPositionYOffset, 14);
    const Fixed pz = toFixed(position.z, kPositionXzOffset, 14);
    std::uint32_t w22 = 0;
    std::uint32_t w26 = 0;
    putBits32(&w22, 0, 14, px.whole, 0);
    putBits32(&w22, 14, 7, px.frac, 0);
    // Only 11 bits are left in this word, so the 14-bit whole part of y is split and its upper 3
    // bits open the next word. For y = 1000.5 the whole part is 3048: 1000 goes here and 1 goes
    // there, with a fraction of 64.
    putBits32(&w22, 21, 11, py.whole, 0);
    putBits32(&w26, 0, 3, py.whole, 11);
    putBits32(&w26, 3, 7, py.frac, 0);
    putBits32(&w26, 10, 14, pz.whole, 0);
    putBits32(&w26, 24, 7, pz.frac, 0);

    storeWord(out, 6, w6);
    storeWord(out, 10, w10);
    storeWord(out, 14, w14);
    storeWord(out, 18, w18);
    storeWord(out, 22, w22);
    storeWord(out, 26, w26);
}

bool PosDataMsg::readFields(std::span<const std::uint8_t> block) {
    (void)TimeStampMsg::readFields(block);
    aircraftSlot = static_cast<std::int8_t>(block[5]);

    const std::uint32_t w6 = loadWord(block, 6);
    const std::uint32_t w10 = loadWord(block, 10);
    const std::uint32_t w14 = loadWord(block, 14);
    linearVelocity = {velocityAt(w6, 0), velocityAt(w6, 16), velocityAt(w10, 0)};
    angularVelocity = {velocityAt(w10, 16), velocityAt(w14, 0), velocityAt(w14, 16)};

    const std::uint32_t w18 = loadWord(block, 18);
    orientation = {quaternionFromByte(w18 & 0xFFu), quaternionFromByte((w18 >> 8) & 0xFFu),
                   quaternionFromByte((w18 >> 16) & 0xFFu), quaternionFromByte(w18 >> 24)};

    const std::uint32_t w22 = loadWord(block, 22);
    const std::uint32_t w26 = loadWord(block, 26);
    std::uint32_t pxWhole = 0, pxFrac = 0, pyWhole = 0, pyFrac = 0, pzWhole = 0, pzFrac = 0;
    putBits32(&pxWhole, 0, 14, w22, 0);
    putBits32(&pxFrac, 0, 7, w22, 14);
    putBits32(&pyWhole, 0, 11, w22, 21);
    putBits32(&pyWhole, 11, 3, w26, 0);
    putBits32(&pyFrac, 0, 7, w26, 3);
    putBits32(&pzWhole, 0, 14, w26, 10);
    putBits32(&pzFrac, 0, 7, w26, 24);
    position = {fromFixed(pxWhole, pxFrac, kPositionXzOffset), fromFixed(pyWhole, pyFrac, kPositionYOffset),
                fromFixed(pzWhole, pzFrac, kPositionXzOffset)};
    // Every bit pattern gives finite floats, so only the slot can refuse the message here; byte
    // 255 reads as -1 and fails. The fields have already been overwritten by then.
    return aircraftSlot >= 0 && aircraftSlot < kMaxPlayers;
}

void PosDataMsg::describe(std::span<char> text) const {
    if (text.empty()) {
        return;
    }
    std::snprintf(text.data(), text.size(),
                  "NetMsg (P%d, T%d): Pos Data (Plane %d):\nPx:%.2f  Py:%.2f  Pz:%.2f\n"
                  "Qw:%.2f  Qx:%.2f  Qy:%.2f  Qz:%.2f\nVx:%.2f  Vy:%.2f  Vz:%.2f\nAx:%.2f  Ay:%.2f  Az:%.2f\n",
                  slot, time, aircraftSlot, double{position.x}, double{position.y}, double{position.z},
                  double{orientation.w}, double{orientation.x}, double{orientation.y}, double{orientation.z},
                  double{linearVelocity.x}, double{linearVelocity.y}, double{linearVelocity.z},
                  double{angularVelocity.x}, double{angularVelocity.y}, double{angularVelocity.z});
}

}  // namespace net
