#pragma once
// The sound output: one per program, owned by the SoundSystem. Nothing plays before
// open succeeds; a device that cannot open reports the failure, which the system
// answers by running without sound. Buffers it hands out stay usable (and silent at
// worst) even when they outlive it. Main thread only.

#include <memory>

#include "platform/audio/audio_buffer.h"
#include "platform/audio/audio_types.h"
#include "platform/audio/listener.h"

namespace audio {

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    [[nodiscard]] virtual Status open() = 0;
    [[nodiscard]] virtual bool isOpen() const = 0;

    // The mixing format. Only PCM 16-bit stereo is accepted; the rate is the one that
    // matters, and a device that cannot change its rate keeps the one it opened with.
    [[nodiscard]] virtual Status setPrimaryFormat(const WaveFormat& format) = 0;

    // A secondary buffer for the description: DSERR_UNINITIALIZED before open,
    // DSERR_BADFORMAT for a format that cannot be played (a 3-D buffer must be mono),
    // DSERR_INVALIDPARAM for a size below one sample frame or above kMaxBufferBytes
    // or for the primary-buffer flag. `out` is set only on success.
    [[nodiscard]] Status createBuffer(const BufferDesc& desc, std::unique_ptr<AudioBuffer>& out);

    // None before open.
    [[nodiscard]] virtual Listener* listener() = 0;

protected:
    AudioDevice() = default;
    [[nodiscard]] virtual Status newBuffer(const BufferDesc& desc, std::unique_ptr<AudioBuffer>& out) = 0;
};

// Checks a description the way createBuffer does.
[[nodiscard]] Status checkBufferDesc(const BufferDesc& desc);

}  // namespace audio
