#include "engine/sound/qxw_file.h"

#include <algorithm>

#include "engine/sound/byte_io.h"

namespace sound {

Status decodeQxw(std::span<const std::uint8_t> bytes, SoundData& out) {
    if (bytes.size() < kQxwHeaderBytes) {
        return E_FAIL;
    }
    audio::WaveFormat f;
    f.formatTag = byte_io::u16(bytes, 0);
    f.channels = byte_io::u16(bytes, 2);
    f.samplesPerSec = byte_io::u32(bytes, 4);
    f.bitsPerSample = byte_io::u16(bytes, 8);
    f.blockAlign = byte_io::u16(bytes, 10);
    f.avgBytesPerSec = byte_io::u32(bytes, 12);
    if (const Status s = audio::checkWaveFormat(f); failed(s)) {
        return s;
    }
    const std::size_t stored = bytes.size() - kQxwHeaderBytes;
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(byte_io::u32(bytes, 16), stored));
    if (count < f.blockAlign) {
        return E_FAIL;
    }
    const auto samples = bytes.subspan(kQxwHeaderBytes, count);
    out.format = f;
    out.samples.resize(count);
    std::transform(samples.begin(), samples.end(), out.samples.begin(), qxwTransformByte);
    return S_OK;
}

std::vector<std::uint8_t> encodeQxw(const SoundData& sound) {
    const audio::WaveFormat& f = sound.format;
    std::vector<std::uint8_t> out;
    out.reserve(kQxwHeaderBytes + sound.samples.size());
    byte_io::put16(out, f.formatTag);
    byte_io::put16(out, f.channels);
    byte_io::put32(out, f.samplesPerSec);
    byte_io::put16(out, f.bitsPerSample);
    byte_io::put16(out, f.blockAlign);
    byte_io::put32(out, f.avgBytesPerSec);
    byte_io::put32(out, static_cast<std::uint32_t>(sound.samples.size()));
    std::transform(sound.samples.begin(), sound.samples.end(), std::back_inserter(out), qxwTransformByte);
    return out;
}

}  // namespace sound
