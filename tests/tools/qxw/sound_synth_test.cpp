/*
 * Checks the synthesised click, menu loop and song samples for length, loudness and quiet ends,
 * then loads the stored start-up sounds through the engine and compares them with fresh synthesis.
 * The first three tests work on sample buffers in memory; the last needs a data folder named by
 * the environment.
 */
#include "tools/qxw/sound_synth.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/sound/qxw_file.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_system.h"
#include "platform/audio/null_audio_device.h"

namespace {

// Reads one mono 16-bit sample, low byte first, and scales it to the range from -1 up to just
// below 1.
double sampleAt(const sound::SoundData& s, std::size_t frame) {
    const auto v = static_cast<std::int16_t>(s.samples[2 * frame] | (s.samples[2 * frame + 1] << 8));
    return v / 32768.0;
}

// Largest distance from zero, whichever the sign; an empty sound gives 0.
double peak(const sound::SoundData& s) {
    double largest = 0.0;
    for (std::size_t f = 0; f < s.samples.size() / 2; ++f) {
        largest = std::max(largest, std::abs(sampleAt(s, f)));
    }
    return largest;
}

TEST(SoundSynth, ClickIsShortLoudAndDiesAway) {
    const sound::SoundData click = qxwtool::synthesiseClick();
    EXPECT_EQ(audio::checkWaveFormat(click.format), S_OK);
    EXPECT_EQ(click.format.channels, 1);
    const std::size_t frames = click.samples.size() / 2;
    // A length of 0.04 seconds, give or take one millisecond.
    EXPECT_NEAR(static_cast<double>(frames) / qxwtool::kSynthRateHz, 0.04, 0.001);
    EXPECT_NEAR(peak(click), 0.8, 0.01);
    for (std::size_t f = frames - 20; f < frames; ++f) {
        EXPECT_LT(std::abs(sampleAt(click, f)), 0.01) << f;
    }
}

TEST(SoundSynth, MenuLoopRunsEightSecondsWithoutClippingOrASeam) {
    const sound::SoundData loop = qxwtool::synthesiseMenuLoop();
    const std::size_t frames = loop.samples.size() / 2;
    EXPECT_EQ(frames, 8u * qxwtool::kSynthRateHz);
    EXPECT_NEAR(peak(loop), 0.6, 0.01);
    // Where the loop joins, both ends are close to silence.
    for (std::size_t f = 0; f < 10; ++f) {
        // Checks ten frames inward from either end, because the last frame is followed by the
        // first when the loop repeats.
        EXPECT_LT(std::abs(sampleAt(loop, f)), 0.02) << f;
        EXPECT_LT(std::abs(sampleAt(loop, frames - 1 - f)), 0.02) << f;
    }
}

// The samples of a song are joined end to start in any order: each starts from silence
// and ends in it, none clips, all share one format, and each song has its four parts.
TEST(SoundSynth, SongSamplesJoinWithoutAClickAndKeepOneFormat) {
    const std::vector<qxwtool::SongSample> samples = qxwtool::synthesiseSongSamples();
    ASSERT_EQ(samples.size(), 8u);
    for (const qxwtool::SongSample& s : samples) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(s.sound.format, samples.front().sound.format);
        const std::size_t frames = s.sound.samples.size() / 2;
        // Stops here if the sample is too short, which also keeps the index frames - 1 - f below
        // from wrapping under zero.
        ASSERT_GT(frames, qxwtool::kSynthRateHz);
        EXPECT_GT(peak(s.sound), 0.2) << "audible";
        std::size_t clipped = 0;
        // Full scale is 32767 / 32768, so anything above 0.999, that is 32736 steps or more,
        // counts as clipped.
        for (std::size_t f = 0; f < frames; ++f) clipped += std::abs(sampleAt(s.sound, f)) > 0.999 ? 1 : 0;
        EXPECT_EQ(clipped, 0u);
        // Notes may start hard on the first beat, but from silence; every note has died
        // away before the end.
        EXPECT_LT(std::abs(sampleAt(s.sound, 0)), 0.02);
        for (std::size_t f = 0; f < 10; ++f) EXPECT_LT(std::abs(sampleAt(s.sound, frames - 1 - f)), 0.02) << f;
    }
}

TEST(SoundSynth, DataFolderHoldsTheStartUpSoundsAndTheyLoad) {
    // Without the variable the test fails rather than being skipped.
    const char* dataDir = std::getenv("QX_DATA_DIR");
    ASSERT_NE(dataDir, nullptr);
    const sys::ContentFolder sounds{std::filesystem::path(dataDir) / "sounds"};
    // The null device lets the test run without sound hardware. The system is declared before the
    // sounds that are given its address, so it is destroyed after them.
    sound::SoundSystem system{std::make_unique<audio::NullAudioDevice>()};
    ASSERT_EQ(system.initSoundSystem(), S_OK);

    sound::Sound click;
    ASSERT_EQ(click.load("button.wav", &system, sounds), S_OK);
    // Compares the size alone; the music below is compared byte for byte.
    EXPECT_EQ(click.bufferBytes(), qxwtool::synthesiseClick().samples.size());

    sound::Sound music;
    ASSERT_EQ(music.load("interface.qxw", &system, sounds), S_OK);
    const auto expected = qxwtool::synthesiseMenuLoop();
    const auto stored = music.lockBuffer();
    // The four-iterator form also compares lengths. A change to the synthesised loop therefore
    // requires the stored interface.qxw to be written again.
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), expected.samples.begin(), expected.samples.end()));
}

}  // namespace
