/*
 * Checks how names written in the Windows manner become paths below a content folder. A name is
 * first normalised, which turns backslashes round, drops "." parts and refuses names that could
 * lead outside; the folder then looks it up on disk without regard to case. Refusals come back as
 * a NameError, and the caller's output keeps its old value.
 */
#include "engine/sys/content_path.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace {

using sys::NameError;

// For a refused name, output is "untouched", the text the test puts in beforehand, which proves
// that nothing was written.
struct NormaliseCase {
    const char* name;
    const char* input;
    NameError error;
    const char* output;
};

class NormaliseTest : public ::testing::TestWithParam<NormaliseCase> {};

TEST_P(NormaliseTest, ChecksAndConverts) {
    std::string out = "untouched";
    EXPECT_EQ(sys::normaliseName(GetParam().input, out), GetParam().error);
    EXPECT_EQ(out, GetParam().output);
}

// In "drive_behind_dot" the drive is not at the start of the name, but dropping the "." would
// leave "C:/x", so looking at the first characters alone is not enough. "./." loses all its parts
// and counts as empty.
INSTANTIATE_TEST_SUITE_P(
    Names, NormaliseTest,
    ::testing::Values(NormaliseCase{"backslashes", "PICS\\Button.TGA", NameError::None, "PICS/Button.TGA"},
                      NormaliseCase{"dot_parts_dropped", ".\\help\\.\\x.html", NameError::None, "help/x.html"},
                      NormaliseCase{"parent", "../x", NameError::ParentReference, "untouched"},
                      NormaliseCase{"parent_inside", "a\\..\\..\\x", NameError::ParentReference, "untouched"},
                      NormaliseCase{"absolute", "/etc/passwd", NameError::Absolute, "untouched"},
                      NormaliseCase{"absolute_backslash", "\\etc\\passwd", NameError::Absolute, "untouched"},
                      NormaliseCase{"drive", "C:\\x", NameError::Absolute, "untouched"},
                      NormaliseCase{"drive_behind_dot", ".\\C:\\x", NameError::Absolute, "untouched"},
                      NormaliseCase{"empty", "", NameError::Empty, "untouched"},
                      NormaliseCase{"only_dots", "./.", NameError::Empty, "untouched"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NormaliseTest, RefusesOverlongAndEmbeddedNul) {
    std::string out;
    EXPECT_EQ(sys::normaliseName(std::string(sys::kMaxNameLength + 1, 'a'), out), NameError::TooLong);
    // The length 3 is passed explicitly because a string built from the literal alone would end at
    // the NUL. Such a name is reported as Empty.
    EXPECT_EQ(sys::normaliseName(std::string("a\0b", 3), out), NameError::Empty);
}

class ContentFolderTest : public ::testing::Test {
protected:
    testsupport::TempFolder temp;
};

TEST_F(ContentFolderTest, FindsNamesWithoutCase) {
    temp.write("pics/button.tga", "abc");
    const sys::ContentFolder root(temp.path());
    std::filesystem::path found;
    ASSERT_EQ(root.resolve("PICS\\Button.TGA", found), NameError::None);
    // The path has the spelling found on disk, not the one asked for.
    EXPECT_EQ(found, temp.path() / "pics" / "button.tga");
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(root.readFile("Pics\\BUTTON.tga", bytes), NameError::None);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{'a', 'b', 'c'}));
}

// Needs a file system that tells case apart; elsewhere the second write would replace the first
// file.
TEST_F(ContentFolderTest, ExactNameWinsOverCaseInsensitiveMatch) {
    temp.write("Sky.jpg", "upper");
    temp.write("sky.jpg", "lower");
    const sys::ContentFolder root(temp.path());
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(root.readFile("sky.jpg", bytes), NameError::None);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "lower");
}

TEST_F(ContentFolderTest, RefusesNamesOutsideTheFolder) {
    temp.write("inside/x", "1");
    // This file really exists beside the folder, so the refusal below comes from the name and not
    // from a failed search.
    temp.write("secret", "2");
    const sys::ContentFolder inside(temp.path() / "inside");
    std::vector<std::uint8_t> bytes{9};
    EXPECT_EQ(inside.readFile("../secret", bytes), NameError::ParentReference);
    EXPECT_EQ(inside.readFile("/etc/passwd", bytes), NameError::Absolute);
    EXPECT_EQ(inside.readFile("missing", bytes), NameError::NotFound);
    EXPECT_EQ(bytes, std::vector<std::uint8_t>{9});  // untouched on failure
}

TEST_F(ContentFolderTest, SubfolderAndWritingTarget) {
    temp.write("Models/F-16/F-16.qxm", "x");
    const sys::ContentFolder root(temp.path());
    const sys::ContentFolder craft = root.subfolder("models\\f-16");
    EXPECT_TRUE(craft.exists("f-16.QXM"));
    // Asking for a missing subfolder is no error in itself; lookups in the result simply find
    // nothing.
    EXPECT_FALSE(root.subfolder("absent").exists("f-16.qxm"));
    std::filesystem::path target;
    // The file need not exist yet, but its folder must. The folder takes its spelling from disk
    // and the new file keeps the one given.
    ASSERT_EQ(root.resolveForWriting("MODELS\\new.txt", target), NameError::None);
    EXPECT_EQ(target, temp.path() / "Models" / "new.txt");
    EXPECT_EQ(root.resolveForWriting("nofolder\\new.txt", target), NameError::NotFound);
}

// Parts that exist get their spelling from disk, and the rest follow as written. The notice can
// therefore name a missing file at the place where it was looked for.
TEST_F(ContentFolderTest, NoticesNameTheLinuxPath) {
    temp.write("Pics/Button.tga", "x");
    const sys::ContentFolder root(temp.path());
    const std::string base = temp.path().string();
    EXPECT_EQ(root.pathForNotice(".\\pics\\BUTTON.TGA"), base + "/Pics/Button.tga") << "the file as it is on disk";
    EXPECT_EQ(root.pathForNotice("pics\\.\\missing.bmp"), base + "/Pics/missing.bmp");
    EXPECT_EQ(root.pathForNotice("absent\\x.jpg"), base + "/absent/x.jpg");
    EXPECT_EQ(root.pathForNotice("..\\x.jpg"), "..\\x.jpg") << "a refused name is shown as written";
}

}  // namespace
