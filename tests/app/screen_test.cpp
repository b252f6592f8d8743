/*
 * Runs app::Screen, app::MessageScreen and the help and address functions on a recording graphics
 * device, with scripted keys and a clock that the tests move by hand. ScreenTest points
 * app::screenEnvironment() at its own renderer and a temporary folder, which is where load() finds
 * its device and pictures. Scripted wraps a screen so that test code runs after each update and
 * can press keys, read times or open another screen. A screen that opens another releases its own
 * resources first, runs the other to its end and then loads itself again.
 */
#include "app/screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "app/frame_pacer.h"
#include "app/help_links.h"
#include "app/language_table.h"
#include "app/message_screen.h"
#include "app/process_flags.h"
#include "app/settings.h"
#include "platform/base/log.h"
#include "platform/shell/shell.h"
#include "engine/render/renderer.h"
#include "engine/sys/clock.h"
#include "platform/gfx/recording_device.h"
#include "platform/window/window.h"
#include "tests/app/app_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int kEscape = 1;
constexpr int kReturn = 28;
// DirectInput gives the keypad's Enter its own code, Return's with the high bit set: 28 + 128 =
// 156. A screen that accepts Return has to test for both.
constexpr int kKeypadEnter = 156;
constexpr int kW = 640;
constexpr int kH = 480;

// A 2 x 2 uncompressed 32-bit picture, rows from the top.
std::string tinyTga() {
    // An 18-byte header and four pixels of four bytes make 34 bytes. Width and height are 2 in the
    // low bytes at 12 and 14, and byte 17 joins the flag for rows from the top, 0x20, with 8 alpha
    // bits. The pixel string is given its length explicitly.
    std::string t(18, '\0');
    t[2] = 2;
    t[12] = 2;
    t[14] = 2;
    t[16] = 32;
    t[17] = 0x28;
    for (int i = 0; i < 4; ++i) t += std::string("\x10\x20\x30\xFF", 4);
    return t;
}

// Every entry up to 44 filled with "eN", so the buttons' texts show which entry they took.
app::LanguageTable entriesUpTo44() {
    std::string bytes;
    // The bound is inclusive and gives 45 entries. The last two are the ones the buttons use: 43
    // for Back and 44 for OK.
    for (int i = 0; i <= 44; ++i) bytes += "\"e" + std::to_string(i) + "\"\n";
    return app::LanguageTable::decode(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// The app fixture with a 640 x 480 renderer on the recording device and an empty start folder.
class ScreenTest : public apptest::AppFixture {
protected:
    ScreenTest() : rendererWindow(kW, kH), renderer(&rendererWindow) {
        testsupport::startRecordingRenderer(renderer, testsupport::recordingSystemWithMode(kW, kH));
        // The environment holds a function and not a pointer, so a test can put another renderer,
        // or none, in its place before a screen loads.
        app::screenEnvironment().renderer = [this] { return &renderer; };
        app::screenEnvironment().startFolder = sys::ContentFolder(start.path());
        app::languageTable() = entriesUpTo44();
        // Starting away from 0 matters: a frame time wrongly measured from zero would show up as a
        // large value.
        sys::setManualClock(1000);
    }
    // The environment holds a function that captured this fixture, so it is replaced here, before
    // the renderer and the folder are destroyed.
    ~ScreenTest() override {
        sys::setManualClock(std::nullopt);
        app::screenEnvironment() = app::ScreenEnvironment{};
        app::languageTable() = app::LanguageTable{};
    }

    // Declared before the renderer, which is given its address: it is built first and destroyed
    // last.
    window::NullWindow rendererWindow;
    render::Renderer renderer;
    testsupport::TempFolder start;
};

// A screen whose frames the test scripts: onFrame runs after each update with the frame number.
template <class Base>
class Scripted : public Base {
public:
    using Base::Base;
    // The base update runs first, so the hook sees the state of the finished frame. A key pressed
    // in the hook of frame N reaches the screen at its next poll and closes it before another
    // update, which is why tests that press Escape in frame 2 expect `frames` to be 2.
    void update() override {
        Base::update();
        ++frames;
        if (onFrame) onFrame(frames);
        if (frames >= 100) this->done = true;  // a broken close must not hang the test
    }
    // `result`, like `done` above, lives in a base that depends on the template parameter, so the
    // compiler finds it through `this->` only.
    void setResult(std::int32_t r) { this->result = r; }
    int frames = 0;
    std::function<void(int)> onFrame;
};

// The start folder is empty, so no picture can be found. The widgets must exist all the same, with
// null textures, because a missing picture is no reason to refuse a screen.
TEST_F(ScreenTest, MissingPicturesLeaveTheWidgetsUntexturedAndTheLoadSucceeds) {
    app::Screen screen;
    ASSERT_EQ(screen.load(), S_OK);
    ASSERT_NE(screen.backgroundElement(), nullptr);
    EXPECT_EQ(screen.backgroundElement()->texture(), nullptr);
    EXPECT_EQ(screen.buttonTexture(), nullptr);
    ASSERT_NE(screen.okButton(), nullptr);
    ASSERT_NE(screen.backButton(), nullptr);
    EXPECT_STREQ(screen.okButton()->getText(), "e44");
    EXPECT_STREQ(screen.backButton()->getText(), "e43");
    EXPECT_GT(screen.okButton()->x(), screen.backButton()->x());
    screen.render();  // draws untextured without a fault
}

// A screen with its own background picture, as the front-end screens set theirs.
class PictureScreen final : public app::Screen {
public:
    // Written with a backslash in the Windows manner, yet it has to be found as pics/Back.tga
    // below the start folder.
    PictureScreen() { backgroundName = ".\\Back.tga"; }
};

struct BackgroundCase {
    const char* name;
    std::optional<std::string> file;  // pics/Back.tga; none: missing
    bool shown;
};
void PrintTo(const BackgroundCase& c, std::ostream* os) { *os << c.name; }

class ScreenBackgroundTest : public ScreenTest, public ::testing::WithParamInterface<BackgroundCase> {};

// Drawn untextured, a background that did not load would be a white field over the screen.
TEST_P(ScreenBackgroundTest, ABackgroundThatDidNotLoadLeavesTheClearColour) {
    if (GetParam().file) start.write("pics/Back.tga", *GetParam().file);
    PictureScreen screen;
    ASSERT_EQ(screen.load(), S_OK);
    // The cast holds because the fixture started this renderer on the recording system.
    auto* device = static_cast<gfx::RecordingDevice*>(renderer.device());
    (void)renderer.clearTarget(0xFF123456u);
    // Drops the record of the marker clear just made, so that a clear found below can only come
    // from render().
    device->clearCalls();
    screen.render();
    // The marker colour tells the two outcomes apart. With a picture loaded, render() does not
    // clear, and the recording device keeps the marker in its pixel. Without one, render() has to
    // clear to opaque black, or the marker, and on a real screen the last frame, would remain.
    EXPECT_EQ(device->backBufferPixel(0, 0), GetParam().shown ? 0xFF123456u : 0xFF000000u);
    EXPECT_EQ(device->callsStartingWith("clear").empty(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Pictures, ScreenBackgroundTest,
                         ::testing::Values(BackgroundCase{"loaded", tinyTga(), true},
                                           BackgroundCase{"missing", std::nullopt, false},
                                           BackgroundCase{"damaged", std::string("TRUNCATED"), false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenTest, APictureThatDoesNotLoadIsNamedOnceByItsLinuxPath) {
    start.write("pics/Back.tga", "not a picture");
    std::vector<std::string> lines;
    // Replaces the process-wide log sink. The former one is kept and put back after the block,
    // before `lines` goes out of scope.
    const qxlog::Sink previous = qxlog::setSink(
        [&](qxlog::Level, std::string_view, std::string_view text) { lines.emplace_back(text); });
    {
        // Three loads run into the same two bad pictures: one screen loads twice and a second
        // screen once. One line for each picture is expected, so the memory of what was reported
        // must outlast both a release and the screen itself. The block also ends both screens
        // while the capturing sink is still in place.
        PictureScreen screen;
        ASSERT_EQ(screen.load(), S_OK);
        screen.release();
        ASSERT_EQ(screen.load(), S_OK);
        PictureScreen another;
        ASSERT_EQ(another.load(), S_OK);
    }
    (void)qxlog::setSink(previous);
    const std::string damaged = (start.path() / "pics" / "Back.tga").string();
    const std::string missing = (start.path() / "pics" / "button.tga").string();
    int damagedLines = 0;
    int missingLines = 0;
    for (const std::string& line : lines) {
        // Picture names are written with backslashes inside the program; a reader of the log must
        // see the real path.
        EXPECT_EQ(line.find('\\'), std::string::npos) << line;
        if (line.find(damaged) != std::string::npos) ++damagedLines;
        if (line.find(missing) != std::string::npos) ++missingLines;
    }
    EXPECT_EQ(damagedLines, 1);
    EXPECT_EQ(missingLines, 1);
}

TEST_F(ScreenTest, FramesArePacedToTheDisplaysRefreshRate) {
    gfx::RecordingSystem::Adapter adapter;
    adapter.desktop.refreshRate = 75;
    // The mode list has to offer the screen's size at 75 Hz, so that the device runs at the rate
    // the test expects.
    adapter.modes = {{kW, kH, 75, gfx::Format::X8R8G8B8}};
    render::Renderer display75(&rendererWindow);
    ASSERT_EQ(display75.createD3D(
                  std::make_unique<gfx::RecordingSystem>(std::vector<gfx::RecordingSystem::Adapter>{adapter})),
              S_OK);
    ASSERT_EQ(display75.createDevice(false, 0, 0, false), S_OK);
    app::screenEnvironment().renderer = [&] { return &display75; };
    std::uint64_t nowUs = 1'000'000;
    std::vector<std::uint64_t> sleeps;
    // The first function reads the time and the second sleeps, both in microseconds. Time moves
    // during a sleep only, so a frame itself takes nothing and the pacer must wait out the whole
    // of 1,000,000 / 75 = 13333, fraction dropped. Four frames have three gaps, hence three
    // sleeps.
    app::FramePacer pacer([&] { return nowUs; },
                          [&](std::uint64_t us) {
                              sleeps.push_back(us);
                              nowUs += us;
                          });
    app::screenEnvironment().pacer = &pacer;
    Scripted<app::Screen> screen;
    screen.onFrame = [&](int frame) {
        if (frame == 4) holdKeys({kEscape});
    };
    EXPECT_EQ(screen.run(), 0);
    EXPECT_EQ(screen.frames, 4);
    EXPECT_EQ(sleeps, std::vector<std::uint64_t>(3, 13333)) << "every frame after the first waits out 1/75 s";
}

// Each picture stands alone: the button and black textures load although the one for checked boxes
// is missing. The OK button shares the screen's button texture, so release() has to drop the
// widgets and the textures together.
TEST_F(ScreenTest, PicturesThatExistAreLoadedFromPicsAndReleasedWithTheWidgets) {
    start.write("pics/button.tga", tinyTga());
    start.write("pics/BLACK.tga", tinyTga());
    app::Screen screen;
    ASSERT_EQ(screen.load(), S_OK);
    ASSERT_NE(screen.buttonTexture(), nullptr);
    EXPECT_EQ(screen.okButton()->texture(), screen.buttonTexture());
    EXPECT_NE(screen.blackTexture(), nullptr);
    EXPECT_EQ(screen.checkedTexture(), nullptr);
    screen.release();
    EXPECT_EQ(screen.buttonTexture(), nullptr);
    EXPECT_EQ(screen.okButton(), nullptr);
    EXPECT_EQ(screen.backgroundElement(), nullptr);
}

// A null renderer makes load() fail, and run() turns that into -1.
TEST_F(ScreenTest, LoadFailsWithoutADevice) {
    app::screenEnvironment().renderer = [] { return static_cast<render::Renderer*>(nullptr); };
    app::Screen screen;
    EXPECT_EQ(screen.run(), -1);
}

TEST_F(ScreenTest, FrameTimeStartsAtZeroIsClampedTo50AndTheAccumulatorToItsCap) {
    app::Screen screen;
    // Called by hand because the test drives the screen itself and does not go through run().
    screen.begin();
    ASSERT_EQ(screen.load(), S_OK);
    EXPECT_EQ(screen.frameTimeMs(), 0);
    struct Step {
        std::uint32_t advanceMs;
        int frameMs;
        std::int64_t elapsedMs;
        std::int64_t accumulatedMs;
    };
    // The frame time is cut to 50 and the accumulator to 40. The 200 ms step counts as 50, so
    // elapsed time goes from 30 to 80, while the accumulator would reach 30 + 50 = 80 and is held
    // at 40. The last step would make it 45 and is held again. Elapsed time thus adds up the cut
    // frame times and falls behind the clock after a long frame.
    for (const Step& s : {Step{30, 30, 30, 30}, Step{200, 50, 80, 40}, Step{5, 5, 85, 40}}) {
        sys::advanceManualClock(s.advanceMs);
        screen.update();
        EXPECT_EQ(screen.frameTimeMs(), s.frameMs);
        EXPECT_EQ(screen.elapsedTimeMs(), s.elapsedMs);
        EXPECT_EQ(screen.accumulatedTimeMs(), s.accumulatedMs);
    }
    EXPECT_EQ(screen.frameCount(), 3);
}

// The key that opens a screen is still down when the new screen starts; had its first polls
// taken the clock's value as their frame time, the key would repeat at once.
TEST_F(ScreenTest, AKeyHeldIntoANewScreenDoesNotRepeatInItsFirst600Ms) {
    constexpr int kF8 = 66;
    // Far above any repeat delay, so that even one poll taking the clock's value as its frame time
    // would make the key repeat at once.
    sys::setManualClock(5'000'000);
    struct ChildFrame {
        std::int64_t elapsedMs;
        bool pulse;
    };
    std::vector<ChildFrame> childFrames;
    Scripted<app::Screen> parent;
    parent.onFrame = [&](int frame) {
        sys::advanceManualClock(20);
        if (frame == 1) holdKeys({kF8});
        if (frame != 2) return;
        // F8 goes down in the hook of frame 1 and is seen as pressed in frame 2, where the child
        // is opened with the key still held. A failed ASSERT here leaves the lambda only, not the
        // test.
        ASSERT_TRUE(input->isKeyPressed(kF8));
        parent.release();
        Scripted<app::Screen> child;
        child.onFrame = [&](int f) {
            // Recorded before the clock moves, so with 20 ms a frame the child's frame f stands at
            // about (f - 1) * 20 ms.
            childFrames.push_back({child.elapsedTimeMs(), input->isKeyPressedOrRepeated(kF8)});
            sys::advanceManualClock(20);
            // holdKeys takes the whole set of keys that are down, so F8 is named again to stay
            // held while Escape ends the child. Frame 45 is at about 880 ms, which leaves room for
            // repeats after the 600 ms delay.
            if (f == 45) holdKeys({kF8, kEscape});
        };
        EXPECT_EQ(child.run(), 0);
        ASSERT_EQ(parent.load(), S_OK);
        // Ends the parent, which has no closing key of its own in this test.
        app::loopFlags().quitRequested = true;
    };
    (void)parent.run();
    // Guards against a hollow pass: a child that closed early would record no frames in which the
    // key could repeat.
    ASSERT_GE(childFrames.size(), 40u);
    int pulsesAfter = 0;
    for (const ChildFrame& f : childFrames) {
        if (f.elapsedMs < 600) {
            EXPECT_FALSE(f.pulse) << "repeated " << f.elapsedMs << " ms into the new screen";
        } else if (f.pulse) {
            ++pulsesAfter;
        }
    }
    EXPECT_GE(pulsesAfter, 2) << "the held key still repeats once its delay has passed";
}

// Escape ends the screen without touching its result, so the 7 set in frame 1 comes back from
// run().
TEST_F(ScreenTest, EscapeEndsTheScreenKeepingTheResultItSet) {
    Scripted<app::Screen> screen;
    screen.onFrame = [&](int frame) {
        if (frame == 1) screen.setResult(7);
        if (frame == 2) holdKeys({kEscape});
    };
    EXPECT_EQ(screen.run(), 7);
    EXPECT_EQ(screen.frames, 2);
}

TEST_F(ScreenTest, DrawButtonColoursEnabledAndDisabledText) {
    app::Screen screen;
    ASSERT_EQ(screen.load(), S_OK);
    gui::Button& b = *screen.okButton();
    app::drawButton(b);
    EXPECT_EQ(b.textColour(), 0xFFFFFFFFu);
    EXPECT_EQ(b.shadowColour(), 0x00000000u);
    // A disabled button is one whose visible flag is off: it is still drawn, in grey. drawButton
    // sets the colours anew at each call, so a change of the flag shows at the next draw.
    b.setVisible(false);
    app::drawButton(b);
    EXPECT_EQ(b.textColour(), 0xEE555555u);
    EXPECT_EQ(b.shadowColour(), 0xEE222222u);
}

struct CloseKey {
    const char* name;
    int key;
};

class MessageCloseKeyTest : public ScreenTest, public ::testing::WithParamInterface<CloseKey> {};

TEST_P(MessageCloseKeyTest, KeyClosesTheMessageWithResultZero) {
    Scripted<app::MessageScreen> message("Disk full");
    message.onFrame = [&](int frame) {
        // Pressed in the second frame, so the message has run a frame with no key down before the
        // one that closes it.
        if (frame == 2) holdKeys({GetParam().key});
    };
    EXPECT_EQ(message.run(), 0);
    EXPECT_EQ(message.frames, 2);
}

INSTANTIATE_TEST_SUITE_P(Keys, MessageCloseKeyTest,
                         ::testing::Values(CloseKey{"Escape", kEscape}, CloseKey{"Return", kReturn},
                                           CloseKey{"KeypadEnter", kKeypadEnter}),
                         [](const ::testing::TestParamInfo<CloseKey>& info) { return std::string(info.param.name); });

// Texts are cut to 1023 characters. The OK and Back buttons of the base screen are absent, and the
// message has a button of its own behind messageOkButton(), so code that asks a message for
// okButton() gets null.
TEST_F(ScreenTest, MessageHasOnlyItsOwnOkButtonAndCutsLongTexts) {
    app::MessageScreen message(std::string(1500, 'x'));
    EXPECT_EQ(message.text().size(), 1023u);
    EXPECT_EQ(message.backgroundFile(), ".\\blankscreen_lowres.jpg");
    ASSERT_EQ(message.load(), S_OK);
    EXPECT_EQ(message.okButton(), nullptr);
    EXPECT_EQ(message.backButton(), nullptr);
    ASSERT_NE(message.messageOkButton(), nullptr);
    EXPECT_STREQ(message.messageOkButton()->getText(), "e44");
    EXPECT_STREQ(message.titleLabel()->getText(), "");
}

TEST_F(ScreenTest, ClickOnOkClosesTheMessage) {
    Scripted<app::MessageScreen> message("Saved");
    message.onFrame = [&](int frame) {
        if (frame == 1) {
            const gui::Button& ok = *message.messageOkButton();
            // A widget's position and size are fractions of the screen, so its centre is scaled by
            // 640 and 480 to pixels: a centre at 0.5 across is pixel 320. The mouse is placed one
            // frame before the click, so the button has had the pointer over it when the button
            // press arrives.
            input->setMousePosition(static_cast<int>((ok.x() + ok.width() / 2) * kW),
                                    static_cast<int>((ok.y() + ok.height() / 2) * kH));
        }
        if (frame == 2) keys->setMouseButton(0, true);
    };
    EXPECT_EQ(message.run(), 0);
    EXPECT_EQ(message.frames, 2);
}

TEST_F(ScreenTest, EscapeInAMessageClosesOnlyTheMessage) {
    Scripted<app::Screen> parent;
    int messageFrames = 0;
    parent.onFrame = [&](int frame) {
        if (frame != 1) {
            if (frame == 3) holdKeys({kEscape});
            return;
        }
        // The order a screen has to keep when it opens another: release, run the other, destroy
        // it, load again.
        parent.release();
        auto message = std::make_unique<Scripted<app::MessageScreen>>("Notice");
        message->onFrame = [&](int f) {
            if (f == 1) holdKeys({kEscape});
            // A fallback for a message that did not close at once. The test expects one message
            // frame, so this line is not reached when the close works.
            if (f == 2) holdKeys({});
        };
        EXPECT_EQ(message->run(), 0);
        messageFrames = message->frames;
        message.reset();
        // Escape is let go before the parent goes on; still held, it would close the parent as
        // well. The parent has to last until its own Escape in frame 3.
        holdKeys({});
        ASSERT_EQ(parent.load(), S_OK);
    };
    EXPECT_EQ(parent.run(), 0);
    EXPECT_EQ(messageFrames, 1);
    EXPECT_EQ(parent.frames, 3);
}

// A screen that counts what the help functions do to it around their message.
class CountingScreen final : public app::Screen {
public:
    // Each override counts and then forwards to the base, so the screen behaves as an ordinary
    // one.
    [[nodiscard]] Status load() override {
        ++loads;
        return Screen::load();
    }
    void release() override {
        ++releases;
        Screen::release();
    }
    void poll() override {
        ++polls;
        Screen::poll();
    }
    int loads = 0;
    int releases = 0;
    int polls = 0;
};

class HelpTest : public ScreenTest {
protected:
    HelpTest() {
        app::services().opener = &opener;
        // Only a message screen runs a loop here; Escape goes down at its second turn.
        pump.onEmpty([this](window::ScriptedEventPump&) {
            // The key stays down once pressed, and the call count doubles as evidence: 0 turns
            // mean that no message was shown.
            if (++messageTurns == 2) keys->setKey(kEscape, true);
        });
        // EXPECT and not ASSERT, because ASSERT returns from the function, which GoogleTest does
        // not support in a constructor.
        EXPECT_EQ(caller.load(), S_OK);
        // Forgets the load just made, so that the tests count only the reloads caused by the help
        // functions.
        caller.loads = 0;
    }

    void writeHelp(const std::string& name) { start.write("help/" + name, "<html><body>Help</body></html>"); }

    shell::RecordingDocumentOpener opener;
    CountingScreen caller;
    int messageTurns = 0;
};

TEST_F(HelpTest, HelpPageOfTheLanguageIsOpenedAndAWindowedProgramWaitsForFocus) {
    writeHelp("Deutsch_Help.html");
    app::globalSettings().languageName = "DEUTSCH";  // looked up without regard to case
    app::openHelp(caller);
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], (start.path() / "help" / "Deutsch_Help.html").string());
    // In a window the program goes inactive when the viewer opens, so its loop takes no frames
    // until it is activated again.
    EXPECT_FALSE(app::loopFlags().appActive);
    EXPECT_EQ(messageTurns, 0);
    EXPECT_EQ(caller.releases, 0);
    EXPECT_EQ(caller.polls, 2);

    // The first call has cleared the flag, so it must be set again before the full-screen case can
    // show that it stays.
    app::loopFlags().appActive = true;
    app::globalSettings().windowed = false;
    app::openHelp(caller);
    EXPECT_EQ(opener.opened.size(), 2u);
    EXPECT_TRUE(app::loopFlags().appActive) << "a full-screen program keeps drawing";
}

// One way for opening help to fail. The page English_Help.html exists in all cases, so each row
// fails for its own reason.
struct HelpFailure {
    const char* name;
    const char* language;  // the settings' language name
    Status openerAnswer;
};
void PrintTo(const HelpFailure& f, std::ostream* os) { *os << f.name; }

class HelpFailureTest : public HelpTest, public ::testing::WithParamInterface<HelpFailure> {};

// The message runs a loop of its own, so the caller is released once before it and loaded once
// after it. The program stays active because no viewer took the focus, and the caller is polled
// twice, as after a success.
TEST_P(HelpFailureTest, ShowsAMessageWithTheCallerReleasedAndLoadsItAgain) {
    writeHelp("English_Help.html");
    app::globalSettings().languageName = GetParam().language;
    opener.answer = GetParam().openerAnswer;
    app::openHelp(caller);
    EXPECT_GE(messageTurns, 2) << "the message ran until Escape closed it";
    EXPECT_EQ(caller.releases, 1);
    EXPECT_EQ(caller.loads, 1);
    EXPECT_TRUE(app::loopFlags().appActive);
    EXPECT_EQ(caller.polls, 2);
}

// "../help/English" leads back to the existing page and the opener would answer S_OK, so only a
// check of the name itself can make that case fail.
INSTANTIATE_TEST_SUITE_P(Cases, HelpFailureTest,
                         ::testing::Values(HelpFailure{"OpenerCannotStart", "English", E_FAIL},
                                           HelpFailure{"NoPageForTheLanguage", "Klingon", S_OK},
                                           HelpFailure{"LanguageNameLeavesTheFolder", "../help/English", S_OK}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HelpTest, AddressesGoToTheOpenerAndOneReadAsAnOptionIsRefused) {
    app::openUrl(caller, "https://example.org/register");
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], "https://example.org/register");
    EXPECT_FALSE(app::loopFlags().appActive);
    EXPECT_EQ(messageTurns, 0);

    app::loopFlags().appActive = true;
    // A text that begins with a dash would be taken by the opening program as an option and not as
    // an address. It must be stopped before the opener is called, so the count of opened documents
    // stays at 1 and the message appears instead.
    app::openUrl(caller, "--help");
    EXPECT_EQ(opener.opened.size(), 1u);
    EXPECT_GE(messageTurns, 2);
    EXPECT_EQ(caller.releases, 1);
    EXPECT_EQ(caller.loads, 1);
    EXPECT_TRUE(app::loopFlags().appActive);
}

}  // namespace
