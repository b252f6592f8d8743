#pragma once
// The vocabulary of the audio device: wave formats, buffer descriptions and their
// flags, in the numbering the system's code stores and passes around (a song's
// stream description carries the flags 0xE0). Volumes and pans are hundredths of a
// decibel, frequencies hertz, positions metres in the world's left-handed frame.

#include <cstdint>

#include "platform/base/status.h"

namespace audio {

// A buffer asked for a control it was not created with.
inline constexpr Status DSERR_CONTROLUNAVAIL = status_detail::code(0x8878001Eu);

inline constexpr std::uint16_t kFormatPcm = 1;

// The fields of a PCM wave format; the readers fill it from either file layout.
struct WaveFormat {
    std::uint16_t formatTag = kFormatPcm;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSec = 0;
    std::uint32_t avgBytesPerSec = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;

    friend bool operator==(const WaveFormat&, const WaveFormat&) = default;
};

inline constexpr std::uint32_t kMinFrequencyHz = 100;
inline constexpr std::uint32_t kMaxFrequencyHz = 100000;

// PCM, 1 or 2 channels, 8 or 16 bits, a block alignment that matches them and a rate
// of 100..100000 Hz: S_OK, else DSERR_BADFORMAT.
[[nodiscard]] Status checkWaveFormat(const WaveFormat& format);

// A PCM format with its block alignment and byte rate worked out.
[[nodiscard]] WaveFormat pcmFormat(std::uint16_t channels, std::uint16_t bitsPerSample, std::uint32_t samplesPerSec);

// The format of the mixing output the system sets up: 22050 Hz, 16-bit stereo.
[[nodiscard]] WaveFormat primaryFormat();
// A mixing format a device accepts: a usable wave format of 16-bit stereo.
[[nodiscard]] Status checkPrimaryFormat(const WaveFormat& format);

enum BufferFlag : std::uint32_t {
    kPrimaryBuffer = 0x01,
    kCtrl3D = 0x10,
    kCtrlFrequency = 0x20,
    kCtrlPan = 0x40,
    kCtrlVolume = 0x80,
};

// A secondary buffer to create: its controls, its size in bytes and its format.
struct BufferDesc {
    std::uint32_t flags = 0;
    std::uint32_t bufferBytes = 0;
    WaveFormat format;
};

// Largest buffer a device creates; content sounds are far smaller.
inline constexpr std::uint32_t kMaxBufferBytes = 64u * 1024u * 1024u;

enum BufferStatus : std::uint32_t {
    kStatusPlaying = 0x01,
    kStatusLooping = 0x04,
};

inline constexpr std::int32_t kVolumeMin = -10000;  // silence
inline constexpr std::int32_t kVolumeMax = 0;       // the sound as recorded
inline constexpr std::int32_t kPanLeft = -10000;
inline constexpr std::int32_t kPanRight = 10000;

// A volume in hundredths of a decibel as a linear gain; the minimum is silence.
[[nodiscard]] float gainFromHundredthsDb(std::int32_t hundredthsDb);

// Linear gains of the left and right channel for a pan: the far side is attenuated
// by the pan's size, the near side stays at full level.
struct ChannelGains {
    float left = 1.0f;
    float right = 1.0f;
};
[[nodiscard]] ChannelGains gainsFromPan(std::int32_t pan);

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    friend bool operator==(const Vec3&, const Vec3&) = default;
};

[[nodiscard]] bool isFinite(const Vec3& v);

}  // namespace audio
