/*
 * Builds each sound by adding tones into a zeroed buffer of doubles, then scaling the sum to
 * 16-bit samples. The three add functions mix with +=, so notes may overlap and their levels
 * matter only relative to each other within one sound, because toSound rescales the loudest sample
 * to the given peak. The alarm fills its buffer directly instead. No noise source or shared state
 * is used, so the sounds can be built in any order.
 */
#include "tools/qxw/hud_sounds.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/qxw/sound_synth.h"

namespace qxwtool {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kRate = kSynthRateHz;

std::vector<double> silence(double seconds) { return std::vector<double>(static_cast<std::size_t>(seconds * kRate)); }

// Peak-normalised 16-bit little-endian mono.
sound::SoundData toSound(const std::vector<double>& signal, double peak) {
    // The tiny floor keeps an all-zero signal from dividing by zero; it simply stays silent.
    double largest = 1e-9;
    for (const double v : signal) largest = std::max(largest, std::abs(v));
    sound::SoundData s;
    s.format = audio::pcmFormat(1, 16, kSynthRateHz);
    s.samples.reserve(signal.size() * 2);
    for (const double v : signal) {
        // The loudest sample lands on peak of full scale: with peak 0.85 it becomes 27852. A peak
        // above 1 would not fit 16 bits.
        const auto sample = static_cast<std::int16_t>(std::lround(v / largest * peak * 32767.0));
        s.samples.push_back(static_cast<std::uint8_t>(sample & 0xFF));
        s.samples.push_back(static_cast<std::uint8_t>((sample >> 8) & 0xFF));
    }
    return s;
}

// Rises over `attackS`, falls over `releaseS` before `lengthS`; 0 outside.
double envelope(double t, double lengthS, double attackS, double releaseS) {
    if (t < 0.0 || t >= lengthS) return 0.0;
    // The lowest of the three ramps wins, so a note shorter than attack plus release never reaches
    // 1. With a 0.004 s attack, t = 0.002 gives 0.5. Both ramp times must be above zero.
    return std::min({1.0, t / attackS, (lengthS - t) / releaseS});
}

// A beep with a few odd harmonics, so small speakers carry it.
void addBeep(std::vector<double>& signal, double startS, double lengthS, double hz, double level) {
    const auto first = static_cast<std::size_t>(startS * kRate);
    // Samples past the end of the buffer are dropped, so a note that starts late is cut off there.
    for (std::size_t i = 0; first + i < signal.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        if (t >= lengthS) break;
        const double phase = kTwoPi * hz * t;
        const double tone = std::sin(phase) + 0.25 * std::sin(3.0 * phase) + 0.1 * std::sin(5.0 * phase);
        signal[first + i] += level * envelope(t, lengthS, 0.004, 0.012) * tone;
    }
}

// A brassy note: a band-limited sawtooth under a swell, with a slight vibrato.
void addBrass(std::vector<double>& signal, double startS, double lengthS, double hz, double level, double bendTo = 0.0) {
    const auto first = static_cast<std::size_t>(startS * kRate);
    // The pitch changes during the note, so phase is summed sample by sample; computing it as hz *
    // t would distort the glide and vibrato.
    double phase = 0.0;
    for (std::size_t i = 0; first + i < signal.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        if (t >= lengthS) break;
        // A bendTo of 0 means a steady pitch; otherwise the frequency moves linearly and reaches
        // bendTo at the note's end.
        const double glide = bendTo > 0.0 ? hz + (bendTo - hz) * (t / lengthS) : hz;
        phase += kTwoPi * glide * (1.0 + 0.004 * std::sin(kTwoPi * 5.5 * t)) / kRate;
        double saw = 0.0;
        for (int k = 1; k <= 8; ++k) saw += std::sin(k * phase) / k;
        signal[first + i] += level * envelope(t, lengthS, 0.03, 0.08) * saw;
    }
}

// A soft bell-like chord tone that has faded away by its end.
void addPad(std::vector<double>& signal, double startS, double lengthS, double hz, double level) {
    const auto first = static_cast<std::size_t>(startS * kRate);
    for (std::size_t i = 0; first + i < signal.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        if (t >= lengthS) break;
        const double phase = kTwoPi * hz * t;
        const double tone = std::sin(phase) + 0.35 * std::sin(2.0 * phase) + 0.12 * std::sin(4.0 * phase);
        // The 0.05 s attack and 0.4 s release need 0.45 s together, so a pad of just that length
        // peaks for an instant and fades at once.
        signal[first + i] += level * envelope(t, lengthS, 0.05, 0.4) * std::exp(-1.2 * t / lengthS) * tone;
    }
}

// Note 69 is 440 Hz and 12 steps double it, so note 60 gives about 261.6 Hz.
double noteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

}  // namespace

sound::SoundData synthesiseAirHorn() {
    std::vector<double> s = silence(1.2);
    addBrass(s, 0.0, 1.2, 233.0, 0.5);
    addBrass(s, 0.0, 1.2, 293.7, 0.4);
    return toSound(s, 0.85);
}

// Beeps start every 0.12 s and last 0.06 s, so the buffer ends on a gap as long as the others and
// repeats evenly.
sound::SoundData synthesiseMissileWarning() {
    std::vector<double> s = silence(0.48);
    for (int i = 0; i < 4; ++i) addBeep(s, i * 0.12, 0.06, 1480.0, 1.0);
    return toSound(s, 0.7);
}

sound::SoundData synthesiseLockOnWarning() {
    std::vector<double> s = silence(0.4);
    addBeep(s, 0.0, 0.15, 880.0, 1.0);
    addBeep(s, 0.2, 0.15, 880.0, 1.0);
    return toSound(s, 0.65);
}

sound::SoundData synthesiseLowFuelWarning() {
    std::vector<double> s = silence(1.0);
    addBeep(s, 0.0, 0.18, 523.3, 1.0);
    return toSound(s, 0.6);
}

sound::SoundData synthesiseWin() {
    std::vector<double> s = silence(2.2);
    const int notes[] = {60, 64, 67, 72};
    // Notes start at 0, 0.16, 0.32 and 0.48 s; the first three last 0.2 s and so overlap the next
    // by 0.04 s. The fourth is held to 1.98 s, inside the 2.2 s buffer.
    for (int i = 0; i < 4; ++i) addBrass(s, i * 0.16, i == 3 ? 1.5 : 0.2, noteHz(notes[i]), 0.4);
    addBrass(s, 0.48, 1.5, noteHz(76), 0.25);
    return toSound(s, 0.8);
}

sound::SoundData synthesiseAverage() {
    std::vector<double> s = silence(1.6);
    for (const int n : {55, 59, 62}) addPad(s, 0.0, 0.7, noteHz(n), 0.3);
    // Enters 0.1 s before the first chord ends, so the two cross over, and finishes exactly at the
    // 1.6 s end.
    for (const int n : {60, 64, 67}) addPad(s, 0.6, 1.0, noteHz(n), 0.3);
    return toSound(s, 0.7);
}

sound::SoundData synthesiseSpoon() {
    std::vector<double> s = silence(2.6);
    const int notes[] = {58, 57, 56};
    for (int i = 0; i < 3; ++i) addBrass(s, i * 0.45, 0.42, noteHz(notes[i]), 0.5);
    // Follows the three 0.45 s steps and slides from about 196 to 175 Hz, ending at 2.55 s.
    addBrass(s, 1.35, 1.2, noteHz(55), 0.5, noteHz(53));
    return toSound(s, 0.8);
}

sound::SoundData synthesiseAlarm() {
    const std::size_t frames = static_cast<std::size_t>(kRate);
    // The sweep rises and falls once a second between 520 and 940 Hz; its frequencies are
    // then scaled so the phase closes on a whole number of cycles and the loop has no seam.
    auto sweepHz = [](double t) { return 730.0 - 210.0 * std::cos(kTwoPi * t); };
    // Adds up the cycles the unscaled sweep makes in the buffer. The cosine averages out over the
    // second, so this is about 730 and the scale stays close to 1.
    double total = 0.0;
    for (std::size_t i = 0; i < frames; ++i) total += sweepHz(static_cast<double>(i) / kRate) / kRate;
    const double scale = std::round(total) / total;
    std::vector<double> s(frames);
    double phase = 0.0;
    for (std::size_t i = 0; i < frames; ++i) {
        // Written before the phase advances, so the first sample has phase 0 and the step after
        // the last one returns there. No envelope is applied, since a fade would be heard at the
        // loop point.
        s[i] = std::sin(phase) + 0.3 * std::sin(3.0 * phase);
        phase += kTwoPi * sweepHz(static_cast<double>(i) / kRate) * scale / kRate;
    }
    return toSound(s, 0.6);
}

sound::SoundData synthesiseEndScene() {
    std::vector<double> s = silence(8.0);
    const int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};
    for (int bar = 0; bar < 4; ++bar) {
        const double at = bar * 2.0;
        // Pads last 1.95 s of each 2 s bar, so the final one ends at 7.95 s and the loop restarts
        // from silence.
        for (const int n : chords[bar]) addPad(s, at, 1.95, noteHz(n), 0.22);
        addPad(s, at, 1.95, noteHz(chords[bar][0] - 12), 0.3);
        for (int step = 0; step < 4; ++step) {
            // With step % 3 the fourth step returns to the chord's first note; it starts 1.5 s
            // into the bar and also ends at 1.95 s.
            addPad(s, at + step * 0.5, 0.45, noteHz(chords[bar][step % 3] + 12), 0.12);
        }
    }
    return toSound(s, 0.6);
}

// The file name's ending matters beyond the name: hudsoundgen picks the encoder by whether it is
// ".qxw".
std::vector<NamedSound> synthesiseHudSounds() {
    return {
        {"airhorn.wav", synthesiseAirHorn()},
        {"missileWarningSound.wav", synthesiseMissileWarning()},
        {"lockonWarningSound.wav", synthesiseLockOnWarning()},
        {"lowFuelWarningSound.wav", synthesiseLowFuelWarning()},
        {"winSound.wav", synthesiseWin()},
        {"avgSound.wav", synthesiseAverage()},
        {"spoonSound.wav", synthesiseSpoon()},
        {"alarm.wav", synthesiseAlarm()},
        {"endscene.qxw", synthesiseEndScene()},
    };
}

}  // namespace qxwtool
