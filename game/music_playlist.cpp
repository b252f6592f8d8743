/*
 * Turns a text list of song names into sound buffers that play one after another with a pause
 * between them. loadPlaylist gives each listed name a Song, whose loadSong parses the song file,
 * loads its samples and has buildSongStream copy them in index order into one buffer. A Song
 * without a stream ignores play, stop, volume and fade calls, so a failed load costs silence and
 * not an error. updatePlaylist polls the current song and calls playNext once enough silent frames
 * have passed.
 */
#include "game/music_playlist.h"

#include <cstring>

#include "engine/sound/sound_system.h"
#include "engine/sys/rand15.h"
#include "engine/sys/token_reader.h"
#include "platform/base/log.h"

namespace game {

namespace {

constexpr std::uint32_t kStreamFlags = audio::kCtrlFrequency | audio::kCtrlPan | audio::kCtrlVolume;

bool readText(const sys::ContentFolder& folder, const std::string& name, std::string& text) {
    std::vector<std::uint8_t> bytes;
    if (folder.readFile(name, bytes) != sys::NameError::None) return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

}  // namespace

Song::~Song() { releaseSong(); }

// Zero counts are enough to retire the index and size tables, whose old entries stay in place. The
// name and the sound system are kept as well.
void Song::releaseSong() {
    for (std::unique_ptr<sound::Sound>& s : samples) s.reset();
    streamSound.reset();
    sampleCount = 0;
    indexCount = 0;
}

void Song::loadSong(sound::SoundSystem* system, std::string_view name, const sys::ContentFolder& music) {
    if (system == nullptr) return;
    soundSystem = system;
    songName = std::string(name);
    std::string text;
    if (!readText(music, songName + ".sng", text)) return;
    sys::TokenReader in(text);
    int count = 0;
    // A song whose file breaks its format stays silent; nothing of it is kept.
    if (!in.value(count) || count < 0 || count > kMaxSamples) {
        qxlog::write(qxlog::Level::Warning, "music", "song %s: bad sample count", songName.c_str());
        return;
    }
    for (int j = 0; j < count; ++j) {
        std::string sample;
        // The four extra characters are the extension, so a name of 123 characters just fits the
        // limit of 127.
        const bool read = in.word(sample) && sample.size() + 4 <= kMaxSampleFileChars;
        if (!read || loadSongSample(j, sample + ".qxw", music) != S_OK) {
            qxlog::write(qxlog::Level::Warning, "music", "song %s: sample %d cannot be loaded", songName.c_str(), j);
            releaseSong();
            return;
        }
        // Raised after each successful load because the index check below tests against it: with 3
        // samples, only 0 to 2 pass.
        sampleCount = j + 1;
    }
    int order = 0;
    // An order of zero passes here, but buildSongStream then finds a total of zero bytes and
    // fails, so the song is released all the same.
    if (!in.value(order) || order < 0 || order > kMaxIndices) {
        releaseSong();
        return;
    }
    for (int k = 0; k < order; ++k) {
        int index = -1;
        if (!in.value(index) || index < 0 || index >= sampleCount) {
            qxlog::write(qxlog::Level::Warning, "music", "song %s: bad sample index", songName.c_str());
            releaseSong();
            return;
        }
        indices[static_cast<std::size_t>(k)] = index;
    }
    indexCount = order;
    if (buildSongStream() != S_OK) releaseSong();
}

Status Song::loadSongSample(int index, std::string_view fileName, const sys::ContentFolder& music) {
    if (index < 0 || index >= kMaxSamples) return E_INVALIDARG;
    auto sample = std::make_unique<sound::Sound>();
    if (const Status st = sample->load(fileName, soundSystem, music); st != S_OK) return st;
    const audio::WaveFormat* f = sample->waveFormat();
    if (f == nullptr) return E_FAIL;
    // The samples are joined byte for byte: one of another format would play as noise.
    if (index > 0 && !(*f == format)) return DSERR_BADFORMAT;
    const auto i = static_cast<std::size_t>(index);
    sampleBytes[i] = sample->bufferBytes();
    // Sample 0 sets the format the later ones are compared with, so loading has to start there.
    // Each sample overwrites the descriptor; buildSongStream keeps its flags and format and
    // replaces the length.
    format = *f;
    streamDesc.flags = kStreamFlags;
    streamDesc.bufferBytes = sampleBytes[i];
    streamDesc.format = format;
    samples[i] = std::move(sample);
    return S_OK;
}

// Relies on indices that loadSong has already checked against the loaded samples. The old stream
// goes first, so a failure leaves none. Success empties the samples and the order, so a second
// call without a new load fails on a total of zero.
Status Song::buildSongStream() {
    streamSound.reset();
    // Summed in 64 bits because up to 64 indices can repeat large samples past the 32-bit range;
    // the limit has to be tested before the total is narrowed.
    std::uint64_t total = 0;
    for (int k = 0; k < indexCount; ++k) total += sampleBytes[static_cast<std::size_t>(indices[static_cast<std::size_t>(k)])];
    if (total == 0 || total > audio::kMaxBufferBytes) return E_FAIL;
    streamDesc.bufferBytes = static_cast<std::uint32_t>(total);
    auto joined = std::make_unique<sound::Sound>();
    if (const Status st = joined->createBuffer(soundSystem, streamDesc); st != S_OK) return st;
    std::span<std::uint8_t> out = joined->lockBuffer();
    if (out.size() != total) return E_FAIL;
    // With samples of 1000 and 3000 bytes and the order 0 1 1, the total is 7000 and the copies
    // start at 0, 1000 and 4000.
    std::size_t at = 0;
    for (int k = 0; k < indexCount; ++k) {
        sound::Sound& sample = *samples[static_cast<std::size_t>(indices[static_cast<std::size_t>(k)])];
        // The same sample may come up again later in the order, so its lock is given back within
        // each pass.
        const std::span<std::uint8_t> in = sample.lockBuffer();
        std::memcpy(out.data() + at, in.data(), in.size());
        at += in.size();
        (void)sample.unlockBuffer();
    }
    if (const Status st = joined->unlockBuffer(); st != S_OK) return st;
    for (std::unique_ptr<sound::Sound>& s : samples) s.reset();
    sampleCount = 0;
    indexCount = 0;
    streamSound = std::move(joined);
    return S_OK;
}

void Song::play() {
    if (soundSystem != nullptr && streamSound) streamSound->playSoundOnce();
}

void Song::playLooped() {
    if (soundSystem != nullptr && streamSound) streamSound->playSoundLoop();
}

void Song::stop() {
    if (soundSystem != nullptr && streamSound) streamSound->stopSoundBuffer();
}

void Song::setVolume(int volume) {
    if (streamSound) streamSound->setSoundVolume(volume);
}

bool Song::isPlaying() const { return streamSound && streamSound->isSoundPlaying(); }

void Song::startVolumeFade(int from, int to, int durationMs) {
    if (streamSound) streamSound->startVolumeFade(from, to, durationMs);
}

void Song::updateVolumeFade(int elapsedMs) {
    if (streamSound) streamSound->updateVolumeFade(elapsedMs);
}

void MusicPlaylist::loadPlaylist(sound::SoundSystem* system, const sys::ContentFolder& music) {
    std::string text;
    if (!readText(music, "songs.txt", text)) return;
    sys::TokenReader in(text);
    int count = 0;
    if (!in.value(count) || count <= 0) return;
    // The list grows with the names actually read, never from the count alone.
    std::string name;
    for (int i = 0; i < count && in.word(name); ++i) {
        // A longer name has no room in the list: the song keeps its place but stays silent.
        const bool fits = name.size() <= kMaxSongNameChars;
        if (!fits) name.resize(kMaxSongNameChars);
        // Names and songs grow in step, even for a song that fails to load, so one index serves
        // both lists.
        names.push_back(name);
        songs.push_back(std::make_unique<Song>());
        if (fits) songs.back()->loadSong(system, name, music);
    }
}

// Needs at least one song, which updatePlaylist makes sure of: with none, the remainder in the
// ordered case would divide by zero.
void MusicPlaylist::playNext() {
    const int n = songCount();
    if (shuffle) {
        // Drawing until the number differs from the current song can only end with two or more
        // songs; a lone song is simply played again.
        if (n >= 2) {
            int next = current;
            while (next == current) next = sys::rand15() % n;
            current = next;
        }
    } else {
        current = (current + 1) % n;
    }
    songs[static_cast<std::size_t>(current)]->play();
}

void MusicPlaylist::updatePlaylist() {
    if (songs.empty()) return;
    if (songs[static_cast<std::size_t>(current)]->isPlaying()) return;
    // Counts silent frames since the last start, so the fiftieth starts a song. A song without a
    // stream never reports playing and therefore passes its turn after another 50 frames.
    if (++idleFrames < kIdleFramesBetweenSongs) return;
    idleFrames = 0;
    playNext();
}

const std::string& MusicPlaylist::songName(int index) const {
    // The result is a reference, so the empty name must outlive the call.
    static const std::string none;
    if (index < 0 || index >= songCount()) return none;
    return names[static_cast<std::size_t>(index)];
}

void MusicPlaylist::setVolume(int volume) {
    for (std::unique_ptr<Song>& s : songs) s->setVolume(volume);
}

// The idle count is left alone: if updatePlaylist is still called afterwards, another song starts
// once the pause has run out.
void MusicPlaylist::stopAll() {
    for (std::unique_ptr<Song>& s : songs) s->stop();
}

void MusicPlaylist::playlistForEachSong3(int from, int to, int durationMs) {
    for (std::unique_ptr<Song>& s : songs) s->startVolumeFade(from, to, durationMs);
}

void MusicPlaylist::playlistForEachSong1(int elapsedMs) {
    for (std::unique_ptr<Song>& s : songs) s->updateVolumeFade(elapsedMs);
}

std::unique_ptr<MusicPlaylist> playlistCreate() { return std::make_unique<MusicPlaylist>(); }

}  // namespace game
