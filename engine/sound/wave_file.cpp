#include "engine/sound/wave_file.h"

#include <algorithm>
#include <cstring>

#include "engine/sound/byte_io.h"

namespace sound {

namespace {

using byte_io::u16;
using byte_io::u32;

constexpr std::size_t kRiffHeaderBytes = 12;
constexpr std::size_t kChunkHeaderBytes = 8;
constexpr std::size_t kFormatChunkBytes = 16;

bool tagAt(std::span<const std::uint8_t> b, std::size_t at, const char* tag) {
    return std::memcmp(b.data() + at, tag, 4) == 0;
}

audio::WaveFormat readFormatChunk(std::span<const std::uint8_t> b, std::size_t at) {
    audio::WaveFormat f;
    f.formatTag = u16(b, at);
    f.channels = u16(b, at + 2);
    f.samplesPerSec = u32(b, at + 4);
    f.avgBytesPerSec = u32(b, at + 8);
    f.blockAlign = u16(b, at + 12);
    f.bitsPerSample = u16(b, at + 14);
    return f;
}

}  // namespace

Status decodeWave(std::span<const std::uint8_t> bytes, SoundData& out) {
    if (bytes.size() < kRiffHeaderBytes || !tagAt(bytes, 0, "RIFF") || !tagAt(bytes, 8, "WAVE")) {
        return E_FAIL;
    }
    bool haveFormat = false;
    audio::WaveFormat format;
    std::span<const std::uint8_t> samples;
    bool haveData = false;
    std::size_t at = kRiffHeaderBytes;
    while (!(haveFormat && haveData) && bytes.size() - at >= kChunkHeaderBytes) {
        const std::uint64_t chunkBytes = u32(bytes, at + 4);
        const std::size_t body = at + kChunkHeaderBytes;
        const std::size_t present = static_cast<std::size_t>(std::min<std::uint64_t>(chunkBytes, bytes.size() - body));
        if (tagAt(bytes, at, "fmt ") && !haveFormat) {
            if (present < kFormatChunkBytes) {
                return E_FAIL;
            }
            format = readFormatChunk(bytes, body);
            haveFormat = true;
        } else if (tagAt(bytes, at, "data") && !haveData) {
            samples = bytes.subspan(body, present);
            haveData = true;
        }
        // Chunks are padded to an even size.
        const std::uint64_t next = body + chunkBytes + (chunkBytes & 1u);
        if (next > bytes.size()) {
            break;
        }
        at = static_cast<std::size_t>(next);
    }
    if (!haveFormat || !haveData) {
        return E_FAIL;
    }
    if (const Status s = audio::checkWaveFormat(format); failed(s)) {
        return s;
    }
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
    byte_io::putTag(out, "RIFF");
    byte_io::put32(out, 36 + dataBytes + (dataBytes & 1u));
    byte_io::putTag(out, "WAVE");
    byte_io::putTag(out, "fmt ");
    byte_io::put32(out, kFormatChunkBytes);
    byte_io::put16(out, f.formatTag);
    byte_io::put16(out, f.channels);
    byte_io::put32(out, f.samplesPerSec);
    byte_io::put32(out, f.avgBytesPerSec);
    byte_io::put16(out, f.blockAlign);
    byte_io::put16(out, f.bitsPerSample);
    byte_io::putTag(out, "data");
    byte_io::put32(out, dataBytes);
    out.insert(out.end(), sound.samples.begin(), sound.samples.end());
    if ((dataBytes & 1u) != 0) {
        out.push_back(0);
    }
    return out;
}

}  // namespace sound
