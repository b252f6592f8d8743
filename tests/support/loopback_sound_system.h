#pragma once
// A sound system heard through OpenAL Soft's loopback output. Include only where the test
// links engine_sound and platform_audio_openal.

#include <gtest/gtest.h>

#include <memory>

#include "engine/sound/sound_system.h"
#include "platform/audio/openal_audio_device.h"
#include "tests/support/openal_loopback.h"

namespace testsupport {

// Starts a sound system on a new loopback device, which the system owns and `device`
// names for mixing; a failure fails the test.
inline void startLoopbackSoundSystem(std::unique_ptr<sound::SoundSystem>& system, audio::OpenAlAudioDevice*& device) {
    auto loopback = std::make_unique<audio::OpenAlAudioDevice>(audio::OpenAlAudioDevice::Output::Loopback);
    device = loopback.get();
    system = std::make_unique<sound::SoundSystem>(std::move(loopback));
    ASSERT_EQ(system->initSoundSystem(), S_OK);
}

}  // namespace testsupport
