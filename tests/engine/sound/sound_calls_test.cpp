/*
 * Checks the free functions that load, play and stop sounds, and the start of the sound system, on
 * an audio device that makes no noise. The calls get a context holding the sound system, an on/off
 * switch and the sounds folder; the tests vary the first two and look at the sound's buffer to see
 * what happened. The fixture starts the system, writes a small wave file into a temporary folder
 * and points its context at both. The last tests start a system directly, once with a device that
 * fails and once with one that works.
 */
#include "engine/sound/sound_calls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sound/wave_file.h"
#include "platform/audio/null_audio_device.h"
#include "platform/base/log.h"
#include "sound_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

using sound::Sound;
using sound::SoundContext;

class SoundCallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(system.initSoundSystem(), S_OK);
        // 400 mono 8-bit frames take 400 bytes, so the position 200 used below lies in the middle
        // of the sound.
        folder.write("sounds/button.wav", soundtest::asText(sound::encodeWave(soundtest::sine(1, 8, 400))));
        context = SoundContext{&system, true, sys::ContentFolder{folder.path()}.subfolder("sounds")};
    }

    // loadSound reports failure by leaving the pointer null, so callers that want to be sure must
    // check the result.
    std::unique_ptr<Sound> loaded(int volume = 100) {
        std::unique_ptr<Sound> s;
        sound::loadSound(context, s, "button.wav", volume);
        return s;
    }

    testsupport::TempFolder folder;
    sound::SoundSystem system{std::make_unique<audio::NullAudioDevice>()};
    SoundContext context;
};

TEST_F(SoundCallsTest, LoadSoundFillsOnlyAnEmptyPlaceAndSetsTheVolume) {
    auto s = loaded(60);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->soundVolume(), 60);
    // Volume 60 reaches the buffer as (60 - 100) x 100 = -4000.
    EXPECT_EQ(s->audioBuffer()->volume(), -4000);

    Sound* before = s.get();
    // The place is already filled, so neither the sound nor its volume changes, although 10 is
    // asked for.
    sound::loadSound(context, s, "button.wav", 10);
    EXPECT_EQ(s.get(), before);
    EXPECT_EQ(s->soundVolume(), 60);

    std::unique_ptr<Sound> missing;
    sound::loadSound(context, missing, "absent.wav", 60);
    EXPECT_EQ(missing, nullptr);

    std::unique_ptr<Sound> noSystem;
    // The file exists here, so the missing system is the one thing that stops the load.
    sound::loadSound(SoundContext{nullptr, true, context.soundsFolder}, noSystem, "button.wav", 60);
    EXPECT_EQ(noSystem, nullptr);
}

struct PlayCase {
    const char* name;
    bool soundOn;
    bool withSystem;
    bool plays;
};

class PlayGate : public SoundCallsTest, public ::testing::WithParamInterface<PlayCase> {};

// Loading goes through the fixture's own context, which is switched on, so both sounds exist in
// every row and the gate affects playing alone. The null sounds at the end must be ignored whether
// the gate is open or not.
TEST_P(PlayGate, PlaysOnlyWithTheSwitchOnAndASoundSystem) {
    const SoundContext gate{GetParam().withSystem ? &system : nullptr, GetParam().soundOn, context.soundsFolder};
    auto once = loaded();
    auto looped = loaded();
    sound::playSound(gate, once.get());
    sound::playSoundLooped(gate, looped.get());
    EXPECT_EQ(once->isSoundPlaying(), GetParam().plays);
    EXPECT_EQ(looped->audioBuffer()->status(),
              GetParam().plays ? audio::kStatusPlaying | audio::kStatusLooping : 0u);
    sound::playSound(gate, nullptr);
    sound::playSoundLooped(gate, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Gates, PlayGate,
                         ::testing::Values(PlayCase{"on", true, true, true}, PlayCase{"switched_off", false, true, false},
                                           PlayCase{"no_system", true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Neither a second looped call nor a plain one may rewind a sound that is playing, so the position
// set by hand stays at 200.
TEST_F(SoundCallsTest, PlayingAgainGoesOnFromWhereTheSoundIs) {
    auto s = loaded();
    sound::playSoundLooped(context, s.get());
    ASSERT_EQ(s->audioBuffer()->setCurrentPosition(200), S_OK);
    sound::playSoundLooped(context, s.get());
    sound::playSound(context, s.get());
    EXPECT_TRUE(s->isSoundPlaying());
    EXPECT_EQ(s->audioBuffer()->currentPosition(), 200u);
}

// Stopping ignores the switch, so a sound started earlier can still be silenced after sound is
// turned off. It does need the sound system: with a null one the loop keeps running.
TEST_F(SoundCallsTest, StopSoundStopsAndRewindsWhateverTheSwitch) {
    auto s = loaded();
    sound::playSoundLooped(context, s.get());
    ASSERT_EQ(s->audioBuffer()->setCurrentPosition(200), S_OK);
    sound::stopSound(SoundContext{&system, false, {}}, s.get());
    EXPECT_FALSE(s->isSoundPlaying());
    EXPECT_EQ(s->audioBuffer()->currentPosition(), 0u);

    sound::playSoundLooped(context, s.get());
    sound::stopSound(SoundContext{nullptr, true, {}}, s.get());
    EXPECT_TRUE(s->isSoundPlaying()) << "without a sound system nothing is touched";
    sound::stopSound(context, nullptr);
}

TEST(StartSoundSystem, WithoutAnAudioDeviceOnlyWarnsAndEverySoundCallIsHarmless) {
    std::vector<std::string> warnings;
    // The sink captures warnings by reference, so it must not stay installed after this test.
    auto previous = qxlog::setSink([&](qxlog::Level level, std::string_view, std::string_view text) {
        if (level == qxlog::Level::Warning) {
            warnings.emplace_back(text);
        }
    });
    Status status = S_OK;
    auto system = sound::startSoundSystem(std::make_unique<audio::NullAudioDevice>(DSERR_NODRIVER), status);
    // Put back before the checks, since a failing ASSERT leaves the test at once and would skip
    // it.
    qxlog::setSink(previous);
    EXPECT_EQ(system, nullptr);
    EXPECT_EQ(status, DSERR_NODRIVER);
    ASSERT_EQ(warnings.size(), 1u);

    testsupport::TempFolder folder;
    folder.write("button.wav", soundtest::asText(sound::encodeWave(soundtest::sine(1, 8, 400))));
    // The system is null here, and the sound stays null after the load, so the three calls at the
    // end get both at once.
    const SoundContext context{system.get(), true, sys::ContentFolder{folder.path()}};
    std::unique_ptr<Sound> s;
    sound::loadSound(context, s, "button.wav", 100);
    EXPECT_EQ(s, nullptr);
    sound::playSound(context, s.get());
    sound::playSoundLooped(context, s.get());
    sound::stopSound(context, s.get());
}

TEST(StartSoundSystem, HandsOutAStartedSystem) {
    // Starts as a failure, so S_OK below must have been written by the call.
    Status status = E_FAIL;
    auto system = sound::startSoundSystem(std::make_unique<audio::NullAudioDevice>(), status);
    EXPECT_EQ(status, S_OK);
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(system->isStarted());
}

}  // namespace
