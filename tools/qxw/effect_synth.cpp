#include "tools/qxw/effect_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/sys/rand15.h"
#include "tools/qxw/sound_synth.h"

namespace qxwtool {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

std::vector<double> silence(double lengthS) { return std::vector<double>(static_cast<std::size_t>(lengthS * kSynthRateHz)); }

double white(sys::Rand15& noise) { return noise.next() / 16383.5 - 1.0; }

// A one-pole low-pass: `cutoffHz` sets how dull the noise is.
struct LowPass {
    explicit LowPass(double cutoffHz) : a(1.0 - std::exp(-kTwoPi * cutoffHz / kSynthRateHz)) {}
    double operator()(double in) { return state += a * (in - state); }
    double a;
    double state = 0.0;
};

// A burst of filtered noise from `startS`: quick attack, exponential decay.
void addBurst(std::vector<double>& signal, double startS, double decayS, double cutoffHz, double level,
              sys::Rand15& noise) {
    LowPass filter(cutoffHz);
    const auto first = static_cast<std::size_t>(startS * kSynthRateHz);
    const auto count = static_cast<std::size_t>(6.0 * decayS * kSynthRateHz);
    for (std::size_t i = 0; i < count && first + i < signal.size(); ++i) {
        const double t = static_cast<double>(i) / kSynthRateHz;
        const double envelope = std::min(1.0, t / 0.0015) * std::exp(-t / decayS);
        signal[first + i] += level * envelope * filter(white(noise));
    }
}

// A tone gliding from `fromHz` to `toHz` under an exponential decay.
void addGlide(std::vector<double>& signal, double startS, double lengthS, double fromHz, double toHz, double level) {
    const auto first = static_cast<std::size_t>(startS * kSynthRateHz);
    const auto count = static_cast<std::size_t>(lengthS * kSynthRateHz);
    double phase = 0.0;
    for (std::size_t i = 0; i < count && first + i < signal.size(); ++i) {
        const double t = static_cast<double>(i) / kSynthRateHz;
        const double hz = fromHz * std::pow(toHz / fromHz, t / lengthS);
        phase += kTwoPi * hz / kSynthRateHz;
        const double envelope = std::min(1.0, t / 0.002) * std::exp(-4.0 * t / lengthS);
        signal[first + i] += level * envelope * std::sin(phase);
    }
}

// Mono 16-bit at `peak` of full scale, faded out over the last 10 ms so no sound ends on a click.
sound::SoundData finish(std::vector<double> signal, double peak) {
    const auto fade = std::min<std::size_t>(signal.size(), static_cast<std::size_t>(0.01 * kSynthRateHz));
    for (std::size_t i = 0; i < fade; ++i) {
        signal[signal.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(fade);
    }
    double largest = 1e-9;
    for (const double v : signal) largest = std::max(largest, std::abs(v));
    sound::SoundData s;
    s.format = audio::pcmFormat(1, 16, kSynthRateHz);
    s.samples.reserve(signal.size() * 2);
    for (const double v : signal) {
        const auto sample = static_cast<std::int16_t>(std::lround(v / largest * peak * 32767.0));
        s.samples.push_back(static_cast<std::uint8_t>(sample & 0xFF));
        s.samples.push_back(static_cast<std::uint8_t>((sample >> 8) & 0xFF));
    }
    return s;
}

// A sharp crack on a hard surface and a short whine of the round glancing off.
sound::SoundData bulletHit(sys::Rand15& noise) {
    std::vector<double> signal = silence(0.35);
    addBurst(signal, 0.0, 0.012, 6000.0, 1.0, noise);
    addBurst(signal, 0.004, 0.04, 1200.0, 0.6, noise);
    addGlide(signal, 0.01, 0.3, 2400.0, 1300.0, 0.25);
    return finish(std::move(signal), 0.85);
}

// A dull slap on the surface, the spray falling back and a few bubbles.
sound::SoundData waterSplash(sys::Rand15& noise) {
    std::vector<double> signal = silence(1.1);
    addBurst(signal, 0.0, 0.05, 700.0, 1.0, noise);
    addBurst(signal, 0.02, 0.25, 2500.0, 0.5, noise);
    for (int drop = 0; drop < 14; ++drop) {
        const double at = 0.15 + 0.06 * drop + 0.02 * (noise.next() / 32767.0);
        addBurst(signal, at, 0.02, 3500.0, 0.25 * std::exp(-drop / 7.0), noise);
    }
    for (int bubble = 0; bubble < 4; ++bubble) {
        const double hz = 300.0 + 90.0 * bubble;
        addGlide(signal, 0.1 + 0.13 * bubble, 0.09, hz, hz * 1.6, 0.2);
    }
    return finish(std::move(signal), 0.8);
}

// A part tearing off: a heavy thump, then splintering cracks dying away.
sound::SoundData breakage(sys::Rand15& noise) {
    std::vector<double> signal = silence(0.8);
    addGlide(signal, 0.0, 0.25, 110.0, 45.0, 1.0);
    addBurst(signal, 0.0, 0.03, 1500.0, 0.9, noise);
    for (int crack = 0; crack < 9; ++crack) {
        const double at = 0.03 + 0.06 * crack + 0.03 * (noise.next() / 32767.0);
        addBurst(signal, at, 0.008 + 0.004 * (crack % 3), 4500.0, 0.7 * std::exp(-crack / 4.0), noise);
    }
    return finish(std::move(signal), 0.9);
}

// A small part cracking: two short snaps.
sound::SoundData minorBreakage(sys::Rand15& noise) {
    std::vector<double> signal = silence(0.3);
    addBurst(signal, 0.0, 0.01, 5000.0, 1.0, noise);
    addBurst(signal, 0.07, 0.008, 4000.0, 0.6, noise);
    addGlide(signal, 0.0, 0.08, 420.0, 260.0, 0.3);
    return finish(std::move(signal), 0.75);
}

// One cannon round: a hard bang with a short, dark tail.
sound::SoundData gunShot(sys::Rand15& noise) {
    std::vector<double> signal = silence(0.18);
    addBurst(signal, 0.0, 0.006, 7000.0, 1.0, noise);
    addBurst(signal, 0.002, 0.06, 900.0, 0.8, noise);
    addGlide(signal, 0.0, 0.05, 180.0, 90.0, 0.6);
    return finish(std::move(signal), 0.8);
}

}  // namespace

std::vector<EffectSound> synthesiseEffectSounds() {
    sys::Rand15 noise(23);
    std::vector<EffectSound> out;
    out.push_back({"bulletHit.wav", bulletHit(noise)});
    out.push_back({"watersplash.wav", waterSplash(noise)});
    out.push_back({"breakage.wav", breakage(noise)});
    out.push_back({"minorbreakage.wav", minorBreakage(noise)});
    // Last, so that the sounds before it keep their noise.
    out.push_back({"bulletFire.wav", gunShot(noise)});
    return out;
}

}  // namespace qxwtool
