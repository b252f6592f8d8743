// The options menu of the real program under a private X server, logged in against the
// service's stand-in: the main menu's options button opens it, and a player goes through
// its four screens. On the controller screen the keyboard's throttle bar fills while the
// throttle key is held; on the key screen a clicked row takes the pressed key; on the sound
// screen a dragged volume is kept by OK; the display screen is left with Escape; a click
// quicker than a frame leaves the menu. After quitting, the settings file holds the new
// binding and volume.

// Before X11's headers, whose macros (None) would break the service client's names.
#include "tests/service/service_fixture.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "app/settings.h"
#include "app/settings_storage.h"
#include "platform/d3dx/image.h"
#include "platform/registry/store.h"
#include "tests/e2e/program_tree.h"
#include "tests/e2e/screen_areas.h"
#include "tests/e2e/x_session.h"
#include "tests/support/temp_folder.h"

namespace {

using e2e::Area;
using e2e::kH;
using e2e::kLogin;
using e2e::kPassword;
using e2e::kUserName;
using e2e::kW;

using e2e::Grab;
using e2e::kExitMs;
using e2e::kStartMs;
using e2e::readText;
using e2e::saveScreenshot;

constexpr int kScreenMs = 30000;

// Where the screens put what the player clicks.
constexpr Area kMenuOptions{0.723f, 0.34f, 0.057f, 0.07f};
constexpr Area kMenuQuit{0.723f, 0.59f, 0.057f, 0.07f};
constexpr Area kOptionsController{0.264f, 0.345f, 0.16f, 0.064f};
constexpr Area kOptionsKeys{0.264f, 0.428f, 0.16f, 0.064f};
constexpr Area kOptionsDisplay{0.576f, 0.345f, 0.16f, 0.064f};
constexpr Area kOptionsSound{0.576f, 0.428f, 0.16f, 0.064f};
constexpr Area kOptionsBack{0.419f, 0.554f, 0.16f, 0.064f};
constexpr Area kControllerOk{0.842f, 0.71f, 0.123f, 0.04f};
// Row 8, "Reset Aircraft" (R), heads the second column; row 9's label stands below it.
constexpr Area kResetBinding{0.56f, 0.27f, 0.14f, 0.03f};
constexpr Area kFireLabel{0.71f, 0.305f, 0.2f, 0.03f};
constexpr Area kKeysOk{0.7f, 0.72f, 0.16f, 0.06f};
constexpr Area kEngineSlider{0.447f, 0.421f, 0.235f, 0.035f};
constexpr Area kSoundOk{0.511f, 0.578f, 0.117f, 0.05f};
// What only each screen's picture shows where no widget covers it: the titles the pictures
// carry, and the moon of the key screen's night sky (its title is drawn by the screen).
constexpr Area kMenuMark{0.35f, 0.09f, 0.3f, 0.08f};
constexpr Area kOptionsMark{0.43f, 0.24f, 0.14f, 0.045f};
constexpr Area kControllerMark{0.35f, 0.195f, 0.3f, 0.045f};
constexpr Area kKeysMark{0.82f, 0.135f, 0.045f, 0.07f};
constexpr Area kDisplayMark{0.42f, 0.15f, 0.16f, 0.045f};
constexpr Area kSoundMark{0.445f, 0.3f, 0.11f, 0.045f};

constexpr int kResetAction = 8;
constexpr int kHomeScanCode = 199;

struct Colour {
    double r = 0;
    double g = 0;
    double b = 0;
};

Colour meanOf(const std::vector<std::uint32_t>& pixels, int width, int height, const Area& a) {
    const int x0 = static_cast<int>(a.x * static_cast<float>(width));
    const int x1 = std::max(x0 + 1, static_cast<int>((a.x + a.width) * static_cast<float>(width)));
    const int y0 = static_cast<int>(a.y * static_cast<float>(height));
    const int y1 = std::max(y0 + 1, static_cast<int>((a.y + a.height) * static_cast<float>(height)));
    Colour sum;
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                           static_cast<std::size_t>(x)];
            sum.r += (p >> 16) & 0xFF;
            sum.g += (p >> 8) & 0xFF;
            sum.b += p & 0xFF;
            ++n;
        }
    }
    return n == 0 ? Colour{} : Colour{sum.r / n, sum.g / n, sum.b / n};
}

bool near(const Colour& a, const Colour& b, double tolerance) {
    return std::abs(a.r - b.r) < tolerance && std::abs(a.g - b.g) < tolerance && std::abs(a.b - b.b) < tolerance;
}

// Pixels of a pixel rectangle of the grab that `match` picks.
template <class Match>
int countIn(const Grab& g, int x0, int y0, int x1, int y1, Match match) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(g.height, y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(g.width, x1); ++x) {
            const std::uint32_t p = g.pixels[static_cast<std::size_t>(y * g.width + x)];
            n += match((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) ? 1 : 0;
        }
    }
    return n;
}

// The near-white pixels of text.
int inkIn(const Grab& g, const Area& a) {
    return countIn(g, static_cast<int>(a.x * kW), static_cast<int>(a.y * kH), static_cast<int>((a.x + a.width) * kW),
                   static_cast<int>((a.y + a.height) * kH),
                   [](unsigned r, unsigned gr, unsigned b) { return r > 200 && gr > 200 && b > 200; });
}

// The upper part of axis a's live bar, which only a value above the middle fills: the bar
// stands from 0.543 to 0.66 of the height, 0.02 of the width wide, at x 0.303 + 0.0627 a.
int blueInUpperBar(const Grab& g, int axis) {
    const int left = g.width * (3030 + 627 * axis) / 10000;
    const int width = 20 * g.width / 1000;
    const int top = 543 * g.height / 1000 + 2;
    const int middle = static_cast<int>(543.0 * g.height / 1000 + 0.117 * g.height * 0.5) - 2;
    return countIn(g, left, top, left + width, middle,
                   [](unsigned r, unsigned gr, unsigned b) { return b > 200 && r < 40 && gr < 40; });
}

d3dx::ArgbImage picture(const std::string& name) {
    const std::string bytes = readText((e2e::dataFolder() / "pics" / name).string());
    d3dx::ArgbImage image;
    EXPECT_EQ(d3dx::decodeImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), image),
              S_OK)
        << name;
    return image;
}

class OptionsEndToEnd : public ::testing::Test {
protected:
    OptionsEndToEnd() : x(1024, 768) {}

    void SetUp() override {
        ASSERT_TRUE(x.ok()) << "Xvfb did not start";
        service = std::make_unique<servicetest::ServiceProcess>(work.path());
        ASSERT_TRUE(service->start()) << readText(service->logPath().string());
        app::Settings s;
        s.firstUse = false;  // no first-use question about a joystick: a real box would wait
        s.serviceHost = "127.0.0.1:" + std::to_string(service->port());
        ASSERT_TRUE(app::saveSettings(s, *registry::FileStore::open(tree.settingsFolder())));
        stored = s;
    }

    void startProgram() {
        program = std::make_unique<e2e::Child>(tree.program(), tree.folder(), tree.environment(x.name()), tree.log());
        ASSERT_TRUE(program->started());
        const std::optional<Window> found = x.findWindow(e2e::windowTitle(), kStartMs);
        ASSERT_TRUE(found) << readText(tree.log());
        window = *found;
        const std::optional<Grab> shown = e2e::waitForDrawnScreen(x, window, kW, kH);
        ASSERT_TRUE(shown && shown->width == kW) << readText(tree.log());
    }

    void moveTo(const Area& a, float across = 0.5f) {
        x.movePointer(window, static_cast<int>((a.x + a.width * across) * kW), static_cast<int>((a.y + a.height / 2) * kH));
    }
    // Clicks the area's middle, then leaves the pointer where no widget is, so none is hovered.
    void clickAndLeave(const Area& a) {
        x.click(window, static_cast<int>((a.x + a.width / 2) * kW), static_cast<int>((a.y + a.height / 2) * kH));
        x.movePointer(window, kW / 2, kH - 5);
    }
    void typeInto(const Area& field, const std::string& text) {
        x.click(window, static_cast<int>((field.x + field.width / 2) * kW),
                static_cast<int>((field.y + field.height / 2) * kH));
        x.type(window, text);
    }

    template <class Shows>
    std::optional<Grab> waitUntil(Shows shows, int timeoutMs = kScreenMs) {
        std::optional<Grab> last;
        const bool seen = e2e::waitFor(
            [&] {
                last = x.grab(window);
                return last && last->width == kW && last->height == kH && shows(*last);
            },
            timeoutMs);
        return seen ? last : std::nullopt;
    }

    struct Screen {
        d3dx::ArgbImage picture;
        Area mark;
    };

    // The screen whose picture's mark stands in the window as painted.
    std::optional<Grab> waitForScreen(const Screen& screen, int timeoutMs = kScreenMs) {
        const Colour painted = meanOf(screen.picture.pixels, screen.picture.width, screen.picture.height, screen.mark);
        return waitUntil(
            [&](const Grab& g) { return near(meanOf(g.pixels, g.width, g.height, screen.mark), painted, 12.0); },
            timeoutMs);
    }

    std::string logs() const { return readText(tree.log()) + readText(service->logPath().string()); }

    e2e::XSession x;
    e2e::ProgramTree tree;
    testsupport::TempFolder work;
    std::unique_ptr<servicetest::ServiceProcess> service;
    std::unique_ptr<e2e::Child> program;
    Window window = 0;
    app::Settings stored;
};

TEST_F(OptionsEndToEnd, ThePlayerGoesThroughTheFourScreensAndWhatHeSetsIsKept) {
    const Screen menu{picture("mainscreen.jpg"), kMenuMark};
    const Screen options{picture("optionsscreen.jpg"), kOptionsMark};
    const Screen controller{picture("controllerscreen.jpg"), kControllerMark};
    const Screen keys{picture("blankscreen.jpg"), kKeysMark};
    const Screen display{picture("resolutionScreen.jpg"), kDisplayMark};
    const Screen sound{picture("soundscreen.jpg"), kSoundMark};
    // Each mark tells its screen from every other one.
    const Screen* all[] = {&menu, &options, &controller, &keys, &display, &sound};
    for (const Screen* a : all) {
        for (const Screen* b : all) {
            if (a == b) continue;
            ASSERT_FALSE(near(meanOf(a->picture.pixels, a->picture.width, a->picture.height, a->mark),
                              meanOf(b->picture.pixels, b->picture.width, b->picture.height, a->mark), 12.0))
                << "a mark that two screens share";
        }
    }

    startProgram();
    typeInto(kUserName, "optionspilot");
    typeInto(kPassword, "secret12");
    clickAndLeave(kLogin);
    ASSERT_TRUE(waitForScreen(menu, kStartMs)) << logs();

    clickAndLeave(kMenuOptions);
    const std::optional<Grab> optionsShown = waitForScreen(options);
    ASSERT_TRUE(optionsShown) << logs();
    saveScreenshot(*optionsShown, "e2e_options.png");

    // The controller screen on the keyboard: every bar stands at the middle until the
    // throttle key (U) is held, which fills the throttle channel's bar (axis 1).
    clickAndLeave(kOptionsController);
    const std::optional<Grab> controllerShown = waitForScreen(controller);
    ASSERT_TRUE(controllerShown) << logs();
    for (int axis = 0; axis < 8; ++axis) EXPECT_LT(blueInUpperBar(*controllerShown, axis), 5) << "axis " << axis;
    x.focus(window);
    x.holdKey(XK_u, true);
    const std::optional<Grab> throttle = waitUntil([](const Grab& g) { return blueInUpperBar(g, 1) > 50; });
    x.holdKey(XK_u, false);
    ASSERT_TRUE(throttle) << "the throttle bar fills while its key is held";
    saveScreenshot(*throttle, "e2e_controller_throttle.png");
    for (int axis = 0; axis < 8; ++axis) {
        if (axis != 1) {
            EXPECT_LT(blueInUpperBar(*throttle, axis), 5) << "axis " << axis;
        }
    }
    EXPECT_TRUE(waitUntil([](const Grab& g) { return blueInUpperBar(g, 1) < 5; })) << "and falls back when let go";
    clickAndLeave(kControllerOk);
    ASSERT_TRUE(waitForScreen(options)) << logs();

    // The key screen: a click on "Reset Aircraft" waits for a key; Home is taken and named.
    clickAndLeave(kOptionsKeys);
    const std::optional<Grab> keysShown = waitForScreen(keys);
    ASSERT_TRUE(keysShown) << logs();
    saveScreenshot(*keysShown, "e2e_keys.png");
    const int oneLetter = inkIn(*keysShown, kResetBinding);
    const int fireLabel = inkIn(*keysShown, kFireLabel);
    ASSERT_GT(oneLetter, 0) << "R";
    ASSERT_GT(fireLabel, 0) << "- Fire Cannon";
    clickAndLeave(kResetBinding);
    // While it waits, the other rows' labels are greyed.
    ASSERT_TRUE(waitUntil([&](const Grab& g) { return inkIn(g, kFireLabel) < fireLabel / 4; })) << logs();
    x.pressKey(XK_Home);
    const std::optional<Grab> bound = waitUntil([&](const Grab& g) {
        return inkIn(g, kFireLabel) == fireLabel && inkIn(g, kResetBinding) > oneLetter * 2;
    });
    ASSERT_TRUE(bound) << "the row shows \"Home\" and the others are white again";
    saveScreenshot(*bound, "e2e_keys_bound.png");
    clickAndLeave(kKeysOk);
    ASSERT_TRUE(waitForScreen(options)) << logs();

    clickAndLeave(kOptionsDisplay);
    const std::optional<Grab> displayShown = waitForScreen(display);
    ASSERT_TRUE(displayShown) << logs();
    saveScreenshot(*displayShown, "e2e_display.png");
    x.pressKey(XK_Escape);
    ASSERT_TRUE(waitForScreen(options)) << logs();

    // The sound screen: the engine volume (75..100) dragged to a fifth of its slider.
    clickAndLeave(kOptionsSound);
    const std::optional<Grab> soundShown = waitForScreen(sound);
    ASSERT_TRUE(soundShown) << logs();
    saveScreenshot(*soundShown, "e2e_sound.png");
    x.focus(window);
    moveTo(kEngineSlider, 0.7f);
    x.holdButton(true);
    moveTo(kEngineSlider, 0.45f);
    moveTo(kEngineSlider, 0.2f);
    x.holdButton(false);
    x.movePointer(window, kW / 2, kH - 5);
    saveScreenshot(x.grab(window).value_or(Grab{}), "e2e_sound_dragged.png");
    clickAndLeave(kSoundOk);
    ASSERT_TRUE(waitForScreen(options)) << logs();

    // A click quicker than a frame, press and release read in one frame, still counts.
    x.quickClick(window, static_cast<int>((kOptionsBack.x + kOptionsBack.width / 2) * kW),
                 static_cast<int>((kOptionsBack.y + kOptionsBack.height / 2) * kH));
    ASSERT_TRUE(waitForScreen(menu)) << "the quick click on Back was lost";
    clickAndLeave(kMenuQuit);
    ASSERT_EQ(program->waitExit(kExitMs), std::optional<int>(0)) << readText(tree.log());

    app::Settings saved;
    ASSERT_TRUE(app::loadSettings(saved, *registry::FileStore::open(tree.settingsFolder())));
    EXPECT_EQ(saved.keyBindings[kResetAction].kind, app::kBindKey);
    EXPECT_EQ(saved.keyBindings[kResetAction].code, kHomeScanCode);
    for (int action = 0; action < app::kActionCount; ++action) {
        if (action == kResetAction) continue;
        EXPECT_EQ(saved.keyBindings[static_cast<std::size_t>(action)].code,
                  stored.keyBindings[static_cast<std::size_t>(action)].code)
            << "action " << action;
    }
    // 75 + 25 x 0.2, give or take the pixel the pointer lands on.
    EXPECT_NEAR(saved.engineVolume, 80, 1);
    EXPECT_EQ(saved.soundFxVolume, stored.soundFxVolume);
    EXPECT_EQ(saved.musicVolume, stored.musicVolume);
    EXPECT_EQ(saved.singlePilot.controller, 0) << "the keyboard";
}

}  // namespace
