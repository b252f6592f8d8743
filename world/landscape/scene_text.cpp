/*
 * Maps offsets to line numbers and restarts the reader at line starts.
 */
#include "world/landscape/scene_text.h"

#include <algorithm>

namespace world {

int SceneText::lineOf(std::size_t at) {
    at = std::min(at, text.size());
    if (at < countedTo) {
        countedTo = 0;
        countedLine = 1;
    }
    countedLine += static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(countedTo),
                                               text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    countedTo = at;
    return countedLine;
}

void SceneText::resumeAfterLine(std::size_t at) {
    // An `at` on the newline itself ends that same line.
    const std::size_t end = text.find('\n', std::min(at, text.size()));
    base = end == std::string_view::npos ? text.size() : end + 1;
    in = sys::TokenReader(text.substr(base));
}

}  // namespace world
