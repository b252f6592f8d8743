#include "tools/aircraftgen/engine_sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "engine/sys/rand15.h"

namespace aircraftgen {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr std::size_t kFrames = kLoopFrames;

double timeOf(std::size_t i) { return static_cast<double>(i) / kLoopRateHz; }

std::vector<double> whiteNoise(std::uint32_t seed) {
    sys::Rand15 r(seed);
    std::vector<double> n(kFrames);
    for (double& v : n) v = r.next() / 16383.5 - 1.0;
    return n;
}

// A two-pole low-pass run twice round the loop, keeping the second pass: the filter's
// state at the loop's start is then its state at the end, and the noise joins itself.
std::vector<double> lowPassRound(const std::vector<double>& in, double cutoffHz) {
    const double a = 1.0 - std::exp(-kTwoPi * cutoffHz / kLoopRateHz);
    double s1 = 0.0;
    double s2 = 0.0;
    std::vector<double> out(in.size());
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < in.size(); ++i) {
            s1 += a * (in[i] - s1);
            s2 += a * (s1 - s2);
            out[i] = s2;
        }
    }
    return out;
}

std::vector<double> bandRound(const std::vector<double>& in, double lowHz, double highHz) {
    const std::vector<double> high = lowPassRound(in, highHz);
    const std::vector<double> low = lowPassRound(in, lowHz);
    std::vector<double> out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) out[i] = high[i] - low[i];
    return out;
}

double tone(double hz, double t, double phase = 0.0) { return std::sin(kTwoPi * hz * t + phase); }

sound::SoundData finish(const std::vector<double>& signal, double peak) {
    double largest = 1e-9;
    for (const double v : signal) largest = std::max(largest, std::abs(v));
    sound::SoundData s;
    s.format = audio::pcmFormat(1, 16, kLoopRateHz);
    s.samples.reserve(signal.size() * 2);
    for (const double v : signal) {
        const auto sample = static_cast<std::int16_t>(std::lround(v / largest * peak * 32767.0));
        s.samples.push_back(static_cast<std::uint8_t>(sample & 0xFF));
        s.samples.push_back(static_cast<std::uint8_t>((sample >> 8) & 0xFF));
    }
    return s;
}

// Firing strokes at `firingHz` (a multiple of 0.5 Hz), each a decaying ring with a burst of
// exhaust noise; `strokeLevels` repeats over the cylinders, whose count must divide the
// strokes of the loop.
std::vector<double> strokes(double firingHz, double ringHz, double decay, const std::vector<double>& strokeLevels,
                            const std::vector<double>& noise) {
    std::vector<double> out(kFrames);
    for (std::size_t i = 0; i < kFrames; ++i) {
        const double cycles = timeOf(i) * firingHz;
        const double phase = cycles - std::floor(cycles);
        const auto stroke = static_cast<std::size_t>(std::floor(cycles));
        const double level = strokeLevels[stroke % strokeLevels.size()];
        const double ring = std::exp(-phase * decay) * std::sin(kTwoPi * phase * ringHz / firingHz);
        const double puff = std::exp(-phase * decay * 0.7) * noise[i];
        out[i] = level * (ring + 0.55 * puff);
    }
    return out;
}

// A small two-stroke glow engine: a sharp buzz with a crackle in its exhaust.
sound::SoundData pistonLoop() {
    const std::vector<double> noise = bandRound(whiteNoise(31), 300.0, 5000.0);
    std::vector<double> s = strokes(180.0, 760.0, 9.0, {1.0, 0.93, 0.97, 0.9}, noise);
    for (std::size_t i = 0; i < kFrames; ++i) {
        const double t = timeOf(i);
        // The propeller's beat with the exhaust.
        s[i] += 0.3 * tone(360.0, t) + 0.12 * tone(540.0, t, 0.4);
        s[i] *= 1.0 + 0.06 * tone(3.5, t);
    }
    return finish(s, 0.8);
}

// A rotary's slow, uneven bark: nine cylinders of unequal strength, a throaty ring.
sound::SoundData rotaryLoop() {
    const std::vector<double> noise = bandRound(whiteNoise(47), 120.0, 2600.0);
    std::vector<double> s = strokes(94.5, 310.0, 6.0, {1.0, 0.82, 0.95, 0.7, 1.0, 0.86, 0.78, 0.97, 0.74}, noise);
    const std::vector<double> rumble = lowPassRound(whiteNoise(53), 180.0);
    for (std::size_t i = 0; i < kFrames; ++i) {
        const double t = timeOf(i);
        s[i] += 0.35 * tone(94.5, t) + 2.5 * rumble[i];
    }
    return finish(s, 0.8);
}

// A model turbine: a high whine over a broad roar and a hiss of the jet.
sound::SoundData jetLoop() {
    const std::vector<double> roar = lowPassRound(whiteNoise(61), 900.0);
    const std::vector<double> hiss = bandRound(whiteNoise(67), 2500.0, 9000.0);
    std::vector<double> s(kFrames);
    for (std::size_t i = 0; i < kFrames; ++i) {
        const double t = timeOf(i);
        const double whine = 0.3 * tone(1980.0, t) + 0.2 * tone(1987.5, t, 1.0) + 0.08 * tone(3960.0, t) +
                             0.05 * tone(5940.0, t, 2.0);
        s[i] = whine + 5.0 * roar[i] + 1.6 * hiss[i];
    }
    return finish(s, 0.75);
}

// A helicopter's turbine whine and gear, under the beat of its blades.
sound::SoundData turbineLoop() {
    const std::vector<double> slapNoise = lowPassRound(whiteNoise(71), 500.0);
    const std::vector<double> hiss = bandRound(whiteNoise(73), 1800.0, 7000.0);
    std::vector<double> s(kFrames);
    constexpr double kBladeHz = 24.0;
    for (std::size_t i = 0; i < kFrames; ++i) {
        const double t = timeOf(i);
        const double cycles = t * kBladeHz;
        const double phase = cycles - std::floor(cycles);
        const double slap = std::exp(-phase * 14.0) * (0.7 * std::sin(kTwoPi * phase * 4.0) + 3.0 * slapNoise[i]);
        const double whine = 0.18 * tone(1500.0, t) + 0.1 * tone(1504.5, t, 0.7) + 0.12 * tone(720.0, t);
        s[i] = slap + whine + 1.2 * hiss[i];
    }
    return finish(s, 0.8);
}

}  // namespace

sound::SoundData engineLoop(EngineKind kind) {
    switch (kind) {
        case EngineKind::Piston: return pistonLoop();
        case EngineKind::Rotary: return rotaryLoop();
        case EngineKind::Jet: return jetLoop();
        case EngineKind::Turbine: return turbineLoop();
    }
    return pistonLoop();
}

// Air rushing past a canopy: soft band noise that swells and eases.
sound::SoundData windLoop() {
    const std::vector<double> rush = bandRound(whiteNoise(83), 150.0, 900.0);
    const std::vector<double> whistle = bandRound(whiteNoise(89), 1600.0, 2200.0);
    std::vector<double> s(kFrames);
    for (std::size_t i = 0; i < kFrames; ++i) {
        const double t = timeOf(i);
        const double swell = 1.0 + 0.3 * tone(0.5, t) + 0.15 * tone(1.5, t, 0.8);
        s[i] = swell * (rush[i] + 0.4 * whistle[i]);
    }
    return finish(s, 0.6);
}

}  // namespace aircraftgen
