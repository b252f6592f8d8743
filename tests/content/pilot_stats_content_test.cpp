// The pilot statistics screen's pictures in the data folder the build writes: each loads
// through the program's loader, the medals and insignia are pictures the screen's tints
// can show on, and the screen loads whole from the folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/screen.h"
#include "engine/image/image_loader.h"
#include "engine/image/qxi_format.h"
#include "engine/render/renderer.h"
#include "platform/gfx/recording_device.h"
#include "platform/window/window.h"
#include "screens/pilot_stats_screen.h"
#include "tests/app/app_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using screens::PilotStatsScreen;

// The tests load the screen's pictures one by one and check single pixels at fixed places, then
// build the whole screen and draw it once. The size given here serves as the window size, the
// display mode of the recording system and the size expected of the backdrop. The screen is not
// handed a renderer or the data folder directly: the fixture puts both in the shared screen
// environment before a test body runs, and clears it afterwards.
constexpr int kW = 1024;
constexpr int kH = 768;

sys::ContentFolder dataFolder() {
    const char* data = std::getenv("QX_DATA_DIR");
    if (data == nullptr) {
        ADD_FAILURE() << "QX_DATA_DIR does not name the data folder";
        return {};
    }
    return sys::ContentFolder(data);
}

// The base fixture is built first, then the window, then the renderer that keeps to it, and only
// then is the environment filled in.
class PilotStatsContentTest : public apptest::AppFixture {
protected:
    PilotStatsContentTest() : rendererWindow(kW, kH), renderer(&rendererWindow) {
        testsupport::startRecordingRenderer(renderer, testsupport::recordingSystemWithMode(kW, kH));
        // The lambda captures this fixture, so it must not stay in the shared environment after
        // the test; the destructor replaces the whole environment with a fresh one for that
        // reason.
        app::screenEnvironment().renderer = [this] { return &renderer; };
        app::screenEnvironment().startFolder = dataFolder();
    }
    ~PilotStatsContentTest() override { app::screenEnvironment() = app::ScreenEnvironment{}; }

    // A failed load is recorded under the picture's name without ending the test, so callers
    // assert on the pointer before reading pixels.
    std::unique_ptr<image::Texture> load(const std::string& name) {
        std::unique_ptr<image::Texture> t;
        EXPECT_EQ(image::loadTexture(t, renderer.deviceContext(), dataFolder().subfolder("pics"), name), S_OK) << name;
        return t;
    }

    // Locks and unlocks around a single read, so it must not be called while the caller holds the
    // lock. A failed lock gives 0, which the checks for an opaque pixel reject.
    static std::uint32_t pixel(image::Texture& t, int x, int y) {
        if (t.lockTexture() != S_OK) return 0;
        const std::uint32_t p = t.getPixel(x, y);
        (void)t.unlockTexture();
        return p;
    }

    window::NullWindow rendererWindow;
    render::Renderer renderer;
};

TEST_F(PilotStatsContentTest, EveryMedalIsItsOwnPictureOnATransparentGround) {
    // Holds the 4096 pixels of each medal already visited. Comparing a new medal with all of them
    // before adding it covers every pair once.
    std::vector<std::vector<std::uint32_t>> seen;
    for (const std::string& name : PilotStatsScreen::medalPictureNames()) {
        SCOPED_TRACE(name);
        const auto medal = load(name);
        ASSERT_NE(medal, nullptr);
        EXPECT_EQ(medal->textureWidth(), 64);
        EXPECT_EQ(medal->textureHeight(), 64);
        // The top byte is alpha: 0 at the bottom left corner, 0xFF on the disc.
        EXPECT_EQ(pixel(*medal, 0, 63) >> 24, 0u) << "the ground around the medal shows through";
        EXPECT_EQ(pixel(*medal, 32, 42) >> 24, 0xFFu) << "the disc is solid";
        std::vector<std::uint32_t> pixels;
        ASSERT_EQ(medal->lockTexture(), S_OK);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) pixels.push_back(medal->getPixel(x, y));
        (void)medal->unlockTexture();
        for (const auto& other : seen) EXPECT_NE(pixels, other) << "two medals look the same";
        seen.push_back(std::move(pixels));
    }
}

TEST_F(PilotStatsContentTest, TheInsigniaIsPaleSoEveryTintShowsAndTheBarAndBackdropLoad) {
    const auto insignia = load(PilotStatsScreen::kInsigniaPicture);
    ASSERT_NE(insignia, nullptr);
    // The star in the ring's middle: near white, so FF333333 darkens it and FFFFFFFF keeps it.
    const std::uint32_t star = pixel(*insignia, 32, 30);
    EXPECT_EQ(star >> 24, 0xFFu);
    // Checks red, green and blue in turn; each must be at least 0xC0, which is 192 of 255.
    for (const int shift : {16, 8, 0}) EXPECT_GE((star >> shift) & 0xFF, 0xC0u) << std::hex << star;
    const auto bar = load("statBar.tga");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(pixel(*bar, 64, 8) >> 24, 0xFFu);
    const auto backdrop = load("pilotstatsscreen.jpg");
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->textureWidth(), kW);
    EXPECT_EQ(backdrop->textureHeight(), kH);
}

TEST_F(PilotStatsContentTest, TheScreenLoadsWholeFromTheDataFolder) {
    // The settings folder and the chooser are declared before the screen, which receives the
    // chooser by address, so both outlive it.
    testsupport::TempFolder settings;
    const std::vector<std::uint8_t> qxi = image::encodeQxi(d3dx::ArgbImage(64, 64, 0xFF808080u));
    settings.write("avatar.qxi", std::string(qxi.begin(), qxi.end()));
    game::PilotStats pilot;
    pilot.userName = "Ace";
    shell::ScriptedPictureChooser chooser;
    PilotStatsScreen screen({"127.0.0.1", 1}, pilot, {settings.path(), &chooser});
    ASSERT_EQ(screen.load(), S_OK);
    ASSERT_NE(screen.backgroundElement(), nullptr);
    EXPECT_NE(screen.backgroundElement()->texture(), nullptr) << screen.backgroundFile();
    EXPECT_NE(screen.buttonTexture(), nullptr);
    // Nothing is compared after this call; it shows that the loaded screen can be drawn through
    // the recording renderer.
    screen.render();
}

}  // namespace
