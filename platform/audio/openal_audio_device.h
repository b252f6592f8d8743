#pragma once
// The audio device on OpenAL Soft. It mixes in stereo at the primary rate (22050 Hz)
// with HRTF off, so what the system sets is what is heard: flat buffers go straight
// to the left and right channels with their pan, 3-D buffers are placed around the
// listener with inverse-distance-clamped attenuation. The world's left-handed frame
// is turned into OpenAL's right-handed one by negating z.
// The loopback output mixes only when asked (render), with no sound card: tests use
// it to check levels and pitch from the samples themselves.

#include <cstdint>
#include <memory>
#include <span>

#include "platform/audio/audio_device.h"

namespace audio {

namespace openal_detail {
struct AlContext;
class OpenAlListener;
}  // namespace openal_detail

class OpenAlAudioDevice : public AudioDevice {
public:
    enum class Output { System, Loopback };

    explicit OpenAlAudioDevice(Output output = Output::System);
    ~OpenAlAudioDevice() override;

    // DSERR_NODRIVER when no output device or context can be made.
    Status open() override;
    bool isOpen() const override;
    // Changes the mixing rate where OpenAL Soft can reset the device; otherwise the
    // device keeps the rate it opened with and the call still succeeds.
    Status setPrimaryFormat(const WaveFormat& format) override;
    Listener* listener() override;

    [[nodiscard]] std::uint32_t mixingRateHz() const;

    // Loopback only: mixes the next frames into `interleavedStereo` (left, right, ...).
    // DSERR_UNINITIALIZED unless an open loopback device.
    [[nodiscard]] Status render(std::span<float> interleavedStereo);

protected:
    Status newBuffer(const BufferDesc& desc, std::unique_ptr<AudioBuffer>& out) override;

private:
    Output output;
    std::shared_ptr<openal_detail::AlContext> context;
    std::unique_ptr<openal_detail::OpenAlListener> listener_;
};

}  // namespace audio
