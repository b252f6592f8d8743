#pragma once
// The match's records of what the network brought: each slot's received input samples,
// and (debug display only) the recent positions of one remote craft with the error of the
// last correction against them. Main thread only.

#include <array>
#include <cstdint>

#include "platform/d3dx/math.h"

namespace game {

struct HistorySample {
    std::int32_t step = 0;
    std::int32_t aileron = 0;
    std::int32_t elevator = 0;
    std::int32_t rudder = 0;
    std::int32_t throttle = 0;
};

// A ring of the newest 512 received input samples of one slot. Nothing reads the samples
// back; the oldest and newest steps show how far the ring reaches.
class StateHistory {
public:
    static constexpr int kSamples = 512;
    static constexpr std::int32_t kEmptyOldest = 1000000;
    static constexpr std::int32_t kEmptyNewest = -1;

    void addHistorySample(std::int32_t step, std::int32_t aileron, std::int32_t elevator, std::int32_t rudder,
                          std::int32_t throttle);
    [[nodiscard]] std::int32_t oldestStep() const { return oldest; }
    [[nodiscard]] std::int32_t newestStep() const { return newest; }
    [[nodiscard]] int size() const { return count; }
    [[nodiscard]] const HistorySample& newestSample() const { return samples[static_cast<std::size_t>(writeIndex)]; }

private:
    std::array<HistorySample, kSamples> samples{};
    int writeIndex = 0;
    int readIndex = 0;
    int count = 0;
    std::int32_t oldest = kEmptyOldest;
    std::int32_t newest = kEmptyNewest;
};

// The last 256 world steps' positions of one remote craft (debug display).
class PositionRecord {
public:
    static constexpr int kEntries = 256;

    // Nothing when that step is already held.
    void record(std::int32_t step, d3dx::Vector3 position);
    // The distance from the position held for `step`; nothing when the step is not held.
    void measurePositionError(std::int32_t step, d3dx::Vector3 position);
    [[nodiscard]] float lastErrorM() const { return lastError; }
    [[nodiscard]] float largestErrorM() const { return largestError; }

private:
    struct Entry {
        std::int32_t step = -1;
        d3dx::Vector3 position;
    };
    std::array<Entry, kEntries> entries{};
    int next = 0;
    float lastError = 0.0f;
    float largestError = 0.0f;
};

}  // namespace game
