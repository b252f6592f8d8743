/*
 * Checks the chat filter, which turns a text with one word per line into a list and overwrites
 * every match in a message with stars, in place and without changing its length. The list comes
 * from a string or from a file in the chat folder. Messages come as strings or as fixed character
 * buffers, and both forms share the same masking rules.
 */
#include "game/chat_filter.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

// Two words, one listed twice, an empty line and one whose word would match its own mask.
constexpr std::string_view kList = "dork\nidiot\n\nidiot\r\n  moron \n**\n";

struct FilterCase {
    const char* name;
    const char* text;
    const char* filtered;
};
void PrintTo(const FilterCase& c, std::ostream* out) { *out << c.name; }

class ChatFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(ChatFilterTest, MasksListedWordsWithAStarPerLetter) {
    // Every case runs with the whole list. The entry of two stars still matches after it has been
    // masked, so filtering must not simply repeat until nothing matches.
    const game::ChatFilter filter = game::ChatFilter::fromText(kList);
    std::string text = GetParam().text;
    filter.filterChat(text);
    EXPECT_EQ(text, GetParam().filtered);
}

// Matching respects case and ignores word borders. In "dordorkk" the inner "dork" is masked, and
// the stars then keep the outer "dor" and "k" from joining into a new match.
INSTANTIATE_TEST_SUITE_P(
    Texts, ChatFilterTest,
    ::testing::Values(FilterCase{"clean_text_passes", "good shot!", "good shot!"},
                      FilterCase{"capitals_pass", "IDIOT Moron", "IDIOT Moron"},
                      FilterCase{"inside_a_longer_word", "idiotic", "*****ic"},
                      FilterCase{"several_words", "you dork, you moron", "you ****, you *****"},
                      FilterCase{"repeated_word_over_several_passes", "dork dork dork", "**** **** ****"},
                      FilterCase{"word_listed_twice", "idiot, idiot, idiot", "*****, *****, *****"},
                      FilterCase{"word_made_by_a_neighbour", "dordorkk", "dor****k"},
                      FilterCase{"stars_stay", "** idiot **", "** ***** **"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChatFilter, ReadsOneTrimmedEntryPerLineAndKeepsEmptyOnes) {
    const game::ChatFilter filter = game::ChatFilter::fromText(kList);
    // Order and duplicates are kept, the carriage return and the spaces are trimmed off, and the
    // final line break adds no entry.
    EXPECT_EQ(filter.entries(), (std::vector<std::string>{"dork", "idiot", "", "idiot", "moron", "**"}));
}

TEST(ChatFilter, AFixedBufferEndsAtItsFirstZero) {
    const game::ChatFilter filter = game::ChatFilter::fromText(kList);
    std::array<char, 16> text{};
    // The length 5 + 1 + 4 = 10 is given because a plain C string would end at the inner zero and
    // lose "dork".
    const std::string_view written("idiot\0dork", 10);
    std::copy(written.begin(), written.end(), text.begin());
    filter.filterChat(text);
    // The word after the zero is not part of the message and must stay unmasked.
    EXPECT_EQ(std::string_view(text.data(), 10), std::string_view("*****\0dork", 10));

    std::array<char, 4> full{'d', 'o', 'r', 'k'};  // no zero at all: the whole buffer is the text
    filter.filterChat(full);
    EXPECT_EQ(std::string_view(full.data(), 4), "****");
}

TEST(ChatFilter, LoadsFromTheChatFolderAndKeepsItsListWhenTheFileIsMissing) {
    testsupport::TempFolder folder;
    folder.write("chat/chatfilter.txt", "dork\n");
    game::ChatFilter filter;
    EXPECT_FALSE(filter.load(sys::ContentFolder(folder.path() / "nowhere")));
    EXPECT_TRUE(filter.entries().empty());
    // Only the folder is passed in; the file name chatfilter.txt is the filter's own choice.
    ASSERT_TRUE(filter.load(sys::ContentFolder(folder.path() / "chat")));
    EXPECT_EQ(filter.entries(), std::vector<std::string>{"dork"});
}

}  // namespace
