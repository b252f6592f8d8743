/*
 * Checks each request against the buffer's control flags and the allowed range, remembers the
 * accepted value and passes it, converted where needed, to the virtual functions of the backend.
 * The flag test comes first, so a missing control is reported even for a bad value. Positions are
 * bytes outside and sample frames inside.
 */
#include "platform/audio/audio_buffer.h"

namespace audio {

AudioBuffer::AudioBuffer(const BufferDesc& desc)
    : desc(desc), samples(desc.bufferBytes, desc.format.bitsPerSample == 8 ? std::uint8_t{0x80} : std::uint8_t{0}) {}

Status AudioBuffer::require(std::uint32_t control) const {
    return (desc.flags & control) != 0 ? S_OK : DSERR_CONTROLUNAVAIL;
}

Status AudioBuffer::unlock() { return uploadSamples(); }

Status AudioBuffer::play(bool loop) {
    // Remembered for status, which reports looping only while playback runs.
    looping = loop;
    if (playbackRunning()) {
        setLooping(loop);
        return S_OK;
    }
    return startPlayback(loop);
}

Status AudioBuffer::stop() { return pausePlayback(); }

std::uint32_t AudioBuffer::status() const {
    if (!playbackRunning()) {
        return 0;
    }
    return kStatusPlaying | (looping ? kStatusLooping : 0u);
}

// An offset equal to the size is refused. With 4-byte frames, offset 10 seeks to frame 2, which
// currentPosition reports as 8.
Status AudioBuffer::setCurrentPosition(std::uint32_t byteOffset) {
    if (byteOffset >= desc.bufferBytes) {
        return DSERR_INVALIDPARAM;
    }
    return seekFrame(byteOffset / desc.format.blockAlign);
}

std::uint32_t AudioBuffer::currentPosition() const { return playFrame() * desc.format.blockAlign; }

Status AudioBuffer::setVolume(std::int32_t hundredthsDb) {
    if (const Status s = require(kCtrlVolume); failed(s)) {
        return s;
    }
    if (hundredthsDb < kVolumeMin || hundredthsDb > kVolumeMax) {
        return DSERR_INVALIDPARAM;
    }
    volume_ = hundredthsDb;
    applyGain(gainFromHundredthsDb(hundredthsDb));
    return S_OK;
}

Status AudioBuffer::setPan(std::int32_t pan) {
    // A 3-D buffer refuses a pan even when it has the pan flag.
    if (const Status s = require(kCtrlPan); failed(s) || is3D()) {
        return failed(s) ? s : DSERR_CONTROLUNAVAIL;
    }
    if (pan < kPanLeft || pan > kPanRight) {
        return DSERR_INVALIDPARAM;
    }
    const Status s = applyPan(gainsFromPan(pan));
    // Unlike the gain, the pan can be turned down by the backend, so it is remembered only after
    // success.
    if (succeeded(s)) {
        pan_ = pan;
    }
    return s;
}

Status AudioBuffer::setFrequency(std::uint32_t hz) {
    if (const Status s = require(kCtrlFrequency); failed(s)) {
        return s;
    }
    if (hz != 0 && (hz < kMinFrequencyHz || hz > kMaxFrequencyHz)) {
        return DSERR_INVALIDPARAM;
    }
    // Must be stored before pitch() is called, which reads it back through frequency(). For 22050
    // Hz samples, 44100 gives a pitch of 2.0 and 0 gives 1.0.
    frequency_ = hz;
    applyPitch(pitch());
    return S_OK;
}

std::uint32_t AudioBuffer::frequency() const { return frequency_ != 0 ? frequency_ : desc.format.samplesPerSec; }

float AudioBuffer::pitch() const {
    return static_cast<float>(static_cast<double>(frequency()) / desc.format.samplesPerSec);
}

Status AudioBuffer::setPosition(const Vec3& positionM) {
    if (const Status s = require(kCtrl3D); failed(s)) {
        return s;
    }
    // Refused before storing, so position() keeps the last valid place.
    if (!isFinite(positionM)) {
        return DSERR_INVALIDPARAM;
    }
    position_ = positionM;
    applyPosition(positionM);
    return S_OK;
}

Status AudioBuffer::setVelocity(const Vec3& velocityMPerS) {
    if (const Status s = require(kCtrl3D); failed(s)) {
        return s;
    }
    if (!isFinite(velocityMPerS)) {
        return DSERR_INVALIDPARAM;
    }
    velocity_ = velocityMPerS;
    applyVelocity(velocityMPerS);
    return S_OK;
}

}  // namespace audio
