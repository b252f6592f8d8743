// The system output on OpenAL Soft's null backend, which mixes without a sound card.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio/openal_audio_device.h"

namespace {

// OpenAL Soft picks its backends once, at its first call, so this is set before any test.
class NullBackendEnvironment : public ::testing::Environment {
public:
    void SetUp() override { setenv("ALSOFT_DRIVERS", "null", 1); }
};

[[maybe_unused]] ::testing::Environment* const kNullBackend =
    ::testing::AddGlobalTestEnvironment(new NullBackendEnvironment);

TEST(OpenAlSystemOutput, OpensAt22050HzAndPlays) {
    audio::OpenAlAudioDevice device;
    ASSERT_EQ(device.open(), S_OK);
    EXPECT_EQ(device.mixingRateHz(), 22050u);
    ASSERT_NE(device.listener(), nullptr);
    std::vector<float> out(16);
    EXPECT_EQ(device.render(out), DSERR_UNINITIALIZED) << "only the loopback output renders on request";

    audio::BufferDesc d;
    d.flags = audio::kCtrlVolume | audio::kCtrlPan;
    d.format = audio::primaryFormat();
    d.bufferBytes = 22050 * 4;
    std::unique_ptr<audio::AudioBuffer> buffer;
    ASSERT_EQ(device.createBuffer(d, buffer), S_OK);
    ASSERT_EQ(buffer->play(true), S_OK);
    EXPECT_TRUE(buffer->isPlaying());
    ASSERT_EQ(buffer->stop(), S_OK);
    EXPECT_FALSE(buffer->isPlaying());
}

TEST(OpenAlSystemOutput, PrimaryFormatChangesTheMixingRate) {
    audio::OpenAlAudioDevice device;
    ASSERT_EQ(device.open(), S_OK);
    ASSERT_EQ(device.setPrimaryFormat(audio::pcmFormat(2, 16, 44100)), S_OK);
    EXPECT_EQ(device.mixingRateHz(), 44100u);
    EXPECT_EQ(device.setPrimaryFormat(audio::pcmFormat(1, 16, 22050)), DSERR_BADFORMAT);
}

}  // namespace
