#pragma once
// The audio device of tests and of machines without sound output: it keeps every
// buffer's samples and settings and plays nothing. A playing buffer stays playing
// until it is stopped or a test ends it with finishPlayback. A test can make open fail
// to drive the no-sound paths.

#include <memory>
#include <vector>

#include "platform/audio/audio_device.h"

namespace audio {

class NullAudioBuffer : public AudioBuffer {
public:
    explicit NullAudioBuffer(const BufferDesc& desc) : AudioBuffer(desc) {}

    // What playback holds: the samples as of the last unlock (empty before it).
    [[nodiscard]] const std::vector<std::uint8_t>& uploaded() const { return uploadedSamples; }
    [[nodiscard]] float gain() const { return gain_; }
    [[nodiscard]] ChannelGains channelGains() const { return channelGains_; }
    [[nodiscard]] float playbackPitch() const { return pitch_; }
    // As a one-shot that has played to its end: stopped, position back at 0.
    void finishPlayback();

protected:
    Status uploadSamples() override;
    Status startPlayback(bool looping) override;
    void setLooping(bool) override {}
    Status pausePlayback() override;
    bool playbackRunning() const override { return running; }
    Status seekFrame(std::uint32_t frame) override;
    std::uint32_t playFrame() const override { return frame; }
    void applyGain(float gain) override { gain_ = gain; }
    Status applyPan(ChannelGains gains) override;
    void applyPitch(float pitch) override { pitch_ = pitch; }
    void applyPosition(const Vec3&) override {}
    void applyVelocity(const Vec3&) override {}

private:
    std::vector<std::uint8_t> uploadedSamples;
    bool running = false;
    std::uint32_t frame = 0;
    float gain_ = 1.0f;
    ChannelGains channelGains_;
    float pitch_ = 1.0f;
};

class NullListener : public Listener {
protected:
    void applyPosition(const Vec3&) override {}
    void applyVelocity(const Vec3&) override {}
    void applyOrientation(const Vec3&, const Vec3&) override {}
    void applyRolloffFactor(float) override {}
};

class NullAudioDevice : public AudioDevice {
public:
    NullAudioDevice() = default;
    // open answers `openResult`; a failure leaves the device closed.
    explicit NullAudioDevice(Status openResult) : openResult(openResult) {}

    Status open() override;
    bool isOpen() const override { return opened; }
    Status setPrimaryFormat(const WaveFormat& format) override;
    [[nodiscard]] const WaveFormat& mixFormat() const { return mix; }
    Listener* listener() override { return opened ? &listener_ : nullptr; }

protected:
    Status newBuffer(const BufferDesc& desc, std::unique_ptr<AudioBuffer>& out) override;

private:
    Status openResult = S_OK;
    bool opened = false;
    WaveFormat mix = primaryFormat();
    NullListener listener_;
};

}  // namespace audio
