/*
 * Keeps two fixed rings, one of input samples and one of positions by world step, which overwrite
 * their oldest entry once full. A position must be recorded before an error can be measured
 * against its step.
 */
#include "game/match_network_histories.h"

#include <algorithm>

namespace game {

void StateHistory::addHistorySample(std::int32_t step, std::int32_t aileron, std::int32_t elevator,
                                    std::int32_t rudder, std::int32_t throttle) {
    // The first sample stays at index 0. The 513th wraps to index 0, meets the read index and
    // pushes it to 1, now the oldest sample.
    if (count > 0) {
        writeIndex = (writeIndex + 1) % kSamples;
        if (writeIndex == readIndex) {
            readIndex = (readIndex + 1) % kSamples;
        }
    }
    samples[static_cast<std::size_t>(writeIndex)] = HistorySample{step, aileron, elevator, rudder, throttle};
    count = std::min(count + 1, kSamples);
    oldest = samples[static_cast<std::size_t>(readIndex)].step;
    newest = samples[static_cast<std::size_t>(writeIndex)].step;
}

void PositionRecord::record(std::int32_t step, d3dx::Vector3 position) {
    // A step recorded again keeps its first position, so running it a second time does not replace
    // what corrections are measured against.
    const bool held = std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.step == step; });
    if (held) {
        return;
    }
    entries[static_cast<std::size_t>(next)] = Entry{step, position};
    next = (next + 1) % kEntries;
}

void PositionRecord::measurePositionError(std::int32_t step, d3dx::Vector3 position) {
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.step == step; });
    if (found == entries.end()) {
        return;
    }
    lastError = d3dx::vec3Length(position - found->position);
    largestError = std::max(largestError, lastError);
}

}  // namespace game
