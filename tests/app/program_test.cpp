/*
 * Runs app::runProgram as a whole, from the instance lock to the settings saved at the end. The
 * fixture supplies each part the program needs: a temporary data folder, a settings store in
 * memory, a fake window and devices, a scripted pump and a plain function as the first screen. A
 * test spoils one of these and then looks at the exit status, at how far the start got (log,
 * window titles, boxes, first screen) and at whether anything was saved. A normal end and a second
 * instance both give 0, while the starts that fail here give 1.
 */
#include "app/program.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/language_table.h"
#include "app/process_flags.h"
#include "app/services.h"
#include "app/settings.h"
#include "app/settings_storage.h"
#include "platform/audio/null_audio_device.h"
#include "platform/base/log.h"
#include "platform/gfx/recording_device.h"
#include "platform/input/scripted_input_backend.h"
#include "platform/registry/store.h"
#include "platform/window/event_pump.h"
#include "platform/window/instance_lock.h"
#include "platform/window/message_box.h"
#include "tests/support/temp_folder.h"

namespace {

class ProgramTest : public ::testing::Test {
protected:
    ProgramTest() {
        app::resetProcessFlags();
        app::globalSettings() = app::Settings{};
        app::languageTable() = app::LanguageTable{};
        // One model folder, one landscape and one language file are enough for a run to reach the
        // first screen. Tests delete the models or the languages to see the start stop.
        dir.mkdir("data/models/Cessna");
        dir.mkdir("data/landscapes/3d/Mars");
        // Entry 0 serves as the window title and as the caption of message boxes.
        dir.write("data/languages/English.lng", "\"Quarvelind test\" \"one\"");
        parts.startFolder = sys::ContentFolder(dir.path() / "data");
        parts.settingsStore = &store;
        // A path of the test's own, so a copy of the program running on the same machine does not
        // count as the first instance.
        parts.instanceLockPath = (dir.path() / "instance.lock").string();
        parts.desktopSize = [](std::int32_t& w, std::int32_t& h) {
            w = 1920, h = 1080;
            return true;
        };
        // Ownership of the window passes to the program; the raw pointer is kept so that the first
        // screen can move it. An empty `titles` afterwards proves that no window was asked for.
        parts.makeWindow = [this](const std::string& title, const window::Rect& outer) {
            titles.push_back(title);
            auto w = std::make_unique<window::FakeAppWindow>(1920, 1080);
            w->place(outer);
            madeWindow = w.get();
            return w;
        };
        parts.openLog = [this] {
            ++logOpens;
            (void)qxlog::openLogFile(logFile);
        };
        parts.pump = &pump;
        parts.boxes = &boxes;
        parts.systems.inputBackend = [this] {
            auto b = std::make_unique<input::ScriptedInputBackend>();
            if (failKeyboard) b->failKeyboardCreation(E_FAIL);
            return b;
        };
        parts.systems.audioDevice = [] { return std::make_unique<audio::NullAudioDevice>(); };
        parts.systems.graphicsSystem = [] { return std::make_unique<gfx::RecordingSystem>(); };
        // The device is looked at here because the services are cleared by the time runProgram
        // returns. Moving the window gives the save at the end a rectangle that differs from the
        // one the program chose.
        parts.runFirstScreen = [this] {
            ++firstScreenRuns;
            hadDeviceInScreen = app::services().graphics != nullptr && app::services().graphics->hasDevice();
            madeWindow->place(window::Rect{30, 40, 1000, 700});
        };
    }
    // The log lies inside `dir`, so it is closed here, before the members and the folder with them
    // are destroyed.
    ~ProgramTest() override {
        qxlog::closeLogFile();
        app::services() = app::Services{};
        app::languageTable() = app::LanguageTable{};
        app::globalSettings() = app::Settings{};
    }
    // Reading the settings opens their keys; only saving puts values in them.
    [[nodiscard]] bool settingsSaved() const {
        for (const auto& key : store.tree().keys()) {
            if (!key.second.empty()) return true;
        }
        return false;
    }

    // Must stand before logFile, whose initializer writes into this folder: members are built in
    // the order of their declaration. They are destroyed in reverse, so the folder outlasts the
    // parts below it.
    testsupport::TempFolder dir;
    // Starts with a line from an earlier run, so a test can tell a file made anew from one that
    // was added to.
    std::filesystem::path logFile = dir.write("state/quarvelind/quarvelind.log", "the last run's notices\n");
    int logOpens = 0;
    registry::MemoryStore store;
    window::ScriptedEventPump pump;
    window::ScriptedMessageBoxes boxes;
    app::ProgramParts parts;
    // Owned by the program and valid during the run only; not to be followed once runProgram has
    // returned.
    window::FakeAppWindow* madeWindow = nullptr;
    std::vector<std::string> titles;
    bool failKeyboard = false;
    int firstScreenRuns = 0;
    bool hadDeviceInScreen = false;
};

TEST_F(ProgramTest, NormalRunShowsTheFirstScreenAndSavesTheWindowRectangle) {
    EXPECT_EQ(app::runProgram(parts), 0);
    EXPECT_EQ(firstScreenRuns, 1);
    EXPECT_TRUE(hadDeviceInScreen);
    EXPECT_EQ(titles, (std::vector<std::string>{"Quarvelind test"}));
    EXPECT_TRUE(boxes.shown().empty());
    ASSERT_TRUE(settingsSaved());
    // Read back from the store into a fresh object, so the values prove what was saved and not
    // what the global settings still hold.
    app::Settings reread;
    ASSERT_TRUE(app::loadSettings(reread, store));
    EXPECT_EQ(reread.windowX, 30);
    EXPECT_EQ(reread.windowWidth, 1000);
    EXPECT_EQ(reread.windowHeight, 700);
    EXPECT_EQ(app::services().graphics, nullptr);
    // The lock went with the run.
    std::unique_ptr<window::InstanceLock> lock;
    EXPECT_EQ(window::InstanceLock::acquire(parts.instanceLockPath, lock), window::InstanceLock::Result::Acquired);
}

// `first` holds the lock throughout the run. The lock has to be tried before the log is opened,
// since opening it would wipe the log of the instance that is running. The status is 0 because a
// second start is no error.
TEST_F(ProgramTest, SecondInstanceEndsAtOnceWithZeroAndTouchesNothing) {
    std::unique_ptr<window::InstanceLock> first;
    ASSERT_EQ(window::InstanceLock::acquire(parts.instanceLockPath, first), window::InstanceLock::Result::Acquired);
    EXPECT_EQ(app::runProgram(parts), 0);
    EXPECT_TRUE(titles.empty());
    EXPECT_EQ(firstScreenRuns, 0);
    EXPECT_FALSE(settingsSaved());
    EXPECT_EQ(logOpens, 0) << "the running program's log is not rewritten";
}

// Opened in binary so the bytes arrive unchanged. A file that cannot be opened reads as an empty
// text, which the searches for the sound notices would then fail on.
std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(ProgramTest, TheLogFileIsMadeAnewAndHoldsTheStartsNoticesWithLinuxPaths) {
    app::globalSettings().languageName = "Klingon";  // falls back to the one file there is
    EXPECT_EQ(app::runProgram(parts), 0);
    EXPECT_EQ(logOpens, 1);
    // Closed before reading, so that lines still held in a buffer reach the disk.
    qxlog::closeLogFile();
    const std::string log = readText(logFile);
    EXPECT_EQ(log.find("the last run's notices"), std::string::npos);
    // No sound files in the data folder: both start-up sounds are named where they were looked for.
    const std::string sounds = (dir.path() / "data" / "sounds").string();
    EXPECT_NE(log.find("[sound] warning: cannot read sound " + sounds + "/button.wav"), std::string::npos) << log;
    EXPECT_NE(log.find("[sound] warning: cannot read sound " + sounds + "/interface.qxw"), std::string::npos) << log;
}

// Without a desktop size the program can place neither a window nor a box, so the status alone
// tells of the failure.
TEST_F(ProgramTest, NoDesktopEndsTheStartWithStatusOneBeforeAnyWindow) {
    parts.desktopSize = [](std::int32_t&, std::int32_t&) { return false; };
    EXPECT_EQ(app::runProgram(parts), 1);
    EXPECT_TRUE(titles.empty());
    EXPECT_TRUE(boxes.shown().empty()) << "there is nothing to show a box on";
    EXPECT_EQ(firstScreenRuns, 0);
    EXPECT_FALSE(settingsSaved());
}

// The file holds the umlaut as the single byte 0xFC, while the box must get the two bytes 0xC3
// 0xBC of UTF-8. The keyboard failure is there just to bring up a box whose caption is entry 0.
TEST_F(ProgramTest, LanguageTextsReachTheMessageBoxInUtf8) {
    dir.write("data/languages/English.lng", "\"Luftkampf f\xFCr Modellflieger\" \"one\"");
    failKeyboard = true;
    EXPECT_EQ(app::runProgram(parts), 1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].caption, "Luftkampf f\u00FCr Modellflieger");
}

// A start that fails must leave the stored settings untouched; saving belongs to a run that got
// through its first screen.
TEST_F(ProgramTest, FailedSystemsEndNonZeroWithoutSaving) {
    failKeyboard = true;
    EXPECT_EQ(app::runProgram(parts), 1);
    EXPECT_EQ(firstScreenRuns, 0);
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_FALSE(settingsSaved());
}

TEST_F(ProgramTest, NoAircraftEndsNonZeroBeforeTheFirstScreen) {
    std::filesystem::remove_all(dir.path() / "data/models");
    // The notice is a message screen in the window; the user closes it.
    int messageTurns = 0;
    // The pump calls this when it has no message. The Close comes on the third call, after the
    // notice has run for some turns, and is sent once.
    pump.onEmpty([&](window::ScriptedEventPump& q) {
        if (++messageTurns == 3) q.push(window::MessageKind::Close);
    });
    EXPECT_EQ(app::runProgram(parts), 1);
    EXPECT_GE(messageTurns, 3);
    EXPECT_EQ(firstScreenRuns, 0);
    // By now window and device exist, so the notice is a screen drawn in the window and not a
    // message box.
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_FALSE(settingsSaved());
}

// With no language file there is no table to take a text from, so the message has to come from the
// program itself, and it appears before any window is made.
TEST_F(ProgramTest, NoLanguageFileStopsWithABuiltInMessage) {
    std::filesystem::remove_all(dir.path() / "data/languages");
    EXPECT_EQ(app::runProgram(parts), 1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].text.find("language"), std::string::npos);
    EXPECT_TRUE(titles.empty());
}

}  // namespace
