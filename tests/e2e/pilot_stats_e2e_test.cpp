// The pilot statistics screen of the real program under a private X server: logged in
// against the service's stand-in seeded with the pilot's career, the main menu opens the
// statistics, which show the world ranking, the rank, the points and the seeded medals
// bright; a click on the avatar runs the desktop's chooser (a stand-in "zenity" first on
// the PATH, answering with a prepared picture) and the picture becomes the avatar, kept
// as a 64 x 64 "avatar.qxi" in the settings folder.

// Before X11's headers, whose macros (None) would break the service client's names.
#include "tests/service/service_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <X11/keysym.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/settings.h"
#include "app/settings_storage.h"
#include "engine/image/qxi_format.h"
#include "platform/d3dx/image.h"
#include "platform/d3dx/image_encode.h"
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

constexpr Area kStatisticsButton{0.098f, 0.671f, 0.057f, 0.07f};
constexpr Area kMenuTitle{0.35f, 0.09f, 0.3f, 0.08f};
constexpr Area kStatsTitle{0.35f, 0.17f, 0.3f, 0.06f};
constexpr Area kAvatar{0.045f, 0.332f, 0.063f, 0.088f};
// The first value labels: world ranking, rank name, points.
constexpr Area kRankingValue{0.17f, 0.506f, 0.1f, 0.025f};
constexpr Area kRankValue{0.17f, 0.531f, 0.1f, 0.025f};
constexpr Area kPointsValue{0.17f, 0.556f, 0.1f, 0.025f};

// The pilot's career as the stand-in keeps it: medals 0, 5, 14 and 27. Eleven pilots with
// more points stand above, so the world ranking is 12. The login recomputes the points:
// 40 games + 10 x 10 wins + 10 + 10 + 100 + 30 for the medals = 290, "Flying Officer".
constexpr const char* kMedals = "1000010000000010000000000001";
constexpr int kSeededMedals[] = {0, 5, 14, 27};
constexpr int kUnwonMedals[] = {1, 6, 13, 20, 26};

// A medal element's place, and the lit upper part of its disc inside it.
Area medalDisc(int medal) {
    const int row = medal < 20 ? medal / 5 : 4;
    const int column = medal < 20 ? medal % 5 : medal - 20;
    constexpr float kRowY[] = {0.408f, 0.475f, 0.542f, 0.608f, 0.676f};
    const float x = 0.54f + 0.044f * static_cast<float>(column);
    const float y = kRowY[row];
    return {x + 0.042f * 26.0f / 64.0f, y + 0.056f * 26.5f / 64.0f, 0.042f * 12.0f / 64.0f, 0.056f * 3.5f / 64.0f};
}

struct Colour {
    double r = 0;
    double g = 0;
    double b = 0;
    [[nodiscard]] double luminance() const { return 0.3 * r + 0.59 * g + 0.11 * b; }
};

// The mean colour of an area of an image of any size.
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
Colour meanOf(const Grab& g, const Area& a) { return meanOf(g.pixels, g.width, g.height, a); }
Colour meanOf(const d3dx::ArgbImage& image, const Area& a) { return meanOf(image.pixels, image.width, image.height, a); }

bool near(const Colour& a, const Colour& b, double tolerance) {
    return std::abs(a.r - b.r) < tolerance && std::abs(a.g - b.g) < tolerance && std::abs(a.b - b.b) < tolerance;
}

// The near-white pixels of text drawn over the picture.
int textPixelsIn(const Grab& g, const Area& a) {
    int n = 0;
    for (int y = static_cast<int>(a.y * kH); y < static_cast<int>((a.y + a.height) * kH); ++y) {
        for (int x = static_cast<int>(a.x * kW); x < static_cast<int>((a.x + a.width) * kW); ++x) {
            const std::uint32_t p = g.pixels[static_cast<std::size_t>(y * g.width + x)];
            n += ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200 ? 1 : 0;
        }
    }
    return n;
}

d3dx::ArgbImage picture(const std::string& name) {
    const std::string bytes = readText((e2e::dataFolder() / "pics" / name).string());
    d3dx::ArgbImage image;
    EXPECT_EQ(d3dx::decodeImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), image),
              S_OK)
        << name;
    return image;
}

constexpr std::uint32_t kPickedColour = 0xFFE020C0u;

class PilotStatsEndToEnd : public ::testing::Test {
protected:
    PilotStatsEndToEnd() : x(1024, 768) {}

    void SetUp() override {
        ASSERT_TRUE(x.ok()) << "Xvfb did not start";
        std::string seed;
        for (int i = 1; i <= 11; ++i) seed += "pilot rival" + std::to_string(i) + " pass" + std::to_string(i) + " points=5000\n";
        seed += std::string("pilot acepilot password7 games=40 wins=10 lastPlaces=3 shots=300 kills=100 points=290 "
                            "bestAccuracy=4000 medals=") + kMedals + "\n";
        service = std::make_unique<servicetest::ServiceProcess>(
            work.path(), std::vector<std::string>{"--seed", work.write("seed.txt", seed).string()});
        ASSERT_TRUE(service->start()) << readText(service->logPath().string());

        app::Settings s;
        s.firstUse = false;  // no first-use question about a joystick: a real box would wait
        s.serviceHost = "127.0.0.1:" + std::to_string(service->port());
        ASSERT_TRUE(app::saveSettings(s, *registry::FileStore::open(tree.settingsFolder())));

        // The picture the chooser answers with; its name holds a blank and an apostrophe.
        pickedPicture = work.path() / "my pilot's face.png";
        const std::vector<std::uint8_t> png = d3dx::encodePng(d3dx::ArgbImage(200, 150, kPickedColour));
        std::ofstream(pickedPicture, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        const fs::path zenity = work.write("bin/zenity", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" +
                                                             (work.path() / "zenity.args").string() +
                                                             "\"\nprintf '%s\\n' \"" + pickedPicture.string() + "\"\n");
        ASSERT_EQ(chmod(zenity.c_str(), 0700), 0);
    }

    void startProgram() {
        std::vector<std::string> env = tree.environment(x.name());
        for (std::string& e : env) {
            if (e.starts_with("PATH=")) e = "PATH=" + (work.path() / "bin").string() + ":" + e.substr(5);
        }
        program = std::make_unique<e2e::Child>(tree.program(), tree.folder(), env, tree.log());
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
    // Clicks the area, then leaves the pointer where no button is, so none is drawn hovered.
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

    // The title a picture paints stands over the grab as painted.
    static bool showsTitleOf(const Grab& g, const d3dx::ArgbImage& backdrop, const Area& title) {
        return near(meanOf(g, title), meanOf(backdrop, title), 12.0);
    }

    std::string logs() const { return readText(tree.log()) + readText(service->logPath().string()); }

    e2e::XSession x;
    e2e::ProgramTree tree;
    testsupport::TempFolder work;
    std::unique_ptr<servicetest::ServiceProcess> service;
    std::unique_ptr<e2e::Child> program;
    Window window = 0;
    fs::path pickedPicture;
};

TEST_F(PilotStatsEndToEnd, TheMenuOpensTheCareerWithItsMedalsAndAPickedPictureBecomesTheAvatar) {
    startProgram();
    typeInto(kUserName, "acepilot");
    typeInto(kPassword, "password7");
    clickAndLeave(kLogin);
    const d3dx::ArgbImage menu = picture("mainscreen.jpg");
    ASSERT_TRUE(waitUntil([&](const Grab& g) { return showsTitleOf(g, menu, kMenuTitle); })) << logs();

    clickAndLeave(kStatisticsButton);
    const d3dx::ArgbImage backdrop = picture("pilotstatsscreen.jpg");
    // The world ranking arrives from the service: "12" takes about 20 pixels of ink, "..."
    // a handful.
    const std::optional<Grab> stats = waitUntil(
        [&](const Grab& g) { return showsTitleOf(g, backdrop, kStatsTitle) && textPixelsIn(g, kRankingValue) > 12; },
        60000);
    ASSERT_TRUE(stats) << logs();
    saveScreenshot(*stats, "e2e_pilot_stats.png");
    EXPECT_GT(textPixelsIn(*stats, kRankValue), textPixelsIn(*stats, kRankingValue)) << "\"Flying Officer\"";
    EXPECT_GT(textPixelsIn(*stats, kPointsValue), textPixelsIn(*stats, kRankingValue)) << "\"290\"";
    for (const int medal : kSeededMedals) {
        EXPECT_GT(meanOf(*stats, medalDisc(medal)).luminance(), 100.0) << "medal " << medal << " is bright";
    }
    for (const int medal : kUnwonMedals) {
        EXPECT_LT(meanOf(*stats, medalDisc(medal)).luminance(), 70.0) << "medal " << medal << " is dark";
    }
    const Colour picked{(kPickedColour >> 16) & 0xFF, (kPickedColour >> 8) & 0xFF, kPickedColour & 0xFF};
    const Area avatarMiddle{kAvatar.x + kAvatar.width / 4, kAvatar.y + kAvatar.height / 4, kAvatar.width / 2,
                            kAvatar.height / 2};
    EXPECT_FALSE(near(meanOf(*stats, avatarMiddle), picked, 40.0)) << "the default avatar first";

    clickAndLeave(kAvatar);
    const std::optional<Grab> changed =
        waitUntil([&](const Grab& g) { return near(meanOf(g, avatarMiddle), picked, 30.0); }, 60000);
    ASSERT_TRUE(changed) << logs();
    saveScreenshot(*changed, "e2e_pilot_stats_new_avatar.png");
    EXPECT_NE(readText((work.path() / "zenity.args").string()).find("--title=Pick an avatar..."), std::string::npos);

    const std::string stored = readText((tree.settingsFolder() / "avatar.qxi").string());
    d3dx::ArgbImage avatar;
    ASSERT_EQ(image::decodeQxi(std::span(reinterpret_cast<const std::uint8_t*>(stored.data()), stored.size()), avatar),
              S_OK);
    EXPECT_EQ(avatar.width, 64);
    EXPECT_EQ(avatar.height, 64);
    EXPECT_EQ(avatar.at(32, 32), kPickedColour);
    EXPECT_FALSE(fs::exists(tree.folder() + "/pics/avatar.qxi")) << "nothing is written into the program's folder";

    x.pressKey(XK_Escape);
    ASSERT_TRUE(waitUntil([&](const Grab& g) { return showsTitleOf(g, menu, kMenuTitle); }, 30000));
    x.requestClose(window);
    EXPECT_EQ(program->waitExit(kExitMs), std::optional<int>(0)) << readText(tree.log());
}

}  // namespace
