/*
 * Synthesises the effect sounds twice and checks their format, length, loudness, ending and
 * repeatability. Samples are read straight from the byte buffer as 16-bit values.
 */
#include "tools/qxw/effect_synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/qxw/sound_synth.h"

namespace {

// Joins two bytes, low byte first, and the cast restores the sign: 0x00, 0xC0 becomes 0xC000,
// which is -16384, or -0.5.
double sampleAt(const sound::SoundData& s, std::size_t frame) {
    const auto v = static_cast<std::int16_t>(s.samples[2 * frame] | (s.samples[2 * frame + 1] << 8));
    return v / 32768.0;
}

// Played in 3-D, every effect (the gun's too) is mono at the mixing rate, loud enough to hear, short, and
// ends in silence; the same build always writes the same sounds.
TEST(EffectSynth, EffectsAreShortMonoSoundsThatEndInSilence) {
    const std::vector<qxwtool::EffectSound> effects = qxwtool::synthesiseEffectSounds();
    ASSERT_EQ(effects.size(), 5u);
    // The order is part of the check, since names are matched by index.
    const char* names[] = {"bulletHit.wav", "watersplash.wav", "breakage.wav", "minorbreakage.wav", "bulletFire.wav"};
    const std::vector<qxwtool::EffectSound> again = qxwtool::synthesiseEffectSounds();
    for (std::size_t i = 0; i < effects.size(); ++i) {
        const qxwtool::EffectSound& e = effects[i];
        SCOPED_TRACE(e.fileName);
        EXPECT_EQ(e.fileName, names[i]);
        EXPECT_EQ(audio::checkWaveFormat(e.sound.format), S_OK);
        EXPECT_EQ(e.sound.format.channels, 1);
        EXPECT_EQ(e.sound.format.samplesPerSec, qxwtool::kSynthRateHz);
        const std::size_t frames = e.sound.samples.size() / 2;
        // Counted in frames, so the limits are a tenth of a second and two seconds.
        EXPECT_GT(frames, qxwtool::kSynthRateHz / 10);
        EXPECT_LT(frames, 2 * qxwtool::kSynthRateHz);
        double largest = 0.0;
        for (std::size_t f = 0; f < frames; ++f) largest = std::max(largest, std::abs(sampleAt(e.sound, f)));
        EXPECT_GT(largest, 0.5);
        EXPECT_LT(largest, 0.95);
        // Below 0.01 means at most 327 of 32768 steps.
        for (std::size_t f = frames - 5; f < frames; ++f) EXPECT_LT(std::abs(sampleAt(e.sound, f)), 0.01) << f;
        EXPECT_EQ(e.sound.samples, again[i].sound.samples);
    }
}

}  // namespace
