// Mixes through OpenAL Soft's loopback output and reads the levels and the pitch back
// from the samples.

#include "platform/audio/openal_audio_device.h"

#include "tests/support/openal_loopback.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using audio::BufferDesc;
using audio::OpenAlAudioDevice;

constexpr std::uint32_t kRate = 22050;
// 22050 is a multiple of 50, so one second holds exactly 441 periods.
constexpr int kPeriodFrames = 50;  // 441 Hz at 22050 Hz
constexpr std::uint32_t kFlat = audio::kCtrlPan | audio::kCtrlVolume | audio::kCtrlFrequency;
constexpr std::uint32_t k3D = audio::kCtrl3D | audio::kCtrlVolume | audio::kCtrlFrequency;

// Root mean square of each channel, on a scale where a full-scale sample is 1.0.
struct Levels {
    double left = 0.0;
    double right = 0.0;
};

class LoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(device.open(), S_OK);
        // The tests convert between frames, seconds and periods using this rate, so a device
        // mixing at another one would invalidate their expected numbers.
        ASSERT_EQ(device.mixingRateHz(), kRate);
    }

    // One second of a looping 16-bit sine wave, whole periods so the loop is seamless.
    std::unique_ptr<audio::AudioBuffer> sine(std::uint32_t flags, std::uint16_t channels) {
        BufferDesc d;
        d.flags = flags;
        d.format = audio::pcmFormat(channels, 16, kRate);
        // One second of frames: 44100 bytes in mono and 88200 in stereo.
        d.bufferBytes = kRate * d.format.blockAlign;
        std::unique_ptr<audio::AudioBuffer> buffer;
        EXPECT_EQ(device.createBuffer(d, buffer), S_OK);
        // EXPECT_EQ does not leave the helper on failure, so a missing buffer is returned here
        // before it can be locked.
        if (!buffer) {
            return buffer;
        }
        auto bytes = buffer->lock();
        for (std::uint32_t f = 0; f < kRate; ++f) {
            const double phase = 2.0 * std::numbers::pi * f / kPeriodFrames;
            const auto sample = static_cast<std::int16_t>(std::lround(16000.0 * std::sin(phase)));
            for (int c = 0; c < channels; ++c) {
                // Byte offset of a 2-byte sample in interleaved data. Frame 3, channel 1 of a
                // stereo buffer starts at (3 x 2 + 1) x 2 = 14.
                const std::size_t at = (static_cast<std::size_t>(f) * channels + c) * 2;
                // Samples are stored low byte first, as 16-bit PCM expects, whatever the byte
                // order of the machine.
                bytes[at] = static_cast<std::uint8_t>(sample & 0xFF);
                bytes[at + 1] = static_cast<std::uint8_t>((sample >> 8) & 0xFF);
            }
        }
        EXPECT_EQ(buffer->unlock(), S_OK);
        return buffer;
    }

    // Playback advances only as frames are pulled from the loopback device, so the number of
    // frames mixed sets how far a sound has moved on and no test needs to wait.
    std::vector<float> mix(std::size_t frames) { return testsupport::mixLoopback(device, frames); }

    // RMS of each channel once OpenAL's gain ramps have settled.
    Levels levels() {
        // 4410 frames are 0.2 seconds, about 88 periods of the tone, so a partial period at the
        // end barely shifts the result.
        const auto samples = testsupport::settledMix(device, 4410);
        return Levels{testsupport::channelRms(samples, 0), testsupport::channelRms(samples, 1)};
    }

    OpenAlAudioDevice device{OpenAlAudioDevice::Output::Loopback};
};

TEST_F(LoopbackTest, FlatSoundPlaysAtFullLevelInBothChannels) {
    auto buffer = sine(kFlat, 1);
    ASSERT_EQ(buffer->play(true), S_OK);
    const Levels l = levels();
    // A sine's RMS is its peak over the square root of 2: 16000 / 32768 / 1.414 is about 0.345. A
    // mono sound must reach this in both channels, with no level lost by splitting it between
    // them.
    const double sineRms = 16000.0 / 32768.0 / std::sqrt(2.0);
    EXPECT_NEAR(l.left, sineRms, 0.01 * sineRms);
    EXPECT_NEAR(l.right, sineRms, 0.01 * sineRms);
}

TEST_F(LoopbackTest, VolumeOf2000HundredthsDbBelowFullIsATenthOfTheLevel) {
    auto buffer = sine(kFlat, 2);
    ASSERT_EQ(buffer->play(true), S_OK);
    // Later levels are divided by this one, so the tone's own loudness cancels out and only the
    // volume remains.
    const Levels full = levels();
    ASSERT_EQ(buffer->setVolume(-2000), S_OK);
    const Levels reduced = levels();
    EXPECT_NEAR(reduced.left / full.left, 0.1, 0.002);
    EXPECT_NEAR(reduced.right / full.right, 0.1, 0.002);
    ASSERT_EQ(buffer->setVolume(audio::kVolumeMin), S_OK);
    EXPECT_LT(levels().left, 1e-6);
}

TEST_F(LoopbackTest, PanAttenuatesTheFarChannelWhilePlaying) {
    auto buffer = sine(kFlat, 1);
    ASSERT_EQ(buffer->play(true), S_OK);
    const Levels centre = levels();
    ASSERT_EQ(buffer->setPan(-2000), S_OK);
    EXPECT_TRUE(buffer->isPlaying());
    const Levels left = levels();
    EXPECT_NEAR(left.left / centre.left, 1.0, 0.01);
    EXPECT_NEAR(left.right / centre.right, 0.1, 0.002);
    // Pan 600 lowers the left channel by 6 dB, to 10^-0.3 = 0.501. The right channel must return
    // to full level, which shows that the new pan replaces the earlier one instead of adding to
    // it.
    ASSERT_EQ(buffer->setPan(600), S_OK);
    const Levels right = levels();
    EXPECT_NEAR(right.left / centre.left, 0.501, 0.005);
    EXPECT_NEAR(right.right / centre.right, 1.0, 0.01);
}

TEST_F(LoopbackTest, DistanceAttenuationIsInverseWithTheListenersRolloff) {
    ASSERT_EQ(device.listener()->setRolloffFactor(0.02f), S_OK);
    auto buffer = sine(k3D, 1);
    // At 1 m the attenuation formula gives exactly 1, which makes this level the reference for the
    // others.
    ASSERT_EQ(buffer->setPosition({0, 0, 1}), S_OK);
    ASSERT_EQ(buffer->play(true), S_OK);
    const Levels near = levels();
    ASSERT_EQ(buffer->setPosition({0, 0, 51}), S_OK);
    const Levels far = levels();
    // 1 / (1 + 0.02 x (51 - 1)) = 0.5
    EXPECT_NEAR(far.left / near.left, 0.5, 0.005);
    EXPECT_NEAR(far.right / near.right, 0.5, 0.005);
    // Without the clamp at 1 m the formula would give 1 / (1 + 0.02 x (0.5 - 1)) = 1.0101, just
    // outside the tolerance.
    ASSERT_EQ(buffer->setPosition({0, 0, 0.5f}), S_OK);
    EXPECT_NEAR(levels().left / near.left, 1.0, 0.01) << "no gain rise inside 1 m";
}

TEST_F(LoopbackTest, RolloffChangeReachesBuffersThatAlreadyExist) {
    auto buffer = sine(k3D, 1);
    ASSERT_EQ(buffer->setPosition({0, 0, 1}), S_OK);
    ASSERT_EQ(buffer->play(true), S_OK);
    const Levels near = levels();
    // With rolloff 1 at 3 m the gain is 1 / (1 + 1 x 2) = 1/3. Changing the rolloff to 0.5 without
    // touching the buffer must raise it to 1 / (1 + 0.5 x 2) = 0.5.
    ASSERT_EQ(buffer->setPosition({0, 0, 3}), S_OK);
    EXPECT_NEAR(levels().left / near.left, 1.0 / 3.0, 0.005) << "rolloff 1 at first";
    ASSERT_EQ(device.listener()->setRolloffFactor(0.5f), S_OK);
    EXPECT_NEAR(levels().left / near.left, 0.5, 0.005);
}

// The world is left-handed: x right, y up, z forward.
TEST_F(LoopbackTest, SourcesArePlacedInTheLeftHandedWorld) {
    auto buffer = sine(k3D, 1);
    ASSERT_EQ(buffer->setPosition({5, 0, 0}), S_OK);
    ASSERT_EQ(buffer->play(true), S_OK);
    const Levels onTheRight = levels();
    // Requiring twice the level avoids depending on OpenAL's exact panning law. OpenAL's own
    // coordinates are right-handed, so passing positions and orientation through unconverted would
    // swap the sides.
    EXPECT_GT(onTheRight.right, 2.0 * onTheRight.left);

    // Facing +x, the +z side is on the left.
    ASSERT_EQ(device.listener()->setOrientation({1, 0, 0}, {0, 1, 0}), S_OK);
    ASSERT_EQ(buffer->setPosition({0, 0, 5}), S_OK);
    const Levels onTheLeft = levels();
    EXPECT_GT(onTheLeft.left, 2.0 * onTheLeft.right);

    // Moving the listener to the other side of the source swaps the sides again.
    ASSERT_EQ(device.listener()->setPosition({0, 0, 10}), S_OK);
    const Levels movedPast = levels();
    EXPECT_GT(movedPast.right, 2.0 * movedPast.left);
}

TEST_F(LoopbackTest, DoublingTheFrequencyHalvesThePeriod) {
    auto buffer = sine(kFlat, 1);
    ASSERT_EQ(buffer->play(true), S_OK);
    // These frames are discarded so that the count starts after playback has settled. The same is
    // done after the frequency change.
    mix(1024);
    const int ownRate = testsupport::upwardZeroCrossings(mix(kRate / 2));
    // Half a second is 11025 frames, or 220.5 periods, so the count may differ by one depending on
    // where the window starts.
    EXPECT_NEAR(ownRate, kRate / 2 / kPeriodFrames, 1);
    ASSERT_EQ(buffer->setFrequency(2 * kRate), S_OK);
    mix(1024);
    const int doubled = testsupport::upwardZeroCrossings(mix(kRate / 2));
    // At double speed a period lasts 25 frames and 11025 frames hold 441 of them.
    EXPECT_NEAR(doubled, 2 * ownRate, 1);
}

TEST_F(LoopbackTest, StopKeepsThePositionAndAOneShotEndsAtTheStart) {
    auto buffer = sine(kFlat, 1);
    ASSERT_EQ(buffer->play(false), S_OK);
    mix(4410);
    ASSERT_EQ(buffer->stop(), S_OK);
    EXPECT_FALSE(buffer->isPlaying());
    const std::uint32_t stoppedAt = buffer->currentPosition();
    // 4410 mono frames are 8820 bytes. The tolerance of 2048 bytes, or 1024 frames, allows the
    // reported position to differ from the exact count of mixed frames.
    EXPECT_NEAR(static_cast<double>(stoppedAt), 4410.0 * 2, 2048.0);
    EXPECT_LT(levels().left, 1e-6) << "a stopped buffer is silent";
    // Measuring the level mixed more frames, and a stopped buffer must not advance during them.
    EXPECT_EQ(buffer->currentPosition(), stoppedAt);

    ASSERT_EQ(buffer->play(false), S_OK);
    // Play resumes from the stopped position, so a full second of mixing is more than enough to
    // pass the end.
    mix(kRate);
    EXPECT_FALSE(buffer->isPlaying()) << "a one-shot stops at its end";
    EXPECT_EQ(buffer->currentPosition(), 0u);
    ASSERT_EQ(buffer->setCurrentPosition(1000), S_OK);
    EXPECT_EQ(buffer->currentPosition(), 1000u);
}

TEST_F(LoopbackTest, PlayStartsFromTheSetPosition) {
    auto buffer = sine(kFlat, 1);
    auto bytes = buffer->lock();
    // Silences the first half and leaves the tone in the second, so the level alone tells where
    // playback began.
    std::fill(bytes.begin(), bytes.begin() + bytes.size() / 2, std::uint8_t{0});
    ASSERT_EQ(buffer->unlock(), S_OK);
    const std::uint32_t half = static_cast<std::uint32_t>(bytes.size() / 2);

    ASSERT_EQ(buffer->setCurrentPosition(half), S_OK);
    ASSERT_EQ(buffer->play(false), S_OK);
    // 2000 frames stay well inside either half of 11025 frames, so the two parts cannot mix in one
    // measurement.
    EXPECT_GT(testsupport::channelRms(mix(2000), 0), 0.1) << "starts in the tone, not in the silence";
    ASSERT_EQ(buffer->stop(), S_OK);
    ASSERT_EQ(buffer->setCurrentPosition(0), S_OK);
    ASSERT_EQ(buffer->play(false), S_OK);
    EXPECT_LT(testsupport::channelRms(mix(2000), 0), 1e-6) << "rewound into the silence";
}

TEST_F(LoopbackTest, UnlockWhilePlayingKeepsPlaying) {
    auto buffer = sine(kFlat, 1);
    ASSERT_EQ(buffer->play(true), S_OK);
    // Gets playback under way before the samples are replaced, so the unlock acts on a buffer
    // already in use.
    mix(1000);
    auto bytes = buffer->lock();
    std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
    ASSERT_EQ(buffer->unlock(), S_OK);
    EXPECT_TRUE(buffer->isPlaying());
    EXPECT_LT(levels().left, 1e-6) << "the new samples are what plays";
}

TEST(OpenAlDevice, RenderNeedsAnOpenLoopbackDevice) {
    OpenAlAudioDevice closed{OpenAlAudioDevice::Output::Loopback};
    std::vector<float> out(64);
    EXPECT_EQ(closed.render(out), DSERR_UNINITIALIZED);
    EXPECT_EQ(closed.listener(), nullptr);
    std::unique_ptr<audio::AudioBuffer> buffer;
    EXPECT_EQ(closed.createBuffer(BufferDesc{}, buffer), DSERR_UNINITIALIZED);
}

TEST(OpenAlDevice, BuffersOutliveTheirDevice) {
    // Declared outside the inner block so that the device is destroyed first. Play and stop must
    // still succeed on the surviving buffer.
    std::unique_ptr<audio::AudioBuffer> buffer;
    {
        OpenAlAudioDevice device{OpenAlAudioDevice::Output::Loopback};
        ASSERT_EQ(device.open(), S_OK);
        BufferDesc d;
        d.flags = k3D;
        d.format = audio::pcmFormat(1, 8, 11025);
        d.bufferBytes = 100;
        ASSERT_EQ(device.createBuffer(d, buffer), S_OK);
    }
    EXPECT_EQ(buffer->play(false), S_OK);
    EXPECT_EQ(buffer->stop(), S_OK);
}

}  // namespace
