// Feeds arbitrary bytes to the match music's files. The input is cut at its first two
// zero bytes into "songs.txt", "a.sng" and the sample "s.qxw" of a music folder that
// also holds the good sample "t.qxw"; the playlist loads from it on the null audio
// device. Whatever the files say, the list holds no more songs than names it read, no
// name beyond its limit, and every joined song a buffer of the size its samples give,
// within the largest buffer; a match's worth of frames then plays through them.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/sound/qxw_file.h"
#include "engine/sound/sound_system.h"
#include "game/music_playlist.h"
#include "platform/audio/null_audio_device.h"
#include "tests/support/temp_folder.h"

namespace {

struct MusicFolder {
    MusicFolder() {
        if (system.initSoundSystem() != S_OK) __builtin_trap();
        sound::SoundData tone;
        tone.format = audio::pcmFormat(1, 16, 22050);
        tone.samples.assign(400, 0x11);
        const std::vector<std::uint8_t> bytes = sound::encodeQxw(tone);
        (void)folder.write("t.qxw", std::string(bytes.begin(), bytes.end()));
    }
    testsupport::TempFolder folder;
    sound::SoundSystem system{std::make_unique<audio::NullAudioDevice>()};
};

// The next piece of the input up to a zero byte (or its end), which is consumed.
std::string_view piece(std::string_view& rest) {
    const std::size_t end = rest.find('\0');
    const std::string_view out = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    return out;
}

std::size_t wordCount(std::string_view text) {
    std::size_t words = 0;
    bool inWord = false;
    for (const char c : text) {
        const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
        words += !space && !inWord ? 1 : 0;
        inWord = !space;
    }
    return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static MusicFolder music;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string_view songs = piece(rest);
    (void)music.folder.write("songs.txt", songs);
    (void)music.folder.write("a.sng", piece(rest));
    (void)music.folder.write("s.qxw", rest);

    game::MusicPlaylist playlist;
    playlist.loadPlaylist(&music.system, sys::ContentFolder(music.folder.path()));
    if (static_cast<std::size_t>(playlist.songCount()) > wordCount(songs)) __builtin_trap();
    for (int i = 0; i < playlist.songCount(); ++i) {
        if (playlist.songName(i).size() > game::MusicPlaylist::kMaxSongNameChars) __builtin_trap();
        const sound::Sound* stream = playlist.song(i).stream();
        if (stream != nullptr && (stream->bufferBytes() == 0 || stream->bufferBytes() > audio::kMaxBufferBytes)) {
            __builtin_trap();
        }
    }
    playlist.setVolume(80);
    playlist.playlistForEachSong3(65, 80, 2000);
    for (int frame = 0; frame < 120; ++frame) {
        playlist.updatePlaylist();
        playlist.playlistForEachSong1(20);
        if (playlist.songCount() > 0 && (playlist.currentSong() < 0 || playlist.currentSong() >= playlist.songCount())) {
            __builtin_trap();
        }
    }
    playlist.stopAll();
    return 0;
}
