#include "tools/weaponsgen/weapon_sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "engine/sys/rand15.h"
#include "tools/qxw/sound_synth.h"

namespace weaponsgen {
namespace {

constexpr double kRate = qxwtool::kSynthRateHz;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

std::vector<double> silence(double lengthS) { return std::vector<double>(static_cast<std::size_t>(lengthS * kRate)); }

double white(sys::Rand15& noise) { return noise.next() / 16383.5 - 1.0; }

// A one-pole low-pass whose cutoff may change from sample to sample.
struct LowPass {
    double state = 0.0;
    double operator()(double in, double cutoffHz) {
        const double a = 1.0 - std::exp(-kTwoPi * cutoffHz / kRate);
        return state += a * (in - state);
    }
};

// A decaying ring of a struck metal part, from `startS`.
void addRing(std::vector<double>& signal, double startS, double hz, double decayS, double level) {
    const auto first = static_cast<std::size_t>(startS * kRate);
    for (std::size_t i = 0; first + i < signal.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double envelope = std::min(1.0, t / 0.0005) * std::exp(-t / decayS);
        if (envelope < 1e-4 && t > decayS) break;
        signal[first + i] += level * envelope * (std::sin(kTwoPi * hz * t) + 0.4 * std::sin(kTwoPi * 2.76 * hz * t));
    }
}

// A short crack of bright noise from `startS`.
void addTick(std::vector<double>& signal, double startS, double decayS, double cutoffHz, double level,
             sys::Rand15& noise) {
    LowPass filter;
    const auto first = static_cast<std::size_t>(startS * kRate);
    const auto count = static_cast<std::size_t>(6.0 * decayS * kRate);
    for (std::size_t i = 0; i < count && first + i < signal.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        signal[first + i] += level * std::exp(-t / decayS) * filter(white(noise), cutoffHz);
    }
}

// Mono 16-bit at `peak` of full scale; `fadeOut` fades the last 10 ms so that a one-shot
// never ends on a click (a loop keeps its end, which meets its start).
sound::SoundData finish(std::vector<double> signal, double peak, bool fadeOut) {
    if (fadeOut) {
        const auto fade = std::min<std::size_t>(signal.size(), static_cast<std::size_t>(0.01 * kRate));
        for (std::size_t i = 0; i < fade; ++i) {
            signal[signal.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(fade);
        }
    }
    double largest = 1e-9;
    for (const double v : signal) largest = std::max(largest, std::abs(v));
    sound::SoundData s;
    s.format = audio::pcmFormat(1, 16, qxwtool::kSynthRateHz);
    s.samples.reserve(signal.size() * 2);
    for (const double v : signal) {
        const auto sample = static_cast<std::int16_t>(std::lround(v / largest * peak * 32767.0));
        s.samples.push_back(static_cast<std::uint8_t>(sample & 0xFF));
        s.samples.push_back(static_cast<std::uint8_t>((sample >> 8) & 0xFF));
    }
    return s;
}

// A magazine snapping home: a bright tick, a metallic ring, and a second, duller clack.
sound::SoundData ammoClick(sys::Rand15& noise) {
    std::vector<double> signal = silence(0.28);
    addTick(signal, 0.0, 0.004, 7000.0, 1.0, noise);
    addRing(signal, 0.0, 2300.0, 0.03, 0.5);
    addTick(signal, 0.07, 0.006, 3500.0, 0.8, noise);
    addRing(signal, 0.07, 1500.0, 0.05, 0.35);
    return finish(std::move(signal), 0.85, true);
}

// The motor catching: a pop, then a hiss that swells and brightens into a roar and dies.
sound::SoundData missileStart(sys::Rand15& noise) {
    std::vector<double> signal = silence(1.4);
    addTick(signal, 0.0, 0.01, 2500.0, 1.2, noise);
    LowPass body;
    LowPass rumble;
    for (std::size_t i = 0; i < signal.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double swell = std::min(1.0, t / 0.18);
        const double envelope = swell * std::exp(-std::max(0.0, t - 0.25) / 0.45);
        const double cutoff = 600.0 + 5000.0 * swell * std::exp(-t / 0.6);
        const double n = white(noise);
        signal[i] += envelope * (0.7 * body(n, cutoff) + 0.9 * rumble(n, 180.0));
    }
    return finish(std::move(signal), 0.9, true);
}

// The motor's steady roar, 2 s that loop without a seam: the tail is faded across the head.
sound::SoundData rocketLoop(sys::Rand15& noise) {
    constexpr double kLoopS = 2.0;
    constexpr double kOverlapS = 0.15;
    std::vector<double> raw = silence(kLoopS + kOverlapS);
    LowPass roar;
    LowPass rumble;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double n = white(noise);
        // A slow flutter of the flame and a little crackle on top.
        const double flutter = 1.0 + 0.15 * std::sin(kTwoPi * 7.5 * t);
        const double crackle = (noise.next() < 300) ? 0.6 * white(noise) : 0.0;
        raw[i] = flutter * (0.6 * roar(n, 1800.0) + 1.0 * rumble(n, 220.0)) + crackle;
    }
    const auto loop = static_cast<std::size_t>(kLoopS * kRate);
    const auto overlap = raw.size() - loop;
    std::vector<double> signal(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(loop));
    for (std::size_t i = 0; i < overlap; ++i) {
        const double w = static_cast<double>(i) / static_cast<double>(overlap);
        signal[i] = w * signal[i] + (1.0 - w) * raw[loop + i];
    }
    return finish(std::move(signal), 0.8, false);
}

}  // namespace

std::vector<WeaponSound> synthesiseWeaponSounds() {
    sys::Rand15 noise(2207);
    std::vector<WeaponSound> out;
    out.push_back({"ammoclick.wav", ammoClick(noise)});
    out.push_back({"missileStart.wav", missileStart(noise)});
    out.push_back({"rocket.wav", rocketLoop(noise)});
    return out;
}

}  // namespace weaponsgen
