#pragma once
// The one owner of the audio device and its 3-D listener. Created with the device it
// will drive and started by initSoundSystem; a system whose start failed is deleted
// and the program runs without sound. Sounds and their buffers may outlive it.
// Main thread only.

#include <memory>
#include <string_view>

#include "engine/sys/content_path.h"
#include "platform/audio/audio_device.h"
#include "platform/d3dx/math.h"

namespace sound {

// Far sounds fade slowly: at rolloff 0.02 a sound 51 m away plays at half level.
inline constexpr float kListenerRolloff = 0.02f;

class SoundSystem {
public:
    explicit SoundSystem(std::unique_ptr<audio::AudioDevice> device);
    ~SoundSystem();
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    // Opens the device, sets the primary format (22050 Hz, 16-bit stereo; its result
    // does not count) and the listener's rolloff. 0, or the failing device status.
    [[nodiscard]] Status initSoundSystem();
    [[nodiscard]] bool isStarted() const { return listener != nullptr; }

    // Reads `fileName` from `folder` into a new secondary buffer (3-D when asked: mono
    // only). E_FAIL for a file that cannot be read or decoded, DSERR_BADFORMAT for a
    // format that cannot be played there, DSERR_UNINITIALIZED before the start.
    [[nodiscard]] Status createSoundBuffer(const sys::ContentFolder& folder, std::string_view fileName,
                                           std::unique_ptr<audio::AudioBuffer>& out, bool is3D);

    // A buffer from a description, silent until written (a song's joined stream).
    [[nodiscard]] Status createBuffer(const audio::BufferDesc& desc, std::unique_ptr<audio::AudioBuffer>& out);

    // The listener, in world coordinates, each applied at once; DSERR_UNINITIALIZED
    // before the start.
    [[nodiscard]] Status setListenerPosition(const d3dx::Vector3& positionM);
    [[nodiscard]] Status setListenerOrientation(const d3dx::Vector3& front, const d3dx::Vector3& top);
    [[nodiscard]] Status setListenerVelocity(const d3dx::Vector3& velocityMPerS);

    [[nodiscard]] audio::AudioDevice& audioDevice() { return *device; }

private:
    std::unique_ptr<audio::AudioDevice> device;
    audio::Listener* listener = nullptr;
};

[[nodiscard]] inline audio::Vec3 toAudio(const d3dx::Vector3& v) { return {v.x, v.y, v.z}; }

}  // namespace sound
