#pragma once
// One sound file in its own secondary buffer, played flat with a volume (0..100) and
// a pan. Created empty, loaded once, then played, stopped and rewound any number of
// times; every operation on a sound without a buffer does nothing. The volume fade
// moves the volume linearly over a time that the caller advances frame by frame.
// Owned by whoever loaded it; main thread only.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "engine/sys/content_path.h"
#include "platform/audio/audio_buffer.h"

namespace sound {

class SoundSystem;

class Sound {
public:
    Sound() = default;
    virtual ~Sound() = default;
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // p in -100 (left) .. 100 (right); DSERR_UNINITIALIZED without a buffer.
    [[nodiscard]] virtual Status setPan(int pan);
    // Reads `fileName` from `folder`: 0, DSERR_UNINITIALIZED without a sound system,
    // else the failing status (E_FAIL for a file that cannot be read).
    [[nodiscard]] virtual Status load(std::string_view fileName, SoundSystem* system, const sys::ContentFolder& folder);

    void playSoundOnce();
    void playSoundLoop();
    void stopSoundBuffer();
    void rewindSound();
    [[nodiscard]] bool isSoundPlaying() const;

    // v in 0..100 (clamped): (v - 100) x 100 hundredths of a decibel, so 100 is the
    // sound as recorded and 0 is silence. Kept even without a buffer.
    void setSoundVolume(int volume);
    [[nodiscard]] int soundVolume() const { return volume; }

    // 0 plays at the file's own rate, otherwise 100..100000 Hz; the buffer's status.
    [[nodiscard]] Status setFrequency(std::uint32_t hz);

    // Sets `from` at once; a duration of 0 or less sets `to` at once and ends the fade.
    void startVolumeFade(int from, int to, int durationMs);
    // Advances the fade; the call that passes its end sets the end volume once.
    void updateVolumeFade(int elapsedMs);
    [[nodiscard]] bool isFadeFinished() const { return fade.finished; }

    // The buffer itself, for those that build sounds from others (songs).
    [[nodiscard]] bool hasBuffer() const { return buffer != nullptr; }
    [[nodiscard]] const audio::WaveFormat* waveFormat() const;
    [[nodiscard]] std::uint32_t bufferBytes() const;
    // The whole buffer; empty without one. Writes reach playback at unlockBuffer.
    [[nodiscard]] std::span<std::uint8_t> lockBuffer();
    [[nodiscard]] Status unlockBuffer();
    // Replaces the buffer with a new, silent one made from `desc`.
    [[nodiscard]] Status createBuffer(SoundSystem* system, const audio::BufferDesc& desc);
    [[nodiscard]] audio::AudioBuffer* audioBuffer() { return buffer.get(); }

protected:
    [[nodiscard]] Status loadBuffer(std::string_view fileName, SoundSystem* system, const sys::ContentFolder& folder,
                                    bool is3D);

    std::unique_ptr<audio::AudioBuffer> buffer;

private:
    struct Fade {
        int start = 0;
        int end = 0;
        int elapsedMs = 0;
        int durationMs = 0;
        bool finished = false;
    };

    void finishFade();

    int volume = 100;
    Fade fade;
};

}  // namespace sound
