#include "tools/qxw/sound_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/sys/rand15.h"

namespace qxwtool {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Peak-normalised to `peak` of full scale, as 16-bit little-endian samples.
sound::SoundData toSound(const std::vector<double>& signal, double peak) {
    double largest = 1e-9;
    for (double v : signal) {
        largest = std::max(largest, std::abs(v));
    }
    sound::SoundData s;
    s.format = audio::pcmFormat(1, 16, kSynthRateHz);
    s.samples.reserve(signal.size() * 2);
    for (double v : signal) {
        const auto sample = static_cast<std::int16_t>(std::lround(v / largest * peak * 32767.0));
        s.samples.push_back(static_cast<std::uint8_t>(sample & 0xFF));
        s.samples.push_back(static_cast<std::uint8_t>((sample >> 8) & 0xFF));
    }
    return s;
}

double noteHz(int midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0); }

// A plucked note: a quick attack, an exponential decay and a few soft harmonics,
// silent after `lengthS`.
void addNote(std::vector<double>& signal, double startS, double lengthS, int midiNote, double level) {
    const double hz = noteHz(midiNote);
    const auto first = static_cast<std::size_t>(startS * kSynthRateHz);
    const auto count = static_cast<std::size_t>(lengthS * kSynthRateHz);
    for (std::size_t i = 0; i < count && first + i < signal.size(); ++i) {
        const double t = static_cast<double>(i) / kSynthRateHz;
        const double attack = std::min(1.0, t / 0.01);
        const double release = std::min(1.0, (lengthS - t) / 0.05);
        const double envelope = attack * release * std::exp(-3.0 * t / lengthS);
        const double phase = kTwoPi * hz * t;
        const double tone = std::sin(phase) + 0.3 * std::sin(2.0 * phase) + 0.1 * std::sin(3.0 * phase);
        signal[first + i] += level * envelope * tone;
    }
}

}  // namespace

sound::SoundData synthesiseClick() {
    constexpr double kLengthS = 0.04;
    const auto count = static_cast<std::size_t>(kLengthS * kSynthRateHz);
    sys::Rand15 noise(7);
    std::vector<double> signal(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSynthRateHz;
        const double envelope = std::exp(-t / 0.006) * std::min(1.0, t / 0.0005);
        const double hiss = noise.next() / 16383.5 - 1.0;
        signal[i] = envelope * (0.5 * hiss + std::sin(kTwoPi * 2200.0 * t));
    }
    return toSound(signal, 0.8);
}

sound::SoundData synthesiseMenuLoop() {
    constexpr double kBarS = 2.0;
    constexpr double kStepS = 0.25;
    // C major, A minor, F major, G major: root position triads with the octave.
    constexpr std::array<std::array<int, 4>, 4> kChords = {{
        {60, 64, 67, 72},
        {57, 60, 64, 69},
        {53, 57, 60, 65},
        {55, 59, 62, 67},
    }};
    std::vector<double> signal(static_cast<std::size_t>(kChords.size() * kBarS * kSynthRateHz));
    for (std::size_t bar = 0; bar < kChords.size(); ++bar) {
        const double barStart = bar * kBarS;
        addNote(signal, barStart, kBarS - 0.05, kChords[bar][0] - 12, 0.6);
        for (int step = 0; step < 8; ++step) {
            const int note = kChords[bar][static_cast<std::size_t>(step % 4)];
            const double start = barStart + step * kStepS;
            addNote(signal, start, std::min(0.6, kBarS - 0.05 - step * kStepS), note, 0.35);
        }
    }
    return toSound(signal, 0.6);
}

}  // namespace qxwtool
