// Reading sound files, and what a flat buffer costs OpenAL Soft when its samples or
// its pan change (both re-upload the whole buffer as 16-bit stereo).

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/sound/qxw_file.h"
#include "engine/sound/wave_file.h"
#include "platform/audio/openal_audio_device.h"

namespace {

// Ten seconds of 16-bit stereo at 22050 Hz, about the size of a joined song.
sound::SoundData tenSeconds() {
    sound::SoundData s;
    s.format = audio::pcmFormat(2, 16, 22050);
    // With 2 channels of 2 bytes at 22050 Hz a second takes 88200 bytes, so the buffer holds
    // 882000.
    s.samples.resize(10u * s.format.avgBytesPerSec);
    for (std::size_t i = 0; i < s.samples.size(); ++i) {
        // The cast keeps the product modulo 256. As 31 is odd, the pattern passes through all 256
        // byte values before it repeats: 0, 31, 62, up to 248, then 23.
        s.samples[i] = static_cast<std::uint8_t>(i * 31u);
    }
    return s;
}

void decodeWave(benchmark::State& state) {
    const auto file = sound::encodeWave(tenSeconds());
    for (auto _ : state) {
        // A new, empty object for each pass, so no pass reuses the sample storage of the one
        // before.
        sound::SoundData out;
        benchmark::DoNotOptimize(sound::decodeWave(file, out));
    }
    // The throughput counts the encoded file's bytes, not the decoded samples.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(file.size()));
}
BENCHMARK(decodeWave);

void decodeQxw(benchmark::State& state) {
    const auto file = sound::encodeQxw(tenSeconds());
    for (auto _ : state) {
        sound::SoundData out;
        benchmark::DoNotOptimize(sound::decodeQxw(file, out));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(file.size()));
}
BENCHMARK(decodeQxw);

struct LoopbackBuffer {
    // A failed open or create shows only as a null buffer, so each benchmark must test it before
    // use.
    LoopbackBuffer() {
        if (failed(device.open())) {
            return;
        }
        const auto sound = tenSeconds();
        audio::BufferDesc desc;
        desc.flags = audio::kCtrlPan | audio::kCtrlVolume | audio::kCtrlFrequency;
        desc.format = sound.format;
        desc.bufferBytes = static_cast<std::uint32_t>(sound.samples.size());
        if (failed(device.createBuffer(desc, buffer))) {
            buffer.reset();
        }
    }
    // Declared before the buffer, so that the buffer is destroyed first, while its device still
    // exists.
    audio::OpenAlAudioDevice device{audio::OpenAlAudioDevice::Output::Loopback};
    std::unique_ptr<audio::AudioBuffer> buffer;
};

void unlockFlatBuffer(benchmark::State& state) {
    LoopbackBuffer loopback;
    if (!loopback.buffer) {
        state.SkipWithError("no loopback device");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(loopback.buffer->unlock());
    }
}
BENCHMARK(unlockFlatBuffer);

void setPanOnFlatBuffer(benchmark::State& state) {
    LoopbackBuffer loopback;
    if (!loopback.buffer) {
        state.SkipWithError("no loopback device");
        return;
    }
    std::int32_t pan = 0;
    for (auto _ : state) {
        // Alternates -500 and 0, so no call passes the same pan as the call before it.
        pan = pan == 0 ? -500 : 0;
        benchmark::DoNotOptimize(loopback.buffer->setPan(pan));
    }
}
BENCHMARK(setPanOnFlatBuffer);

}  // namespace

BENCHMARK_MAIN();
