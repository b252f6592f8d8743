/*
 * Covers three steps of reading language texts: LanguageTable::decode cuts bytes into numbered
 * entries, app::isLanguageText tells text from garbage, and app::loadLanguageFile finds a named
 * file and fills its gaps from English.lng. Decoding alone yields entries even from garbage, so
 * loading has to refuse such a file, and a refused load leaves the caller's table as it was. The
 * loading tests write their files to a temporary folder, load by name and read entries by number,
 * where a number without a text gives an empty string.
 */
#include "app/language_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

using app::LanguageTable;

LanguageTable decode(std::string_view text) {
    return LanguageTable::decode(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Bytes as a damaged disk or a wrong download gives them, quotes among them.
std::string randomBytes(std::size_t count) {
    // The seed is fixed and the output of mt19937 is laid down by the standard, so each run gets
    // the same bytes. Among 4096 of them a given value, such as the quote, turns up about 4096 /
    // 256 = 16 times.
    std::mt19937 random(1104);
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) bytes.push_back(static_cast<char>(random() & 0xFF));
    return bytes;
}

// The number in a text equals its entry's index: quoted(2) gives "e0" and "e1", one to a line.
std::string quoted(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "\"e" + std::to_string(i) + "\"\n";
    }
    return text;
}

// Quotes pair up in order: the first two enclose A, the next two enclose B, and what lies between
// the pairs is skipped.
TEST(LanguageTableTest, TextsBetweenQuotePairsAreNumberedEntries) {
    const auto table = decode("\"A\"junk\"B\"");
    EXPECT_EQ(table.entry(0), "A");
    EXPECT_EQ(table.entry(1), "B");
    EXPECT_EQ(table.entry(2), "");
    EXPECT_EQ(table.filledCount(), 2);
}

// An empty pair uses up number 1, so "third" is entry 2. The last quote has no partner and its
// text is lost. filledCount counts pairs, the empty one included, hence 3.
TEST(LanguageTableTest, LineEndsStayAndEmptyPairsTakeTheirNumber) {
    const auto table = decode("// comment \"first\r\nline\" \"\" \"third\" \"dropped");
    EXPECT_EQ(table.entry(0), "first\r\nline");
    EXPECT_EQ(table.entry(1), "");
    EXPECT_EQ(table.entry(2), "third");
    EXPECT_EQ(table.filledCount(), 3);
}

// The 401st text, "e400", is dropped, and the indexes 400 and -1 both give an empty string.
TEST(LanguageTableTest, ReadsAtMostFourHundredEntries) {
    const auto table = decode(quoted(401));
    EXPECT_EQ(table.filledCount(), 400);
    EXPECT_EQ(table.entry(399), "e399");
    EXPECT_EQ(table.entry(400), "");
    EXPECT_EQ(table.entry(-1), "");
}

// The cut must still read on to the closing quote. Stopping at the limit would leave the quotes
// out of step and "c" would no longer be entry 2.
TEST(LanguageTableTest, OverLongEntryIsCutAndLaterEntriesKeepTheirNumbers) {
    const std::string longText(1500, 'x');
    const auto table = decode("\"a\"\"" + longText + "\"\"c\"");
    EXPECT_EQ(table.entry(1), std::string(LanguageTable::kMaxEntryBytes, 'x'));
    EXPECT_EQ(table.entry(2), "c");
    EXPECT_EQ(table.filledCount(), 3);
}

TEST(LanguageTableTest, LoadsNamedFileFromTheLanguagesFolder) {
    testsupport::TempFolder start;
    start.write("languages/English.lng", "\"Quarvelind\" \"Back\"");
    LanguageTable table = decode("\"old\"");
    // The name differs from the file's in case and must still find it.
    EXPECT_TRUE(app::loadLanguageFile(sys::ContentFolder(start.path()), "english", table));
    EXPECT_EQ(table.entry(0), "Quarvelind");
    EXPECT_EQ(table.entry(1), "Back");

    // "../languages/English" would lead to the file written above, so it is refused for its form
    // and not because nothing is there. Each round starts from a fresh table, so one name's effect
    // cannot hide in the next.
    for (const char* bad : {"Deutsch", "", "../languages/English", "/etc/passwd"}) {
        LanguageTable kept = decode("\"old\"");
        EXPECT_FALSE(app::loadLanguageFile(sys::ContentFolder(start.path()), bad, kept)) << bad;
        EXPECT_EQ(kept.entry(0), "old") << bad;
    }
}

struct FallbackCase {
    const char* name;
    std::optional<std::string> english;  // absent: no fallback file
    std::string german;
    std::vector<std::string> expected;  // entries 0 to 4 of the German table
};

// GoogleTest finds this function by the argument's type and prints the case's name in failures;
// without it the struct would appear as raw bytes.
void PrintTo(const FallbackCase& c, std::ostream* out) { *out << c.name; }

class LanguageFallbackTest : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(LanguageFallbackTest, EntriesTheFileLacksOrLeavesEmptyComeFromTheFallback) {
    const FallbackCase& c = GetParam();
    testsupport::TempFolder start;
    if (c.english) start.write("languages/English.lng", *c.english);
    start.write("languages/Deutsch.lng", c.german);
    LanguageTable table;
    ASSERT_TRUE(app::loadLanguageFile(sys::ContentFolder(start.path()), "Deutsch", table));
    // Only as many entries as the case lists are compared, two in the last two cases.
    for (int n = 0; n < static_cast<int>(c.expected.size()); ++n) EXPECT_EQ(table.entry(n), c.expected[n]) << n;
}

// Four texts, numbered 0 to 3. In the short-file and empty-entry cases neither file has an entry
// 4, so it stays empty.
const std::string kEnglish = "\"en 0\" \"en 1\" \"en 2\" \"en 3\"";

// The damaged fallback ends in a zero byte, so its length is given: 6 + 6 + 1 = 13. Built from the
// literal alone, the string would stop before the zero and be a sound file.
INSTANTIATE_TEST_SUITE_P(
    Files, LanguageFallbackTest,
    ::testing::Values(
        FallbackCase{"whole_file_keeps_its_texts", kEnglish, "\"de 0\"\"de 1\"\"de 2\"\"de 3\"\"de 4\"",
                     {"de 0", "de 1", "de 2", "de 3", "de 4"}},
        FallbackCase{"short_file", kEnglish, "\"de 0\" \"de 1\"", {"de 0", "de 1", "en 2", "en 3", ""}},
        FallbackCase{"empty_entry", kEnglish, "\"de 0\" \"\" \"de 2\"", {"de 0", "en 1", "de 2", "en 3", ""}},
        FallbackCase{"damaged_fallback_gives_nothing", std::string("\"en 0\"\"en 1\"\0", 13), "\"de 0\"",
                     {"de 0", ""}},
        FallbackCase{"no_fallback_file", std::nullopt, "\"de 0\"", {"de 0", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    std::string bytes;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class RefusedLanguageFileTest : public ::testing::TestWithParam<RefusedCase> {};

// Start-up treats such a file as missing and loads another language in full.
TEST_P(RefusedLanguageFileTest, IsTakenAsMissingAndLeavesTheTable) {
    testsupport::TempFolder start;
    start.write("languages/English.lng", kEnglish);
    start.write("languages/Deutsch.lng", GetParam().bytes);
    LanguageTable table = decode("\"old\"");
    EXPECT_FALSE(app::loadLanguageFile(sys::ContentFolder(start.path()), "Deutsch", table));
    EXPECT_EQ(table.entry(0), "old");
    // English.lng exists, yet none of its texts may seep into the table: a refused file must not
    // trigger the fallback.
    EXPECT_EQ(table.entry(1), "");
}

// The UTF-16 case is four characters of two bytes each, with the length of 8 given because of the
// zeros. The case without quotes is readable text and is refused for having no entry.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusedLanguageFileTest,
    ::testing::Values(RefusedCase{"random_bytes", randomBytes(4096)},
                      RefusedCase{"utf16_text", std::string("\"\0d\0e\0\"\0", 8)},
                      RefusedCase{"no_quotes", "Sprachdatei ohne Texte\r\n"},
                      RefusedCase{"empty_file", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Quotes stand among random bytes: decoding alone would give entries of garbage.
TEST(LanguageTableTest, RandomBytesAreNotLanguageText) {
    const std::string bytes = randomBytes(4096);
    const std::span<const std::uint8_t> view(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    EXPECT_GT(LanguageTable::decode(view).filledCount(), 0);
    EXPECT_FALSE(app::isLanguageText(view));
    // The literal is split after \xfc because a hex escape takes as many hex digits as follow, and
    // the "c" of "ck" is one. The tab, the line ends and a byte above 0x7F must all pass as text.
    const std::string text = "\"Zur\xfc" "ck\"\t\"two\r\nlines\"\n";
    EXPECT_TRUE(app::isLanguageText(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
}

}  // namespace
