/*
 * Checks how a part's sound turns a range and a ratio into a playing frequency, at three depths.
 * The first tests use a `PartSound` with no buffer and look at the arithmetic alone. The next load
 * a short sine file through a sound system on a null device and read back what reached the buffer.
 * The last play the tone through a loopback device and count its periods in the mix, so the pitch
 * is measured and not just the number handed over. In both fixtures the system must be started and
 * the file loaded before a test touches the buffer.
 */
#include "flight/body/part_sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/sound/sound_system.h"
#include "engine/sound/wave_file.h"
#include "platform/audio/null_audio_device.h"
#include "tests/engine/sound/sound_fixtures.h"
#include "tests/support/loopback_sound_system.h"
#include "tests/support/temp_folder.h"

namespace {

using flight::PartSound;

constexpr int kPeriodFrames = 50;  // 441 Hz at the file's 22050 Hz
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();

// The expected `frequency` is minHz plus the whole part of ratio x (maxHz - minHz). For 10000 to
// 25000 at 0.5 that is 10000 + 7500 = 17500.
struct RatioCase {
    const char* name;
    std::int32_t minHz;
    std::int32_t maxHz;
    float ratio;
    std::int32_t frequency;
};

// GoogleTest finds this by the argument's type and prints the name in a failure instead of the
// struct's raw bytes.
void PrintTo(const RatioCase& c, std::ostream* os) { *os << c.name; }

class PartSoundRatioTest : public ::testing::TestWithParam<RatioCase> {};

TEST_P(PartSoundRatioTest, FrequencyIsTheLowEndPlusTheTruncatedShareOfTheRange) {
    const RatioCase& c = GetParam();
    PartSound s;
    // Rows with the default range skip the call, so they test the range a new object already has.
    if (c.minHz != flight::kPartSoundMinFrequencyHz || c.maxHz != flight::kPartSoundMaxFrequencyHz) {
        s.setFrequencyRange(c.minHz, c.maxHz);
        EXPECT_EQ(s.frequency(), c.minHz) << "a new range starts at its low end";
    }
    s.setFrequencyRatio(c.ratio);
    EXPECT_EQ(s.frequency(), c.frequency);
}

// The ratio is not held to 0..1: 1.2 x 15000 = 18000 gives 28000. A share of -0.178 Hz truncates
// to 0, so the result stays 200 and does not fall to 199. In the widest range the difference
// itself exceeds 32 bits and saturates at kMax32, and kMin32 + kMax32 = -1.
INSTANTIATE_TEST_SUITE_P(
    Ranges, PartSoundRatioTest,
    ::testing::Values(RatioCase{"default_ratio_0", 200, 18000, 0.0f, 200},
                      RatioCase{"default_ratio_1", 200, 18000, 1.0f, 18000},
                      RatioCase{"fraction_of_a_hertz_is_dropped", 200, 18000, 0.00001f, 200},
                      RatioCase{"engine_at_half_speed", 10000, 25000, 0.5f, 17500},
                      RatioCase{"engine_above_rated_speed", 10000, 25000, 1.2f, 28000},
                      RatioCase{"negative_share_truncates_toward_zero", 200, 18000, -0.00001f, 200},
                      RatioCase{"reversed_range_falls", 5000, 1000, 0.25f, 4000},
                      RatioCase{"ratio_not_a_number_adds_nothing", 10000, 25000, std::nanf(""), 10000},
                      RatioCase{"huge_ratio_saturates", 200, 18000, 1e30f, kMax32},
                      RatioCase{"widest_range_saturates", kMin32, kMax32, 1.0f, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PartSound, StartsWithTheDefaultRangeAndFullVolume) {
    PartSound s;
    EXPECT_EQ(s.minFrequency(), 200);
    EXPECT_EQ(s.maxFrequency(), 18000);
    EXPECT_EQ(s.frequencyRange(), 17800);
    // The starting frequency is neither end of the range; only setting a range or a ratio moves
    // it.
    EXPECT_EQ(s.frequency(), 1000);
    EXPECT_EQ(s.partSoundVolume(), 100);
    EXPECT_FALSE(s.hasBuffer());
    // Without a buffer every operation is harmless.
    s.updatePartSound({1, 2, 3}, {0, 0, 0}, 0.5f);
    s.playPartSoundAt({1, 2, 3});
    EXPECT_FALSE(s.isSoundPlaying());
    // 200 + 0.5 x 17800 = 9100: the update keeps its ratio even with no buffer to pass it to.
    EXPECT_EQ(s.frequency(), 9100);
}

// Loads a mono tone on a null device, which plays nothing but keeps the values set on its buffer.
class PartSoundNullTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp skips the test body, so no test reaches `buffer()` without a loaded
    // sound.
    void SetUp() override {
        ASSERT_EQ(system.initSoundSystem(), S_OK);
        folder.write("engine.wav", soundtest::asText(sound::encodeWave(soundtest::sine(1, 16, 2205, kPeriodFrames))));
        folder.write("stereo.wav", soundtest::asText(sound::encodeWave(soundtest::sine(2, 16, 2205, kPeriodFrames))));
        ASSERT_EQ(s.load("engine.wav", &system, content), S_OK);
    }

    // The cast holds because the system below is built on a NullAudioDevice. It needs a loaded
    // sound, since it dereferences the buffer.
    audio::NullAudioBuffer& buffer() { return static_cast<audio::NullAudioBuffer&>(*s.audioBuffer()); }

    // Members are destroyed in reverse order: the sound goes before the system that made its
    // buffer, and the folder outlives the content that reads from it.
    testsupport::TempFolder folder;
    sys::ContentFolder content{folder.path()};
    sound::SoundSystem system{std::make_unique<audio::NullAudioDevice>()};
    PartSound s;
};

TEST_F(PartSoundNullTest, UpdateStartsTheLoopAndHandsOverFrequencyPositionAndVelocity) {
    ASSERT_TRUE(buffer().is3D());
    s.setFrequencyRange(10000, 25000);
    s.updatePartSound({1, 2, 3}, {4, 5, 6}, 0.5f);
    EXPECT_TRUE(s.isSoundPlaying());
    EXPECT_EQ(buffer().frequency(), 17500u);
    EXPECT_EQ(buffer().position(), (audio::Vec3{1, 2, 3}));
    EXPECT_EQ(buffer().velocity(), (audio::Vec3{4, 5, 6}));

    s.updatePartSound({-1, 0, 0}, {0, 0, 0});
    EXPECT_EQ(buffer().frequency(), 25000u) << "the two-argument form plays at the top of the range";
    EXPECT_EQ(buffer().position(), (audio::Vec3{-1, 0, 0}));

    // Ends playback from the device's side, so the next update finds a loaded but silent buffer.
    buffer().finishPlayback();
    ASSERT_FALSE(s.isSoundPlaying());
    s.updatePartSound({0, 0, 0}, {0, 0, 0}, 0.0f);
    EXPECT_TRUE(s.isSoundPlaying()) << "a stopped loop starts again";
    EXPECT_EQ(buffer().frequency(), 10000u);
}

// `bufferHz` is what the buffer is given, held to 100..100000 Hz, while the part's own frequency
// may lie outside that.
struct PlayableCase {
    const char* name;
    std::int32_t minHz;
    std::int32_t maxHz;
    float ratio;
    std::uint32_t bufferHz;
};

void PrintTo(const PlayableCase& c, std::ostream* os) { *os << c.name; }

class PartSoundPlayableTest : public PartSoundNullTest, public ::testing::WithParamInterface<PlayableCase> {};

TEST_P(PartSoundPlayableTest, BufferPlaysTheNearestFrequencyTheAudioLayerPlays) {
    const PlayableCase& c = GetParam();
    s.setFrequencyRange(c.minHz, c.maxHz);
    s.updatePartSound({0, 0, 0}, {0, 0, 0}, c.ratio);
    EXPECT_EQ(buffer().frequency(), c.bufferHz);
}

// With a range of 0 to 200000 the ratio 0.0004 asks for 80 Hz and gets 100, and 0.0006 asks for
// 120 and gets it. Zero needs its own row because an audio buffer can take 0 as a request for the
// file's own rate.
INSTANTIATE_TEST_SUITE_P(Frequencies, PartSoundPlayableTest,
                         ::testing::Values(PlayableCase{"above_the_top", 0, 200000, 1.0f, 100000},
                                           PlayableCase{"at_the_top", 0, 200000, 0.5f, 100000},
                                           PlayableCase{"zero_is_not_the_file_rate", 0, 200000, 0.0f, 100},
                                           PlayableCase{"below_the_bottom", 0, 200000, 0.0004f, 100},
                                           PlayableCase{"at_the_bottom", 0, 200000, 0.0005f, 100},
                                           PlayableCase{"just_inside", 0, 200000, 0.0006f, 120},
                                           PlayableCase{"negative", -5000, -1000, 1.0f, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PartSoundNullTest, PlayAtPlacesTheSoundAndPlaysItOnce) {
    s.playPartSoundAt({7, 8, 9});
    EXPECT_TRUE(s.isSoundPlaying());
    EXPECT_EQ(buffer().position(), (audio::Vec3{7, 8, 9}));
    // No update follows, so nothing starts the sound again.
    buffer().finishPlayback();
    EXPECT_FALSE(s.isSoundPlaying());
}

// The buffer values fit (volume - 100) x 100: 80 gives -2000, 100 gives 0 and 0 gives -10000.
// Input outside 0..100 is clamped before it is stored, so the getter shows the clamped value too.
TEST_F(PartSoundNullTest, VolumeIsKeptClampedAndApplied) {
    s.setPartSoundVolume(80);
    EXPECT_EQ(s.partSoundVolume(), 80);
    EXPECT_EQ(buffer().volume(), -2000);
    s.setPartSoundVolume(250);
    EXPECT_EQ(s.partSoundVolume(), 100);
    EXPECT_EQ(buffer().volume(), 0);
    s.setPartSoundVolume(-4);
    EXPECT_EQ(s.partSoundVolume(), 0);
    EXPECT_EQ(buffer().volume(), -10000);
}

// Fresh objects are used because the fixture's own sound already holds a buffer, which would hide
// one left behind by a failed load.
TEST_F(PartSoundNullTest, StereoFileIsRefusedAndLeavesNoBuffer) {
    PartSound stereo;
    EXPECT_EQ(stereo.load("stereo.wav", &system, content), DSERR_BADFORMAT);
    EXPECT_FALSE(stereo.hasBuffer());
    PartSound missing;
    EXPECT_TRUE(failed(missing.load("absent.wav", &system, content)));
    EXPECT_FALSE(missing.hasBuffer());
}

// What is heard: the tone's pitch follows the frequency the ratio gives.
class PartSoundLoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure inside a helper only leaves the helper; the wrapper makes it end SetUp
        // as well.
        ASSERT_NO_FATAL_FAILURE(testsupport::startLoopbackSoundSystem(system, device));
        // 22050 frames hold exactly 441 periods of 50 frames, so the loop joins without a jump
        // that would disturb the count.
        folder.write("engine.wav", soundtest::asText(sound::encodeWave(soundtest::sine(1, 16, 22050, kPeriodFrames))));
        ASSERT_EQ(s.load("engine.wav", system.get(), content), S_OK);
    }

    // Tone periods in one second of the mix, after the change has settled.
    int periodsPerSecond() {
        // A sine crosses zero upward once in each period, so the crossings in a second are its
        // pitch in hertz.
        return testsupport::upwardZeroCrossings(testsupport::settledMix(*device, 22050));
    }

    testsupport::TempFolder folder;
    sys::ContentFolder content{folder.path()};
    audio::OpenAlAudioDevice* device = nullptr;
    std::unique_ptr<sound::SoundSystem> system;
    PartSound s;
};

TEST_F(PartSoundLoopbackTest, PitchFollowsTheRatioOverTheEngineRange) {
    s.setFrequencyRange(10000, 25000);
    struct Step {
        float ratio;
        int hz;
    };
    // The tone should be heard at 350, 500 and 200 Hz, for example 441 x 17500 / 22050 = 350. The
    // last step goes back down, so a pitch that could only rise would fail.
    for (const Step step : {Step{0.5f, 17500}, Step{1.0f, 25000}, Step{0.0f, 10000}}) {
        s.updatePartSound({0, 0, 1}, {0, 0, 0}, step.ratio);
        EXPECT_NEAR(periodsPerSecond(), 441.0 * step.hz / 22050.0, 2) << "ratio " << step.ratio;
    }
    EXPECT_TRUE(s.isSoundPlaying());
}

TEST_F(PartSoundLoopbackTest, FrequenciesBeyondWhatPlaysAreHeardAtTheNearestEnd) {
    s.setFrequencyRange(0, 200000);
    s.updatePartSound({0, 0, 1}, {0, 0, 0}, 1.0f);
    // The clamped rate gives 2000 periods; an unclamped 200000 Hz would give 4000, far outside the
    // tolerance.
    EXPECT_NEAR(periodsPerSecond(), 441.0 * 100000 / 22050.0, 10) << "200000 Hz plays at 100000 Hz";
    s.updatePartSound({0, 0, 1}, {0, 0, 0}, 0.0f);
    // At 100 Hz the tone of 441 periods at its own rate turns 2 times a second.
    EXPECT_LE(periodsPerSecond(), 4) << "0 Hz plays at 100 Hz, not at the file's rate";
}

}  // namespace
