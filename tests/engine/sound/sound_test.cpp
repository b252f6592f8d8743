/*
 * Runs flat and 3D sounds against a null audio device, so the tests can read back the samples,
 * volume, pan and position that reached a buffer instead of listening to them. The fixture starts
 * the sound system and writes encoded sounds into a temporary folder; a test then loads one by
 * name and compares the sound's own state with its buffer's. The system has to be started before a
 * load succeeds. Volume and fades live in the sound and work without a buffer, while pan, position
 * and locking report an error until there is one.
 */
#include "engine/sound/sound.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/sound/qxw_file.h"
#include "engine/sound/sound_3d.h"
#include "engine/sound/sound_system.h"
#include "engine/sound/wave_file.h"
#include "platform/audio/null_audio_device.h"
#include "sound_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

using sound::Sound;
using sound::Sound3D;
using sound::SoundSystem;

// Member order matters: content is built from folder.path(), so folder has to be declared before
// it.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(system.initSoundSystem(), S_OK);
        folder.write("mono.qxw", soundtest::asText(sound::encodeQxw(mono)));
        folder.write("stereo.qxw", soundtest::asText(sound::encodeQxw(stereo)));
        folder.write("stereo.wav", soundtest::asText(sound::encodeWave(stereo)));
    }

    // The cast holds because the fixture's system is built on a NullAudioDevice. The sound must
    // already have a buffer, as the pointer is dereferenced unchecked.
    static const audio::NullAudioBuffer& nullBuffer(Sound& s) {
        return static_cast<const audio::NullAudioBuffer&>(*s.audioBuffer());
    }

    const sound::SoundData mono = soundtest::sine(1, 16, 500);
    const sound::SoundData stereo = soundtest::sine(2, 8, 300);
    testsupport::TempFolder folder;
    sys::ContentFolder content{folder.path()};
    SoundSystem system{std::make_unique<audio::NullAudioDevice>()};
};

TEST_F(SoundTest, StartSetsThePrimaryFormatAndTheListenersRolloff) {
    auto& device = static_cast<audio::NullAudioDevice&>(system.audioDevice());
    EXPECT_EQ(device.mixFormat(), audio::primaryFormat());
    EXPECT_FLOAT_EQ(device.listener()->rolloffFactor(), 0.02f);

    // The vectors all differ, so a setter that wrote to the wrong listener property would show up
    // below.
    ASSERT_EQ(system.setListenerPosition({1, 2, 3}), S_OK);
    ASSERT_EQ(system.setListenerOrientation({1, 0, 0}, {0, 0, 1}), S_OK);
    ASSERT_EQ(system.setListenerVelocity({0, -4, 0}), S_OK);
    EXPECT_EQ(device.listener()->position(), (audio::Vec3{1, 2, 3}));
    EXPECT_EQ(device.listener()->front(), (audio::Vec3{1, 0, 0}));
    EXPECT_EQ(device.listener()->top(), (audio::Vec3{0, 0, 1}));
    EXPECT_EQ(device.listener()->velocity(), (audio::Vec3{0, -4, 0}));
}

// A failed start returns the device's own code unchanged. Later calls then answer
// DSERR_UNINITIALIZED; for the load this also shows that the system is checked before the file,
// since a file that cannot be found gives E_FAIL.
TEST(SoundSystemStart, PassesTheDeviceFailureOnAndThenRefusesWork) {
    SoundSystem system{std::make_unique<audio::NullAudioDevice>(DSERR_NODRIVER)};
    EXPECT_EQ(system.initSoundSystem(), DSERR_NODRIVER);
    EXPECT_FALSE(system.isStarted());
    EXPECT_EQ(system.setListenerPosition({1, 2, 3}), DSERR_UNINITIALIZED);
    Sound s;
    EXPECT_EQ(s.load("button.wav", &system, sys::ContentFolder{}), DSERR_UNINITIALIZED);
    EXPECT_FALSE(s.hasBuffer());
}

TEST_F(SoundTest, LoadedSamplesReachTheBuffer) {
    Sound s;
    ASSERT_EQ(s.load("stereo.wav", &system, content), S_OK);
    ASSERT_TRUE(s.hasBuffer());
    EXPECT_EQ(*s.waveFormat(), stereo.format);
    EXPECT_EQ(s.bufferBytes(), stereo.samples.size());
    EXPECT_EQ(nullBuffer(s).uploaded(), stereo.samples);
    EXPECT_EQ(s.audioBuffer()->flags(), audio::kCtrlPan | audio::kCtrlVolume | audio::kCtrlFrequency);
}

// The format is chosen from the extension without regard to case. Equal samples prove that the
// file was decoded as QXW.
TEST_F(SoundTest, UpperCaseQxwIsReadAsTheOwnFormat) {
    folder.write("loop.QXW", soundtest::asText(sound::encodeQxw(mono)));
    Sound s;
    ASSERT_EQ(s.load("loop.QXW", &system, content), S_OK);
    EXPECT_EQ(nullBuffer(s).uploaded(), mono.samples);
}

TEST_F(SoundTest, ThreeDimensionalSoundsAreMonoOnly) {
    Sound3D spatial;
    ASSERT_EQ(spatial.load("mono.qxw", &system, content), S_OK);
    EXPECT_TRUE(spatial.audioBuffer()->is3D());
    EXPECT_EQ(nullBuffer(spatial).uploaded(), mono.samples);
    ASSERT_EQ(spatial.setPosition({10, 0, -3}), S_OK);
    ASSERT_EQ(spatial.setVelocity({0, 1, 0}), S_OK);
    EXPECT_EQ(spatial.audioBuffer()->position(), (audio::Vec3{10, 0, -3}));
    EXPECT_EQ(spatial.audioBuffer()->velocity(), (audio::Vec3{0, 1, 0}));
    // Direction comes from the position, so a 3D sound refuses pan and its buffer keeps the value
    // 0.
    EXPECT_EQ(spatial.setPan(50), E_NOTIMPL);
    EXPECT_EQ(spatial.audioBuffer()->pan(), 0);

    // The refused load leaves no buffer behind, which is why the position call afterwards reports
    // DSERR_UNINITIALIZED and not a format error.
    Sound3D stereoSpatial;
    EXPECT_EQ(stereoSpatial.load("stereo.qxw", &system, content), DSERR_BADFORMAT);
    EXPECT_FALSE(stereoSpatial.hasBuffer());
    EXPECT_EQ(stereoSpatial.setPosition({1, 1, 1}), DSERR_UNINITIALIZED);

    Sound flat;
    EXPECT_EQ(flat.load("stereo.qxw", &system, content), S_OK) << "a flat sound may be stereo";
}

// One load that must fail. With withSystem false, load gets a null system pointer; name becomes
// the suffix of the test's name.
struct LoadFailure {
    const char* name;
    const char* fileName;
    bool withSystem;
    Status expected;
};

// SoundTest already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class SoundLoadFailure : public SoundTest, public ::testing::WithParamInterface<LoadFailure> {};

TEST_P(SoundLoadFailure, LeavesTheSoundWithoutABuffer) {
    // The text has the RIFF and WAVE marks but no format or data chunk after them, so it gets past
    // a check of the marks alone.
    folder.write("noise.wav", "RIFF0000WAVEjunk");
    Sound s;
    EXPECT_EQ(s.load(GetParam().fileName, GetParam().withSystem ? &system : nullptr, content), GetParam().expected);
    EXPECT_FALSE(s.hasBuffer());
    // Playing without a buffer has to be harmless, because game code may go on using a sound whose
    // load failed.
    s.playSoundLoop();
    EXPECT_FALSE(s.isSoundPlaying());
}

// The case without a system names a file that does exist, so the null pointer is the only cause of
// its failure. In the same way stereo.wav lies inside the folder, so "../stereo.wav" would load if
// the parent part were merely dropped.
INSTANTIATE_TEST_SUITE_P(Loads, SoundLoadFailure,
                         ::testing::Values(LoadFailure{"missing_file", "absent.wav", true, E_FAIL},
                                           LoadFailure{"no_sound_system", "stereo.wav", false, DSERR_UNINITIALIZED},
                                           LoadFailure{"not_a_sound", "noise.wav", true, E_FAIL},
                                           LoadFailure{"outside_the_folder", "../stereo.wav", true, E_FAIL},
                                           LoadFailure{"absolute_name", "/etc/passwd", true, E_FAIL}),
                         [](const auto& info) { return std::string(info.param.name); });

struct VolumeCase {
    int volume;
    std::int32_t hundredthsDb;
};

class SoundVolume : public SoundTest, public ::testing::WithParamInterface<VolumeCase> {};

// The mapping is volume x 100 - 10000 after limiting the volume to 0..100: 80 gives 8000 - 10000 =
// -2000, -5 counts as 0 and 150 as 100.
TEST_P(SoundVolume, MapsZeroToHundredOntoHundredthsOfADecibel) {
    Sound s;
    ASSERT_EQ(s.load("stereo.wav", &system, content), S_OK);
    s.setSoundVolume(GetParam().volume);
    EXPECT_EQ(s.audioBuffer()->volume(), GetParam().hundredthsDb);
}

INSTANTIATE_TEST_SUITE_P(Table, SoundVolume,
                         ::testing::Values(VolumeCase{0, -10000}, VolumeCase{50, -5000}, VolumeCase{100, 0},
                                           VolumeCase{80, -2000}, VolumeCase{-5, -10000}, VolumeCase{150, 0}),
                         [](const auto& info) {
                             // Test names may not contain a minus sign and must be unique, so -5
                             // becomes "volume_0_below", distinct from the "volume_0" of the real
                             // zero.
                             return "volume_" + std::to_string(info.param.volume < 0 ? 0 : info.param.volume) +
                                    (info.param.volume < 0 ? "_below" : "");
                         });

// The sound remembers its volume and hands it to the buffer when one is created, so callers may
// set it in either order.
TEST_F(SoundTest, VolumeSetBeforeLoadingIsAppliedToTheBuffer) {
    Sound s;
    s.setSoundVolume(50);
    ASSERT_EQ(s.load("stereo.wav", &system, content), S_OK);
    EXPECT_EQ(s.soundVolume(), 50);
    EXPECT_EQ(s.audioBuffer()->volume(), -5000);
}

TEST_F(SoundTest, FadeMovesLinearlyAndSetsTheEndOnce) {
    Sound s;
    ASSERT_EQ(s.load("stereo.wav", &system, content), S_OK);
    s.startVolumeFade(65, 92, 3000);
    EXPECT_EQ(s.soundVolume(), 65);
    int previous = 65;
    // Sixty steps of 50 ms bring the fade exactly to its 3000 ms. The volume may stand still
    // between steps, because it is a whole number, but must not fall.
    for (int elapsed = 50; elapsed <= 3000; elapsed += 50) {
        s.updateVolumeFade(50);
        EXPECT_GE(s.soundVolume(), previous) << elapsed;
        previous = s.soundVolume();
        if (elapsed == 1500) {
            EXPECT_EQ(s.soundVolume(), 78);  // trunc(65 x 0.5 + 92 x 0.5)
        }
    }
    EXPECT_EQ(s.soundVolume(), 92);
    EXPECT_EQ(s.audioBuffer()->volume(), -800);
    // Time equal to the duration still belongs to the fade: at 3000 ms the volume is already 92,
    // yet only the update that goes past the end, at 3050 ms, marks the fade as finished.
    EXPECT_FALSE(s.isFadeFinished());
    s.updateVolumeFade(50);
    EXPECT_TRUE(s.isFadeFinished());
    EXPECT_EQ(s.soundVolume(), 92);
    // A finished fade must let go of the volume. Otherwise each later update would put 92 back
    // over whatever the caller sets.
    s.setSoundVolume(30);
    s.updateVolumeFade(50);
    EXPECT_EQ(s.soundVolume(), 30) << "a finished fade sets nothing more";
}

TEST_F(SoundTest, FadeOfNoDurationSetsTheEndVolumeAtOnce) {
    Sound s;
    // A duration of 0 is settled within the start call, with no division by it and no update
    // needed.
    s.startVolumeFade(10, 70, 0);
    EXPECT_EQ(s.soundVolume(), 70);
    EXPECT_TRUE(s.isFadeFinished());

    Sound neverFaded;
    neverFaded.setSoundVolume(40);
    // On a sound that never faded, an update of 0 ms writes the default end volume, 0, whereas the
    // 16 ms update further down leaves 40 alone.
    neverFaded.updateVolumeFade(0);
    EXPECT_EQ(neverFaded.soundVolume(), 0) << "no fade started: its end volume is 0";
    neverFaded.setSoundVolume(40);
    neverFaded.updateVolumeFade(16);
    EXPECT_EQ(neverFaded.soundVolume(), 40);
}

TEST_F(SoundTest, FadeTakesAnyFrameTime) {
    Sound s;
    s.startVolumeFade(20, 60, 1000);
    // A negative frame time counts as 0. If it were added, the next 500 ms would reach only 200 of
    // 1000 ms and give 28 instead of 40.
    s.updateVolumeFade(-300);
    EXPECT_EQ(s.soundVolume(), 20) << "time never runs back";
    s.updateVolumeFade(500);
    EXPECT_EQ(s.soundVolume(), 40);
    // 500 plus the largest int does not fit in an int, so this fails if the elapsed time wraps to
    // a negative value.
    s.updateVolumeFade(std::numeric_limits<int>::max());
    EXPECT_EQ(s.soundVolume(), 60);
    EXPECT_TRUE(s.isFadeFinished());
}

// Pan is multiplied by 100 and limited to 10000 either way: -50 gives -5000, and 300 ends at 10000
// instead of 30000.
TEST_F(SoundTest, PanIsHundredthsOfADecibelPerUnit) {
    Sound s;
    ASSERT_EQ(s.load("stereo.wav", &system, content), S_OK);
    ASSERT_EQ(s.setPan(-50), S_OK);
    EXPECT_EQ(s.audioBuffer()->pan(), -5000);
    ASSERT_EQ(s.setPan(300), S_OK);
    EXPECT_EQ(s.audioBuffer()->pan(), 10000);
    Sound empty;
    EXPECT_EQ(empty.setPan(10), DSERR_UNINITIALIZED);
}

TEST_F(SoundTest, PlayStopAndRewind) {
    Sound s;
    ASSERT_EQ(s.load("stereo.wav", &system, content), S_OK);
    s.playSoundLoop();
    EXPECT_EQ(s.audioBuffer()->status(), audio::kStatusPlaying | audio::kStatusLooping);
    // The position is moved off 0 so that the checks below can tell a stop, which keeps the place,
    // from a rewind, which resets it.
    ASSERT_EQ(s.audioBuffer()->setCurrentPosition(100), S_OK);
    s.stopSoundBuffer();
    EXPECT_FALSE(s.isSoundPlaying());
    EXPECT_EQ(s.audioBuffer()->currentPosition(), 100u);
    s.rewindSound();
    EXPECT_EQ(s.audioBuffer()->currentPosition(), 0u);
    s.playSoundOnce();
    // The equality also proves that playing once clears the looping flag left by the earlier loop.
    EXPECT_EQ(s.audioBuffer()->status(), audio::kStatusPlaying);
}

TEST_F(SoundTest, BufferFromADescriptionCanBeFilledThroughTheLock) {
    Sound loaded;
    ASSERT_EQ(loaded.load("mono.qxw", &system, content), S_OK);
    audio::BufferDesc desc;
    desc.flags = 0xE0;
    desc.format = *loaded.waveFormat();
    // Room for two copies of the loaded sound, which the loop writes one after the other.
    desc.bufferBytes = 2 * loaded.bufferBytes();
    Sound stream;
    ASSERT_EQ(stream.createBuffer(&system, desc), S_OK);
    // The stream stays locked during the whole loop, while the source is locked and unlocked on
    // each pass. Both locks give direct access to the buffer's bytes, so target must not be used
    // after unlockBuffer.
    auto target = stream.lockBuffer();
    ASSERT_EQ(target.size(), 2 * mono.samples.size());
    for (int copy = 0; copy < 2; ++copy) {
        const auto source = loaded.lockBuffer();
        std::copy(source.begin(), source.end(), target.begin() + copy * source.size());
        ASSERT_EQ(loaded.unlockBuffer(), S_OK);
    }
    ASSERT_EQ(stream.unlockBuffer(), S_OK);
    std::vector<std::uint8_t> twice = mono.samples;
    twice.insert(twice.end(), mono.samples.begin(), mono.samples.end());
    EXPECT_EQ(nullBuffer(stream).uploaded(), twice);
    ASSERT_EQ(stream.setPan(20), S_OK);

    // The same description with no bytes is an invalid parameter. With a null system as well, the
    // missing system is reported first.
    desc.bufferBytes = 0;
    Sound empty;
    EXPECT_EQ(empty.createBuffer(&system, desc), DSERR_INVALIDPARAM);
    EXPECT_EQ(empty.createBuffer(nullptr, desc), DSERR_UNINITIALIZED);
    // Without a buffer the lock gives an empty range instead of failing, so callers have to check
    // its size before writing.
    EXPECT_TRUE(empty.lockBuffer().empty());
    EXPECT_EQ(empty.unlockBuffer(), DSERR_UNINITIALIZED);
}

}  // namespace
