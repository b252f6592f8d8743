/*
 * Validates and builds wave formats and turns logarithmic volume and pan settings into linear
 * channel gains. The functions keep no state; the primary format check builds on the general one,
 * and pan reuses the volume conversion.
 */
#include "platform/audio/audio_types.h"

#include <cmath>

namespace audio {

Status checkWaveFormat(const WaveFormat& format) {
    const bool pcm = format.formatTag == kFormatPcm;
    const bool channelsOk = format.channels == 1 || format.channels == 2;
    const bool bitsOk = format.bitsPerSample == 8 || format.bitsPerSample == 16;
    if (!pcm || !channelsOk || !bitsOk) {
        return DSERR_BADFORMAT;
    }
    // Both factors are already known good here, so 16-bit stereo must give 2 x (16 / 8) = 4.
    // avgBytesPerSec is not compared.
    if (format.blockAlign != format.channels * (format.bitsPerSample / 8)) {
        return DSERR_BADFORMAT;
    }
    if (format.samplesPerSec < kMinFrequencyHz || format.samplesPerSec > kMaxFrequencyHz) {
        return DSERR_BADFORMAT;
    }
    return S_OK;
}

// Fills the derived fields without validating the arguments; checkWaveFormat does that.
WaveFormat pcmFormat(std::uint16_t channels, std::uint16_t bitsPerSample, std::uint32_t samplesPerSec) {
    WaveFormat format;
    format.formatTag = kFormatPcm;
    format.channels = channels;
    format.samplesPerSec = samplesPerSec;
    format.bitsPerSample = bitsPerSample;
    format.blockAlign = static_cast<std::uint16_t>(channels * (bitsPerSample / 8));
    format.avgBytesPerSec = samplesPerSec * format.blockAlign;
    return format;
}

WaveFormat primaryFormat() { return pcmFormat(2, 16, 22050); }

Status checkPrimaryFormat(const WaveFormat& format) {
    if (const Status s = checkWaveFormat(format); failed(s)) {
        return s;
    }
    return format.channels == 2 && format.bitsPerSample == 16 ? S_OK : DSERR_BADFORMAT;
}

float gainFromHundredthsDb(std::int32_t hundredthsDb) {
    if (hundredthsDb <= kVolumeMin) {
        return 0.0f;
    }
    if (hundredthsDb >= 0) {
        return 1.0f;
    }
    // Amplitude falls tenfold per 20 dB, which is 2000 hundredths: -2000 gives 10^-1 = 0.1, and
    // -600 gives about 0.5.
    return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

// A pan of -600 leaves left at 1 and drops right to about 0.5; 0 leaves both at 1.
ChannelGains gainsFromPan(std::int32_t pan) {
    ChannelGains gains;
    if (pan < 0) {
        gains.right = gainFromHundredthsDb(pan);
    } else if (pan > 0) {
        gains.left = gainFromHundredthsDb(-pan);
    }
    return gains;
}

bool isFinite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace audio
