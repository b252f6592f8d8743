// Table pages and own-position replies come from the network: any bytes give at most
// fifteen rows whose names and scores are pieces of single lines, and a place within the
// int32 range.
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "screens/high_score_screen.h"

namespace {
void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool holdsNoSeparator(std::string_view text) { return text.find_first_of(std::string_view("\n=\0", 3)) == std::string_view::npos; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    std::size_t shown = 0;
    for (const auto& row : screens::highScoreRows(reply)) {
        if (!row) continue;
        ++shown;
        require(holdsNoSeparator(row->name));
        require(!row->score || holdsNoSeparator(*row->score));
        require(row->name.size() + (row->score ? row->score->size() : 0) < size);
    }
    require(shown <= static_cast<std::size_t>(screens::kHighScoreRows));
    if (const auto place = screens::ownPositionFromReply(reply)) {
        require(*place >= std::numeric_limits<std::int32_t>::min());
        require(*place <= std::numeric_limits<std::int32_t>::max());
    }
    return 0;
}
