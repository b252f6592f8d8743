#pragma once
// What the aircraft choice reads of an aircraft's folder besides its model: the
// "info.txt" with the display name, the power-plant text and six ratings; the category in
// the model file's head; and which award, if any, unlocks the aircraft. Reading only;
// nothing here changes the current directory.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sys/content_path.h"
#include "game/pilot_stats.h"

namespace screens {

inline constexpr int kRatingCount = 6;
// Each of the two text lines keeps at most this many characters.
inline constexpr std::size_t kInfoLineChars = 59;
inline constexpr int kMaxRating = 100;
inline constexpr const char* kInfoFileName = "info.txt";
inline constexpr const char* kInfoErrorText = "Error";
// The only category the choice offers; 2 and 3 are flown only as computer-piloted kinds.
inline constexpr std::int32_t kOfferedCategory = 1;

struct AircraftInfo {
    std::string displayName;
    std::string powerPlant;
    // Speed, acceleration, handling, difficulty, wing span, fire power: 0..100 each, 100
    // filling a whole bar.
    std::array<std::int32_t, kRatingCount> ratings{100, 100, 100, 100, 100, 100};
};

// Line 1 the display name, line 2 the power-plant text (each cut after kInfoLineChars
// characters, the rest of the line skipped, a carriage return before the line feed
// dropped), then six integers separated by white space, each clamped to 0..100. A rating
// the text cannot deliver stays 0, and so does every one after it.
[[nodiscard]] AircraftInfo parseAircraftInfo(std::string_view text);
// "info.txt" of the folder; a file that cannot be read gives "Error" for both texts and
// ratings of 0.
[[nodiscard]] AircraftInfo readAircraftInfo(const sys::ContentFolder& aircraftFolder);

// The third of the three integers after the first word of "<name>.qxm" in the aircraft's
// folder; nothing for a missing folder or file or a head that is not a word and three
// integers.
[[nodiscard]] std::optional<std::int32_t> readAircraftCategory(const sys::ContentFolder& modelsFolder,
                                                               const std::string& name);
// The names of `names` whose category is kOfferedCategory, in list order; each aircraft
// judged by its own file alone.
[[nodiscard]] std::vector<std::string> offeredAircraft(const sys::ContentFolder& modelsFolder,
                                                       std::span<const std::string> names);

// The medal that unlocks the aircraft (names compared without regard to case), or
// nothing for a free aircraft.
[[nodiscard]] std::optional<int> unlockingMedal(std::string_view aircraftName);
// Free, or its medal is held.
[[nodiscard]] bool aircraftUnlocked(std::string_view aircraftName, const game::PilotStats& pilot);

}  // namespace screens
