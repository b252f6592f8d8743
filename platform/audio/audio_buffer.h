#pragma once
// A secondary buffer: one sound's samples with its own playback state. The samples
// are held as a CPU copy that lock hands out whole and unlock passes on to playback;
// a new buffer is silent (zero-filled for 16-bit, mid-level for 8-bit), so nothing
// uninitialised is ever played. Stopping keeps the play position; playing again
// continues from it, and a buffer that plays to its end starts again at 0.
// A 3-D buffer is mono and placed in the world; a flat one is played with a pan.
// Every setter checks its value and leaves the buffer unchanged on an error.
// Created by an AudioDevice; main thread only.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/audio/audio_types.h"

namespace audio {

class AudioBuffer {
public:
    virtual ~AudioBuffer() = default;
    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;

    [[nodiscard]] const WaveFormat& format() const { return desc.format; }
    [[nodiscard]] std::uint32_t flags() const { return desc.flags; }
    [[nodiscard]] std::uint32_t sizeBytes() const { return desc.bufferBytes; }
    [[nodiscard]] bool is3D() const { return (desc.flags & kCtrl3D) != 0; }

    // The whole buffer. Writes reach playback at unlock.
    [[nodiscard]] std::span<std::uint8_t> lock() { return samples; }
    [[nodiscard]] std::span<const std::uint8_t> data() const { return samples; }
    [[nodiscard]] Status unlock();

    // Plays from the current position; a buffer that is playing keeps its position
    // and only takes the new looping choice.
    [[nodiscard]] Status play(bool looping);
    [[nodiscard]] Status stop();
    [[nodiscard]] std::uint32_t status() const;
    [[nodiscard]] bool isPlaying() const { return (status() & kStatusPlaying) != 0; }

    // Byte offset of the play position, rounded down to whole sample frames.
    [[nodiscard]] Status setCurrentPosition(std::uint32_t byteOffset);
    [[nodiscard]] std::uint32_t currentPosition() const;

    [[nodiscard]] Status setVolume(std::int32_t hundredthsDb);
    [[nodiscard]] std::int32_t volume() const { return volume_; }
    [[nodiscard]] Status setPan(std::int32_t pan);
    [[nodiscard]] std::int32_t pan() const { return pan_; }
    // 0 plays at the buffer's own rate; otherwise 100..100000 Hz.
    [[nodiscard]] Status setFrequency(std::uint32_t hz);
    [[nodiscard]] std::uint32_t frequency() const;

    // 3-D buffers only; applied at once.
    [[nodiscard]] Status setPosition(const Vec3& positionM);
    [[nodiscard]] Status setVelocity(const Vec3& velocityMPerS);
    [[nodiscard]] const Vec3& position() const { return position_; }
    [[nodiscard]] const Vec3& velocity() const { return velocity_; }

protected:
    explicit AudioBuffer(const BufferDesc& desc);

    [[nodiscard]] std::uint32_t frameCount() const { return desc.bufferBytes / desc.format.blockAlign; }
    [[nodiscard]] float pitch() const;

    // The backend's share. Each is called only with values already checked.
    [[nodiscard]] virtual Status uploadSamples() = 0;
    [[nodiscard]] virtual Status startPlayback(bool looping) = 0;
    virtual void setLooping(bool looping) = 0;
    [[nodiscard]] virtual Status pausePlayback() = 0;
    [[nodiscard]] virtual bool playbackRunning() const = 0;
    [[nodiscard]] virtual Status seekFrame(std::uint32_t frame) = 0;
    [[nodiscard]] virtual std::uint32_t playFrame() const = 0;
    virtual void applyGain(float gain) = 0;
    [[nodiscard]] virtual Status applyPan(ChannelGains gains) = 0;
    virtual void applyPitch(float pitch) = 0;
    virtual void applyPosition(const Vec3& positionM) = 0;
    virtual void applyVelocity(const Vec3& velocityMPerS) = 0;

private:
    [[nodiscard]] Status require(std::uint32_t control) const;

    BufferDesc desc;
    std::vector<std::uint8_t> samples;
    bool looping = false;
    std::int32_t volume_ = kVolumeMax;
    std::int32_t pan_ = 0;
    std::uint32_t frequency_ = 0;
    Vec3 position_;
    Vec3 velocity_;
};

}  // namespace audio
