#include "tools/qxw/hud_sounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/qxw/sound_synth.h"

namespace {

double sampleAt(const sound::SoundData& s, std::size_t frame) {
    const auto v = static_cast<std::int16_t>(s.samples[2 * frame] | (s.samples[2 * frame + 1] << 8));
    return v / 32768.0;
}
std::size_t frames(const sound::SoundData& s) { return s.samples.size() / 2; }
double peakBetween(const sound::SoundData& s, double fromS, double toS) {
    double largest = 0.0;
    const auto last = std::min(frames(s), static_cast<std::size_t>(toS * qxwtool::kSynthRateHz));
    for (auto f = static_cast<std::size_t>(fromS * qxwtool::kSynthRateHz); f < last; ++f) {
        largest = std::max(largest, std::abs(sampleAt(s, f)));
    }
    return largest;
}

// Every sound is mono 16-bit at the mixing rate, loud but unclipped, and starts and ends
// in silence so that playing it never clicks; the alarm, which loops, closes on itself instead.
TEST(HudSounds, EachIsMonoUnclippedAndSilentAtBothEnds) {
    const std::vector<qxwtool::NamedSound> sounds = qxwtool::synthesiseHudSounds();
    ASSERT_EQ(sounds.size(), 9u);
    for (const qxwtool::NamedSound& n : sounds) {
        SCOPED_TRACE(n.fileName);
        EXPECT_EQ(audio::checkWaveFormat(n.sound.format), S_OK);
        EXPECT_EQ(n.sound.format.channels, 1);
        EXPECT_EQ(n.sound.format.bitsPerSample, 16);
        EXPECT_EQ(n.sound.format.samplesPerSec, qxwtool::kSynthRateHz);
        const double peak = peakBetween(n.sound, 0.0, 100.0);
        EXPECT_GT(peak, 0.5);
        EXPECT_LT(peak, 0.9);
        EXPECT_LT(std::abs(sampleAt(n.sound, 0)), 0.02);
        if (n.fileName != "alarm.wav") {
            EXPECT_LT(std::abs(sampleAt(n.sound, frames(n.sound) - 1)), 0.03);
        }
    }
    EXPECT_EQ(sounds.back().fileName, "endscene.qxw");
}

// The countdown plays the low-fuel sound back to back: one beep, then silence to the second.
TEST(HudSounds, LowFuelWarningTicksOnceASecond) {
    const sound::SoundData s = qxwtool::synthesiseLowFuelWarning();
    EXPECT_EQ(frames(s), qxwtool::kSynthRateHz);
    EXPECT_GT(peakBetween(s, 0.0, 0.2), 0.5);
    EXPECT_EQ(peakBetween(s, 0.2, 1.0), 0.0);
}

// The intro loops the alarm: its last sample leads smoothly back into its first.
TEST(HudSounds, AlarmLoopsWithoutASeam) {
    const sound::SoundData s = qxwtool::synthesiseAlarm();
    ASSERT_EQ(frames(s), qxwtool::kSynthRateHz);
    const double step = std::abs(sampleAt(s, 0) - sampleAt(s, frames(s) - 1));
    double largestStep = 0.0;
    for (std::size_t f = 1; f < frames(s); ++f) largestStep = std::max(largestStep, std::abs(sampleAt(s, f) - sampleAt(s, f - 1)));
    EXPECT_LE(step, largestStep);
    EXPECT_GT(peakBetween(s, 0.4, 0.6), 0.5);  // sounding all through, not faded
}

TEST(HudSounds, EndSceneMusicRunsEightSecondsWithEveryNoteFadedBeforeItLoops) {
    const sound::SoundData s = qxwtool::synthesiseEndScene();
    EXPECT_EQ(frames(s), 8u * qxwtool::kSynthRateHz);
    EXPECT_LT(peakBetween(s, 7.96, 8.0), 0.01);
    EXPECT_GT(peakBetween(s, 2.0, 6.0), 0.3);
}

}  // namespace
