/*
 * Orders and searches names through one byte-wise comparison that folds case with tolower, so
 * equality, lookup and sorting agree on which names are the same.
 */
#include "engine/sys/names.h"

#include <algorithm>
#include <cctype>

namespace sys {

int compareNoCase(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The cast keeps bytes above 127 from reaching tolower as negative values, which is
        // undefined behaviour.
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool equalsNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && compareNoCase(a, b) == 0; }

int findName(std::span<const std::string> names, std::string_view name) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (equalsNoCase(names[i], name)) return static_cast<int>(i);
    }
    return -1;
}

void sortNames(std::vector<std::string>& names) {
    // Stable, so names that differ only in case keep their given order.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return compareNoCase(a, b) < 0; });
}

}  // namespace sys
