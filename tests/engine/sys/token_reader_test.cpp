/*
 * Checks a reader that takes words, numbers and lines one after another from a text. A field is a
 * keyword followed by its value, and the keyword is skipped without being compared. A read that
 * fails leaves its target unchanged, and later reads fail as well, so a loop over records can
 * simply stop.
 */
#include "engine/sys/token_reader.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>

namespace {

TEST(TokenReaderTest, KeywordValueRecords) {
    sys::TokenReader r("liftCo 1.25\nmaxDragCo -0.5e1\ncount 7 flags 0x1F");
    float lift = 0, drag = 0;
    int count = 0;
    std::string keyword;
    std::uint32_t flags = 0;
    EXPECT_TRUE(r.field(lift));
    EXPECT_TRUE(r.field(drag));
    EXPECT_TRUE(r.field(count));
    EXPECT_TRUE(r.word(keyword));
    EXPECT_TRUE(r.hex(flags));
    EXPECT_FLOAT_EQ(lift, 1.25f);
    EXPECT_FLOAT_EQ(drag, -5.0f);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(keyword, "flags");
    EXPECT_EQ(flags, 0x1Fu);
    EXPECT_TRUE(r.atEnd());
}

TEST(TokenReaderTest, ShortStreamKeepsEarlierValuesAndStaysFailed) {
    sys::TokenReader r("a 1 b");
    int first = 11, second = 22, third = 33;
    EXPECT_TRUE(r.field(first));
    // The keyword "b" is there but its value is missing, so second keeps 22.
    EXPECT_FALSE(r.field(second));
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.value(third));  // failure is sticky: a record loop ends
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 22);
    EXPECT_EQ(third, 33);
}

TEST(TokenReaderTest, NonNumberLeavesValueUnchanged) {
    sys::TokenReader r("abc");
    double v = 3.5;
    EXPECT_FALSE(r.value(v));
    EXPECT_EQ(v, 3.5);
}

// A number ends at the first character that cannot belong to it, and the next read carries on from
// there: 12, then "abc". A negative number read into an unsigned wraps round, as it does with
// streams.
TEST(TokenReaderTest, NumberPrefixLikeStreamExtraction) {
    sys::TokenReader r("12abc +4 -3");
    int a = 0, b = 0;
    unsigned c = 0;
    std::string rest;
    EXPECT_TRUE(r.value(a));
    EXPECT_TRUE(r.word(rest));
    EXPECT_TRUE(r.value(b));
    EXPECT_TRUE(r.value(c));
    EXPECT_EQ(a, 12);
    EXPECT_EQ(rest, "abc");
    EXPECT_EQ(b, 4);
    EXPECT_EQ(c, static_cast<unsigned>(-3));
}

TEST(TokenReaderTest, OverflowFails) {
    sys::TokenReader r("99999999999");
    int v = 5;
    EXPECT_FALSE(r.value(v));
    EXPECT_EQ(v, 5);
}

struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(TokenReaderTest, ReadsPointDecimalsUnderCommaLocale) {
    // The locale owns the facet and deletes it, so the new needs no matching delete.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    const char* cPrevious = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string it returned.
    const std::string cSaved = cPrevious ? cPrevious : "C";
    // Where a comma locale is installed, the C library uses it too.
    const bool cComma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    sys::TokenReader r("0.5 1,5");
    float a = 0, b = 0;
    EXPECT_TRUE(r.value(a));
    EXPECT_TRUE(r.value(b));
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_FLOAT_EQ(b, 1.0f);  // "1,5" is 1 then ",5"
    // Both locales belong to the whole process. The checks above are EXPECTs, so a failure still
    // gets as far as restoring them.
    std::setlocale(LC_NUMERIC, cSaved.c_str());
    std::locale::global(previous);
    (void)cComma;
}

TEST(TokenReaderTest, SceneCommentsAndLines) {
    sys::TokenReader r("// header\nGRAV /* a\nb */ 9.81\n  two words here\r\nnext");
    r.setSkipComments(true);
    std::string word, rest;
    float g = 0;
    EXPECT_TRUE(r.word(word));
    EXPECT_TRUE(r.value(g));
    EXPECT_EQ(word, "GRAV");
    EXPECT_FLOAT_EQ(g, 9.81f);
    EXPECT_TRUE(r.skip());  // consumes the rest of the value's line end
    // skip() has taken "two" along with the line break before it, so the line is what remains,
    // without the leading blank or the carriage return.
    EXPECT_TRUE(r.line(rest));
    EXPECT_EQ(rest, "words here");
    EXPECT_TRUE(r.word(word));
    EXPECT_EQ(word, "next");
}

}  // namespace
