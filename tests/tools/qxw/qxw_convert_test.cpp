/*
 * Turns wave bytes into a QXW file and decodes it again to compare format and samples, then checks
 * the two kinds of refusal.
 */
#include "tools/qxw/qxw_convert.h"

#include <gtest/gtest.h>

#include "engine/sound/qxw_file.h"
#include "engine/sound/wave_file.h"

namespace {

sound::SoundData stereoSound() {
    sound::SoundData s;
    s.format = audio::pcmFormat(2, 16, 11025);
    // 64 bytes make 16 stereo frames of 4 bytes. The values wrap at 256: 37 * 7 = 259 is stored as
    // 3.
    for (int i = 0; i < 64; ++i) {
        s.samples.push_back(static_cast<std::uint8_t>(i * 7));
    }
    return s;
}

TEST(QxwConvert, WaveBecomesAQxwFileWithTheSameSound) {
    const sound::SoundData original = stereoSound();
    std::vector<std::uint8_t> qxw;
    ASSERT_EQ(qxwtool::convertWaveToQxw(sound::encodeWave(original), qxw), S_OK);
    sound::SoundData back;
    ASSERT_EQ(sound::decodeQxw(qxw, back), S_OK);
    EXPECT_EQ(back.format, original.format);
    EXPECT_EQ(back.samples, original.samples);
}

TEST(QxwConvert, RefusesWhatIsNotAPlayableWave) {
    std::vector<std::uint8_t> qxw{1, 2, 3};
    const std::vector<std::uint8_t> text{'h', 'e', 'l', 'l', 'o'};
    EXPECT_EQ(qxwtool::convertWaveToQxw(text, qxw), E_FAIL);
    sound::SoundData eightChannels = stereoSound();
    // 64 bytes still divide into four whole 16-byte frames, so the channel count is what gets
    // refused.
    eightChannels.format = audio::pcmFormat(8, 16, 11025);
    EXPECT_EQ(qxwtool::convertWaveToQxw(sound::encodeWave(eightChannels), qxw), DSERR_BADFORMAT);
    EXPECT_EQ(qxw, (std::vector<std::uint8_t>{1, 2, 3}));
}

}  // namespace
