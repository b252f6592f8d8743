/*
 * Guards the calls on sounds so that callers need no checks of their own: a missing sound system
 * or an empty sound turns loading, playing and stopping into quiet no-ops. The sound system itself
 * is started here too, and its failure ends in a warning and a null pointer, which a SoundContext
 * can carry.
 */
#include "engine/sound/sound_calls.h"

#include "platform/base/log.h"

namespace sound {

void loadSound(const SoundContext& context, std::unique_ptr<Sound>& place, std::string_view fileName, int volume) {
    if (place || context.system == nullptr) {
        return;
    }
    auto loaded = std::make_unique<Sound>();
    if (failed(loaded->load(fileName, context.system, context.soundsFolder))) {
        return;
    }
    loaded->setSoundVolume(volume);
    place = std::move(loaded);
}

void playSound(const SoundContext& context, Sound* sound) {
    if (context.soundOn && context.system != nullptr && sound != nullptr) {
        sound->playSoundOnce();
    }
}

void playSoundLooped(const SoundContext& context, Sound* sound) {
    if (context.soundOn && context.system != nullptr && sound != nullptr) {
        sound->playSoundLoop();
    }
}

void stopSound(const SoundContext& context, Sound* sound) {
    // The sound switch is left out of this test so that a sound begun before it was turned off can
    // still be stopped.
    if (context.system != nullptr && sound != nullptr) {
        sound->stopSoundBuffer();
        sound->rewindSound();
    }
}

std::unique_ptr<SoundSystem> startSoundSystem(std::unique_ptr<audio::AudioDevice> device, Status& status) {
    auto system = std::make_unique<SoundSystem>(std::move(device));
    status = system->initSoundSystem();
    if (failed(status)) {
        qxlog::write(qxlog::Level::Warning, "sound", "sound cannot start (%s); running without sound",
                     statusText(status));
        // Leaving here destroys the system together with the device it took over.
        return nullptr;
    }
    return system;
}

}  // namespace sound
