// The aircraft choice of the real program under a private X server: logged in against the
// service's stand-in as a pilot who holds the award that unlocks the generated aircraft,
// the main menu's instant match opens the choice, whose preview turns inside its rectangle
// while nothing else on the screen moves; OK takes the aircraft to the waiting room and
// keeps it as the "Aircraft" setting, and Escape leads back to the menu.

// Before X11's headers, whose macros (None) would break the service client's names.
#include "tests/service/service_fixture.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/settings.h"
#include "app/settings_storage.h"
#include "engine/sys/dir_listing.h"
#include "engine/sys/names.h"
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

constexpr Area kInstantMatchButton{0.473f, 0.296f, 0.057f, 0.07f};
constexpr Area kMenuTitle{0.35f, 0.09f, 0.3f, 0.08f};
constexpr Area kPreview{0.25f, 0.22f, 0.55f, 0.4f};
// Parts of the choice's picture that no widget covers: above the preview and below the
// thumbnails.
constexpr Area kSelectSky{0.05f, 0.03f, 0.9f, 0.15f};
constexpr Area kSelectGround{0.05f, 0.86f, 0.9f, 0.1f};

// The pilot holds medals 20 to 27, which unlock every aircraft an award locks.
constexpr const char* kMedals = "0000000000000000000011111111";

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

// The aircraft the choice offers, in list order: those whose model file's head (a word and
// three integers) ends in category 1.
std::vector<std::string> offeredAircraft(const std::vector<std::string>& names) {
    std::vector<std::string> offered;
    for (const std::string& name : names) {
        std::istringstream head(readText((e2e::dataFolder() / "models" / name / (name + ".qxm")).string()));
        std::string word;
        int kind = 0;
        int value = 0;
        int category = 0;
        if (head >> word >> kind >> value >> category && category == 1) offered.push_back(name);
    }
    return offered;
}

d3dx::ArgbImage picture(const std::string& name) {
    const std::string bytes = readText((e2e::dataFolder() / "pics" / name).string());
    d3dx::ArgbImage image;
    EXPECT_EQ(d3dx::decodeImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), image),
              S_OK)
        << name;
    return image;
}

// The areas stand over the grab as the picture paints them.
bool shows(const Grab& g, const d3dx::ArgbImage& backdrop, std::initializer_list<Area> areas) {
    return std::all_of(areas.begin(), areas.end(), [&](const Area& a) {
        return near(meanOf(g.pixels, g.width, g.height, a), meanOf(backdrop.pixels, backdrop.width, backdrop.height, a),
                    12.0);
    });
}

class AircraftSelectEndToEnd : public ::testing::Test {
protected:
    AircraftSelectEndToEnd() : x(1024, 768) {}

    void SetUp() override {
        ASSERT_TRUE(x.ok()) << "Xvfb did not start";
        const std::string seed = std::string("pilot flyer77 password7 games=5 wins=1 points=100 medals=") + kMedals + "\n";
        service = std::make_unique<servicetest::ServiceProcess>(
            work.path(), std::vector<std::string>{"--seed", work.write("seed.txt", seed).string()});
        ASSERT_TRUE(service->start()) << readText(service->logPath().string());
        app::Settings s;
        s.firstUse = false;  // no first-use question about a joystick: a real box would wait
        s.serviceHost = "127.0.0.1:" + std::to_string(service->port());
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

    // Clicks the area, then leaves the pointer where no widget is, so none is drawn hovered.
    void clickAndLeave(const Area& a) {
        x.click(window, static_cast<int>((a.x + a.width / 2) * kW), static_cast<int>((a.y + a.height / 2) * kH));
        x.movePointer(window, kW / 2, kH - 4);
    }
    void typeInto(const Area& field, const std::string& text) {
        x.click(window, static_cast<int>((field.x + field.width / 2) * kW),
                static_cast<int>((field.y + field.height / 2) * kH));
        x.type(window, text);
    }

    template <class Shows>
    std::optional<Grab> waitUntil(Shows showsIt, int timeoutMs = kStartMs) {
        std::optional<Grab> last;
        const bool seen = e2e::waitFor(
            [&] {
                last = x.grab(window);
                return last && last->width == kW && last->height == kH && showsIt(*last);
            },
            timeoutMs);
        // What it showed instead, for the person reading the failure.
        if (!seen && last) saveScreenshot(*last, "e2e_aircraft_select_unexpected.png");
        return seen ? last : std::nullopt;
    }

    std::string logs() const { return readText(tree.log()) + readText(service->logPath().string()); }

    e2e::XSession x;
    e2e::ProgramTree tree;
    testsupport::TempFolder work;
    std::unique_ptr<servicetest::ServiceProcess> service;
    std::unique_ptr<e2e::Child> program;
    Window window = 0;
};

TEST_F(AircraftSelectEndToEnd, TheInstantMatchOpensTheChoiceWhosePreviewTurnsAndOkKeepsTheAircraft) {
    startProgram();
    typeInto(kUserName, "flyer77");
    typeInto(kPassword, "password7");
    clickAndLeave(kLogin);
    const d3dx::ArgbImage menu = picture("mainscreen.jpg");
    ASSERT_TRUE(waitUntil([&](const Grab& g) { return shows(g, menu, {kMenuTitle}); })) << logs();

    clickAndLeave(kInstantMatchButton);
    const d3dx::ArgbImage backdrop = picture("selectscreen.jpg");
    const std::optional<Grab> opened =
        waitUntil([&](const Grab& g) { return shows(g, backdrop, {kSelectSky, kSelectGround}); }, 60000);
    ASSERT_TRUE(opened) << logs();
    // The rating bars settle within 1.43 s of the aircraft's info; after that only the
    // turntable moves. Two grabs 2 s apart then differ inside the preview and nowhere else.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    const std::optional<Grab> first = x.grab(window);
    ASSERT_TRUE(first && first->width == kW);
    saveScreenshot(*first, "e2e_aircraft_select.png");
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    const std::optional<Grab> later = x.grab(window);
    ASSERT_TRUE(later && later->width == kW);
    saveScreenshot(*later, "e2e_aircraft_select_2s_later.png");
    const int left = static_cast<int>(kPreview.x * kW);
    const int top = static_cast<int>(kPreview.y * kH);
    const int right = static_cast<int>((kPreview.x + kPreview.width) * kW);
    const int bottom = static_cast<int>((kPreview.y + kPreview.height) * kH);
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < kH; ++y) {
        for (int px = 0; px < kW; ++px) {
            const std::size_t i = static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(px);
            if (first->pixels[i] == later->pixels[i]) continue;
            ++(px >= left && px < right && y >= top && y < bottom ? inside : outside);
        }
    }
    EXPECT_GT(inside, 200) << "the preview turns";
    EXPECT_EQ(outside, 0) << "nothing outside the preview moves";

    // One step on, then OK: the waiting room of the instant match, on its own picture. The
    // choice opened on the first aircraft (the setting's default lies outside the list),
    // or on the first offered one when the first is not offered.
    std::vector<std::string> names = sys::listSubfolders(e2e::dataFolder() / "models");
    sys::sortNames(names);
    const std::vector<std::string> offered = offeredAircraft(names);
    ASSERT_FALSE(offered.empty());
    const int from = std::max(0, sys::findName(offered, names[0]));
    const int expected = sys::findName(names, offered[static_cast<std::size_t>(from + 1) % offered.size()]);
    x.pressKey(XK_Right);
    x.pressKey(XK_Return);
    const d3dx::ArgbImage room = picture("blankscreen.jpg");
    ASSERT_TRUE(waitUntil([&](const Grab& g) { return shows(g, room, {kSelectSky, kSelectGround}); }, 60000))
        << logs();
    x.pressKey(XK_Escape);
    ASSERT_TRUE(waitUntil([&](const Grab& g) { return shows(g, menu, {kMenuTitle}); }, 60000)) << logs();
    x.requestClose(window);
    EXPECT_EQ(program->waitExit(kExitMs), std::optional<int>(0)) << readText(tree.log());

    app::Settings saved;
    ASSERT_TRUE(app::loadSettings(saved, *registry::FileStore::open(tree.settingsFolder())));
    EXPECT_EQ(saved.singlePilot.aircraft, expected) << "the chosen aircraft is kept";
}

}  // namespace
