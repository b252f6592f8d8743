// The real program under a private X server reaches a match: logged in against the
// service's stand-in as a pilot whose awards unlock the generated aircraft, the main menu's
// instant match opens the aircraft choice and then the waiting room, which the stand-in
// pairs as the host of an empty star; after the wait the host plays on its own
// with computer pilots in the other places, on the generated "Mars" with the generated
// "Cessna". The intro draws the landscape from above; Escape and Q leave the match, and
// the waiting room hands back to the main menu.

// Before X11's headers, whose macros (None) would break the service client's names.
#include "tests/service/service_fixture.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>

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

namespace fs = std::filesystem;
using e2e::Grab;
using e2e::kExitMs;
using e2e::kStartMs;
using e2e::readText;
using e2e::saveScreenshot;

// The host waits 40 s for clients before it starts alone.
constexpr int kMatchStartMs = 150000;

constexpr Area kInstantMatch{0.473f, 0.296f, 0.057f, 0.07f};
constexpr Area kMenuTitle{0.35f, 0.09f, 0.3f, 0.08f};
constexpr Area kWholeScreen{0.0f, 0.0f, 1.0f, 1.0f};
// The aircraft choice's picture shows above and below its panels.
constexpr Area kSelectSky{0.05f, 0.03f, 0.9f, 0.15f};
constexpr Area kSelectGround{0.05f, 0.86f, 0.9f, 0.1f};

struct Colour {
    double r = 0;
    double g = 0;
    double b = 0;
};

template <class Image>
Colour meanOf(const Image& image, const Area& a) {
    const int x0 = static_cast<int>(a.x * static_cast<float>(image.width));
    const int x1 = static_cast<int>((a.x + a.width) * static_cast<float>(image.width));
    const int y0 = static_cast<int>(a.y * static_cast<float>(image.height));
    const int y1 = static_cast<int>((a.y + a.height) * static_cast<float>(image.height));
    Colour sum;
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const std::uint32_t p = image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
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

d3dx::ArgbImage picture(const std::string& name) {
    const std::string bytes = readText((e2e::dataFolder() / "pics" / name).string());
    d3dx::ArgbImage image;
    EXPECT_EQ(d3dx::decodeImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), image),
              S_OK)
        << name;
    return image;
}

// Colours of the grab in steps of 16 per channel, every 4th pixel.
int coarseColours(const Grab& g) {
    std::set<std::uint32_t> seen;
    for (std::size_t i = 0; i < g.pixels.size(); i += 4) seen.insert(g.pixels[i] & 0xF0F0F0u);
    return static_cast<int>(seen.size());
}

class MatchEndToEnd : public ::testing::Test {
protected:
    MatchEndToEnd() : x(1024, 768) {}

    void SetUp() override {
        ASSERT_TRUE(x.ok()) << "Xvfb did not start";
        // The pilot holds medals 20 to 27, which unlock every aircraft an award locks.
        const std::string seed = "pilot matchpilot flying12 games=5 wins=1 points=100 "
                                 "medals=0000000000000000000011111111\n";
        service = std::make_unique<servicetest::ServiceProcess>(
            work.path(), std::vector<std::string>{"--seed", work.write("seed.txt", seed).string()});
        ASSERT_TRUE(service->start()) << readText(service->logPath().string());
        app::Settings s;
        s.firstUse = false;  // no first-use question about a joystick: a real box would wait
        s.serviceHost = "127.0.0.1:" + std::to_string(service->port());
        s.singlePilot.aircraft = 0;  // the first of the sorted aircraft
        ASSERT_TRUE(app::saveSettings(s, *registry::FileStore::open(tree.settingsFolder())));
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

    void click(const Area& a) {
        x.click(window, static_cast<int>((a.x + a.width / 2) * kW), static_cast<int>((a.y + a.height / 2) * kH));
    }
    void clickAndLeave(const Area& a) {
        click(a);
        x.movePointer(window, kW / 2, kH - 10);
    }
    void typeInto(const Area& field, const std::string& text) {
        click(field);
        x.type(window, text);
    }

    template <class Shows>
    std::optional<Grab> waitUntil(Shows shows, int timeoutMs = kStartMs) {
        std::optional<Grab> last;
        const bool seen = e2e::waitFor(
            [&] {
                last = x.grab(window);
                return last && last->width == kW && last->height == kH && shows(*last);
            },
            timeoutMs);
        return seen ? last : std::nullopt;
    }

    std::string logs() const {
        return readText(tree.log()) + readText(tree.logFile()) + readText(service->logPath().string());
    }

    e2e::XSession x;
    e2e::ProgramTree tree;
    testsupport::TempFolder work;
    std::unique_ptr<servicetest::ServiceProcess> service;
    std::unique_ptr<e2e::Child> program;
    Window window = 0;
};

TEST_F(MatchEndToEnd, TheInstantMatchStartsAMatchThatQLeavesBackToTheMenu) {
    startProgram();
    typeInto(kUserName, "matchpilot");
    typeInto(kPassword, "flying12");
    clickAndLeave(kLogin);
    const d3dx::ArgbImage menu = picture("mainscreen.jpg");
    const auto showsMenu = [&](const Grab& g) { return near(meanOf(g, kMenuTitle), meanOf(menu, kMenuTitle), 12.0); };
    ASSERT_TRUE(waitUntil(showsMenu)) << logs();

    clickAndLeave(kInstantMatch);
    // The aircraft choice comes first; Return takes the aircraft it shows.
    const d3dx::ArgbImage select = picture("selectscreen.jpg");
    ASSERT_TRUE(waitUntil(
        [&](const Grab& g) {
            return near(meanOf(g, kSelectSky), meanOf(select, kSelectSky), 12.0) &&
                   near(meanOf(g, kSelectGround), meanOf(select, kSelectGround), 12.0);
        },
        60000))
        << logs();
    x.pressKey(XK_Return);
    const d3dx::ArgbImage room = picture("blankscreen.jpg");
    ASSERT_TRUE(e2e::waitFor([&] { return readText(tree.logFile()).find("the match on Mars starts") != std::string::npos; },
                             kMatchStartMs))
        << logs();
    // The intro: the landscape from high above, in many colours, neither the waiting room's
    // picture nor the menu's.
    const std::optional<Grab> intro = waitUntil(
        [&](const Grab& g) {
            return coarseColours(g) > 40 && !near(meanOf(g, kWholeScreen), meanOf(room, kWholeScreen), 8.0) &&
                   !showsMenu(g);
        },
        60000);
    ASSERT_TRUE(intro) << logs();
    saveScreenshot(*intro, "e2e_match_intro.png");
    // The host's own slot; the people counted are those who joined on the game port.
    EXPECT_NE(readText(tree.logFile()).find("6 players"), std::string::npos) << logs();
    EXPECT_NE(readText(tree.logFile()).find("own slot 0"), std::string::npos) << logs();

    // Some seconds into the flight; the log names no failure of the match.
    std::this_thread::sleep_for(std::chrono::seconds(15));
    const std::optional<Grab> flying = x.grab(window);
    ASSERT_TRUE(flying);
    saveScreenshot(*flying, "e2e_match_flying.png");
    EXPECT_GT(coarseColours(*flying), 40);
    EXPECT_EQ(readText(tree.logFile()).find("[match] error"), std::string::npos) << logs();

    x.pressKey(XK_Escape);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    x.pressKey(XK_q);
    ASSERT_TRUE(waitUntil(showsMenu, 60000)) << logs();
    EXPECT_TRUE(program->running());
    x.requestClose(window);
    EXPECT_EQ(program->waitExit(kExitMs), std::optional<int>(0)) << logs();
}

}  // namespace
