/*
 * Checks the in-memory null device and its buffers against the rules for creating, filling,
 * playing and adjusting sound buffers, with no sound output needed. Descriptions built by the
 * helper go to an opened device, which hands back a buffer or an error status. Tests then drive
 * that buffer and read the resulting state directly, including the bytes handed to playback and
 * the computed gains. Nearly every refused call is followed by a read that shows the earlier value
 * survived. The device has to be opened first, because creation before that is refused.
 */
#include "platform/audio/null_audio_device.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using audio::BufferDesc;
using audio::NullAudioBuffer;
using audio::NullAudioDevice;

// The rate is fixed at 22050 Hz, which the frequency tests rely on as the buffer's own rate.
BufferDesc desc(std::uint32_t flags, std::uint16_t channels, std::uint16_t bits, std::uint32_t bytes) {
    BufferDesc d;
    d.flags = flags;
    d.bufferBytes = bytes;
    d.format = audio::pcmFormat(channels, bits, 22050);
    return d;
}

constexpr std::uint32_t kFlat = audio::kCtrlPan | audio::kCtrlVolume | audio::kCtrlFrequency;
constexpr std::uint32_t k3D = audio::kCtrl3D | audio::kCtrlVolume | audio::kCtrlFrequency;

class NullBufferTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(device.open(), S_OK); }

    // Each call stores the new buffer in the same fixture pointer, so a reference from an earlier
    // call must not be used after the next one. The cast holds because the null device creates the
    // buffer.
    NullAudioBuffer& make(const BufferDesc& d) {
        EXPECT_EQ(device.createBuffer(d, buffer), S_OK);
        return static_cast<NullAudioBuffer&>(*buffer);
    }

    NullAudioDevice device;
    std::unique_ptr<audio::AudioBuffer> buffer;
};

struct CreateCase {
    const char* name;
    BufferDesc desc;
    Status expected;
};

class BufferCreation : public ::testing::TestWithParam<CreateCase> {};

TEST_P(BufferCreation, RefusesWhatCannotBePlayedAndHandsOutNothing) {
    NullAudioDevice device;
    ASSERT_EQ(device.open(), S_OK);
    std::unique_ptr<audio::AudioBuffer> out;
    EXPECT_EQ(device.createBuffer(GetParam().desc, out), GetParam().expected);
    // The pointer must be set exactly when creation succeeds, so a caller never receives a buffer
    // along with an error.
    EXPECT_EQ(out != nullptr, GetParam().expected == S_OK);
}

// The format is first built for a valid rate and then only the rate is lowered to 50, below the
// 100 Hz minimum.
BufferDesc badRate() {
    BufferDesc d = desc(kFlat, 1, 16, 100);
    d.format.samplesPerSec = 50;
    return d;
}

// A 3D buffer must be mono, so the same stereo format passes as flat and fails as 3D. The 3-byte
// case falls short of one 4-byte frame (2 channels of 2 bytes), and the size limit itself is
// tested one byte above the maximum.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, BufferCreation,
    ::testing::Values(CreateCase{"flat_stereo", desc(kFlat, 2, 16, 400), S_OK},
                      CreateCase{"mono_3d", desc(k3D, 1, 8, 10), S_OK},
                      CreateCase{"stereo_3d", desc(k3D, 2, 16, 400), DSERR_BADFORMAT},
                      CreateCase{"bad_rate", badRate(), DSERR_BADFORMAT},
                      CreateCase{"smaller_than_a_frame", desc(kFlat, 2, 16, 3), DSERR_INVALIDPARAM},
                      CreateCase{"too_large", desc(kFlat, 1, 8, audio::kMaxBufferBytes + 1), DSERR_INVALIDPARAM},
                      CreateCase{"primary_flag", desc(kFlat | audio::kPrimaryBuffer, 2, 16, 400),
                                 DSERR_INVALIDPARAM}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NullDevice, CreatesNothingUntilOpenAndCanBeMadeToFail) {
    // The status given to the constructor is what open returns, which lets callers exercise the
    // path where no driver exists.
    NullAudioDevice failing(DSERR_NODRIVER);
    EXPECT_EQ(failing.open(), DSERR_NODRIVER);
    EXPECT_FALSE(failing.isOpen());
    EXPECT_EQ(failing.listener(), nullptr);
    std::unique_ptr<audio::AudioBuffer> out;
    EXPECT_EQ(failing.createBuffer(desc(kFlat, 1, 16, 100), out), DSERR_UNINITIALIZED);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(failing.setPrimaryFormat(audio::primaryFormat()), DSERR_UNINITIALIZED);
}

TEST_F(NullBufferTest, NewBufferIsSilenceAndUnlockHandsTheLockedBytesToPlayback) {
    // Silence depends on the sample size: 8-bit PCM is unsigned and rests at its midpoint 0x80,
    // while 16-bit PCM is signed and rests at 0.
    auto& eight = make(desc(kFlat, 1, 8, 4));
    for (std::uint8_t b : eight.data()) {
        EXPECT_EQ(b, 0x80);
    }
    auto bytes = eight.lock();
    ASSERT_EQ(bytes.size(), 4u);
    bytes[0] = 1;
    bytes[3] = 9;
    // Writes through the lock stay invisible to playback until unlock. The two untouched middle
    // bytes then arrive as 0x80, so unlock passes on the whole buffer and not just the changed
    // bytes.
    EXPECT_TRUE(eight.uploaded().empty());
    ASSERT_EQ(eight.unlock(), S_OK);
    EXPECT_EQ(eight.uploaded(), (std::vector<std::uint8_t>{1, 0x80, 0x80, 9}));

    auto& sixteen = make(desc(kFlat, 2, 16, 8));
    for (std::uint8_t b : sixteen.data()) {
        EXPECT_EQ(b, 0);
    }
}

TEST_F(NullBufferTest, PlayStopAndPositionFollowTheBufferRules) {
    auto& b = make(desc(kFlat, 2, 16, 400));
    EXPECT_EQ(b.status(), 0u);
    ASSERT_EQ(b.play(false), S_OK);
    EXPECT_EQ(b.status(), audio::kStatusPlaying);
    // Playing again while already playing is allowed and switches the running buffer to looping.
    ASSERT_EQ(b.play(true), S_OK);
    EXPECT_EQ(b.status(), audio::kStatusPlaying | audio::kStatusLooping);

    // A position inside a frame is rounded down: 203 - 203 % 4 = 200.
    ASSERT_EQ(b.setCurrentPosition(203), S_OK);
    EXPECT_EQ(b.currentPosition(), 200u) << "positions are whole frames of 4 bytes";
    ASSERT_EQ(b.stop(), S_OK);
    EXPECT_FALSE(b.isPlaying());
    EXPECT_EQ(b.currentPosition(), 200u) << "stopping keeps the position";
    // Valid positions lie before the end, so 400 in a 400-byte buffer is refused and the position
    // stays at 200.
    EXPECT_EQ(b.setCurrentPosition(400), DSERR_INVALIDPARAM);
    EXPECT_EQ(b.currentPosition(), 200u);

    ASSERT_EQ(b.play(false), S_OK);
    // Reaching the end differs from stop: it clears the playing status and also rewinds to 0.
    b.finishPlayback();
    EXPECT_EQ(b.status(), 0u);
    EXPECT_EQ(b.currentPosition(), 0u);
}

TEST_F(NullBufferTest, SettersCheckRangesAndKeepTheOldValueOnAnError) {
    auto& b = make(desc(kFlat, 1, 16, 100));
    // Volume is in hundredths of a decibel, so -2000 is -20 dB and the gain is 10^(-20/20) = 0.1.
    // The accepted range ends at 0 and -10000, and both neighbours are refused below.
    ASSERT_EQ(b.setVolume(-2000), S_OK);
    EXPECT_FLOAT_EQ(b.gain(), 0.1f);
    EXPECT_EQ(b.setVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(b.setVolume(-10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b.volume(), -2000);

    // A negative pan moves the sound left by attenuating the right channel, here by 20 dB.
    ASSERT_EQ(b.setPan(-2000), S_OK);
    EXPECT_FLOAT_EQ(b.channelGains().right, 0.1f);
    EXPECT_EQ(b.setPan(10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b.pan(), -2000);

    EXPECT_EQ(b.frequency(), 22050u) << "the buffer's own rate until set";
    ASSERT_EQ(b.setFrequency(44100), S_OK);
    // Pitch is the set frequency over the buffer's own rate: 44100 / 22050 = 2.
    EXPECT_FLOAT_EQ(b.playbackPitch(), 2.0f);
    EXPECT_EQ(b.setFrequency(99), DSERR_INVALIDPARAM);
    EXPECT_EQ(b.setFrequency(100001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b.frequency(), 44100u);
    // Zero lies below the 100 Hz minimum but is accepted as a request to return to the buffer's
    // own rate.
    ASSERT_EQ(b.setFrequency(0), S_OK);
    EXPECT_EQ(b.frequency(), 22050u);
    EXPECT_FLOAT_EQ(b.playbackPitch(), 1.0f);
}

TEST_F(NullBufferTest, ControlsExistOnlyWhereTheBufferWasCreatedWithThem) {
    auto& flat = make(desc(kFlat, 1, 16, 100));
    EXPECT_EQ(flat.setPosition({1, 2, 3}), audio::DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(flat.setVelocity({1, 2, 3}), audio::DSERR_CONTROLUNAVAIL);

    auto& spatial = make(desc(k3D, 1, 16, 100));
    // The 3D flag set leaves out pan, since the position places the sound instead.
    EXPECT_EQ(spatial.setPan(100), audio::DSERR_CONTROLUNAVAIL);
    ASSERT_EQ(spatial.setPosition({1, 2, 3}), S_OK);
    EXPECT_EQ(spatial.position(), (audio::Vec3{1, 2, 3}));
    // One component that is not a number refuses the whole vector, and the velocity stays at its
    // initial zero.
    EXPECT_EQ(spatial.setVelocity({0, std::numeric_limits<float>::quiet_NaN(), 0}), DSERR_INVALIDPARAM);
    EXPECT_EQ(spatial.velocity(), audio::Vec3{});

    auto& volumeOnly = make(desc(audio::kCtrlVolume, 1, 16, 100));
    EXPECT_EQ(volumeOnly.setFrequency(11025), audio::DSERR_CONTROLUNAVAIL);
    // The missing control is reported even for pan 0, a value that would change nothing.
    EXPECT_EQ(volumeOnly.setPan(0), audio::DSERR_CONTROLUNAVAIL);
}

TEST(NullListener, ChecksItsValues) {
    NullAudioDevice device;
    ASSERT_EQ(device.open(), S_OK);
    audio::Listener& listener = *device.listener();
    EXPECT_EQ(listener.front(), (audio::Vec3{0, 0, 1}));
    EXPECT_EQ(listener.top(), (audio::Vec3{0, 1, 0}));
    EXPECT_EQ(listener.setRolloffFactor(0.02f), S_OK);
    EXPECT_EQ(listener.setRolloffFactor(10.5f), DSERR_INVALIDPARAM);
    EXPECT_EQ(listener.setRolloffFactor(-1.0f), DSERR_INVALIDPARAM);
    EXPECT_FLOAT_EQ(listener.rolloffFactor(), 0.02f);
    // A zero front vector has no direction. The next case fails because front and top lie on one
    // line, which leaves the listener's right side undefined.
    EXPECT_EQ(listener.setOrientation({0, 0, 0}, {0, 1, 0}), DSERR_INVALIDPARAM);
    EXPECT_EQ(listener.setOrientation({0, -2, 0}, {0, 1, 0}), DSERR_INVALIDPARAM) << "looking straight down";
    EXPECT_EQ(listener.front(), (audio::Vec3{0, 0, 1}));
    EXPECT_EQ(listener.setPosition({0, std::numeric_limits<float>::infinity(), 0}), DSERR_INVALIDPARAM);
}

}  // namespace
