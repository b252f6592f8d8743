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

// Fixed-gain 16-bit samples, so that the samples of one song keep one level.
sound::SoundData toSoundAtGain(const std::vector<double>& signal, double gain) {
    sound::SoundData s;
    s.format = audio::pcmFormat(1, 16, kSynthRateHz);
    s.samples.reserve(signal.size() * 2);
    for (double v : signal) {
        const double clipped = std::clamp(v * gain, -1.0, 1.0);
        const auto sample = static_cast<std::int16_t>(std::lround(clipped * 32767.0));
        s.samples.push_back(static_cast<std::uint8_t>(sample & 0xFF));
        s.samples.push_back(static_cast<std::uint8_t>((sample >> 8) & 0xFF));
    }
    return s;
}

// A kick: a sine falling from 120 to 50 Hz under a short decay.
void addKick(std::vector<double>& signal, double startS, double level) {
    const auto first = static_cast<std::size_t>(startS * kSynthRateHz);
    double phase = 0.0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(0.25 * kSynthRateHz) && first + i < signal.size(); ++i) {
        const double t = static_cast<double>(i) / kSynthRateHz;
        phase += kTwoPi * (50.0 + 70.0 * std::exp(-t / 0.04)) / kSynthRateHz;
        signal[first + i] += level * std::exp(-t / 0.09) * std::min(1.0, t / 0.002) * std::sin(phase);
    }
}

// Hats and snares: differentiated noise (bright) under a decay, a snare with a low tone.
void addNoiseHit(std::vector<double>& signal, double startS, double decayS, double toneHz, double level,
                 sys::Rand15& noise) {
    const auto first = static_cast<std::size_t>(startS * kSynthRateHz);
    double previous = 0.0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(6 * decayS * kSynthRateHz) && first + i < signal.size(); ++i) {
        const double t = static_cast<double>(i) / kSynthRateHz;
        const double white = noise.next() / 16383.5 - 1.0;
        const double bright = white - previous;
        previous = white;
        const double tone = toneHz > 0.0 ? 0.6 * std::sin(kTwoPi * toneHz * t) : 0.0;
        signal[first + i] += level * std::exp(-t / decayS) * std::min(1.0, t / 0.001) * (0.5 * bright + tone);
    }
}

struct SongStyle {
    const char* name;
    double stepS;                         // an eighth note
    std::array<std::array<int, 4>, 2> chords;  // the two bars of every sample
    std::array<int, 16> melody;           // one note an eighth over both bars; 0 rests
};

// Every sample is whole bars long and each note has faded before the sample ends, so
// the song joins samples in any order without a click.
sound::SoundData songSample(const SongStyle& style, int part, sys::Rand15& noise) {
    const double barS = 8 * style.stepS;
    std::vector<double> signal(static_cast<std::size_t>(2 * barS * kSynthRateHz));
    for (std::size_t bar = 0; bar < 2; ++bar) {
        const auto& chord = style.chords[bar];
        const double at = static_cast<double>(bar) * barS;
        const double tail = barS - 0.06;
        if (part == 3) {  // the ending: one chord ringing out
            if (bar == 0) {
                for (int n : chord) addNote(signal, 0.0, 2 * barS - 0.06, n, 0.22);
                addNote(signal, 0.0, 2 * barS - 0.06, chord[0] - 24, 0.45);
                addKick(signal, 0.0, 0.8);
            }
            continue;
        }
        // Intro, verse and chorus all carry the arpeggio.
        for (int step = 0; step < 8; ++step) {
            const double start = at + step * style.stepS;
            addNote(signal, start, std::min(0.5, tail - step * style.stepS), chord[static_cast<std::size_t>(step % 4)],
                    part == 0 ? 0.4 : 0.16);
        }
        if (part == 0) continue;
        for (int step = 0; step < 8; step += 2) {  // bass on the beats
            addNote(signal, at + step * style.stepS, std::min(2 * style.stepS, tail - step * style.stepS) - 0.02,
                    chord[0] - 24, 0.5);
        }
        for (int beat = 0; beat < 4; ++beat) {
            const double start = at + 2 * beat * style.stepS;
            if (beat % 2 == 0) addKick(signal, start, 0.9);
            if (beat % 2 == 1) addNoiseHit(signal, start, 0.035, 190.0, 0.45, noise);
            addNoiseHit(signal, start + style.stepS, 0.012, 0.0, 0.25, noise);
        }
        if (part != 2) continue;
        for (int step = 0; step < 8; ++step) {  // the chorus sings the tune over it
            const int note = style.melody[bar * 8 + static_cast<std::size_t>(step)];
            if (note != 0) addNote(signal, at + step * style.stepS, std::min(0.45, tail - step * style.stepS), note, 0.3);
        }
        for (int n : chord) addNote(signal, at, tail, n, 0.08);
    }
    return toSoundAtGain(signal, 0.45);
}

}  // namespace

std::vector<SongSample> synthesiseSongSamples() {
    // A minor and D dorian: an easy climb, and a faster run with the wind across.
    const std::array<SongStyle, 2> styles = {{
        {"updraft", 0.27, {{{57, 60, 64, 69}, {53, 57, 60, 65}}},
         {76, 0, 74, 72, 74, 0, 76, 0, 72, 0, 69, 72, 74, 0, 72, 0}},
        {"crosswind", 0.21, {{{62, 65, 69, 74}, {60, 64, 67, 72}}},
         {74, 77, 0, 74, 72, 0, 69, 0, 72, 74, 0, 76, 74, 0, 72, 69}},
    }};
    constexpr std::array<const char*, 4> kParts = {"intro", "verse", "chorus", "end"};
    std::vector<SongSample> out;
    sys::Rand15 noise(11);
    for (const SongStyle& style : styles) {
        for (int part = 0; part < 4; ++part) {
            out.push_back({std::string(style.name) + "_" + kParts[static_cast<std::size_t>(part)],
                           songSample(style, part, noise)});
        }
    }
    return out;
}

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
