#pragma once
// Local to the OpenAL backend: the device and context that every buffer of a device
// shares. Buffers hold it by shared pointer, so the context ends after the last of
// them, whatever order their owners go in.

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/audio_buffer.h"
#include "platform/audio/listener.h"

namespace audio::openal_detail {

class OpenAlBuffer;

struct AlContext {
    AlContext() = default;
    ~AlContext();
    AlContext(const AlContext&) = delete;
    AlContext& operator=(const AlContext&) = delete;

    // Every AL call of a device goes after this: tests may hold more than one device.
    void makeCurrent() const;

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    bool directChannels = false;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    float rolloff = 1.0f;
    // The 3-D buffers, which take the listener's rolloff when it changes.
    std::vector<OpenAlBuffer*> spatialBuffers;
};

// World (left-handed) to OpenAL (right-handed).
inline void alVector(const Vec3& v, ALfloat out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

class OpenAlBuffer : public AudioBuffer {
public:
    OpenAlBuffer(const BufferDesc& desc, std::shared_ptr<AlContext> context);
    ~OpenAlBuffer() override;

    // Call once after construction: S_OK, or E_OUTOFMEMORY when OpenAL has no source left.
    [[nodiscard]] Status init();
    void setRolloff(float rolloff);

protected:
    Status uploadSamples() override;
    Status startPlayback(bool looping) override;
    void setLooping(bool looping) override;
    Status pausePlayback() override;
    bool playbackRunning() const override;
    Status seekFrame(std::uint32_t frame) override;
    std::uint32_t playFrame() const override;
    void applyGain(float gain) override;
    Status applyPan(ChannelGains gains) override;
    void applyPitch(float pitch) override;
    void applyPosition(const Vec3& positionM) override;
    void applyVelocity(const Vec3& velocityMPerS) override;

private:
    [[nodiscard]] ALint sourceState() const;
    void attach(ALuint newBuffer);

    std::shared_ptr<AlContext> ctx;
    ALuint source = 0;
    ALuint alBuffer = 0;
    ChannelGains panGains;
    // The play position of a source that waits to start from the middle.
    std::uint32_t pendingFrame = 0;
};

class OpenAlListener : public Listener {
public:
    explicit OpenAlListener(AlContext& context) : ctx(context) {}

protected:
    void applyPosition(const Vec3& positionM) override;
    void applyVelocity(const Vec3& velocityMPerS) override;
    void applyOrientation(const Vec3& front, const Vec3& top) override;
    void applyRolloffFactor(float rolloff) override;

private:
    AlContext& ctx;
};

}  // namespace audio::openal_detail
