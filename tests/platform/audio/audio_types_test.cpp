#include "platform/audio/audio_types.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using audio::WaveFormat;

WaveFormat pcm(std::uint16_t channels, std::uint16_t bits, std::uint32_t rate) {
    WaveFormat f;
    f.channels = channels;
    f.bitsPerSample = bits;
    f.samplesPerSec = rate;
    f.blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    f.avgBytesPerSec = rate * f.blockAlign;
    return f;
}

struct FormatCase {
    const char* name;
    WaveFormat format;
    Status expected;
};

WaveFormat withTag(WaveFormat f, std::uint16_t tag) {
    f.formatTag = tag;
    return f;
}

WaveFormat withAlign(WaveFormat f, std::uint16_t align) {
    f.blockAlign = align;
    return f;
}

class WaveFormatCheck : public ::testing::TestWithParam<FormatCase> {};

TEST_P(WaveFormatCheck, AcceptsOnlyPlayablePcm) {
    EXPECT_EQ(audio::checkWaveFormat(GetParam().format), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, WaveFormatCheck,
    ::testing::Values(FormatCase{"mono8", pcm(1, 8, 22050), S_OK}, FormatCase{"stereo16", pcm(2, 16, 44100), S_OK},
                      FormatCase{"lowest_rate", pcm(1, 16, 100), S_OK},
                      FormatCase{"highest_rate", pcm(1, 16, 100000), S_OK},
                      FormatCase{"rate_too_low", pcm(1, 16, 99), DSERR_BADFORMAT},
                      FormatCase{"rate_too_high", pcm(1, 16, 100001), DSERR_BADFORMAT},
                      FormatCase{"three_channels", pcm(3, 16, 22050), DSERR_BADFORMAT},
                      FormatCase{"no_channels", pcm(0, 16, 22050), DSERR_BADFORMAT},
                      FormatCase{"24_bits", pcm(1, 24, 22050), DSERR_BADFORMAT},
                      FormatCase{"not_pcm", withTag(pcm(1, 16, 22050), 3), DSERR_BADFORMAT},
                      FormatCase{"block_align_mismatch", withAlign(pcm(2, 16, 22050), 2), DSERR_BADFORMAT},
                      FormatCase{"block_align_zero", withAlign(pcm(1, 8, 22050), 0), DSERR_BADFORMAT}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrimaryFormat, IsStereo16At22050AndOnlyStereo16IsAccepted) {
    const WaveFormat primary = audio::primaryFormat();
    EXPECT_EQ(primary, pcm(2, 16, 22050));
    EXPECT_EQ(audio::checkPrimaryFormat(primary), S_OK);
    EXPECT_EQ(audio::checkPrimaryFormat(pcm(1, 16, 22050)), DSERR_BADFORMAT);
    EXPECT_EQ(audio::checkPrimaryFormat(pcm(2, 8, 22050)), DSERR_BADFORMAT);
}

TEST(VolumeGain, HundredthsOfADecibelBecomeLinearGain) {
    EXPECT_FLOAT_EQ(audio::gainFromHundredthsDb(0), 1.0f);
    EXPECT_FLOAT_EQ(audio::gainFromHundredthsDb(-600), 0.50118723f);
    EXPECT_FLOAT_EQ(audio::gainFromHundredthsDb(-2000), 0.1f);
    EXPECT_NEAR(audio::gainFromHundredthsDb(-9999), 1.00115e-5f, 1e-9f) << "just above silence";
    EXPECT_EQ(audio::gainFromHundredthsDb(-10000), 0.0f);
}

TEST(PanGains, AttenuateOnlyTheFarSide) {
    const auto centre = audio::gainsFromPan(0);
    EXPECT_EQ(centre.left, 1.0f);
    EXPECT_EQ(centre.right, 1.0f);
    const auto left = audio::gainsFromPan(-2000);
    EXPECT_EQ(left.left, 1.0f);
    EXPECT_FLOAT_EQ(left.right, 0.1f);
    const auto hardRight = audio::gainsFromPan(audio::kPanRight);
    EXPECT_EQ(hardRight.left, 0.0f);
    EXPECT_EQ(hardRight.right, 1.0f);
}

}  // namespace
