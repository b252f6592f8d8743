/*
 * These tests run the program's start-up steps on a small content tree in a temporary folder.
 * loadProgramLanguage fills the global language table, falling back to another file when the
 * chosen one is unusable; loadStartupData then lists aircraft, landscapes and languages and
 * corrects the saved selections. Missing content ends the load with one message, whose text comes
 * from the language table, so that table has to be filled first wherever the text is checked.
 * Settings and language table are globals, which the fixture resets around each test.
 */
#include "app/startup_data.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/language_table.h"
#include "app/settings.h"
#include "tests/support/temp_folder.h"

namespace {

// A language file whose entry n reads "<tag> n".
std::string languageFile(const std::string& tag) {
    std::string text;
    // Each entry carries its own number, so a looked-up text shows both the file it came from and
    // its index: entry 217 of the "en" file reads "en 217".
    for (int i = 0; i < 400; ++i) text += "\"" + tag + " " + std::to_string(i) + "\"\n";
    return text;
}

class StartupDataTest : public ::testing::Test {
protected:
    StartupDataTest() {
        // The globals outlive a test, so they are reset here and again in the destructor;
        // otherwise the result would depend on which test ran before.
        app::globalSettings() = app::Settings{};
        app::languageTable() = app::LanguageTable{};
        // The hooks record messages and count font loads, so a test can check them without a
        // window or a graphics device.
        hooks.showMessage = [this](const std::string& text) { messages.push_back(text); };
        hooks.loadBitmapFonts = [this] { ++fontLoads; };
    }
    ~StartupDataTest() override {
        app::releaseStartupData();
        app::languageTable() = app::LanguageTable{};
        app::globalSettings() = app::Settings{};
    }
    void fullTree() {
        // Capital C comes before small c in byte order, so a plain sort would put this name first.
        // Ignoring case, "camel" leads because a comes before e.
        dir.mkdir("models/Cessna");
        dir.mkdir("models/camel");
        dir.mkdir("landscapes/3d/Mars");
        dir.write("languages/English.lng", languageFile("en"));
        dir.write("languages/Deutsch.lng", languageFile("de"));
    }
    // Does not load a program language itself. A test that checks message texts has to fill the
    // language table before calling this.
    Status load() {
        return app::loadStartupData(sys::ContentFolder(dir.path()), sound::SoundContext{}, hooks);
    }

    testsupport::TempFolder dir;
    app::StartupHooks hooks;
    std::vector<std::string> messages;
    int fontLoads = 0;
};

TEST_F(StartupDataTest, ListsAreSortedWithoutCaseAndTheLanguageIsFoundWithoutCase) {
    fullTree();
    app::globalSettings().languageName = "ENGLISH";
    ASSERT_EQ(load(), S_OK);
    const app::StartupData& d = app::startupData();
    EXPECT_EQ(d.aircraftNames, (std::vector<std::string>{"camel", "Cessna"}));
    EXPECT_EQ(d.landscapeNames, (std::vector<std::string>{"Mars"}));
    EXPECT_EQ(d.languageNames, (std::vector<std::string>{"Deutsch", "English"}));
    // The list is Deutsch, English, so "ENGLISH" matches index 1. The name in the settings keeps
    // its own spelling.
    EXPECT_EQ(app::globalSettings().languageIndex, 1);
    EXPECT_EQ(app::globalSettings().languageName, "ENGLISH");
    EXPECT_EQ(fontLoads, 1);
    EXPECT_TRUE(messages.empty());
}

TEST_F(StartupDataTest, SavedSelectionsOutOfRangeBecomeZero) {
    fullTree();
    app::Settings& s = app::globalSettings();
    // Only indices 0 and 1 exist in a tree with two aircraft. An index outside the list becomes 0,
    // not the nearest valid one, so 47 does not turn into 1.
    s.singlePilot.aircraft = 47;
    s.twoPilot.aircraft2 = 1;
    s.singlePilot.landscape = -1;
    ASSERT_EQ(load(), S_OK);
    EXPECT_EQ(s.singlePilot.aircraft, 0);
    EXPECT_EQ(s.twoPilot.aircraft2, 1);
    EXPECT_EQ(s.singlePilot.landscape, 0);
}

struct ChosenLanguageCase {
    const char* name;
    const char* chosen;                      // the settings' language
    std::optional<std::string> chosenBytes;  // written over the chosen file when given
    // The language whose texts are expected, which also has to replace the chosen name in the
    // settings.
    const char* loaded;
};

// GoogleTest finds this overload through the parameter's namespace and prints the case name
// instead of a dump of the struct's bytes.
void PrintTo(const ChosenLanguageCase& c, std::ostream* out) { *out << c.name; }

class ChosenLanguageTest : public StartupDataTest, public ::testing::WithParamInterface<ChosenLanguageCase> {};

// A language that cannot be used gives the fallback's texts, although another file comes
// first in name order; only when the fallback cannot be used either does that one count.
TEST_P(ChosenLanguageTest, UnusableLanguageGivesTheFallbacksTexts) {
    const ChosenLanguageCase& c = GetParam();
    fullTree();
    dir.write("languages/Dansk.lng", languageFile("da"));
    if (c.chosenBytes) dir.write(std::string("languages/") + c.chosen + ".lng", *c.chosenBytes);
    app::globalSettings().languageName = c.chosen;
    ASSERT_TRUE(app::loadProgramLanguage(sys::ContentFolder(dir.path())));
    EXPECT_EQ(app::globalSettings().languageName, c.loaded);
    const std::string tag = std::string(c.loaded) == "English" ? "en" : "da";
    // The first and last of the 400 entries are checked, so a table that is cut short or mixed
    // from two files would be noticed.
    EXPECT_EQ(app::languageTable().entry(0), tag + " 0");
    EXPECT_EQ(app::languageTable().entry(399), tag + " 399");
    ASSERT_EQ(load(), S_OK);
    EXPECT_EQ(app::startupData().languageNames[static_cast<std::size_t>(app::globalSettings().languageIndex)],
              c.loaded);
}

std::string randomBytes() {
    // The fixed seed gives the same bytes on each run and platform, because the standard defines
    // the output of mt19937.
    std::mt19937 random(220);
    std::string bytes;
    for (int i = 0; i < 4096; ++i) bytes.push_back(static_cast<char>(random() & 0xFF));
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Languages, ChosenLanguageTest,
    ::testing::Values(ChosenLanguageCase{"no_such_file", "Klingon", std::nullopt, "English"},
                      ChosenLanguageCase{"random_bytes", "Deutsch", randomBytes(), "English"},
                      ChosenLanguageCase{"no_entries", "Deutsch", "Keine Texte", "English"},
                      ChosenLanguageCase{"damaged_fallback", "English", randomBytes(), "Dansk"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupDataTest, NoLanguageFileAtAllCannotStart) {
    // The folder exists but is empty, so there is no fallback left to try and the call reports
    // failure.
    dir.mkdir("languages");
    EXPECT_FALSE(app::loadProgramLanguage(sys::ContentFolder(dir.path())));
}

TEST_F(StartupDataTest, EmptyAircraftFolderEndsBeforeAnyScreen) {
    fullTree();
    std::filesystem::remove_all(dir.path() / "models");
    dir.mkdir("models");
    // Only folders count as aircraft, so a plain file in models still leaves the list empty.
    dir.write("models/readme.txt", "not an aircraft");
    EXPECT_EQ(load(), D3DERR_INVALIDCALL);
    // Only the number of messages is checked, because this test never fills the language table.
    EXPECT_EQ(messages.size(), 1u);
}

struct MissingCase {
    const char* name;
    const char* removed;  // the part of the full tree that is left out
    // Index of the expected message in the language table.
    int entry;
};

class MissingContentTest : public StartupDataTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingContentTest, EndsWithTheMessageOfTheMissingPart) {
    const MissingCase& c = GetParam();
    fullTree();
    std::filesystem::remove_all(dir.path() / c.removed);
    // The message text comes from the language table, so it is loaded before load() runs. When the
    // languages folder itself was removed there is nothing to load from, and the table is decoded
    // from memory instead.
    if (std::string(c.removed) != "languages") {
        ASSERT_TRUE(app::loadProgramLanguage(sys::ContentFolder(dir.path())));
    } else {
        const std::string text = languageFile("en");
        app::languageTable() =
            app::LanguageTable::decode(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }
    EXPECT_EQ(load(), D3DERR_INVALIDCALL);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "en " + std::to_string(c.entry));
    // The load has to end before the fonts are requested.
    EXPECT_EQ(fontLoads, 0);
}

// The landscape case removes only the single landscape and leaves its parent folder, so an empty
// list is enough to end the load. The other two cases remove the whole folder.
INSTANTIATE_TEST_SUITE_P(Parts, MissingContentTest,
                         ::testing::Values(MissingCase{"no_aircraft_folder", "models", 217},
                                           MissingCase{"no_landscape", "landscapes/3d/Mars", 218},
                                           MissingCase{"no_language_file", "languages", 220}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
