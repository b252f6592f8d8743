/*
 * Converts between RIFF WAVE bytes and SoundData. decodeWave takes the chunks in file order until
 * it has both a format and samples, checks that the format can be played, and only then copies the
 * samples out; before that they are a view into the caller's bytes. encodeWave writes the reverse,
 * with one format chunk followed by one data chunk.
 */
#include "engine/sound/wave_file.h"

#include <algorithm>
#include <cstring>

#include "platform/base/byte_io.h"

namespace sound {

namespace {

using byteio::ByteReader;

constexpr std::size_t kFormatChunkBytes = 16;

bool isTag(std::span<const std::uint8_t> field, const char* tag) {
    // The size test comes first so that memcmp cannot read past a field shorter than four bytes.
    return field.size() == 4 && std::memcmp(field.data(), tag, 4) == 0;
}

audio::WaveFormat readFormatChunk(ByteReader in) {
    audio::WaveFormat f;
    // The fields must be read in this order; they take 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes, and
    // anything after them in a longer chunk is ignored.
    f.formatTag = in.u16();
    f.channels = in.u16();
    f.samplesPerSec = in.u32();
    f.avgBytesPerSec = in.u32();
    f.blockAlign = in.u16();
    f.bitsPerSample = in.u16();
    return f;
}

}  // namespace

Status decodeWave(std::span<const std::uint8_t> bytes, SoundData& out) {
    ByteReader in(bytes);
    const auto riff = in.bytes(4);
    // The RIFF size field is passed over unread; the real length of the bytes bounds the walk
    // instead.
    in.skip(4);
    if (!isTag(riff, "RIFF") || !isTag(in.bytes(4), "WAVE")) {
        return E_FAIL;
    }
    bool haveFormat = false;
    audio::WaveFormat format;
    std::span<const std::uint8_t> samples;
    bool haveData = false;
    while (!(haveFormat && haveData)) {
        const auto tag = in.bytes(4);
        const std::uint64_t chunkBytes = in.u32();
        if (!in.ok()) {
            break;
        }
        const std::size_t body = in.offset();
        // A chunk that claims more than the file holds is cut to what is there.
        const auto present = static_cast<std::size_t>(std::min<std::uint64_t>(chunkBytes, in.remaining()));
        // The first chunk of each kind counts, and later ones are skipped like unknown chunks.
        if (isTag(tag, "fmt ") && !haveFormat) {
            if (present < kFormatChunkBytes) {
                return E_FAIL;
            }
            format = readFormatChunk(ByteReader(bytes.subspan(body, present)));
            haveFormat = true;
        } else if (isTag(tag, "data") && !haveData) {
            samples = bytes.subspan(body, present);
            haveData = true;
        }
        // Chunks are padded to an even size.
        const std::uint64_t next = body + chunkBytes + (chunkBytes & 1u);
        // The sum is made in 64 bits so a huge chunk size cannot wrap. With a body at 20 and 5
        // bytes claimed, the next chunk starts at 20 + 5 + 1 = 26.
        if (next > bytes.size()) {
            break;
        }
        in.skip(static_cast<std::size_t>(next - body));
    }
    if (!haveFormat || !haveData) {
        return E_FAIL;
    }
    if (const Status s = audio::checkWaveFormat(format); failed(s)) {
        return s;
    }
    // One frame is blockAlign bytes: 16-bit stereo needs 4, so 3 bytes of data are refused.
    if (samples.size() < format.blockAlign) {
        return E_FAIL;
    }
    out.format = format;
    out.samples.assign(samples.begin(), samples.end());
    return S_OK;
}

std::vector<std::uint8_t> encodeWave(const SoundData& sound) {
    const auto dataBytes = static_cast<std::uint32_t>(sound.samples.size());
    const audio::WaveFormat& f = sound.format;
    std::vector<std::uint8_t> out;
    out.reserve(44 + sound.samples.size() + 1);
    byteio::ByteWriter w(out);
    w.chars("RIFF");
    // The RIFF size leaves out its own 8-byte start and counts the pad byte: 5 data bytes give 36
    // + 5 + 1 = 42 in a file of 50 bytes, while the data chunk still says 5.
    w.u32(36 + dataBytes + (dataBytes & 1u));
    w.chars("WAVE");
    w.chars("fmt ");
    w.u32(kFormatChunkBytes);
    w.u16(f.formatTag);
    w.u16(f.channels);
    w.u32(f.samplesPerSec);
    w.u32(f.avgBytesPerSec);
    w.u16(f.blockAlign);
    w.u16(f.bitsPerSample);
    w.chars("data");
    w.u32(dataBytes);
    w.bytes(sound.samples);
    if ((dataBytes & 1u) != 0) {
        w.u8(0);
    }
    return out;
}

}  // namespace sound
