/*
 * Checks the text form of a registry tree in both directions. A tree of awkward names and values
 * is formatted, parsed and compared, and hand-written text is parsed for its tolerance of case,
 * line ends and faulty lines. The parser keeps what it can, counts the lines it skips, and fails
 * as a whole only when the text is too large.
 */
#include "platform/registry/registry_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using registry::KeyTree;
using registry::Value;
using registry::ValueType;

// Only a view: the text must outlive the span.
std::span<const std::uint8_t> bytesOf(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

Value bytesValue(ValueType type, std::string_view s) {
    return Value{type, std::vector<std::uint8_t>(s.begin(), s.end())};
}

// Builds a tree whose names and values hold what could break the text form: quotes, brackets,
// backslashes, control bytes, high bytes, and data whose length doesn't suit its type.
KeyTree awkwardTree() {
    KeyTree tree;
    const std::string path = "HKEY_LOCAL_MACHINE\\Software\\Tessivandorn\\Quarvelind\\1.00\\General";
    tree.setValue(path, "Version", Value{ValueType::Dword, {0x6a, 0, 0, 0x80}});
    // The literal is split because a hex escape runs on through every hex digit, and would swallow
    // the a after E7.
    tree.setValue(path, "Language", bytesValue(ValueType::String, std::string_view("Fran\xE7" "ais\0", 9)));
    // Twelve bytes take in the written zero and the literal's own terminator, so the value ends in
    // two zeros and both must survive.
    tree.setValue(path, "Quote \" and ] and \\x and \\", bytesValue(ValueType::String, std::string_view("a\"b]\\x41\n\\\0", 12)));
    tree.setValue(path, "Back\\\x01slash\\\xff\\\"", Value{ValueType::Binary, {1}});
    tree.setValue(path, "Float", Value{ValueType::Binary, {0x00, 0x00, 0xC0, 0x7F}});  // a NaN, bit for bit
    tree.setValue(path, "Empty", Value{ValueType::Binary, {}});
    tree.setValue(path, "Inner zero", bytesValue(ValueType::String, std::string_view("ab\0cd", 5)));
    tree.setValue(path, "Short dword", Value{ValueType::Dword, {1, 2}});
    tree.setValue(path, "Other type", Value{static_cast<ValueType>(7), {1, 2, 3}});
    tree.setValue("HKEY_CURRENT_USER\\Odd]\\Key\\x", "Sealed", Value{ValueType::Sealed, {0xde, 0xad}});
    // A key without values has to be written out too, or it would vanish on the way.
    tree.createKey("HKEY_CURRENT_USER\\Empty key");
    return tree;
}

TEST(RegistryTextTest, FormatThenParseGivesTheSameTree) {
    const KeyTree tree = awkwardTree();
    const std::string text = registry::formatKeyTree(tree);
    KeyTree read;
    const auto result = registry::parseKeyTree(bytesOf(text), read);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.skippedLines, 0u) << text;
    EXPECT_EQ(read, tree) << text;
    // Formatting the parsed tree again gives the same text, so repeated saving doesn't change a
    // file.
    EXPECT_EQ(registry::formatKeyTree(read), text);
}

TEST(RegistryTextTest, ReadsHandWrittenFileWithoutRegardToCase) {
    const std::string_view text =
        "; comment\r\n"
        "  [HKEY_CURRENT_USER\\Software\\General]  \r\n"
        "\"Res W\"=dword:00000400\r\n"
        "\"Language\"=string:\"Deutsch\"\r\n"
        "\"Flag\"=binary:01\n"
        "\"res w\"=dword:320\n";
    KeyTree tree;
    ASSERT_TRUE(registry::parseKeyTree(bytesOf(text), tree).ok);
    const Value* width = tree.findValue("hkey_current_user\\software\\GENERAL", "RES W");
    ASSERT_NE(width, nullptr);
    // Dword digits are hex even without padding: 320 is 0x320, or 800, stored low byte first as 20
    // 03 00 00.
    EXPECT_EQ(width->data, (std::vector<std::uint8_t>{0x20, 0x03, 0, 0}));  // the later line wins
    const Value* language = tree.findValue("HKEY_CURRENT_USER\\Software\\General", "Language");
    ASSERT_NE(language, nullptr);
    // The parser adds the closing zero that the text doesn't show.
    EXPECT_EQ(language->data, (std::vector<std::uint8_t>{'D', 'e', 'u', 't', 's', 'c', 'h', 0}));
}

TEST(RegistryTextTest, MalformedLinesAreSkippedAndTheRestIsKept) {
    const std::string_view text =
        "\"Before any key\"=dword:1\n"
        "[HKEY_CURRENT_USER\\A]\n"
        "\"Good\"=dword:2\n"
        "\"Odd hex\"=binary:123\n"
        "\"Bad hex\"=binary:zz\n"
        "\"Too long\"=dword:123456789\n"
        "\"No type\"=5\n"
        "\"Open string\"=string:\"abc\n"
        "\"Bad escape\"=string:\"\\xq1\"\n"
        "\"Unknown\"=float:1.0\n"
        "garbage\n"
        "[HKEY_CURRENT_USER\\Broken\n"
        "\"Lost\"=dword:3\n"
        "[HKEY_CURRENT_USER\\B]\n"
        "\"Also good\"=binary:ff\n";
    KeyTree tree;
    const auto result = registry::parseKeyTree(bytesOf(text), tree);
    EXPECT_TRUE(result.ok);
    // Skipped are the value before any key, eight bad lines under A, the unclosed key line and the
    // value after it.
    EXPECT_EQ(result.skippedLines, 11u);
    EXPECT_NE(tree.findValue("HKEY_CURRENT_USER\\A", "Good"), nullptr);
    EXPECT_NE(tree.findValue("HKEY_CURRENT_USER\\B", "Also good"), nullptr);
    // A broken key line ends the current key. Otherwise the values after it would land under A,
    // where they don't belong.
    EXPECT_EQ(tree.findValue("HKEY_CURRENT_USER\\A", "Lost"), nullptr);
    EXPECT_EQ(tree.keys().size(), 2u);
}

TEST(RegistryTextTest, RefusesTooLargeText) {
    // Semicolons make this one long comment, so only its size can be the reason for refusal.
    const std::string text(registry::kMaxRegistryTextBytes + 1, ';');
    KeyTree tree;
    tree.setValue("K", "V", Value{});
    EXPECT_FALSE(registry::parseKeyTree(bytesOf(text), tree).ok);
    // The tree is emptied even on failure, so old content can't be taken for what was read.
    EXPECT_TRUE(tree.keys().empty());
}

}  // namespace
