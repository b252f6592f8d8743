/*
 * Runs the display screen against a made-up adapter, from picking a mode or quality to switching
 * the device and keeping or undoing the switch. A real renderer host makes its devices from
 * recording systems built by the fixture, and each finished device is noted, so a test can count
 * the switches and see their size and format. clickInTurn plays the clicks on the screen's own
 * frames, while answerNested plays the answers inside the nested prompt or message through the
 * event pump. Settings, loop flags and services are global: a test compares the settings before
 * and after, and the fixture clears the pointers it has set.
 */
#include "screens/display_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/renderer_host.h"
#include "app/settings.h"
#include "platform/gfx/recording_device.h"
#include "platform/gfx/state_device.h"
#include "screens/timed_confirm_screen.h"
#include "tests/screens/screens_fixture.h"

namespace {

using screens::DisplayScreen;
using screenstest::Scripted;
using Fmt = gfx::Format;

// The adapter's modes. Distinct sizes in list order: 320x240, 640x480, 800x600, 1024x768,
// 512x384, 1280x1024; rates 60, 75, 85. Sizes 0 and 4 are too small to be offered.
std::vector<gfx::DisplayMode> adapterModes() {
    // The position in this list is the mode index that the settings store, so inserting an entry
    // shifts the two constants below and the indices in the mode table.
    return {{320, 240, 60, Fmt::R5G6B5},     {640, 480, 60, Fmt::X8R8G8B8},   {640, 480, 60, Fmt::R5G6B5},
            {800, 600, 60, Fmt::A8R8G8B8},   {800, 600, 75, Fmt::A8R8G8B8},   {1024, 768, 60, Fmt::X8R8G8B8},
            {1024, 768, 75, Fmt::X8R8G8B8},  {512, 384, 75, Fmt::X1R5G5B5},   {1280, 1024, 85, Fmt::X1R5G5B5}};
}
constexpr std::int32_t kMode1024x768At75 = 6;
constexpr std::int32_t kMode800x600At75 = 4;

// What each device the graphics host made was made for.
struct MadeDevice {
    // The windowed flag is what most tests look at first: the list of devices then reads as the
    // history of switches, with the trial mode first and the final one last.
    bool windowed;
    std::uint32_t width;
    std::uint32_t height;
    Fmt format;
    std::uint32_t interval;
};

// Tells the pump handler which nested loop is running now, if any, so that it does not feed input
// to the display screen itself.
enum class Nested { None, Prompt, Message };
// Silence sends no input at all, so the prompt has to end by its own time limit.
enum class PromptAnswer { Yes, No, Escape, Silence };

// The display screen with its frames scripted and its two nested screens watched: each
// still runs for real, driven turn by turn from the message pump.
class WatchedDisplay : public Scripted<DisplayScreen> {
public:
    // Notes the question and then lets the real prompt run to its end. onPrompt is called before
    // the prompt opens, when the trial mode is already set, which is the moment for a test to look
    // at the settings. The nested mark is set just around the blocking call, so the pump handler
    // acts during it and at no other time.
    std::int32_t askToKeepMode(const std::string& question, std::uint32_t limitMs) override {
        questions.push_back(question);
        askedLimitMs = limitMs;
        if (onPrompt) onPrompt();
        nested = Nested::Prompt;
        const std::int32_t answer = DisplayScreen::askToKeepMode(question, limitMs);
        nested = Nested::None;
        answers.push_back(answer);
        return answer;
    }
    // Runs the real message as well; the pump handler closes it with Return.
    void tellModeFailed(const std::string& text) override {
        messages.push_back(text);
        nested = Nested::Message;
        DisplayScreen::tellModeFailed(text);
        nested = Nested::None;
    }
    std::vector<std::string> questions;
    std::vector<std::int32_t> answers;
    std::vector<std::string> messages;
    std::uint32_t askedLimitMs = 0;
    std::function<void()> onPrompt;
    Nested nested = Nested::None;
};

class DisplayTest : public screenstest::ScreensFixture {
protected:
    // The adapter is filled in before the first device is made, because makeSystem copies it. The
    // two callbacks given to the host use members that are declared after it, which is fine as
    // devices are first made in the body, when all members exist.
    DisplayTest()
        : host(window, [this] { return makeSystem(); }, [this](render::Renderer& r) { noteDevice(r); }) {
        window.place(window::Rect{100, 100, screenstest::kW, screenstest::kH});
        adapter.desktop = {1024, 768, 75, Fmt::X8R8G8B8};
        adapter.modes = adapterModes();
        app::services().graphics = &host;
        app::screenEnvironment().renderer = [this] { return host.renderer(); };
        writePicture("performanceScreen.jpg");
        rebuildWindowed();
    }
    // The global pointers are cleared before the host gives up its device, so nothing can reach it
    // through them. This runs in the body, while the members used by the host's callbacks are
    // still alive.
    ~DisplayTest() override {
        app::services().graphics = nullptr;
        app::screenEnvironment().renderer = nullptr;
        host.destroy();
    }

    // A windowed device on the adapter as it now stands, and no devices noted yet.
    void rebuildWindowed() {
        // The lists are emptied after the device is made, so tests count the switches of the
        // screen and not this setup. The window size is then taken as known and any resize request
        // dropped; a request left over would rebuild the device in the first frames and upset
        // those counts.
        app::RendererHost::Step step = app::RendererHost::Step::None;
        ASSERT_EQ(host.create(step), S_OK);
        devices.clear();
        systemsMade = 0;
        app::trackWindowSize();
        app::loopFlags().resizeRequested = false;
    }

    // Each system gets the adapter as it stands at this moment, so a change to the adapter shows
    // after the next rebuild.
    std::unique_ptr<gfx::GraphicsSystem> makeSystem() {
        ++systemsMade;
        auto system = std::make_unique<gfx::RecordingSystem>(std::vector<gfx::RecordingSystem::Adapter>{adapter});
        // The check for full screen reads the settings at the time of the call. During a trial
        // they already say full screen and the device fails; once they are put back, the windowed
        // device can be made.
        if (failEveryDevice || (failFullScreen && !app::globalSettings().windowed)) {
            // Both ways of vertex processing fail, so falling back from one to the other does not
            // help.
            system->failingBehaviours = {gfx::behaviour::MixedVertexProcessing, gfx::behaviour::SoftwareVertexProcessing};
        }
        return system;
    }

    void noteDevice(render::Renderer& r) {
        // The host works with a general device. The cast reaches the type that remembers the
        // parameters it was made with.
        const auto* device = dynamic_cast<const gfx::StateDevice*>(r.device());
        ASSERT_NE(device, nullptr);
        const gfx::PresentParameters& p = device->presentParameters();
        devices.push_back({p.windowed, p.backBufferWidth, p.backBufferHeight, p.backBufferFormat,
                           p.fullScreenPresentationInterval});
    }

    // The mouse over the element's middle, in the pixels of the device it was made on.
    void pointAt(const gui::ScreenElement& e) {
        // Elements are placed in fractions of the screen and the mouse in pixels. The OK button at
        // 0.546 with width 0.158 has its middle at 0.625, about pixel 640 on a device 1024 wide.
        input->setMousePosition(static_cast<int>((e.x() + e.width() / 2) * static_cast<float>(e.pixelWidth())),
                                static_cast<int>((e.y() + e.height() / 2) * static_cast<float>(e.pixelHeight())));
    }

    // Frame 2k - 1 presses on the k-th element, frame 2k lets go; the frame after the
    // last release runs `then`, if given, or ends the screen.
    void clickInTurn(WatchedDisplay& screen, std::vector<std::function<gui::ScreenElement*()>> targets,
                     std::function<void(int)> then = {}) {
        // The targets are functions rather than pointers because they are looked up at the moment
        // of the press: no element exists before load, and a device switch makes new ones.
        screen.onFrame = [this, &screen, targets = std::move(targets), then = std::move(then)](int frame) {
            // Frames 1 and 2 give k = 0, frames 3 and 4 give k = 1, and so on.
            const auto k = static_cast<std::size_t>((frame - 1) / 2);
            if (k < targets.size()) {
                if (frame % 2 == 1) {
                    gui::ScreenElement* e = targets[k]();
                    ASSERT_NE(e, nullptr) << "click " << k;
                    pointAt(*e);
                }
                keys->setMouseButton(0, frame % 2 == 1);
                return;
            }
            if (then) {
                // The callback counts from 1: with two targets the clicks take frames 1 to 4, and
                // frame 5 arrives as 5 - 4 = 1.
                then(frame - 2 * static_cast<int>(targets.size()));
            } else {
                // Lowering the limit to the frames already run ends the loop without a key or a
                // button, so leaving has no effect of its own on the result.
                screen.maxFrames = screen.frames;
            }
        };
    }

    // Each turn of a nested screen's loop moves the clock 20 ms and gives the answer:
    // a press that comes and goes on alternate turns.
    void answerNested(WatchedDisplay& screen, PromptAnswer answer) {
        // The nested screens run their own loops inside a single frame of the display screen,
        // where onFrame is not called. The event pump is the place that still gets a turn.
        pump.onEmpty([this, &screen, answer](window::ScriptedEventPump&) {
            if (screen.nested == Nested::None) return;
            // The time limit of the prompt depends on this step: at 20 ms a turn, 7000 ms take
            // about 350 turns.
            sys::advanceManualClock(20);
            toggle = !toggle;
            if (screen.nested == Nested::Message) {
                keys->setKey(screenstest::kReturn, toggle);
                return;
            }
            if (answer == PromptAnswer::Escape) keys->setKey(screenstest::kEscape, toggle);
            if (answer == PromptAnswer::Yes || answer == PromptAnswer::No) {
                // The size is read from the current renderer, since the prompt appears on the new
                // device. At 1024 x 768 the yes position is pixel (716, 489).
                const render::Renderer* r = host.renderer();
                const float x = answer == PromptAnswer::Yes ? 0.7f : 0.3f;
                input->setMousePosition(static_cast<int>(x * static_cast<float>(r->screenWidth())),
                                        static_cast<int>(0.6375f * static_cast<float>(r->screenHeight())));
                keys->setMouseButton(0, toggle);
            }
        });
    }

    // Full screen chosen, then OK: the switch the prompt tests share.
    void chooseFullScreenThenOk(WatchedDisplay& screen) {
        // Member 0 of the windowed group is the off box, so it chooses full screen. OK is pressed
        // in frame 3.
        clickInTurn(screen, {[&] { return screen.windowedGroup()->radioGroupMember(0); },
                             [&] { return screen.okButton(); }});
    }

    gfx::RecordingSystem::Adapter adapter;
    app::RendererHost host;
    std::vector<MadeDevice> devices;
    int systemsMade = 0;
    bool failFullScreen = false;
    // Fails windowed devices too, so not even the way back to the old window works.
    bool failEveryDevice = false;
    bool toggle = false;
};

// Load builds the elements of both pages at once and the tabs switch between them, so the quality
// groups can be checked while the display page is the one shown.
TEST_F(DisplayTest, LoadLaysOutBothPagesWithoutButtonTextsAndReleaseClearsThem) {
    DisplayScreen screen;
    EXPECT_EQ(screen.backgroundFile(), ".\\resolutionScreen.jpg");
    screen.begin();
    ASSERT_EQ(screen.load(), S_OK);
    EXPECT_EQ(screen.okButton()->getText(), nullptr);
    EXPECT_EQ(screen.backButton()->getText(), nullptr);
    ASSERT_NE(screen.performancePicture(), nullptr);
    EXPECT_EQ(screen.backgroundElement()->texture(), screen.displayPicture());
    EXPECT_FLOAT_EQ(screen.pageTab(0)->x(), 0.275f);
    EXPECT_FLOAT_EQ(screen.pageTab(1)->x(), 0.525f);
    EXPECT_FLOAT_EQ(screen.windowedGroup()->radioGroupMember(1)->x(), 0.439f) << "member 1 is the on box";
    EXPECT_FLOAT_EQ(screen.immediateGroup()->radioGroupMember(0)->y(), 0.3706f);
    EXPECT_FLOAT_EQ(screen.modeArrow(DisplayScreen::kRateNext)->x(), 0.611f);
    EXPECT_FLOAT_EQ(screen.modeArrow(DisplayScreen::kRateNext)->y(), 0.618f);
    EXPECT_STREQ(screen.modeLabel(DisplayScreen::kDepthLabel)->getText(), "Bits");
    // The number of boxes in each of the nine rows. A row's highest value is one less than its
    // count.
    const std::array<int, 9> choices{3, 5, 2, 2, 2, 2, 2, 2, 3};
    for (int row = 0; row < screens::kQualityRowCount; ++row) {
        const gui::RadioGroup* group = screen.qualityGroup(row);
        ASSERT_NE(group, nullptr) << row;
        EXPECT_EQ(group->memberCount(), choices[static_cast<std::size_t>(row)]) << row;
        EXPECT_FLOAT_EQ(group->radioGroupMember(group->memberCount() - 1)->y(), screens::qualityRows()[row].y);
    }
    EXPECT_FLOAT_EQ(screen.qualityGroup(1)->radioGroupMember(4)->x(), 0.808f);
    // Asking for a row beyond the last gives null instead of reading past the table.
    EXPECT_EQ(screen.qualityGroup(9), nullptr);
    screen.render();
    screen.release();
    EXPECT_EQ(screen.performancePicture(), nullptr);
    EXPECT_EQ(screen.displayPicture(), nullptr);
    EXPECT_EQ(screen.qualityGroup(0), nullptr);
    EXPECT_EQ(screen.modeArrow(DisplayScreen::kSizeNext), nullptr);
}

TEST_F(DisplayTest, AMissingPerformancePictureFailsTheRun) {
    // The picture of the second page is needed at load, even though the first page is shown, so
    // the run fails with -1 before any device is touched.
    std::filesystem::remove(start.path() / "pics" / "performanceScreen.jpg");
    DisplayScreen screen;
    EXPECT_EQ(screen.run(), -1);
    EXPECT_TRUE(devices.empty());
}

struct DesktopCase {
    const char* name;
    Fmt format;
    bool colour32;
};
void PrintTo(const DesktopCase& c, std::ostream* out) { *out << c.name; }

class DisplayDesktopTest : public DisplayTest, public ::testing::WithParamInterface<DesktopCase> {};

TEST_P(DisplayDesktopTest, BeginTakesTheChoicesFromTheSettingsAndTheModeFromTheAdapter) {
    // The desktop mode has to be in place before the rebuild, as the screen asks the adapter for
    // it.
    adapter.desktop = {800, 600, 75, GetParam().format};
    rebuildWindowed();
    app::Settings& s = app::globalSettings();
    s.immediatePresentation = true;
    // The stored index is taken over as it is. In the list 800 x 600 at 75 Hz is entry 4, yet
    // modeIndex answers 3 here because begin looks no mode up.
    s.displayModeIndex = 3;
    s.reflections = 4;
    s.objectVisibility = 1;
    DisplayScreen screen;
    screen.begin();
    EXPECT_TRUE(screen.windowedChoice());
    EXPECT_TRUE(screen.immediateChoice());
    EXPECT_EQ(screen.modeIndex(), 3);
    EXPECT_EQ(screen.qualityValue(1), 4);
    EXPECT_EQ(screen.qualityValue(8), 1);
    EXPECT_EQ(screen.colour32Bit(), GetParam().colour32);
    // The indices count distinct values, not modes: 800 x 600 is the third size and 75 the second
    // rate.
    EXPECT_EQ(screen.sizeIndex(), 2);
    EXPECT_EQ(screen.refreshIndex(), 1);
    ASSERT_EQ(screen.load(), S_OK);
    EXPECT_EQ(screen.windowedGroup()->radioGroupSelected(), 1);
    EXPECT_EQ(screen.immediateGroup()->radioGroupSelected(), 1);
    EXPECT_TRUE(screen.qualityGroup(1)->radioGroupMember(4)->isChecked());
}

INSTANTIATE_TEST_SUITE_P(Formats, DisplayDesktopTest,
                         ::testing::Values(DesktopCase{"A8R8G8B8", Fmt::A8R8G8B8, true},
                                           DesktopCase{"X8R8G8B8", Fmt::X8R8G8B8, true},
                                           DesktopCase{"R5G6B5", Fmt::R5G6B5, false},
                                           DesktopCase{"X1R5G5B5", Fmt::X1R5G5B5, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DisplayTest, BeginFallsBackToTheFirstEntriesForAModeTheListsDoNotHold) {
    // Neither this size nor a rate of 70 is in the mode list, so both indices become 0.
    adapter.desktop = {1152, 864, 70, Fmt::X8R8G8B8};
    rebuildWindowed();
    DisplayScreen screen;
    screen.begin();
    EXPECT_EQ(screen.sizeIndex(), 0);
    EXPECT_EQ(screen.refreshIndex(), 0);
}

// Arrow clicks from the adapter's 1024 x 768, 32-bit, 75 Hz desktop with full screen
// chosen, and what the page then shows and found.
struct ModeCase {
    // Size, depth and rate are the texts expected on the page; mode and format are what the lookup
    // ended with. A mode of -1 means that the adapter has no such combination, and the format is
    // then the layout that was tried last.
    const char* name;
    std::vector<DisplayScreen::Arrow> clicks;
    const char* size;
    const char* depth;
    const char* rate;
    std::int32_t mode;
    std::int32_t format;
};
void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }

class DisplayModeTest : public DisplayTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(DisplayModeTest, ArrowsStepTheChoiceAndTheModeIsLookedUpInBothLayouts) {
    WatchedDisplay screen;
    std::vector<std::function<gui::ScreenElement*()>> targets{
        [&] { return screen.windowedGroup()->radioGroupMember(0); }};
    // Each lambda copies its arrow, because the loop variable is gone by the time the click is
    // played.
    for (DisplayScreen::Arrow a : GetParam().clicks) targets.emplace_back([&screen, a] { return screen.modeArrow(a); });
    clickInTurn(screen, std::move(targets));
    EXPECT_EQ(screen.run(), 0);
    EXPECT_FALSE(screen.windowedChoice());
    EXPECT_STREQ(screen.modeLabel(DisplayScreen::kSizeLabel)->getText(), GetParam().size);
    EXPECT_STREQ(screen.modeLabel(DisplayScreen::kDepthLabel)->getText(), GetParam().depth);
    EXPECT_STREQ(screen.modeLabel(DisplayScreen::kRateLabel)->getText(), GetParam().rate);
    EXPECT_EQ(screen.modeIndex(), GetParam().mode);
    EXPECT_EQ(screen.adapterMode().format, GetParam().format);
    EXPECT_EQ(screen.okButton()->isVisible(), GetParam().mode != -1) << "OK only for a mode the adapter offers";
    EXPECT_TRUE(screen.modeArrow(DisplayScreen::kSizeNext)->isVisible());
    EXPECT_TRUE(screen.immediateGroup()->radioGroupMember(1)->isVisible());
    EXPECT_EQ(devices.size(), 0u) << "choosing switches nothing before OK";
}

using A = DisplayScreen::Arrow;
// A 32-bit choice is looked up as A8R8G8B8 and then as X8R8G8B8; a 16-bit one as X1R5G5B5 and then
// as R5G6B5. From 1024 x 768, next passes over 512 x 384 to 1280 x 1024, and next again wraps past
// 320 x 240 to 640 x 480. With 16 bits and 60 Hz that is entry 2. The rates wrap as well: 75, 85,
// then 60.
INSTANTIATE_TEST_SUITE_P(
    Modes, DisplayModeTest,
    ::testing::Values(
        ModeCase{"desktop_found_as_X8R8G8B8_by_the_second_lookup", {}, "1024 x 768", "32bit", "75Hz",
                 kMode1024x768At75, DisplayScreen::kX8R8G8B8},
        ModeCase{"previous_size_found_as_A8R8G8B8", {A::kSizePrevious}, "800 x 600", "32bit", "75Hz",
                 kMode800x600At75, DisplayScreen::kA8R8G8B8},
        ModeCase{"next_size_skips_512x384", {A::kSizeNext, A::kDepthNext, A::kRateNext}, "1280 x 1024", "16bit",
                 "85Hz", 8, DisplayScreen::kX1R5G5B5},
        ModeCase{"next_wraps_past_320x240",
                 {A::kSizeNext, A::kSizeNext, A::kDepthPrevious, A::kRatePrevious}, "640 x 480",
                 "16bit", "60Hz", 2, DisplayScreen::kR5G6B5},
        ModeCase{"previous_wraps_past_320x240", {A::kSizePrevious, A::kSizePrevious, A::kSizePrevious}, "1280 x 1024",
                 "32bit", "75Hz", -1, DisplayScreen::kX8R8G8B8},
        ModeCase{"rate_next_wraps_to_the_first", {A::kRateNext, A::kRateNext}, "1024 x 768", "32bit", "60Hz", 5,
                 DisplayScreen::kX8R8G8B8},
        ModeCase{"depth_arrows_are_one_toggle", {A::kDepthNext, A::kDepthPrevious, A::kDepthPrevious}, "1024 x 768",
                 "16bit", "75Hz", -1, DisplayScreen::kR5G6B5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DisplayTest, AListWithoutALargeEnoughSizeLeavesTheSizeWhereItWas) {
    adapter.desktop = {320, 240, 60, Fmt::R5G6B5};
    // Both sizes are below the smallest one offered. The arrows' search for the next large enough
    // size must therefore stop after going round once, with the index unchanged.
    adapter.modes = {{320, 240, 60, Fmt::R5G6B5}, {512, 384, 60, Fmt::R5G6B5}};
    rebuildWindowed();
    WatchedDisplay screen;
    clickInTurn(screen, {[&] { return screen.windowedGroup()->radioGroupMember(0); },
                         [&] { return screen.modeArrow(DisplayScreen::kSizeNext); },
                         [&] { return screen.modeArrow(DisplayScreen::kSizePrevious); }});
    EXPECT_EQ(screen.run(), 0);
    EXPECT_EQ(screen.sizeIndex(), 0);
}

TEST_F(DisplayTest, WindowedChoiceGreysTheModeChoiceAndKeepsOkEnabled) {
    WatchedDisplay screen;
    // Full screen is chosen first and then taken back, so the test sees the mode choice being
    // greyed again rather than its state after load.
    clickInTurn(screen, {[&] { return screen.windowedGroup()->radioGroupMember(0); },
                         [&] { return screen.windowedGroup()->radioGroupMember(1); }});
    EXPECT_EQ(screen.run(), 0);
    EXPECT_TRUE(screen.windowedChoice());
    EXPECT_TRUE(screen.okButton()->isVisible());
    for (std::size_t a = 0; a < DisplayScreen::kArrowCount; ++a) {
        EXPECT_FALSE(screen.modeArrow(static_cast<DisplayScreen::Arrow>(a))->isVisible()) << a;
    }
    EXPECT_FALSE(screen.immediateGroup()->radioGroupMember(0)->isVisible());
    EXPECT_FALSE(screen.modeLabel(DisplayScreen::kRateLabel)->isVisible());
    EXPECT_FLOAT_EQ(screen.okButton()->x(), 0.546f);
    EXPECT_FLOAT_EQ(screen.okButton()->width(), 0.158f);
}

TEST_F(DisplayTest, OkWithWindowedChosenWhileWindowedChangesNothingAndStaysOpen) {
    const app::Settings before = app::globalSettings();
    WatchedDisplay screen;
    // The empty callback keeps clickInTurn from ending the run, so reaching frame 10 shows that OK
    // did not close the screen.
    clickInTurn(screen, {[&] { return screen.okButton(); }}, [](int) {});
    screen.maxFrames = 10;
    EXPECT_EQ(screen.run(), 0);
    EXPECT_EQ(screen.frames, 10) << "still open after OK";
    EXPECT_TRUE(clicked());
    EXPECT_TRUE(devices.empty());
    EXPECT_EQ(app::globalSettings(), before);
}

// ---- the performance page ------------------------------------------------------------------

TEST_F(DisplayTest, PerformanceOkStoresTheQualityChoicesAndCloses) {
    // On the performance page OK belongs to the quality choices: it stores them and closes, and it
    // makes no new device. The button is also moved and narrowed for this page, from 0.546 and
    // 0.158 to 0.573 and 0.108.
    WatchedDisplay screen;
    clickInTurn(screen, {[&] { return screen.pageTab(1); },
                         [&] { return screen.qualityGroup(0)->radioGroupMember(2); },
                         [&] { return screen.qualityGroup(1)->radioGroupMember(3); },
                         [&] { return screen.qualityGroup(8)->radioGroupMember(0); },
                         [&] { return screen.okButton(); }});
    EXPECT_EQ(screen.run(), 0);
    EXPECT_LT(screen.frames, 20) << "closed by OK";
    EXPECT_EQ(screen.page(), DisplayScreen::kPerformancePage);
    EXPECT_EQ(screen.backgroundElement()->texture(), screen.performancePicture());
    EXPECT_FLOAT_EQ(screen.okButton()->x(), 0.573f);
    EXPECT_FLOAT_EQ(screen.okButton()->width(), 0.108f);
    const app::Settings& s = app::globalSettings();
    // Rows 0, 1 and 8 are these three settings, and the number of the chosen box is the value
    // stored.
    EXPECT_EQ(s.envMapping, 2);
    EXPECT_EQ(s.reflections, 3);
    EXPECT_EQ(s.objectVisibility, 0);
    EXPECT_EQ(s.terrainBumpmapping, 1) << "untouched rows keep their values";
    EXPECT_TRUE(devices.empty());
}

TEST_F(DisplayTest, ADeviceRebuildKeepsThePageAndShowsItsPicture) {
    WatchedDisplay screen;
    bool checked = false;
    // The reset happens in the first frame after the click, and the page is looked at one frame
    // later, when the screen has loaded again on the new device. The flag proves that this second
    // step was reached.
    clickInTurn(screen, {[&] { return screen.pageTab(1); }}, [&](int after) {
        if (after == 1) screen.reset();
        if (after != 2) return;
        EXPECT_EQ(screen.page(), DisplayScreen::kPerformancePage);
        ASSERT_NE(screen.performancePicture(), nullptr);
        EXPECT_EQ(screen.backgroundElement()->texture(), screen.performancePicture());
        checked = true;
        screen.maxFrames = screen.frames;
    });
    EXPECT_EQ(screen.run(), 0);
    EXPECT_TRUE(checked);
    EXPECT_EQ(devices.size(), 1u) << "rebuilt once";
}

enum class Leave { BackButton, Escape };
struct LeaveCase {
    const char* name;
    Leave how;
};
void PrintTo(const LeaveCase& c, std::ostream* out) { *out << c.name; }

class DisplayLeaveTest : public DisplayTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(DisplayLeaveTest, LeavingDropsEveryChoice) {
    const app::Settings before = app::globalSettings();
    WatchedDisplay screen;
    clickInTurn(screen,
                {[&] { return screen.windowedGroup()->radioGroupMember(0); }, [&] { return screen.pageTab(1); },
                 [&] { return screen.qualityGroup(6)->radioGroupMember(0); }},
                [&](int after) {
                    // Press in the first frame after the clicks and let go in the next. As this
                    // callback never ends the run, the limit of 50 frames does so if leaving
                    // fails.
                    if (GetParam().how == Leave::Escape) {
                        holdKeys(after == 1 ? std::vector<int>{screenstest::kEscape} : std::vector<int>{});
                        return;
                    }
                    if (after == 1) pointAt(*screen.backButton());
                    keys->setMouseButton(0, after == 1);
                });
    screen.maxFrames = 50;
    EXPECT_EQ(screen.run(), 0);
    EXPECT_LT(screen.frames, 50);
    // The choice lives in the screen until OK. It is read back here to show that the unchanged
    // settings do not come from a click that missed.
    EXPECT_EQ(screen.qualityValue(6), 0) << "the choice was made";
    EXPECT_TRUE(clicked());
    EXPECT_EQ(app::globalSettings(), before);
    EXPECT_TRUE(devices.empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, DisplayLeaveTest,
                         ::testing::Values(LeaveCase{"BackButton", Leave::BackButton}, LeaveCase{"Escape", Leave::Escape}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DisplayTest, TheDeviceMaximaLimitTheirRowsOnly) {
    app::Settings& s = app::globalSettings();
    // A maximum is the highest value allowed, not a count: 0 leaves just the first box and 2
    // leaves boxes 0 to 2. The clicks below aim at boxes beyond those limits and must leave the
    // values at 0 and 1.
    s.envMappingMax = 0;
    s.reflectionsMax = 2;
    s.reflections = 1;
    WatchedDisplay screen;
    clickInTurn(screen, {[&] { return screen.pageTab(1); },
                         [&] { return screen.qualityGroup(0)->radioGroupMember(1); },
                         [&] { return screen.qualityGroup(1)->radioGroupMember(4); }});
    EXPECT_EQ(screen.run(), 0);
    const gui::RadioGroup* env = screen.qualityGroup(0);
    EXPECT_TRUE(env->radioGroupMember(0)->isVisible());
    EXPECT_FALSE(env->radioGroupMember(1)->isVisible());
    EXPECT_FALSE(env->radioGroupMember(2)->isVisible());
    EXPECT_EQ(screen.qualityValue(0), 0) << "a disabled box cannot be chosen";
    const gui::RadioGroup* reflections = screen.qualityGroup(1);
    EXPECT_TRUE(reflections->radioGroupMember(2)->isVisible());
    EXPECT_FALSE(reflections->radioGroupMember(3)->isVisible());
    EXPECT_EQ(screen.qualityValue(1), 1);
    EXPECT_TRUE(screen.qualityGroup(8)->radioGroupMember(2)->isVisible()) << "unlimited rows offer every box";
}

// ---- switching the display -----------------------------------------------------------------

TEST_F(DisplayTest, AKeptFullScreenModeIsStoredWithTheQualityChoicesAndTheScreenStaysOpen) {
    app::Settings& s = app::globalSettings();
    WatchedDisplay screen;
    // A snapshot taken as the prompt is about to open. The settings and devices change again
    // before the run ends, so these values cannot be read afterwards.
    struct DuringPrompt {
        bool active;
        bool windowed;
        std::int32_t modeIndex;
        int renderers;
    } during{};
    screen.onPrompt = [&] {
        during = {app::loopFlags().appActive, s.windowed, s.displayModeIndex, static_cast<int>(devices.size())};
    };
    clickInTurn(screen,
                {[&] { return screen.pageTab(1); }, [&] { return screen.qualityGroup(5)->radioGroupMember(1); },
                 [&] { return screen.pageTab(0); }, [&] { return screen.windowedGroup()->radioGroupMember(0); },
                 [&] { return screen.immediateGroup()->radioGroupMember(1); }, [&] { return screen.okButton(); }},
                [&](int after) {
                    // Leaves the screen running for a few frames after OK, so the reload on the
                    // new device is part of the test.
                    if (after == 3) screen.maxFrames = screen.frames;
                });
    answerNested(screen, PromptAnswer::Yes);
    EXPECT_EQ(screen.run(), 0);
    ASSERT_EQ(screen.questions.size(), 1u);
    EXPECT_EQ(screen.questions[0], "e225");
    EXPECT_EQ(screen.askedLimitMs, 7000u);
    EXPECT_EQ(screen.answers, std::vector<std::int32_t>{screens::TimedConfirmScreen::kYes});
    EXPECT_TRUE(during.active) << "the prompt runs with the program active";
    EXPECT_FALSE(during.windowed);
    EXPECT_EQ(during.modeIndex, kMode1024x768At75);
    ASSERT_EQ(during.renderers, 1);
    EXPECT_FALSE(devices[0].windowed) << "the prompt is shown on the new mode";
    EXPECT_EQ(devices[0].width, 1024u);
    EXPECT_EQ(devices[0].format, Fmt::X8R8G8B8);
    // Immediate presentation was ticked on the page, so even the trial device is made with it.
    EXPECT_EQ(devices[0].interval, gfx::presentinterval::Immediate);

    EXPECT_FALSE(s.windowed);
    EXPECT_TRUE(s.immediatePresentation);
    EXPECT_EQ(s.displayModeIndex, kMode1024x768At75);
    EXPECT_EQ(s.displayWidth, 1024);
    EXPECT_EQ(s.displayHeight, 768);
    EXPECT_EQ(s.displayFormat, DisplayScreen::kX8R8G8B8);
    EXPECT_EQ(s.displayRefreshHz, 75);
    // Row 5 was chosen on the other page. OK on the display page stores both pages when the mode
    // is kept.
    EXPECT_EQ(s.shadowDetail, 1) << "the quality choices are stored with the mode";
    EXPECT_EQ(window.style, window::kFullScreenStyle);
    ASSERT_EQ(devices.size(), 2u) << "made once for the prompt, once for the stored mode";
    EXPECT_FALSE(devices[1].windowed);
    EXPECT_EQ(host.renderer()->screenWidth(), 1024);
    EXPECT_FALSE(screen.windowedChoice()) << "the choices read again from the settings";
    ASSERT_NE(screen.okButton(), nullptr) << "loaded again on the new device";
    EXPECT_EQ(screen.okButton()->pixelWidth(), 1024);
    EXPECT_TRUE(app::loopFlags().appActive);
}

struct DeclineCase {
    const char* name;
    PromptAnswer answer;
};
void PrintTo(const DeclineCase& c, std::ostream* out) { *out << c.name; }

class DisplayDeclineTest : public DisplayTest, public ::testing::WithParamInterface<DeclineCase> {};

// Button, Escape and silence must all end the same way: the answer is no, the settings equal the
// copy taken before, and a second device brings the window back.
TEST_P(DisplayDeclineTest, AnUnconfirmedModeBringsThePreviousWindowBack) {
    const app::Settings before = app::globalSettings();
    const std::uint32_t startMs = sys::timeMs();
    WatchedDisplay screen;
    chooseFullScreenThenOk(screen);
    answerNested(screen, GetParam().answer);
    EXPECT_EQ(screen.run(), 0);
    EXPECT_EQ(screen.answers, std::vector<std::int32_t>{screens::TimedConfirmScreen::kNo});
    if (GetParam().answer == PromptAnswer::Silence) {
        EXPECT_GT(sys::elapsedMs(startMs, sys::timeMs()), 7000u) << "no answers itself only when the time is up";
    }
    EXPECT_EQ(app::globalSettings(), before) << "nothing of the trial stays in the settings";
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_FALSE(devices[0].windowed);
    EXPECT_TRUE(devices[1].windowed);
    EXPECT_EQ(window.style, app::windowedStyle());
    // 1920 x 5/6 is 1600 and 1080 x 5/6 is 900. The window thus gets the standard size, not the
    // one the fixture placed.
    EXPECT_EQ(window.outerRect().width, 1600) << "5/6 of the 1920 x 1080 screen";
    EXPECT_EQ(window.outerRect().height, 900);
    ASSERT_NE(screen.windowedGroup(), nullptr) << "loaded again";
    // The page and the settings differ on purpose here: the settings say windowed again, while the
    // box still shows full screen. After an accepted mode the choices are read from the settings
    // instead.
    EXPECT_EQ(screen.windowedGroup()->radioGroupSelected(), 0) << "the choice stays on the page for another try";
    EXPECT_TRUE(screen.okButton()->isVisible());
    EXPECT_TRUE(app::loopFlags().appActive);
    EXPECT_TRUE(screen.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Answers, DisplayDeclineTest,
                         ::testing::Values(DeclineCase{"NoButton", PromptAnswer::No},
                                           DeclineCase{"Escape", PromptAnswer::Escape},
                                           DeclineCase{"TimeRunsOut", PromptAnswer::Silence}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DisplayTest, AFullScreenDeviceThatCannotBeMadeBringsTheWindowBackWithAMessage) {
    // The failure depends on the settings saying full screen, so the window can come back only if
    // they are restored before the next device is made.
    failFullScreen = true;
    const app::Settings before = app::globalSettings();
    WatchedDisplay screen;
    chooseFullScreenThenOk(screen);
    // A yes is ready in case a prompt appears, so a question asked by mistake would be answered
    // and recorded rather than hang the test.
    answerNested(screen, PromptAnswer::Yes);
    EXPECT_EQ(screen.run(), 0);
    EXPECT_TRUE(screen.questions.empty()) << "no prompt for a mode that was never set";
    EXPECT_EQ(screen.messages, std::vector<std::string>{"e221"});
    EXPECT_EQ(app::globalSettings(), before);
    ASSERT_FALSE(devices.empty());
    // The last device is the one that counts, whatever was tried before it.
    EXPECT_TRUE(devices.back().windowed);
    EXPECT_TRUE(host.hasDevice());
    EXPECT_EQ(window.style, app::windowedStyle());
    ASSERT_NE(screen.okButton(), nullptr) << "loaded again after the message";
    EXPECT_TRUE(app::loopFlags().appActive);
    EXPECT_FALSE(app::loopFlags().quitRequested);
}

TEST_F(DisplayTest, WhenNoDeviceAtAllCanBeMadeTheProgramEndsWithTheSettingsUntouched) {
    const app::Settings before = app::globalSettings();
    WatchedDisplay screen;
    chooseFullScreenThenOk(screen);
    // A copy of the click script is kept and called from the new callback, since assigning to
    // onFrame replaces the old one.
    const auto onFrame = screen.onFrame;
    screen.onFrame = [&, onFrame](int frame) {
        // The flag is set before the click is played, so both the new mode and the way back find
        // no device.
        if (frame == 3) failEveryDevice = true;  // OK is pressed here: the switch finds no device
        onFrame(frame);
    };
    answerNested(screen, PromptAnswer::Yes);
    EXPECT_EQ(screen.run(), 0);
    // With nothing to draw on, neither a prompt nor a message can be shown, so the screen asks the
    // program to quit. The settings must still be the old ones, because they are what the next
    // start would use.
    EXPECT_TRUE(app::loopFlags().quitRequested);
    EXPECT_FALSE(host.hasDevice());
    EXPECT_TRUE(screen.questions.empty());
    EXPECT_TRUE(screen.messages.empty()) << "the host has told the player already";
    EXPECT_EQ(app::globalSettings(), before);
    EXPECT_TRUE(app::loopFlags().appActive);
}

// Starts full screen in the 800 x 600 mode, as a stored choice would.
class DisplayFullScreenTest : public DisplayTest {
protected:
    DisplayFullScreenTest() {
        app::Settings& s = app::globalSettings();
        s.windowed = false;
        s.displayModeIndex = kMode800x600At75;
        // The host reads the settings when it makes a device, so they are changed first. The list
        // is then emptied so that index 0 is the first switch made by the test.
        host.recreate();
        devices.clear();
    }
};

TEST_F(DisplayFullScreenTest, GoingBackToAWindowAsksNothingAndIsStored) {
    WatchedDisplay screen;
    clickInTurn(screen, {[&] { return screen.windowedGroup()->radioGroupMember(1); },
                         [&] { return screen.okButton(); }});
    // The answer no would undo the switch if a prompt were shown, and the windowed setting below
    // would then be false.
    answerNested(screen, PromptAnswer::No);
    EXPECT_EQ(screen.run(), 0);
    EXPECT_TRUE(screen.questions.empty());
    EXPECT_TRUE(app::globalSettings().windowed);
    ASSERT_FALSE(devices.empty());
    EXPECT_TRUE(devices.back().windowed);
    EXPECT_EQ(window.style, app::windowedStyle());
    EXPECT_EQ(window.outerRect().width, 1600);
}

TEST_F(DisplayFullScreenTest, ADeclinedModeReturnsToThePreviousFullScreenMode) {
    const app::Settings before = app::globalSettings();
    WatchedDisplay screen;
    // The desktop's 1024 x 768 is preselected; full screen already is.
    clickInTurn(screen, {[&] { return screen.okButton(); }});
    answerNested(screen, PromptAnswer::Silence);
    EXPECT_EQ(screen.run(), 0);
    ASSERT_EQ(screen.questions.size(), 1u);
    EXPECT_EQ(app::globalSettings(), before);
    // The first device is the trial and the second the return. The return goes to the mode that
    // was stored before, not to a window as in the declined cases above.
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].width, 1024u);
    EXPECT_FALSE(devices[1].windowed);
    EXPECT_EQ(devices[1].width, 800u) << "the previous mode";
    EXPECT_EQ(window.style, window::kFullScreenStyle);
}

}  // namespace
