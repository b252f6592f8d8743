#pragma once
// The text of a scene file with the reader that walks it. After an object record is
// refused the reader starts afresh on the next line, so one bad record costs only its
// own line and no stream state left by a record's reader carries over.

#include <cstddef>
#include <string_view>

#include "engine/sys/token_reader.h"

namespace world {

class SceneText {
public:
    explicit SceneText(std::string_view text) : text(text), in(text) {}

    [[nodiscard]] sys::TokenReader& reader() { return in; }
    // Where the reader stands in the whole text.
    [[nodiscard]] std::size_t offset() const { return base + in.position(); }
    // 1 for the first line.
    [[nodiscard]] int lineOf(std::size_t at);
    // Goes on from the start of the line after the one holding `at` (the end of the text
    // when there is none), with a reader in a good state.
    void resumeAfterLine(std::size_t at);

private:
    std::string_view text;
    std::size_t base = 0;
    sys::TokenReader in;
    // Lines are counted onward from the last one asked for; records are met in order.
    std::size_t countedTo = 0;
    int countedLine = 1;
};

}  // namespace world
