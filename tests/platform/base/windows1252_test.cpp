/*
 * Runs a table of Windows-1252 byte strings through the converter and compares each result with
 * the expected UTF-8.
 */
#include "platform/base/windows1252.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    const char* name;
    std::string windows1252;
    std::string utf8;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Utf8FromWindows1252Test : public ::testing::TestWithParam<Case> {};

TEST_P(Utf8FromWindows1252Test, Converts) {
    EXPECT_EQ(encoding::utf8FromWindows1252(GetParam().windows1252), GetParam().utf8);
}

// Some literals are split because a hex escape swallows following hex digits: "\xFC" "ck" would
// otherwise absorb the c. Each of the five unassigned bytes becomes its own U+FFFD. The NUL case
// passes a length of 3, since building from the bare literal would stop at "a".
INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8FromWindows1252Test,
    ::testing::Values(Case{"ascii_unchanged", "Error #:  -5 \"x\"", "Error #:  -5 \"x\""},
                      Case{"latin_letters", "l\xE4uft Zur\xFC" "ck \xDF\xFF", "l\u00E4uft Zur\u00FCck \u00DF\u00FF"},
                      // The codes where Windows-1252 differs from Latin-1.
                      Case{"high_punctuation", "\x80 \x84\x93\x94 \x85 \x99 \x8A\x9F",
                           "\u20AC \u201E\u201C\u201D \u2026 \u2122 \u0160\u0178"},
                      Case{"unassigned_codes", "a\x81" "b\x8D\x8F\x90\x9D", "a\uFFFDb\uFFFD\uFFFD\uFFFD\uFFFD"},
                      Case{"embedded_nul_kept", std::string("a\0b", 3), std::string("a\0b", 3)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
