#pragma once
// The match's music: the songs of "songs.txt" in the music folder, one at a time with a
// short pause between them, shuffled. A song is a sequence of samples (".sng": up to 16
// sample names, then up to 64 indices) joined once, at load, into one sound buffer.
// Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sound/sound.h"
#include "engine/sys/content_path.h"
#include "platform/base/status.h"

namespace sound {
class SoundSystem;
}

namespace game {

class Song {
public:
    static constexpr int kMaxSamples = 16;
    static constexpr int kMaxIndices = 64;
    static constexpr std::size_t kMaxSampleFileChars = 127;  // name and ".qxw" together

    Song() = default;
    virtual ~Song();
    Song(const Song&) = delete;
    Song& operator=(const Song&) = delete;

    // Reads "<name>.sng" from `music` and joins its samples; a song that cannot be read
    // stays without a stream and is never heard. Nothing without a sound system.
    virtual void loadSong(sound::SoundSystem* system, std::string_view name, const sys::ContentFolder& music);
    virtual void play();
    virtual void playLooped();
    virtual void stop();
    virtual void setVolume(int volume);
    [[nodiscard]] virtual bool isPlaying() const;
    void startVolumeFade(int from, int to, int durationMs);
    void updateVolumeFade(int elapsedMs);

    // Loads sample `index` from `fileName`; its length and format become the song's.
    [[nodiscard]] Status loadSongSample(int index, std::string_view fileName, const sys::ContentFolder& music);
    // Joins the indexed samples into a new stream and lets the samples go.
    [[nodiscard]] Status buildSongStream();

    [[nodiscard]] const std::string& name() const { return songName; }
    [[nodiscard]] sound::Sound* stream() const { return streamSound.get(); }

private:
    void releaseSong();

    sound::SoundSystem* soundSystem = nullptr;
    std::array<std::unique_ptr<sound::Sound>, kMaxSamples> samples{};
    std::unique_ptr<sound::Sound> streamSound;
    std::string songName = "noname";
    int sampleCount = 0;
    int indexCount = 0;
    std::array<int, kMaxIndices> indices{};
    std::array<std::uint32_t, kMaxSamples> sampleBytes{};
    audio::WaveFormat format;
    audio::BufferDesc streamDesc;
};

class MusicPlaylist {
public:
    static constexpr std::size_t kMaxSongNameChars = 31;
    static constexpr int kIdleFramesBetweenSongs = 50;

    MusicPlaylist() = default;
    virtual ~MusicPlaylist() = default;
    MusicPlaylist(const MusicPlaylist&) = delete;
    MusicPlaylist& operator=(const MusicPlaylist&) = delete;

    // Reads "songs.txt" from `music` and loads every song it names; a missing list leaves
    // the playlist silent.
    virtual void loadPlaylist(sound::SoundSystem* system, const sys::ContentFolder& music);
    // Once per frame: when nothing has played for 50 frames, the next song starts.
    virtual void updatePlaylist();
    [[nodiscard]] virtual const std::string& songName(int index) const;
    virtual void setVolume(int volume);
    virtual void stopAll();
    // Every song's volume fades from `from` to `to` over `durationMs` ...
    void playlistForEachSong3(int from, int to, int durationMs);
    // ... advanced by each frame's time.
    void playlistForEachSong1(int elapsedMs);

    [[nodiscard]] int songCount() const { return static_cast<int>(songs.size()); }
    [[nodiscard]] int currentSong() const { return current; }
    [[nodiscard]] const Song& song(int index) const { return *songs[static_cast<std::size_t>(index)]; }
    void setShuffle(bool on) { shuffle = on; }

private:
    void playNext();

    std::vector<std::unique_ptr<Song>> songs;
    std::vector<std::string> names;
    int current = 0;
    bool shuffle = true;
    int idleFrames = 1000;  // the first update of a match starts a song at once
};

[[nodiscard]] std::unique_ptr<MusicPlaylist> playlistCreate();

}  // namespace game
