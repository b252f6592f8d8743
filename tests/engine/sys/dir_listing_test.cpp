/*
 * Checks the listing of files and subfolders against real temporary folders, and the wildcard
 * matching by itself. Files are chosen by a Windows-style pattern and can be returned with or
 * without their extension; subfolders are listed separately.
 */
#include "engine/sys/dir_listing.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/temp_folder.h"

namespace {

using Names = std::vector<std::string>;

// The file system hands out entries in no fixed order, so lists of several names are sorted before
// they are compared.
Names sorted(Names names) {
    std::sort(names.begin(), names.end());
    return names;
}

class DirListingTest : public ::testing::Test {
protected:
    testsupport::TempFolder folder;
};

TEST_F(DirListingTest, LanguageFilesWithAndWithoutExtension) {
    folder.write("English.lng");
    folder.write("Deutsch.lng");
    folder.write("readme.txt");
    folder.mkdir("sub.lng");  // a folder never counts as a file
    EXPECT_EQ(sys::countFiles(folder.path(), "*.lng"), 2);
    EXPECT_EQ(sorted(sys::listFiles(folder.path(), "*.lng", false)), (Names{"Deutsch", "English"}));
    EXPECT_EQ(sorted(sys::listFiles(folder.path(), "*.lng", true)), (Names{"Deutsch.lng", "English.lng"}));
}

// The cut is at the first dot, not the last: "a.b.lng" gives "a" and not "a.b". Files that differ
// only after the first dot therefore come back with equal names.
TEST_F(DirListingTest, NameCutBeforeFirstDot) {
    folder.write("a.b.lng");
    EXPECT_EQ(sys::listFiles(folder.path(), "*.lng", false), (Names{"a"}));
}

struct PatternCase {
    const char* name;
    const char* file;
    const char* pattern;
    bool matches;
};

class PatternTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(PatternTest, WindowsRules) {
    EXPECT_EQ(sys::matchesPattern(GetParam().file, GetParam().pattern), GetParam().matches);
}

// Two rows differ from plain wildcard matching: "*.*" also takes a name without a dot, and
// "terrain.*" takes "terrain" itself. A question mark needs a character to stand for, and the
// pattern must cover the whole name, so "*.lng" refuses "X.lngx".
INSTANTIATE_TEST_SUITE_P(
    Patterns, PatternTest,
    ::testing::Values(PatternCase{"star_dot_star_no_dot", "F-16", "*.*", true},
                      PatternCase{"star_dot_star_dotted", "English.lng", "*.*", true},
                      PatternCase{"upper_case_extension", "X.LNG", "*.lng", true},
                      PatternCase{"other_extension", "X.txt", "*.lng", false},
                      PatternCase{"extension_prefix_only", "X.lngx", "*.lng", false},
                      PatternCase{"question_mark", "a1.x", "a?.x", true},
                      PatternCase{"question_needs_char", "a.x", "a?.x", false},
                      PatternCase{"name_dot_star_plain", "terrain", "terrain.*", true},
                      PatternCase{"star_in_middle", "shadowmap_a.jpg", "*_a.*", true},
                      PatternCase{"empty_name", "", "*", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DirListingTest, SubfoldersOnlyFolders) {
    folder.mkdir("F-16");
    folder.mkdir("Camel");
    folder.write("models.txt");
    EXPECT_EQ(sys::countSubfolders(folder.path()), 2);
    EXPECT_EQ(sorted(sys::listSubfolders(folder.path())), (Names{"Camel", "F-16"}));
    // "*.*" would match both folder names as well, so this shows that folders are left out by
    // their type and not by the pattern.
    EXPECT_EQ(sorted(sys::listFiles(folder.path(), "*.*", true)), (Names{"models.txt"}));
}

TEST_F(DirListingTest, EmptyAndMissingFoldersGiveNothing) {
    EXPECT_EQ(sys::countSubfolders(folder.path()), 0);
    EXPECT_EQ(sys::countFiles(folder.path(), "*.*"), 0);
    // A missing folder gives the same answer as an empty one, so callers cannot tell the two
    // apart.
    const auto missing = folder.path() / "absent";
    EXPECT_EQ(sys::countSubfolders(missing), 0);
    EXPECT_TRUE(sys::listFiles(missing, "*.*", true).empty());
}

}  // namespace
