// The level's sounds of a Scene on the null audio device: records and the sound list,
// the standard sounds, playing at a place, the ambient update's range, looping and
// repeat timing, the nearest point of a volume and the volumes.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/sound/sound_system.h"
#include "engine/sound/wave_file.h"
#include "engine/sys/rand15.h"
#include "platform/audio/null_audio_device.h"
#include "tests/support/temp_folder.h"
#include "tests/world/scene_rig.h"
#include "world/scene/scene.h"
#include "world/scene/scene_sounds.h"

namespace world {
namespace {

using testrig::SceneRig;

// Encodes silence: 2205 frames of 16-bit samples at 22050 Hz last 0.1 s, so a mono file has 4410
// sample bytes and a stereo one 8820.
std::string waveBytes(std::uint16_t channels) {
    sound::SoundData data;
    data.format = audio::pcmFormat(channels, 16, 22050);
    data.samples.assign(static_cast<std::size_t>(channels) * 2u * 2205u, 0);
    const std::vector<std::uint8_t> bytes = sound::encodeWave(data);
    return {bytes.begin(), bytes.end()};
}

// A landscape folder whose sounds folder holds a mono "drip.wav", a stereo "wide.wav"
// and the four standard sounds (mono).
class SceneSounds : public ::testing::Test {
protected:
    // The files must be on disk before a test adds a sound by name. The effects volume becomes 80
    // and the engine volume 60, two different values, so a test can tell which one a sound was
    // given.
    void SetUp() override {
        ASSERT_EQ(system.initSoundSystem(), S_OK);
        landscape.write("sounds/drip.wav", waveBytes(1));
        landscape.write("sounds/wide.wav", waveBytes(2));
        for (const std::string_view name : kStandardSoundFiles) landscape.write("sounds/" + std::string(name), waveBytes(1));
        scene = rig.makeScene();
        scene->setCurrentFolder(sys::ContentFolder(landscape.path()));
        scene->soundSystem = &system;
        scene->setSoundVolumes(80, 60);
    }

    // A looping or repeating sound around a volume, added as the sound list would.
    SceneSound& ambient(std::int32_t kind, d3dx::Vector3 position, float radius, std::int32_t minMs, std::int32_t maxMs) {
        // The returned reference points into the scene's own record.
        // VolumesFollowTheAppliedSoundSettings adds another sound while holding it, so records
        // have to stay in place when the table grows.
        const std::int32_t index = scene->addSceneSound("drip.wav");
        EXPECT_GE(index, 0);
        SceneSound& s = *scene->sceneSound(index);
        s.volumeKind = kind;
        s.position = position;
        s.radiusM = radius;
        s.minIntervalMs = minMs;
        s.maxIntervalMs = maxMs;
        // The countdown starts at the minimum, as it does for a record read from a sound list.
        s.countdownMs = minMs;
        s.active = true;
        return s;
    }

    // The record must hold a loaded sound, as the pointer is dereferenced unchecked. The cast to a
    // reference throws if the buffer came from a device other than the null one.
    static audio::NullAudioBuffer& bufferOf(const SceneSound& s) {
        return dynamic_cast<audio::NullAudioBuffer&>(*s.sound->audioBuffer());
    }
    static bool looping(const SceneSound& s) { return (bufferOf(s).status() & audio::kStatusLooping) != 0; }

    // Members are destroyed in reverse order, so the scene goes before the sound system it points
    // to. Keep the scene declared last.
    testsupport::TempFolder landscape;
    sound::SoundSystem system{std::make_unique<audio::NullAudioDevice>()};
    SceneRig rig;
    std::unique_ptr<Scene> scene;
};

// A sound that fails to load still takes the next index, so positions in the table keep matching
// the order of the calls. A null sound pointer is what marks the failure.
TEST_F(SceneSounds, RecordsLoadMonoSoundsAtTheEffectsVolumeAndKeepFailuresWithoutOne) {
    EXPECT_EQ(scene->addSceneSound("drip.wav"), 0);
    EXPECT_EQ(scene->addSceneSound("wide.wav"), 1);
    EXPECT_EQ(scene->addSceneSound("absent.wav"), 2);
    EXPECT_EQ(scene->addSceneSound("../drip.wav"), 3);
    ASSERT_EQ(scene->sceneSoundCount(), 4);
    const SceneSound& drip = *scene->sceneSound(0);
    ASSERT_NE(drip.sound, nullptr);
    EXPECT_EQ(drip.sound->soundVolume(), 80);
    EXPECT_TRUE(drip.sound->audioBuffer()->is3D());
    // A new record is inactive and has kind 0 at the origin until its placement is filled in.
    EXPECT_FALSE(drip.active);
    EXPECT_EQ(drip.volumeKind, 0);
    EXPECT_EQ(drip.position, (d3dx::Vector3{}));
    EXPECT_EQ(scene->sceneSound(1)->sound, nullptr) << "stereo cannot play in 3-D";
    EXPECT_EQ(scene->sceneSound(2)->sound, nullptr);
    EXPECT_EQ(scene->sceneSound(3)->sound, nullptr) << "a name outside the sounds folder";
    EXPECT_EQ(scene->sceneSound(3)->fileName, "../drip.wav");
    // Both ends are checked: with four records, 4 is the first index past the table.
    EXPECT_EQ(scene->sceneSound(4), nullptr);
    EXPECT_EQ(scene->sceneSound(-1), nullptr);
}

// A name one character over the bound returns -1 and leaves no record. A name exactly at the bound
// gets index 0 although no such file exists, so the length is judged apart from loading.
TEST_F(SceneSounds, NameLongerThanTheBoundIsRefused) {
    EXPECT_EQ(scene->addSceneSound(std::string(sys::kMaxNameLength + 1, 'a')), -1);
    EXPECT_EQ(scene->sceneSoundCount(), 0);
    EXPECT_EQ(scene->addSceneSound(std::string(sys::kMaxNameLength, 'a')), 0);
}

// A record is its name followed by fifteen words: KIND takes two with its value, POS four, RADIUS
// two, SIZE four and INTERVAL three.
TEST_F(SceneSounds, SoundListReadsEachRecordThenTheStandardSounds) {
    sys::TokenReader in(
        "SOUNDS 2\n"
        "drip.wav KIND 1 POS 1 2 3 RADIUS 4.5 SIZE 6 7 8 INTERVAL 1500 2500\n"
        "wide.wav KIND 2 POS -1 -2 -3 RADIUS 0 SIZE 10 20 30 INTERVAL 0 0\n"
        "NEXT");
    scene->readSoundList(in);
    // Two listed sounds and the four standard ones make six.
    ASSERT_EQ(scene->sceneSoundCount(), 6);
    const SceneSound& drip = *scene->sceneSound(0);
    EXPECT_TRUE(drip.active);
    EXPECT_EQ(drip.volumeKind, 1);
    EXPECT_EQ(drip.position, (d3dx::Vector3{1, 2, 3}));
    EXPECT_FLOAT_EQ(drip.radiusM, 4.5f);
    // The three SIZE words come in the order x, z, y, so "6 7 8" gives a height of 8 and not 7.
    EXPECT_FLOAT_EQ(drip.boxSizeX, 6.0f);
    EXPECT_FLOAT_EQ(drip.boxSizeZ, 7.0f);
    EXPECT_FLOAT_EQ(drip.boxSizeY, 8.0f);
    EXPECT_EQ(drip.minIntervalMs, 1500);
    EXPECT_EQ(drip.maxIntervalMs, 2500);
    // The first wait is the minimum interval of 1500 and not a random draw.
    EXPECT_EQ(drip.countdownMs, 1500);
    // The stereo file gives no playable sound, yet its record is still filled in and active. Code
    // that walks active records has to expect a null sound.
    EXPECT_TRUE(scene->sceneSound(1)->active);
    EXPECT_EQ(scene->sceneSound(1)->volumeKind, 2);
    for (std::size_t i = 0; i < kStandardSoundFiles.size(); ++i) {
        const std::int32_t index = scene->standardSoundIndices[i];
        // The standard sounds are appended after the listed ones, so with two listed they get
        // indices 2 to 5.
        ASSERT_EQ(index, static_cast<std::int32_t>(2 + i));
        const SceneSound& standard = *scene->sceneSound(index);
        EXPECT_EQ(standard.fileName, kStandardSoundFiles[i]);
        EXPECT_NE(standard.sound, nullptr) << standard.fileName;
        EXPECT_FALSE(standard.active);
    }
    // The reader must stop right behind the last record, because the next section is read from the
    // same reader.
    std::string next;
    EXPECT_TRUE(in.word(next));
    EXPECT_EQ(next, "NEXT");
}

// Fifteen words after every name; the values are words of their own.
std::string soundListOf(int count, const std::string& name) {
    // The labels here are single letters where the other list spells them out. Records still
    // become active from this text, so values are found by their position and not by their label.
    std::string text = "SOUNDS " + std::to_string(count) + "\n";
    for (int i = 0; i < count; ++i) text += name + " K 1 P 0 0 0 R 5 S 1 1 1 I 0 0\n";
    return text + "NEXT";
}

// A refused sound must still consume its fifteen words. Otherwise the next name would be read from
// the middle of a record and the word after the list would not be NEXT.
TEST_F(SceneSounds, RefusedSoundsHaveTheirFifteenWordsSkipped) {
    struct Case {
        const char* what;
        int listed;
        std::string name;
        std::int32_t held;
        std::int32_t firstStandard;
    };
    // A full table has no room left for the standard sounds either.
    const Case cases[] = {
        {"the 129th sound", kMaxSceneSounds + 1, "absent.wav", kMaxSceneSounds, -1},
        {"an over-long name", 1, std::string(sys::kMaxNameLength + 1, 'n'), 4, 0},
    };
    for (const Case& c : cases) {
        // A fresh scene for each case keeps the counts apart. It has no sound system, which does
        // not matter here because records are made without one too.
        scene = rig.makeScene();
        const std::string list = soundListOf(c.listed, c.name);
        sys::TokenReader in(list);
        scene->readSoundList(in);
        EXPECT_EQ(scene->sceneSoundCount(), c.held) << c.what;
        EXPECT_EQ(scene->standardSoundIndices[0], c.firstStandard) << c.what;
        std::string next;
        EXPECT_TRUE(in.word(next)) << c.what;
        EXPECT_EQ(next, "NEXT") << c.what;
    }
}

// The text stops after two of the three POS values. The two that were read must not leak into the
// record, so its position stays zero and it is not activated.
TEST_F(SceneSounds, ListEndingInsideARecordKeepsThatRecordInactive) {
    sys::TokenReader in("SOUNDS 3 drip.wav KIND 1 POS 1 2");
    scene->readSoundList(in);
    // At least one record is asked for, which leaves open what follows the broken one.
    ASSERT_GE(scene->sceneSoundCount(), 1);
    EXPECT_FALSE(scene->sceneSound(0)->active);
    EXPECT_EQ(scene->sceneSound(0)->position, (d3dx::Vector3{}));
}

// Indices and active flags come out as they would with sound: two listed records, then standard
// ones up to index 5. The ambient update, the one-shot and the volume change must each cope with
// records whose sound is null.
TEST(SceneSoundsWithoutSoundSystem, EveryRecordIsMadeWithoutASoundAndNothingPlays) {
    SceneRig rig;
    const std::unique_ptr<Scene> scene = rig.makeScene();
    const std::string list = soundListOf(2, "drip.wav");
    sys::TokenReader in(list);
    scene->readSoundList(in);
    ASSERT_EQ(scene->sceneSoundCount(), 6);
    for (std::int32_t i = 0; i < 6; ++i) EXPECT_EQ(scene->sceneSound(i)->sound, nullptr) << i;
    EXPECT_TRUE(scene->sceneSound(0)->active);
    EXPECT_EQ(scene->standardSoundIndices[3], 5);
    scene->updateAmbientSounds({0, 0, 0}, 20);
    scene->playSoundAt(scene->standardSoundIndices[0], {1, 2, 3});
    scene->setSoundVolumes(50, 50);
    // The setting is stored even when there is no sound to apply it to.
    EXPECT_EQ(scene->settings.effectsVolume, 50);
}

TEST_F(SceneSounds, PlayAtPlacesAOneShotAndIgnoresBadIndicesAndRepeats) {
    scene->loadStandardSounds();
    const std::int32_t hit = scene->standardSoundIndices[static_cast<int>(StandardSound::BulletHit)];
    const SceneSound& record = *scene->sceneSound(hit);
    // The indices just outside the table, -1 and the count itself, must be ignored and start
    // nothing.
    for (const std::int32_t bad : {-1, scene->sceneSoundCount()}) scene->playSoundAt(bad, {1, 1, 1});
    for (std::int32_t i = 0; i < scene->sceneSoundCount(); ++i) {
        EXPECT_FALSE(scene->sceneSound(i)->sound->isSoundPlaying()) << i;
    }

    scene->playSoundAt(hit, {5, 6, 7});
    EXPECT_TRUE(record.sound->isSoundPlaying());
    EXPECT_FALSE(looping(record));
    EXPECT_EQ(bufferOf(record).position(), (audio::Vec3{5, 6, 7}));

    scene->playSoundAt(hit, {-9, -9, -9});
    EXPECT_EQ(bufferOf(record).position(), (audio::Vec3{5, 6, 7})) << "a playing sound is not moved or restarted";

    // Ends the playback by hand, so that the next call finds a silent buffer and may place and
    // start the sound again.
    bufferOf(record).finishPlayback();
    scene->playSoundAt(hit, {-9, -9, -9});
    EXPECT_TRUE(record.sound->isSoundPlaying());
    EXPECT_EQ(bufferOf(record).position(), (audio::Vec3{-9, -9, -9}));
}

// A listener position on the x axis and whether the sound should still play there.
struct RangeCase {
    const char* name;
    float listenerX;
    bool heard;
};

class SceneSoundRangeTest : public SceneSounds, public ::testing::WithParamInterface<RangeCase> {};

// A sphere of radius 10 at the origin: its surface is 150 m away from x = 160.
TEST_P(SceneSoundRangeTest, HeardUpTo150MetresFromTheVolume) {
    // Both intervals are 0, which makes the sound loop. It would therefore go on playing unless
    // the range check stops it.
    SceneSound& s = ambient(1, {0, 0, 0}, 10.0f, 0, 0);
    // Starts the sound from inside the sphere first, so the second update tests stopping as well
    // as keeping on.
    scene->updateAmbientSounds({0, 0, 0}, 20);
    ASSERT_TRUE(s.sound->isSoundPlaying());
    scene->updateAmbientSounds({GetParam().listenerX, 0, 0}, 20);
    EXPECT_EQ(s.sound->isSoundPlaying(), GetParam().heard);
    // The nearest surface point towards positive x is (10, 0, 0). It is expected in the cases out
    // of range too, so the buffer keeps this place when the sound stops.
    EXPECT_EQ(bufferOf(s).position(), (audio::Vec3{10, 0, 0}));
}

// The limit itself counts as in range: 160 - 10 = 150 m is heard, while 160.01 - 10 = 150.01 m is
// not.
INSTANTIATE_TEST_SUITE_P(Distances, SceneSoundRangeTest,
                         ::testing::Values(RangeCase{"at_150_m", 160.0f, true},
                                           RangeCase{"at_150_01_m", 160.01f, false},
                                           RangeCase{"far_away", 5000.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The listener moves between x = 500, which is 490 m from the sphere, and x = 100, which is 90 m
// from it. Leaving the range stops the loop, and coming back must start it as a loop again and not
// as a one-shot.
TEST_F(SceneSounds, LoopingSoundLoopsFromTheFirstFrameInRangeAndRestartsOnReturn) {
    SceneSound& s = ambient(1, {0, 0, 0}, 10.0f, 0, 0);
    scene->updateAmbientSounds({500, 0, 0}, 20);
    EXPECT_FALSE(s.sound->isSoundPlaying());
    scene->updateAmbientSounds({100, 0, 0}, 20);
    EXPECT_TRUE(s.sound->isSoundPlaying());
    EXPECT_TRUE(looping(s));
    scene->updateAmbientSounds({500, 0, 0}, 20);
    EXPECT_FALSE(s.sound->isSoundPlaying());
    scene->updateAmbientSounds({100, 0, 0}, 20);
    EXPECT_TRUE(looping(s));
}

// The sizes are full edge lengths around the centre, so the box spans 80 to 120 in x and -20 to 20
// in y and z. The listener at (110, -5, 15) is inside, and the sound is placed exactly there.
TEST_F(SceneSounds, ListenerInsideABoxHearsTheSoundAtItsOwnPlace) {
    SceneSound& s = ambient(2, {100, 0, 0}, 0.0f, 0, 0);
    s.boxSizeX = 40.0f;
    s.boxSizeZ = 40.0f;
    s.boxSizeY = 40.0f;
    scene->updateAmbientSounds({110, -5, 15}, 20);
    EXPECT_TRUE(s.sound->isSoundPlaying());
    EXPECT_EQ(bufferOf(s).position(), (audio::Vec3{110, -5, 15}));
}

TEST_F(SceneSounds, InactiveRecordsAreLeftAlone) {
    SceneSound& s = ambient(1, {0, 0, 0}, 10.0f, 0, 0);
    // The listener stands at the centre of the volume, so the cleared flag is all that keeps the
    // sound silent.
    s.active = false;
    scene->updateAmbientSounds({0, 0, 0}, 20);
    EXPECT_FALSE(s.sound->isSoundPlaying());
}

// Frames of 100 ms at the sound until it starts; the number of frames that took.
int framesUntilPlaying(Scene& scene, const SceneSound& s, int limit) {
    // Frames count from 1, and -1 means the sound had not started within the limit.
    for (int frame = 1; frame <= limit; ++frame) {
        scene.updateAmbientSounds({0, 0, 0}, 100);
        if (s.sound->isSoundPlaying()) return frame;
    }
    return -1;
}

TEST_F(SceneSounds, RepeatCountsOnlyInRangeTimeWhileSilent) {
    // Equal intervals make the next countdown 2000 whatever the random draw is. The zero-sized box
    // acts as a point at the origin.
    SceneSound& s = ambient(2, {0, 0, 0}, 0.0f, 2000, 2000);
    // Out of range the countdown does not run.
    for (int i = 0; i < 50; ++i) scene->updateAmbientSounds({0, 0, 400}, 100);
    EXPECT_EQ(s.countdownMs, 2000);
    // 2000 ms at 100 ms a frame takes 20 frames. A smaller count would mean the 50 frames spent
    // 400 m away had been counted.
    EXPECT_EQ(framesUntilPlaying(*scene, s, 100), 20);
    EXPECT_FALSE(looping(s));
    // The new countdown is set at the moment the sound starts, not when it ends.
    EXPECT_EQ(s.countdownMs, 2000);
    // While it plays the countdown stands still.
    for (int i = 0; i < 30; ++i) scene->updateAmbientSounds({0, 0, 0}, 100);
    // Those 30 frames add up to 3000 ms, enough to use up the countdown if it ran during playback.
    EXPECT_EQ(s.countdownMs, 2000);
    bufferOf(s).finishPlayback();
    // After the sound ends the whole 20 frames pass again, so the gap is measured from the end of
    // playback.
    EXPECT_EQ(framesUntilPlaying(*scene, s, 100), 20);
}

TEST_F(SceneSounds, RepeatDrawsItsNextCountdownBetweenTheIntervals) {
    SceneSound& s = ambient(0, {0, 0, 0}, 0.0f, 1000, 3000);
    s.countdownMs = 1;
    // Seeds the shared generator and draws the same first number from a separate one with the same
    // seed. This holds as long as the update makes no other draw before the countdown's.
    sys::srand15(5);
    const int r = sys::Rand15(5).next();
    scene->updateAmbientSounds({0, 0, 0}, 1);
    EXPECT_TRUE(s.sound->isSoundPlaying());
    // The draw runs from 0 to 32767 and picks a share of the 2000 ms span, added to the minimum of
    // 1000.
    EXPECT_EQ(s.countdownMs, 1000 + 2000 * r / 32767);
}

TEST_F(SceneSounds, ExtremeIntervalsNeitherOverflowNorWait) {
    SceneSound& s = ambient(0, {0, 0, 0}, 0.0f, std::numeric_limits<std::int32_t>::min(), 10);
    // The countdown starts at the lowest 32-bit value, and subtracting the highest one from it
    // does not fit in 32 bits. The sound must start in this first frame and not wrap round to a
    // long wait.
    scene->updateAmbientSounds({0, 0, 0}, std::numeric_limits<std::int32_t>::max());
    EXPECT_TRUE(s.sound->isSoundPlaying());
    // The next countdown may be hugely negative but must not exceed the maximum of 10.
    EXPECT_LE(s.countdownMs, 10);
}

// One call of nextRepeatCountdown: the two intervals, the draw r from 0 to 32767 and the countdown
// it should give.
struct CountdownCase {
    const char* name;
    std::int32_t minMs;
    std::int32_t maxMs;
    std::int32_t r;
    std::int32_t expected;
};

class RepeatCountdownTest : public ::testing::TestWithParam<CountdownCase> {};

TEST_P(RepeatCountdownTest, MinimumPlusTheDrawnShareOfTheSpan) {
    const CountdownCase& c = GetParam();
    EXPECT_EQ(nextRepeatCountdown(c.minMs, c.maxMs, c.r), c.expected);
}

constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kHighest = std::numeric_limits<std::int32_t>::max();

// The share is truncated: 2000 * 16383 / 32767 is 999.97 and gives 999. With the maximum below the
// minimum the span is negative, so 3000 - 2000 gives 1000. Over the whole int range the span is
// 4294967295, so both the span and its product with the draw need 64 bits; the middle draw gives
// 2147549185 - 2147483648 = 65537.
INSTANTIATE_TEST_SUITE_P(
    Draws, RepeatCountdownTest,
    ::testing::Values(CountdownCase{"draw_0", 2000, 5000, 0, 2000}, CountdownCase{"draw_top", 2000, 5000, 32767, 5000},
                      CountdownCase{"draw_half_truncated", 0, 2000, 16383, 999},
                      CountdownCase{"maximum_below_minimum", 3000, 1000, 32767, 1000},
                      CountdownCase{"whole_int_range", kLowest, kHighest, 32767, kHighest},
                      CountdownCase{"whole_int_range_middle", kLowest, kHighest, 16384, 65537}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneSounds, VolumesFollowTheAppliedSoundSettings) {
    scene->loadStandardSounds();
    SceneSound& s = ambient(1, {0, 0, 0}, 10.0f, 0, 0);
    scene->setSoundVolumes(35, 90);
    EXPECT_EQ(scene->settings.effectsVolume, 35);
    EXPECT_EQ(scene->settings.engineVolume, 90);
    // The four standard sounds and the ambient one were loaded at volume 80, so this proves that a
    // change reaches sounds that already exist. They take the effects volume, not the engine's 90.
    for (std::int32_t i = 0; i < scene->sceneSoundCount(); ++i) {
        EXPECT_EQ(scene->sceneSound(i)->sound->soundVolume(), 35) << i;
    }
    // A sound loaded after the change starts at the new volume as well.
    EXPECT_EQ(scene->sceneSound(scene->addSceneSound("drip.wav"))->sound->soundVolume(), 35);
    // In range the ambient update sets the effects volume every frame.
    s.sound->setSoundVolume(100);
    scene->updateAmbientSounds({0, 0, 0}, 20);
    EXPECT_EQ(s.sound->soundVolume(), 35);
}

// One listener position and the point of the volume nearest to it.
struct NearestCase {
    const char* name;
    std::int32_t kind;
    d3dx::Vector3 listener;
    d3dx::Vector3 expected;
};

class NearestSoundPointTest : public ::testing::TestWithParam<NearestCase> {};

// A sphere of radius 2 or a box of extents x 2, y 6, z 4 (listed x, z, y), both at (10, 0, 0).
TEST_P(NearestSoundPointTest, NearestPointOfTheVolume) {
    // The function needs just the record's placement, so no scene or loaded sound is involved.
    SceneSound s;
    s.volumeKind = GetParam().kind;
    s.position = {10, 0, 0};
    s.radiusM = 2.0f;
    s.boxSizeX = 2.0f;
    s.boxSizeZ = 4.0f;
    s.boxSizeY = 6.0f;
    const d3dx::Vector3 q = nearestSoundPoint(GetParam().listener, s);
    EXPECT_NEAR(q.x, GetParam().expected.x, 1e-5f);
    EXPECT_NEAR(q.y, GetParam().expected.y, 1e-5f);
    EXPECT_NEAR(q.z, GetParam().expected.z, 1e-5f);
}

// Outside a sphere the point lies on the surface towards the listener. At 12.005 the listener is 5
// mm beyond the radius but is still treated as inside. A box clamps each axis by itself to 9..11,
// -3..3 and -2..2, so (0, 10, 10) gives (9, 3, 2). Kind 0 and an unknown kind give the position
// itself.
INSTANTIATE_TEST_SUITE_P(
    Volumes, NearestSoundPointTest,
    ::testing::Values(NearestCase{"sphere_outside", 1, {10, 0, 10}, {10, 0, 2}},
                      NearestCase{"sphere_inside", 1, {11, 1, 0}, {11, 1, 0}},
                      NearestCase{"sphere_within_touch", 1, {12.005f, 0, 0}, {12.005f, 0, 0}},
                      NearestCase{"box_inside", 2, {10.5f, 2.5f, -1.5f}, {10.5f, 2.5f, -1.5f}},
                      NearestCase{"box_outside_on_each_axis", 2, {0, 10, 10}, {9, 3, 2}},
                      NearestCase{"box_outside_below", 2, {10, -10, 0}, {10, -3, 0}},
                      NearestCase{"point", 0, {50, 50, 50}, {10, 0, 0}},
                      NearestCase{"unknown_kind_is_a_point", 7, {50, 50, 50}, {10, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace world
