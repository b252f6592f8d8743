/*
 * Synthesises short mono ambient sounds from filtered noise and sine sweeps. Each generator fills
 * a buffer of doubles at any convenient loudness, then treats its ends with closeLoop for
 * continuous sounds or softEdges for separate calls. finish comes last, as it scales to the wanted
 * peak and converts to 16-bit samples. The noise seeds are fixed, so repeated runs give the same
 * sounds.
 */
#include "tools/landgen/ambient_sounds.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/sys/rand15.h"

namespace landgen {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kRate = kAmbientRateHz;

// Maps 0 to -1 and 32767 to 1.
double white(sys::Rand15& noise) { return noise.next() / 16383.5 - 1.0; }

// One-pole low-pass filter. It remembers its last output, so it must be called once per sample, in
// order, and each filtered band needs an instance of its own.
struct LowPass {
    explicit LowPass(double cutoffHz) : a(1.0 - std::exp(-kTwoPi * cutoffHz / kRate)) {}
    double operator()(double in) { return state += a * (in - state); }
    double a;
    double state = 0.0;
};

// The samples start at zero, so generators can add overlapping pieces.
std::vector<double> samples(double seconds) { return std::vector<double>(static_cast<std::size_t>(seconds * kRate)); }

// A loop: the last `fadeS` seconds are blended into the first ones, so the end runs on
// into the start.
void closeLoop(std::vector<double>& s, double fadeS) {
    // At most half the buffer, so the blended head and tail never overlap.
    const auto fade = std::min(s.size() / 2, static_cast<std::size_t>(fadeS * kRate));
    const std::size_t keep = s.size() - fade;
    for (std::size_t i = 0; i < fade; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(fade);
        // At i = 0 this is exactly s[keep], the sample that followed the last one kept, so the
        // jump from end to start is as smooth as the original run.
        s[i] = s[i] * t + s[keep + i] * (1.0 - t);
    }
    // The loop ends up shorter by the fade: wind's 6.5 s become 6.0 s.
    s.resize(keep);
}

// Starts and ends silent, over a few milliseconds.
void softEdges(std::vector<double>& s) {
    const auto edge = std::min(s.size() / 2, static_cast<std::size_t>(0.005 * kRate));
    for (std::size_t i = 0; i < edge; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(edge);
        s[i] *= t;
        s[s.size() - 1 - i] *= t;
    }
}

sound::SoundData finish(const std::vector<double>& s, double peak) {
    // The tiny floor avoids dividing by zero when the buffer is silent.
    double largest = 1e-9;
    for (const double v : s) largest = std::max(largest, std::abs(v));
    sound::SoundData out;
    out.format = audio::pcmFormat(1, 16, kAmbientRateHz);
    out.samples.reserve(s.size() * 2);
    for (const double v : s) {
        // The loudest sample lands on `peak` of full scale: 0.6 gives 19660. A peak above 1 would
        // not fit 16 bits.
        const auto sample = static_cast<std::int16_t>(std::lround(v / largest * peak * 32767.0));
        // Low byte first, as 16-bit PCM is stored.
        out.samples.push_back(static_cast<std::uint8_t>(sample & 0xFF));
        out.samples.push_back(static_cast<std::uint8_t>((sample >> 8) & 0xFF));
    }
    return out;
}

// Low rushing noise whose loudness and pitch swell slowly.
sound::SoundData wind() {
    sys::Rand15 noise(0x7101u);
    std::vector<double> s = samples(6.5);
    LowPass low(300.0);
    LowPass high(900.0);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Stays within 0.2 and 1. The 6 s period equals the loop's final length; the 2.3 s one
        // does not divide it, and the crossfade covers that step.
        const double swell = 0.6 + 0.4 * std::sin(kTwoPi * t / 6.0) * std::sin(kTwoPi * t / 2.3);
        const double n = white(noise);
        s[i] = swell * (low(n) + 0.3 * high(n));
    }
    closeLoop(s, 0.5);
    return finish(s, 0.6);
}

// A gurgle: band noise with quick bubbles.
sound::SoundData stream() {
    sys::Rand15 noise(0x7102u);
    std::vector<double> s = samples(4.5);
    LowPass body(1800.0);
    LowPass floor(250.0);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double n = white(noise);
        // The difference of two low-passes of the same noise leaves roughly the band from 250 to
        // 1800 Hz.
        s[i] = body(n) - floor(n);
    }
    for (int bubble = 0; bubble < 40; ++bubble) {
        // One bubble per 0.1 s, up to 0.05 s late. The last ends before 4.0 s, ahead of the tail
        // from 4.1 s that closeLoop folds into the start.
        const double at = 0.1 * bubble + 0.05 * noise.next() / 32767.0;
        const double hz = 500.0 + 600.0 * noise.next() / 32767.0;
        const auto first = static_cast<std::size_t>(at * kRate);
        double phase = 0.0;
        for (std::size_t i = 0; i < static_cast<std::size_t>(0.04 * kRate) && first + i < s.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            // The phase is summed step by step because the pitch rises, by 24 percent over the
            // bubble's 0.04 s; this keeps the wave free of jumps.
            phase += kTwoPi * hz * (1.0 + 6.0 * t) / kRate;
            s[first + i] += 0.3 * std::exp(-t / 0.012) * std::sin(phase);
        }
    }
    closeLoop(s, 0.4);
    return finish(s, 0.5);
}

// Two or three short rising whistles.
sound::SoundData birds() {
    sys::Rand15 noise(0x7103u);
    std::vector<double> s = samples(1.6);
    for (int chirp = 0; chirp < 5; ++chirp) {
        // Starts are about 0.28 s apart and a chirp lasts at most 0.14 s, so chirps never overlap.
        const double at = 0.05 + 0.28 * chirp + 0.04 * noise.next() / 32767.0;
        const double base = 2600.0 + 900.0 * noise.next() / 32767.0;
        const auto first = static_cast<std::size_t>(at * kRate);
        double phase = 0.0;
        const double length = 0.09 + 0.05 * (chirp % 2);
        for (std::size_t i = 0; i < static_cast<std::size_t>(length * kRate) && first + i < s.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            // Climbs by 60 percent over the chirp, with a 28 Hz warble of 250 Hz either way.
            const double hz = base * (1.0 + 0.6 * t / length) + 250.0 * std::sin(kTwoPi * 28.0 * t);
            phase += kTwoPi * hz / kRate;
            // The first sine is half a wave over `length`: silent at both ends, loudest in the
            // middle.
            s[first + i] += std::sin(kTwoPi * t / (2.0 * length)) * std::sin(phase);
        }
    }
    softEdges(s);
    return finish(s, 0.55);
}

// Steady steam hiss with a slow flutter.
sound::SoundData vent() {
    sys::Rand15 noise(0x7104u);
    std::vector<double> s = samples(3.5);
    LowPass low(200.0);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double n = white(noise);
        // Subtracting the low-passed noise leaves what lies above about 200 Hz; the flutter moves
        // it between 0.6 and 1 three times a second.
        s[i] = (n - low(n)) * (0.8 + 0.2 * std::sin(kTwoPi * 3.0 * t));
    }
    closeLoop(s, 0.3);
    return finish(s, 0.45);
}

// Two short beeps of the colony's landing beacon.
sound::SoundData beacon() {
    std::vector<double> s = samples(0.6);
    // Each beep lasts 0.15 s with as much silence after it, so the 0.6 s clip keeps an even beat
    // if repeated.
    for (const double at : {0.0, 0.3}) {
        const auto first = static_cast<std::size_t>(at * kRate);
        for (std::size_t i = 0; i < static_cast<std::size_t>(0.15 * kRate) && first + i < s.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            // Rises over 5 ms and falls over the last 10 ms, which avoids clicks at the edges of
            // each beep.
            const double envelope = std::min(1.0, t / 0.005) * std::min(1.0, (0.15 - t) / 0.01);
            s[first + i] += envelope * (std::sin(kTwoPi * 1320.0 * t) + 0.3 * std::sin(kTwoPi * 2640.0 * t));
        }
    }
    softEdges(s);
    return finish(s, 0.5);
}

}  // namespace

sound::SoundData synthesiseAmbient(AmbientSound kind) {
    switch (kind) {
        case AmbientSound::Wind: return wind();
        case AmbientSound::Birds: return birds();
        case AmbientSound::Stream: return stream();
        case AmbientSound::Vent: return vent();
        case AmbientSound::Beacon: return beacon();
    }
    // Reached only by a value outside the listed kinds, which gets the wind.
    return wind();
}

}  // namespace landgen
