// The system's sound settings heard through OpenAL Soft's loopback output.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/sound/sound.h"
#include "engine/sound/sound_3d.h"
#include "engine/sound/sound_system.h"
#include "engine/sound/wave_file.h"
#include "sound_fixtures.h"
#include "tests/support/loopback_sound_system.h"
#include "tests/support/temp_folder.h"

namespace {

// The tone's period in sample frames. The frequency test divides the frames it mixes by this to
// get the expected count of upward crossings: 11025 / 50 = 220 in whole numbers.
constexpr int kPeriodFrames = 50;

// SetUp fills both system and device, and the fixture frees only system. Sounds are locals of the
// test bodies, so they are destroyed before the system they were loaded into.
class SoundLoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure inside a helper returns only from that helper. The macro makes SetUp
        // return too, so no test runs with a null device.
        ASSERT_NO_FATAL_FAILURE(testsupport::startLoopbackSoundSystem(system, device));
        folder.write("tone.wav", soundtest::asText(sound::encodeWave(soundtest::sine(1, 16, 22050, kPeriodFrames))));
    }

    std::vector<float> mix(std::size_t frames) { return testsupport::mixLoopback(*device, frames); }

    // RMS of the left channel once OpenAL's gain ramps have settled.
    double level() { return testsupport::channelRms(testsupport::settledMix(*device, 4410), 0); }

    testsupport::TempFolder folder;
    sys::ContentFolder content{folder.path()};
    audio::OpenAlAudioDevice* device = nullptr;
    std::unique_ptr<sound::SoundSystem> system;
};

TEST_F(SoundLoopbackTest, Volume80IsATenthOfTheLevelOfVolume100) {
    sound::Sound s;
    ASSERT_EQ(s.load("tone.wav", system.get(), content), S_OK);
    s.playSoundLoop();
    const double full = level();
    // A silent mix would make the ratio below meaningless, so the test stops here.
    ASSERT_GT(full, 0.1);
    s.setSoundVolume(80);
    // Volume 80 is -2000 hundredths of a decibel, or -20 dB, and 10^(-20/20) = 0.1.
    EXPECT_NEAR(level() / full, 0.1, 0.002);
}

TEST_F(SoundLoopbackTest, MonoSound51MetresAwayPlaysAtHalfLevel) {
    sound::Sound3D s;
    ASSERT_EQ(s.load("tone.wav", system.get(), content), S_OK);
    ASSERT_EQ(s.setPosition({0, 0, 1}), S_OK);
    s.playSoundLoop();
    const double near = level();
    ASSERT_GT(near, 0.01);
    ASSERT_EQ(s.setPosition({0, 0, 51}), S_OK);
    EXPECT_NEAR(level() / near, 0.5, 0.005);  // 1 / (1 + 0.02 x 50)

    // 51 - 50 leaves one metre again, the distance at which near was measured.
    ASSERT_EQ(system->setListenerPosition({0, 0, 50}), S_OK);
    EXPECT_NEAR(level() / near, 1.0, 0.01) << "the distance is to the listener";
}

TEST_F(SoundLoopbackTest, DoublingTheFrequencyHalvesThePeriod) {
    sound::Sound s;
    ASSERT_EQ(s.load("tone.wav", system.get(), content), S_OK);
    s.playSoundLoop();
    // These frames are thrown away so that the count starts in the steady tone.
    mix(1024);
    const int own = testsupport::upwardZeroCrossings(mix(11025));
    EXPECT_NEAR(own, 11025 / kPeriodFrames, 1);
    ASSERT_EQ(s.setFrequency(44100), S_OK);
    mix(1024);
    EXPECT_NEAR(testsupport::upwardZeroCrossings(mix(11025)), 2 * own, 1);
}

}  // namespace
