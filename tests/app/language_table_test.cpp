#include "app/language_table.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/support/temp_folder.h"

namespace {

using app::LanguageTable;

LanguageTable decode(std::string_view text) {
    return LanguageTable::decode(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string quoted(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "\"e" + std::to_string(i) + "\"\n";
    }
    return text;
}

TEST(LanguageTableTest, TextsBetweenQuotePairsAreNumberedEntries) {
    const auto table = decode("\"A\"junk\"B\"");
    EXPECT_EQ(table.entry(0), "A");
    EXPECT_EQ(table.entry(1), "B");
    EXPECT_EQ(table.entry(2), "");
    EXPECT_EQ(table.filledCount(), 2);
}

TEST(LanguageTableTest, LineEndsStayAndEmptyPairsTakeTheirNumber) {
    const auto table = decode("// comment \"first\r\nline\" \"\" \"third\" \"dropped");
    EXPECT_EQ(table.entry(0), "first\r\nline");
    EXPECT_EQ(table.entry(1), "");
    EXPECT_EQ(table.entry(2), "third");
    EXPECT_EQ(table.filledCount(), 3);
}

TEST(LanguageTableTest, ReadsAtMostFourHundredEntries) {
    const auto table = decode(quoted(401));
    EXPECT_EQ(table.filledCount(), 400);
    EXPECT_EQ(table.entry(399), "e399");
    EXPECT_EQ(table.entry(400), "");
    EXPECT_EQ(table.entry(-1), "");
}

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
    EXPECT_TRUE(app::loadLanguageFile(sys::ContentFolder(start.path()), "english", table));
    EXPECT_EQ(table.entry(0), "Quarvelind");
    EXPECT_EQ(table.entry(1), "Back");

    for (const char* bad : {"Deutsch", "", "../languages/English", "/etc/passwd"}) {
        LanguageTable kept = decode("\"old\"");
        EXPECT_FALSE(app::loadLanguageFile(sys::ContentFolder(start.path()), bad, kept)) << bad;
        EXPECT_EQ(kept.entry(0), "old") << bad;
    }
}

}  // namespace
