/*
 * Runs songs and playlists on an audio device that makes no sound, with their files written to a
 * temporary folder. A song file names samples and the order to join them in; the joined bytes
 * become one stream, and a file that breaks a rule leaves the song without a stream. A playlist
 * loads its songs from a list file and is then driven by one update per frame, which starts the
 * next song some idle frames after the last has ended. The tests end a song by hand and count
 * updates, so no real time passes.
 */
#include "game/music_playlist.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/sound/qxw_file.h"
#include "engine/sound/sound_system.h"
#include "engine/sys/rand15.h"
#include "platform/audio/null_audio_device.h"
#include "tests/engine/sound/sound_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

std::string bytesOf(const sound::SoundData& d) { return soundtest::asText(d.samples); }

// Null for a song without a stream, so callers check the result before they use it.
audio::NullAudioBuffer* streamBuffer(const game::Song& song) {
    return song.stream() != nullptr ? dynamic_cast<audio::NullAudioBuffer*>(song.stream()->audioBuffer()) : nullptr;
}

// Gives each test a working sound system and three sample files. Low and high have the same format
// and can be joined; stereo has two channels and cannot be joined with them.
class MusicTest : public ::testing::Test {
protected:
    MusicTest() {
        EXPECT_EQ(system.initSoundSystem(), S_OK);
        writeSample("low", soundtest::sine(1, 16, 300, 50));
        writeSample("high", soundtest::sine(1, 16, 200, 20));
        writeSample("stereo", soundtest::sine(2, 16, 100, 20));
    }
    void writeSample(const std::string& name, const sound::SoundData& data) {
        const std::vector<std::uint8_t> bytes = sound::encodeQxw(data);
        folder.write("music/" + name + ".qxw", std::string(bytes.begin(), bytes.end()));
        // The unencoded data is kept so that a test can compare a stream with what went into the
        // files.
        samples[name] = data;
    }
    [[nodiscard]] sys::ContentFolder music() const { return sys::ContentFolder(folder.path() / "music"); }

    testsupport::TempFolder folder;
    sound::SoundSystem system{std::make_unique<audio::NullAudioDevice>()};
    std::map<std::string, sound::SoundData> samples;
};

// The file reads as a sample count, the names, an index count and the indices. 2 low high and 3 0
// 1 0 thus give low, high, low.
TEST_F(MusicTest, SongJoinsItsSamplesInTheOrderOfItsIndices) {
    folder.write("music/tune.sng", "2 low high\n3 0 1 0\n");
    game::Song song;
    song.loadSong(&system, "tune", music());
    audio::NullAudioBuffer* stream = streamBuffer(song);
    ASSERT_NE(stream, nullptr);
    const std::string low = bytesOf(samples["low"]);
    const std::string high = bytesOf(samples["high"]);
    EXPECT_EQ(soundtest::asText(stream->uploaded()), low + high + low);
    // low is used twice, so its bytes count twice although it is named once.
    EXPECT_EQ(song.stream()->bufferBytes(), 2 * low.size() + high.size());
    EXPECT_EQ(song.name(), "tune");

    song.play();
    EXPECT_TRUE(song.isPlaying());
    song.stop();
    EXPECT_FALSE(song.isPlaying());
}

struct BrokenSong {
    const char* name;
    const char* sng;
};
// GoogleTest finds this by argument lookup and prints the case's name. Without it the struct would
// appear as raw bytes.
void PrintTo(const BrokenSong& b, std::ostream* os) { *os << b.name; }

class BrokenSongTest : public MusicTest, public ::testing::WithParamInterface<BrokenSong> {};

// Playing a song that has no stream must do nothing, so callers need not check whether the load
// worked.
TEST_P(BrokenSongTest, StaysSilentWithoutAStream) {
    folder.write("music/tune.sng", GetParam().sng);
    game::Song song;
    song.loadSong(&system, "tune", music());
    EXPECT_EQ(song.stream(), nullptr);
    song.play();
    EXPECT_FALSE(song.isPlaying());
}

// Each text breaks the format in its own way. The limits are 16 samples and 64 indices, so 17 and
// 65 are the first counts refused. Indices count from 0, which makes 2 one too far for two
// samples.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenSongTest,
    ::testing::Values(BrokenSong{"MoreThan16Samples", "17 low low low low low low low low low low low low low low low low "
                                                      "low 1 0"},
                      BrokenSong{"NegativeSampleCount", "-1 1 0"},
                      BrokenSong{"IndexPastTheSamples", "2 low high 3 0 1 2"},
                      BrokenSong{"NegativeIndex", "1 low 1 -1"},
                      BrokenSong{"MoreThan64Indices", "1 low 65 0"},
                      BrokenSong{"IndicesCutShort", "2 low high 4 0 1"},
                      BrokenSong{"SampleFileMissing", "2 low absent 1 0"},
                      BrokenSong{"SamplesOfTwoFormats", "2 low stereo 2 0 1"},
                      BrokenSong{"NoIndices", "1 low 0"}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a sound system the load stops before the name is taken, so the song keeps its default
// name.
TEST_F(MusicTest, SongWithoutSoundSystemOrFileIsSilent) {
    game::Song none;
    none.loadSong(nullptr, "tune", music());
    EXPECT_EQ(none.name(), "noname");
    game::Song missing;
    missing.loadSong(&system, "nothing", music());
    EXPECT_EQ(missing.stream(), nullptr);
    EXPECT_FALSE(missing.isPlaying());
}

class PlaylistTest : public MusicTest {
protected:
    // The list is written as given and does not have to agree with the number of song files, so a
    // test can announce songs that do not exist.
    void writeSongs(const std::string& list, int count) {
        for (int i = 0; i < count; ++i) folder.write("music/s" + std::to_string(i) + ".sng", "1 low 1 0");
        folder.write("music/songs.txt", list);
    }
    // Ends the song that plays, as if it had played to its end.
    void endCurrent(game::MusicPlaylist& p) {
        audio::NullAudioBuffer* b = streamBuffer(p.song(p.currentSong()));
        // Leaves only this helper when it fails. The test itself goes on with the failure
        // recorded.
        ASSERT_NE(b, nullptr);
        b->finishPlayback();
    }
    // Updates until a song starts; the number of updates that took.
    int updatesUntilPlaying(game::MusicPlaylist& p) {
        // Counting starts at 1, so 1 means that the very first update started a song. The bound of
        // 200 is well above the idle time and ends the loop when no song ever starts, with -1 as
        // the result.
        for (int n = 1; n <= 200; ++n) {
            p.updatePlaylist();
            if (p.song(p.currentSong()).isPlaying()) return n;
        }
        return -1;
    }
};

// The seed is fixed so that the shuffle gives the same songs in every run.
TEST_F(PlaylistTest, ShuffledSongsNeverStartWithTheFirstAndNeverRepeat) {
    writeSongs("3 s0 s1 s2", 3);
    sys::srand15(1234);
    auto p = game::playlistCreate();
    p->loadPlaylist(&system, music());
    ASSERT_EQ(p->songCount(), 3);
    EXPECT_EQ(p->songName(2), "s2");
    EXPECT_EQ(updatesUntilPlaying(*p), 1) << "the first update of a match starts a song";
    EXPECT_NE(p->currentSong(), 0);
    for (int round = 0; round < 30; ++round) {
        const int before = p->currentSong();
        endCurrent(*p);
        // The full idle time must pass before each following song. Only the first song of a match
        // starts without it.
        EXPECT_EQ(updatesUntilPlaying(*p), game::MusicPlaylist::kIdleFramesBetweenSongs);
        // Compared with the song just ended, so the rule is no direct repeat; an earlier song may
        // come back.
        EXPECT_NE(p->currentSong(), before);
    }
}

// With a single song the rule against repeats cannot hold, so song 0 has to come again after the
// 50 idle updates.
TEST_F(PlaylistTest, OneSongPlaysAgainAndInOrderGoesRound) {
    writeSongs("1 s0", 1);
    auto one = game::playlistCreate();
    one->loadPlaylist(&system, music());
    EXPECT_EQ(updatesUntilPlaying(*one), 1);
    endCurrent(*one);
    EXPECT_EQ(updatesUntilPlaying(*one), 50);
    EXPECT_EQ(one->currentSong(), 0);

    writeSongs("2 s0 s1", 2);
    auto ordered = game::playlistCreate();
    ordered->setShuffle(false);
    ordered->loadPlaylist(&system, music());
    std::vector<int> order;
    for (int i = 0; i < 3; ++i) {
        ASSERT_GT(updatesUntilPlaying(*ordered), 0);
        order.push_back(ordered->currentSong());
        endCurrent(*ordered);
    }
    // The playlist steps on before it plays, so from the initial 0 the first song is 1. The next
    // step wraps round to 0, and then 1 follows again.
    EXPECT_EQ(order, (std::vector<int>{1, 0, 1}));
}

TEST_F(PlaylistTest, ListsThatBreakTheirFormatStayQuietWithoutHarm) {
    // No list file has been written yet, so this playlist is empty. An update must still work, and
    // a name past the end is an empty string.
    auto absent = game::playlistCreate();
    absent->loadPlaylist(&system, music());
    EXPECT_EQ(absent->songCount(), 0);
    absent->updatePlaylist();
    EXPECT_EQ(absent->songName(0), "");

    // More songs announced than named, and a name with no room in the list.
    writeSongs("1000000000 s0 " + std::string(40, 'x'), 1);
    auto p = game::playlistCreate();
    p->loadPlaylist(&system, music());
    // The count follows the two names that could be read and not the announced number, which must
    // not decide how much is allocated.
    ASSERT_EQ(p->songCount(), 2);
    EXPECT_EQ(p->songName(1).size(), game::MusicPlaylist::kMaxSongNameChars);
    // The cut name matches no song file, so its entry stays in the list but is silent. The song
    // before it is not affected.
    EXPECT_EQ(p->song(1).stream(), nullptr);
    EXPECT_NE(p->song(0).stream(), nullptr);
}

// The volume and the fade are set while no song plays, and they must reach the streams all the
// same.
TEST_F(PlaylistTest, VolumeAndFadesReachEverySong) {
    writeSongs("2 s0 s1", 2);
    auto p = game::playlistCreate();
    p->loadPlaylist(&system, music());
    p->setVolume(40);
    EXPECT_EQ(p->song(0).stream()->soundVolume(), 40);
    p->playlistForEachSong3(65, 90, 2000);
    p->playlistForEachSong1(1000);
    // The fade goes from 65 to 90 in 2000 ms. After 1000 ms it stands at 65 + 25 / 2 = 77.5, and
    // the tolerance of 1 allows either rounding.
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(p->song(i).stream()->soundVolume(), 77, 1);
    // This makes 2500 ms in total, more than the fade lasts, so the volume must stop at 90 and not
    // run past it.
    p->playlistForEachSong1(1500);
    EXPECT_EQ(p->song(1).stream()->soundVolume(), 90);
    ASSERT_GT(updatesUntilPlaying(*p), 0);
    p->stopAll();
    EXPECT_FALSE(p->song(p->currentSong()).isPlaying());
}

}  // namespace
