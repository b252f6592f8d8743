/*
 * Checks that a name's index is found without regard to case, with -1 for no match, and that
 * sorting ignores case too.
 */
#include "engine/sys/names.h"

#include <gtest/gtest.h>

TEST(NamesTest, FindNameIgnoresCase) {
    const std::vector<std::string> names{"Camel", "F-16", "english"};
    EXPECT_EQ(sys::findName(names, "f-16"), 1);
    EXPECT_EQ(sys::findName(names, "ENGLISH"), 2);
    EXPECT_EQ(sys::findName(names, "Fokker"), -1);
    EXPECT_EQ(sys::findName(names, "Camel2"), -1);
    EXPECT_EQ(sys::findName({}, "Camel"), -1);
}

TEST(NamesTest, SortNamesAscendingWithoutCase) {
    std::vector<std::string> names{"wildcat", "Camel", "F-16", "cap232", "Extra330"};
    sys::sortNames(names);
    // Plain byte order would put "cap232" after "F-16".
    EXPECT_EQ(names, (std::vector<std::string>{"Camel", "cap232", "Extra330", "F-16", "wildcat"}));
}
