/*
 * Converts sounds between the packed file form and SoundData, with the header fields in the same
 * order in both directions. A new field has to be added to both functions at the same place.
 */
#include "engine/sound/qxw_file.h"

#include <algorithm>

#include "platform/base/byte_io.h"

namespace sound {

Status decodeQxw(std::span<const std::uint8_t> bytes, SoundData& out) {
    byteio::ByteReader in(bytes);
    audio::WaveFormat f;
    f.formatTag = in.u16();
    f.channels = in.u16();
    f.samplesPerSec = in.u32();
    f.bitsPerSample = in.u16();
    f.blockAlign = in.u16();
    f.avgBytesPerSec = in.u32();
    const std::uint32_t declared = in.u32();
    // One test covers all the header reads above, before any value is used.
    if (!in.ok()) {
        return E_FAIL;
    }
    if (const Status s = audio::checkWaveFormat(f); failed(s)) {
        return s;
    }
    // A declared 1000 bytes with 600 left gives 600, so a false length cannot cause a huge
    // allocation.
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(declared, in.remaining()));
    if (count < f.blockAlign) {
        return E_FAIL;
    }
    const auto samples = in.bytes(count);
    // out is first touched here, after the last check that can fail.
    out.format = f;
    out.samples.resize(count);
    std::transform(samples.begin(), samples.end(), out.samples.begin(), qxwTransformByte);
    return S_OK;
}

std::vector<std::uint8_t> encodeQxw(const SoundData& sound) {
    const audio::WaveFormat& f = sound.format;
    std::vector<std::uint8_t> out;
    out.reserve(kQxwHeaderBytes + sound.samples.size());
    byteio::ByteWriter w(out);
    w.u16(f.formatTag);
    w.u16(f.channels);
    w.u32(f.samplesPerSec);
    w.u16(f.bitsPerSample);
    w.u16(f.blockAlign);
    w.u32(f.avgBytesPerSec);
    w.u32(static_cast<std::uint32_t>(sound.samples.size()));
    std::transform(sound.samples.begin(), sound.samples.end(), std::back_inserter(out), qxwTransformByte);
    return out;
}

}  // namespace sound
