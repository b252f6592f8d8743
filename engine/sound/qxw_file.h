#pragma once
// The program's own sound files (".qxw"), little-endian:
//   0  u16 format tag    2  u16 channels        4  u32 samples per second
//   8  u16 bits/sample  10  u16 block alignment 12  u32 average bytes per second
//  16  u32 n            20  n sample bytes, each stored through qxwTransformByte
// A file whose sample bytes stop early is cut to what it holds.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/sound/sound_data.h"
#include "platform/base/status.h"

namespace sound {

inline constexpr std::size_t kQxwHeaderBytes = 20;

// The fixed transform of sample bytes: nibbles swapped, then 0x66 mixed in. It is its
// own inverse, so one function writes and reads.
[[nodiscard]] constexpr std::uint8_t qxwTransformByte(std::uint8_t b) {
    return static_cast<std::uint8_t>(((b << 4) | (b >> 4)) ^ 0x66);
}

// S_OK and `out` filled; E_FAIL for a header cut short or less than one sample frame;
// DSERR_BADFORMAT for a format that cannot be played. `out` is unchanged on failure.
[[nodiscard]] Status decodeQxw(std::span<const std::uint8_t> bytes, SoundData& out);

[[nodiscard]] std::vector<std::uint8_t> encodeQxw(const SoundData& sound);

}  // namespace sound
