/*
 * Pins down the format checks and the volume and pan arithmetic as plain functions, with no device
 * involved. Formats are built by one helper and, for the bad cases, altered in a single field so
 * that just one rule is broken at a time. The gain tests cover both ends of the scale, where full
 * volume must give exactly 1 and the minimum exactly 0.
 */
#include "platform/audio/audio_types.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using audio::WaveFormat;

using audio::pcmFormat;

struct FormatCase {
    const char* name;
    WaveFormat format;
    Status expected;
};

// Takes the format by value, so the derived fields stay consistent and the tag alone can cause the
// refusal.
WaveFormat withTag(WaveFormat f, std::uint16_t tag) {
    f.formatTag = tag;
    return f;
}

// Leaves the other fields as they were, so the alignment alone disagrees with the channels and
// sample size.
WaveFormat withAlign(WaveFormat f, std::uint16_t align) {
    f.blockAlign = align;
    return f;
}

class WaveFormatCheck : public ::testing::TestWithParam<FormatCase> {};

TEST_P(WaveFormatCheck, AcceptsOnlyPlayablePcm) {
    EXPECT_EQ(audio::checkWaveFormat(GetParam().format), GetParam().expected);
}

// Both rate limits, 100 and 100000, are inclusive and are tested with their outer neighbours. The
// block alignment must equal channels x bits / 8: stereo 16-bit needs 4, so 2 is refused, and mono
// 8-bit needs 1, so 0 is refused.
INSTANTIATE_TEST_SUITE_P(
    Formats, WaveFormatCheck,
    ::testing::Values(FormatCase{"mono8", pcmFormat(1, 8, 22050), S_OK}, FormatCase{"stereo16", pcmFormat(2, 16, 44100), S_OK},
                      FormatCase{"lowest_rate", pcmFormat(1, 16, 100), S_OK},
                      FormatCase{"highest_rate", pcmFormat(1, 16, 100000), S_OK},
                      FormatCase{"rate_too_low", pcmFormat(1, 16, 99), DSERR_BADFORMAT},
                      FormatCase{"rate_too_high", pcmFormat(1, 16, 100001), DSERR_BADFORMAT},
                      FormatCase{"three_channels", pcmFormat(3, 16, 22050), DSERR_BADFORMAT},
                      FormatCase{"no_channels", pcmFormat(0, 16, 22050), DSERR_BADFORMAT},
                      FormatCase{"24_bits", pcmFormat(1, 24, 22050), DSERR_BADFORMAT},
                      FormatCase{"not_pcm", withTag(pcmFormat(1, 16, 22050), 3), DSERR_BADFORMAT},
                      FormatCase{"block_align_mismatch", withAlign(pcmFormat(2, 16, 22050), 2), DSERR_BADFORMAT},
                      FormatCase{"block_align_zero", withAlign(pcmFormat(1, 8, 22050), 0), DSERR_BADFORMAT}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrimaryFormat, IsStereo16At22050AndOnlyStereo16IsAccepted) {
    const WaveFormat primary = audio::primaryFormat();
    EXPECT_EQ(primary.channels, 2);
    EXPECT_EQ(primary.bitsPerSample, 16);
    EXPECT_EQ(primary.samplesPerSec, 22050u);
    // One frame is 2 channels x 2 bytes = 4, and 22050 frames of 4 bytes give the 88200 bytes per
    // second below.
    EXPECT_EQ(primary.blockAlign, 4);
    EXPECT_EQ(primary.avgBytesPerSec, 88200u);
    EXPECT_EQ(audio::checkPrimaryFormat(primary), S_OK);
    EXPECT_EQ(audio::checkPrimaryFormat(pcmFormat(1, 16, 22050)), DSERR_BADFORMAT);
    EXPECT_EQ(audio::checkPrimaryFormat(pcmFormat(2, 8, 22050)), DSERR_BADFORMAT);
}

TEST(VolumeGain, HundredthsOfADecibelBecomeLinearGain) {
    EXPECT_FLOAT_EQ(audio::gainFromHundredthsDb(0), 1.0f);
    // The gain is 10^(value / 2000), so -600 gives 10^-0.3, about 0.501.
    EXPECT_FLOAT_EQ(audio::gainFromHundredthsDb(-600), 0.50118723f);
    EXPECT_FLOAT_EQ(audio::gainFromHundredthsDb(-2000), 0.1f);
    EXPECT_NEAR(audio::gainFromHundredthsDb(-9999), 1.00115e-5f, 1e-9f) << "just above silence";
    // The formula would still give 0.00001 here, but the minimum is cut to exact silence.
    EXPECT_EQ(audio::gainFromHundredthsDb(-10000), 0.0f);
}

TEST(PanGains, AttenuateOnlyTheFarSide) {
    const auto centre = audio::gainsFromPan(0);
    EXPECT_EQ(centre.left, 1.0f);
    EXPECT_EQ(centre.right, 1.0f);
    // The sign picks the side to attenuate and the near side stays at exactly 1. Full pan to one
    // side silences the other completely.
    const auto left = audio::gainsFromPan(-2000);
    EXPECT_EQ(left.left, 1.0f);
    EXPECT_FLOAT_EQ(left.right, 0.1f);
    const auto hardRight = audio::gainsFromPan(audio::kPanRight);
    EXPECT_EQ(hardRight.left, 0.0f);
    EXPECT_EQ(hardRight.right, 1.0f);
}

}  // namespace
