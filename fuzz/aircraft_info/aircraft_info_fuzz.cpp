// An aircraft folder's "info.txt" comes with the content, which a user may replace: any
// bytes give two texts of at most 59 characters without a line feed and six ratings
// within 0..100.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "screens/aircraft_info.h"

namespace {
void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void requireLine(const std::string& text) {
    require(text.size() <= screens::kInfoLineChars);
    require(text.find('\n') == std::string::npos);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const screens::AircraftInfo info = screens::parseAircraftInfo(text);
    requireLine(info.displayName);
    requireLine(info.powerPlant);
    for (const std::int32_t rating : info.ratings) require(rating >= 0 && rating <= screens::kMaxRating);
    return 0;
}
