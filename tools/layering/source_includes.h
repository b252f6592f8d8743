#pragma once
// The #include lines of a C++ source or header: the named file, its form and its line.
// Lines in comments and raw strings do not count.

#include <string>
#include <string_view>
#include <vector>

namespace layering {

struct IncludeLine {
    std::string target;  // as written between the quotes or angle brackets
    bool angled = false;
    int line = 0;  // from 1
};

[[nodiscard]] std::vector<IncludeLine> parseIncludes(std::string_view text);

}  // namespace layering
