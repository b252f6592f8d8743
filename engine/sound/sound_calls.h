#pragma once
// The program's small sound functions. What they read of the settings (the sound
// switch) and where the sounds lie come in as a SoundContext, which the application
// fills from its settings and start folder. Main thread only.

#include <memory>
#include <string_view>

#include "engine/sound/sound.h"
#include "engine/sound/sound_system.h"
#include "engine/sys/content_path.h"

namespace sound {

struct SoundContext {
    SoundSystem* system = nullptr;    // none when sound could not start
    bool soundOn = false;             // the "Sound" setting
    sys::ContentFolder soundsFolder;  // "sounds" below the start folder
};

// Fills an empty `place` with `fileName` loaded from the sounds folder and set to
// `volume` (0..100); a sound that fails to load leaves the place empty. Nothing
// without a sound system or when the place holds a sound already.
void loadSound(const SoundContext& context, std::unique_ptr<Sound>& place, std::string_view fileName, int volume);

// Once, or looped, from where the sound stands; a playing sound goes on. Only with the
// sound switch on, a sound system and a sound.
void playSound(const SoundContext& context, Sound* sound);
void playSoundLooped(const SoundContext& context, Sound* sound);

// Stops the sound and rewinds it, whatever the sound switch; needs a sound system.
void stopSound(const SoundContext& context, Sound* sound);

// Makes and starts the sound system on `device`. When it cannot start, `status` says
// why and nothing is handed out: the program warns and goes on without sound.
[[nodiscard]] std::unique_ptr<SoundSystem> startSoundSystem(std::unique_ptr<audio::AudioDevice> device,
                                                            Status& status);

}  // namespace sound
