/*
 * Runs the picture chooser against small shell scripts that stand in for the desktop's dialog
 * programs. A test writes a script called zenity or kdialog into the fixture's bin folder, gives
 * the chooser a search path, and asks for a picture. The script logs the arguments it got and then
 * prints or exits as the test wants, so a test can check both the command line sent out and how
 * the output and exit status become an outcome and a path. The script has to be written before the
 * chooser is asked, because the program is looked up at that time.
 */
#include "platform/shell/picture_chooser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

using shell::DesktopPictureChooser;
using shell::FileFilter;
using shell::PictureChoice;
using Outcome = shell::PictureChoice::Outcome;

// Both patterns are rewritten before a dialog sees them: "*.*" goes out as "*", and "*.tga" as
// "*.tga *.TGA". The tests below compare against those rewritten forms.
const std::vector<FileFilter>& filters() {
    static const std::vector<FileFilter> f{{"All Files (*.*)", {"*.*"}}, {"TGA Files (.tga)", {"*.tga"}}};
    return f;
}

// A file that can't be opened gives an empty string, so a stub that was never started shows up as
// a text mismatch.
std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Dialog programs of our own in a folder that is the whole search path: each writes every
// argument it was given, one per line in brackets, then runs the test's shell lines.
class ChooserTest : public ::testing::Test {
protected:
    // The body comes after the logging loop, so its output and exit status are what the chooser
    // gets, and the arguments are on record even when the body kills the script. The log is
    // appended to, so two dialogs run in one test would share it.
    std::filesystem::path dialog(const std::string& name, const std::string& body) {
        const auto script = dir.write("bin/" + name, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\" >> \"" +
                                                         argsFile().string() + "\"; done\n" + body + "\n");
        // The script is started as a program of its own, which needs the execute bit.
        EXPECT_EQ(chmod(script.c_str(), 0700), 0);
        return script;
    }
    std::filesystem::path argsFile() const { return dir.path() / "args.txt"; }
    std::string searchPath() const { return (dir.path() / "bin").string(); }
    // The arguments as the stub wrote them, each line back in one string.
    std::string argumentsSeen() const { return readAll(argsFile()); }

    testsupport::TempFolder dir;
};

TEST_F(ChooserTest, ZenityGetsEveryTextAsOneArgumentAndItsAnswerComesBackAsThePath) {
    // This file can only appear if some shell expands the $(touch ...) text in the picked path.
    const auto canary = dir.path() / "pwned";
    // A path no shell may see: it would run the command inside it.
    const std::string picked = "/pics/$(touch " + canary.string() + ") ; a 'b'.tga";
    // The backslash before the dollar sign is for the stub's own shell: within double quotes it
    // keeps $(touch ...) as plain text. Without it the stub itself would create the canary and the
    // test would fail for the wrong reason.
    dialog("zenity", "printf '%s\\n' \"" + std::string("/pics/\\$(touch ") + canary.string() +
                         ") ; a 'b'.tga\"\nexit 0");
    DesktopPictureChooser chooser(searchPath());
    const PictureChoice choice = chooser.choosePicture("Pick an avatar...", filters());
    ASSERT_EQ(choice.outcome, Outcome::Chosen) << argumentsSeen();
    EXPECT_EQ(choice.path, picked);
    EXPECT_FALSE(std::filesystem::exists(canary));
    // One bracket pair per argument proves that the title and the filters, spaces included, were
    // not split.
    EXPECT_EQ(argumentsSeen(),
              "[--file-selection]\n[--title=Pick an avatar...]\n[--file-filter=All Files (*.*) | *]\n"
              "[--file-filter=TGA Files (.tga) | *.tga *.TGA]\n");
}

TEST_F(ChooserTest, KdialogIsTakenOnlyWhenThereIsNoZenity) {
    dialog("kdialog", "echo /home/pilot/me.bmp");
    DesktopPictureChooser chooser(searchPath());
    EXPECT_EQ(chooser.chooserProgram(), (dir.path() / "bin" / "kdialog").string());
    const PictureChoice choice = chooser.choosePicture("Pick an avatar...", filters());
    ASSERT_EQ(choice.outcome, Outcome::Chosen);
    EXPECT_EQ(choice.path, "/home/pilot/me.bmp");
    const std::string args = argumentsSeen();
    // Only the arguments before --getopenfilename are compared exactly; what stands between it and
    // the filter is left open.
    EXPECT_EQ(args.substr(0, args.find("[--getopenfilename]")), "[--title]\n[Pick an avatar...]\n");
    // Kdialog takes all filters in one argument, parted by a line feed, with the patterns before
    // the name, the reverse of zenity's order. The bracket therefore spans two lines of the log.
    EXPECT_NE(args.find("[*|All Files (*.*)\n*.tga *.TGA|TGA Files (.tga)]"), std::string::npos) << args;

    // The same chooser object must now find zenity, so the result of the earlier lookup may not be
    // kept.
    dialog("zenity", "echo /z.png");
    EXPECT_EQ(chooser.chooserProgram(), (dir.path() / "bin" / "zenity").string()) << "zenity first when both are there";
}

TEST_F(ChooserTest, WithoutEitherProgramTheChooserSaysNoneIsInstalled) {
    // A relative folder in the search path is never looked in, whatever it holds.
    dialog("zenity", "echo /x.png");
    DesktopPictureChooser chooser("bin:" + (dir.path() / "empty").string());
    EXPECT_EQ(chooser.chooserProgram(), "");
    const PictureChoice choice = chooser.choosePicture("t", filters());
    // A missing program has its own outcome, apart from Cancelled and Failed, and brings a message
    // to show.
    EXPECT_EQ(choice.outcome, Outcome::NoChooser);
    EXPECT_EQ(choice.message, shell::kNoChooserMessage);
}

// One scripted dialog and what the chooser must make of it. The path stays empty unless the
// outcome is Chosen.
struct AnswerCase {
    const char* name;
    std::string script;
    Outcome outcome;
    std::string path;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }

// ChooserTest already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class ChooserAnswerTest : public ChooserTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ChooserAnswerTest, TheDialogsAnswerIsReadAsOneLine) {
    dialog("zenity", GetParam().script);
    const PictureChoice choice = DesktopPictureChooser(searchPath()).choosePicture("t", filters());
    EXPECT_EQ(choice.outcome, GetParam().outcome);
    EXPECT_EQ(choice.path, GetParam().path);
}

// Exit status 1, or 0 with no output, counts as a cancel. Status 255 is a failure even though a
// usable path was printed first, and so is death by signal. The long case turns 5000 zero bytes
// into letters and puts a slash in front, which makes an absolute path of 5001 characters that
// only its length can rule out.
INSTANTIATE_TEST_SUITE_P(
    Answers, ChooserAnswerTest,
    ::testing::Values(AnswerCase{"Cancelled", "exit 1", Outcome::Cancelled, ""},
                      AnswerCase{"NothingChosen", "exit 0", Outcome::Cancelled, ""},
                      AnswerCase{"OnlyTheFirstLine", "printf '/a b.png\\n/second.png\\n'", Outcome::Chosen, "/a b.png"},
                      AnswerCase{"LastLineWithoutLineFeed", "printf '/a.jpg'", Outcome::Chosen, "/a.jpg"},
                      AnswerCase{"RelativePath", "echo me.png", Outcome::Failed, ""},
                      AnswerCase{"PathTooLong", "head -c 5000 /dev/zero | tr '\\0' a | sed 's|^|/|'", Outcome::Failed, ""},
                      AnswerCase{"DialogError", "echo /a.png; exit 255", Outcome::Failed, ""},
                      AnswerCase{"KilledBySignal", "kill -9 $$", Outcome::Failed, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
