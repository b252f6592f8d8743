/*
 * Reads an aircraft's descriptive text and its category from content folders, and decides from a
 * fixed table and the pilot's medals whether it may be flown. The text parser works on memory
 * alone, and the folder readers fetch the bytes and hand them on. Failures come back as
 * placeholder text or an empty optional, so callers need no error path of their own.
 */
#include "screens/aircraft_info.h"

#include <algorithm>

#include "engine/sys/names.h"
#include "engine/sys/token_reader.h"

namespace screens {
namespace {

constexpr const char* kModelExtension = ".qxm";

struct AwardLock {
    const char* aircraft;
    int medal;
};

constexpr AwardLock kAwardLocks[] = {
    {"Cessna", 20}, {"SpitfireVIII", 21}, {"Me109", 22}, {"Wildcat", 23},
    {"Cap232", 24}, {"Extra330", 25},     {"F-16", 26},  {"Eurofighter", 27},
};

// The line starting at `pos`, cut to kInfoLineChars; `pos` moves past its line feed.
std::string takeLine(std::string_view text, std::size_t& pos) {
    // Without a line feed find() gives npos, which the minimum turns into the end of the text.
    // `pos` then stays there, so a further call yields an empty line. `pos` must not exceed the
    // text's size, or substr() throws.
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = end < text.size() ? end + 1 : end;
    return std::string(line.substr(0, kInfoLineChars));
}

std::string textOf(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

}  // namespace

AircraftInfo parseAircraftInfo(std::string_view text) {
    AircraftInfo info;
    std::size_t pos = 0;
    info.displayName = takeLine(text, pos);
    info.powerPlant = takeLine(text, pos);
    // The struct starts with full bars of 100, so they are cleared before reading. "80 120 -5"
    // then gives 80, 100, 0, 0, 0, 0.
    info.ratings.fill(0);
    sys::TokenReader in(text.substr(pos));
    for (std::int32_t& rating : info.ratings) {
        int value = 0;
        if (!in.value(value)) break;
        rating = std::clamp(value, 0, kMaxRating);
    }
    return info;
}

AircraftInfo readAircraftInfo(const sys::ContentFolder& aircraftFolder) {
    std::vector<std::uint8_t> bytes;
    if (aircraftFolder.readFile(kInfoFileName, bytes) != sys::NameError::None) {
        AircraftInfo info;
        info.displayName = kInfoErrorText;
        info.powerPlant = kInfoErrorText;
        info.ratings.fill(0);
        return info;
    }
    return parseAircraftInfo(textOf(bytes));
}

std::optional<std::int32_t> readAircraftCategory(const sys::ContentFolder& modelsFolder, const std::string& name) {
    std::vector<std::uint8_t> bytes;
    if (!modelsFolder.exists(name) ||
        modelsFolder.subfolder(name).readFile(name + kModelExtension, bytes) != sys::NameError::None) {
        return std::nullopt;
    }
    const std::string text = textOf(bytes);
    sys::TokenReader in(text);
    std::string word;
    std::int32_t kind = 0;
    std::int32_t value = 0;
    std::int32_t category = 0;
    // The short-circuit keeps the file's order: the word and the first two integers are read only
    // to reach the third.
    if (!in.word(word) || !in.value(kind) || !in.value(value) || !in.value(category)) return std::nullopt;
    return category;
}

std::vector<std::string> offeredAircraft(const sys::ContentFolder& modelsFolder, std::span<const std::string> names) {
    std::vector<std::string> offered;
    for (const std::string& name : names) {
        // An empty optional never equals a number, so an aircraft whose category cannot be read
        // drops out here.
        if (readAircraftCategory(modelsFolder, name) == kOfferedCategory) offered.push_back(name);
    }
    return offered;
}

std::optional<int> unlockingMedal(std::string_view aircraftName) {
    for (const AwardLock& lock : kAwardLocks) {
        if (sys::equalsNoCase(aircraftName, lock.aircraft)) return lock.medal;
    }
    return std::nullopt;
}

bool aircraftUnlocked(std::string_view aircraftName, const game::PilotStats& pilot) {
    const std::optional<int> medal = unlockingMedal(aircraftName);
    if (!medal) return true;
    // The range is checked before the index is used; a medal number outside the array leaves the
    // aircraft locked.
    return *medal >= 0 && *medal < game::kMedalCount && pilot.medals[static_cast<std::size_t>(*medal)] != 0;
}

}  // namespace screens
