// The aircraft choice drawn on the GL backend with the data folder's aircraft and
// pictures: the preview aircraft stands centred in its rectangle and turns, and nothing
// outside the rectangle changes while it does. The frames are saved as pictures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/screen.h"
#include "app/settings.h"
#include "app/startup_data.h"
#include "engine/render/renderer.h"
#include "engine/sys/clock.h"
#include "engine/sys/dir_listing.h"
#include "engine/sys/names.h"
#include "platform/d3dx/image_encode.h"
#include "screens/aircraft_select_screen.h"
#include "tests/app/app_fixture.h"
#include "tests/support/headless_gl.h"

namespace {

namespace fs = std::filesystem;
using screens::AircraftSelectScreen;

constexpr int kW = 640;
constexpr int kH = 480;

// The edges start inverted, so the first add sets all four of them. They are inclusive pixel
// positions. A box that never got a pixel keeps left 640 and right -1, so count must be checked
// before the edges are used.
struct Box {
    int left = kW;
    int top = kH;
    int right = -1;
    int bottom = -1;
    int count = 0;
    void add(int x, int y) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        ++count;
    }
};

// Compares red, green and blue one by one and leaves the top byte out. The threshold itself still
// counts as equal: with 8, blue values 0x30 and 0x38 match, while 0x30 and 0x39 differ.
bool differs(std::uint32_t a, std::uint32_t b, int threshold) {
    for (const int shift : {16, 8, 0}) {
        // Both channels become int before the subtraction, because an unsigned difference would
        // wrap instead of going negative.
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > threshold || d < -threshold) return true;
    }
    return false;
}

class AircraftPreviewRenderTest : public apptest::AppFixture {
protected:
    void SetUp() override {
        const char* data = std::getenv("QX_DATA_DIR");
        // A failed ASSERT leaves SetUp at once and the test body is skipped, but TearDown still
        // runs, so it has to cope with members that were never filled.
        ASSERT_NE(data, nullptr);
        dataFolder = fs::path(data);
        glWindow = testsupport::hiddenGlWindow("aircraft preview", kW, kH);
        ASSERT_NE(glWindow, nullptr);
        renderer = std::make_unique<render::Renderer>(glWindow.get());
        ASSERT_EQ(renderer->createD3D(std::make_unique<gfx::gl::GlGraphicsSystem>()), S_OK);
        ASSERT_EQ(renderer->createDevice(false, 0, 0, false), S_OK);
        // The lambda keeps a pointer to this fixture in global state, so TearDown has to replace
        // the environment before the fixture is gone.
        app::screenEnvironment().renderer = [this] { return renderer.get(); };
        app::screenEnvironment().startFolder = sys::ContentFolder(dataFolder);
        std::vector<std::string> names = sys::listSubfolders(dataFolder / "models");
        // Sorting comes before storing because the test hands the screen an index into this very
        // list.
        sys::sortNames(names);
        app::startupData().aircraftNames = names;
        app::globalSettings().envMapping = 1;
        // From here time moves only when frames() advances it, so two draws in a row show the same
        // moment.
        sys::setManualClock(1000);
    }
    void TearDown() override {
        sys::setManualClock(std::nullopt);
        app::startupData().aircraftNames.clear();
        app::screenEnvironment() = app::ScreenEnvironment{};
        // The renderer was built on the window's raw pointer, so it is released before the window.
        renderer.reset();
        glWindow.reset();
    }

    // Each step is 20 ms, so 100 frames make 2 s. A count of 0 leaves the clock and the screen
    // untouched.
    void frames(AircraftSelectScreen& screen, int count) {
        for (int i = 0; i < count; ++i) {
            sys::advanceManualClock(20);
            screen.update();
        }
    }

    // The whole screen drawn into the back buffer and read back, top row first.
    std::vector<std::uint32_t> draw(AircraftSelectScreen& screen) {
        // Without the clear, colour and depth left from the previous draw could show up in this
        // one and spoil the comparison.
        EXPECT_EQ(renderer->clearTargetDepth(0xFF000000u, 1.0f), S_OK);
        screen.render();
        std::vector<std::uint32_t> out(static_cast<std::size_t>(kW) * kH);
        std::unique_ptr<gfx::Surface> back;
        EXPECT_EQ(renderer->device()->backBuffer(back), S_OK);
        gfx::LockedRect locked;
        EXPECT_EQ(back->lockRect(locked), S_OK);
        // Rows are copied one at a time because the locked surface's pitch may differ from the
        // 2560 bytes (4 * 640) of a packed row.
        for (int y = 0; y < kH; ++y) {
            std::memcpy(&out[static_cast<std::size_t>(y) * kW],
                        static_cast<const std::uint8_t*>(locked.bits) + static_cast<std::ptrdiff_t>(y) * locked.pitch,
                        4u * kW);
        }
        EXPECT_EQ(back->unlockRect(), S_OK);
        return out;
    }

    static void save(const std::vector<std::uint32_t>& pixels, const std::string& name) {
        d3dx::ArgbImage image(kW, kH);
        image.pixels = pixels;
        // Sets alpha to opaque so the saved picture doesn't depend on what the back buffer holds
        // there. Only the image's copy changes, not the caller's pixels.
        for (std::uint32_t& p : image.pixels) p |= 0xFF000000u;
        const std::vector<std::uint8_t> png = d3dx::encodePng(image);
        const fs::path file = fs::current_path() / name;
        // The temporary stream is flushed and closed at the end of this statement, before the path
        // is printed.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        std::printf("screenshot: %s\n", file.string().c_str());
    }

    static void setHidden(flight::Aircraft& craft, bool hidden) {
        for (int i = 0; i < craft.partCount(); ++i) craft.getPart(i)->hide = hidden;
    }

    fs::path dataFolder;
    std::unique_ptr<window::SdlWindow> glWindow;
    std::unique_ptr<render::Renderer> renderer;
};

// The aircraft's pixels: where the frame differs from the same frame without it.
Box aircraftPixels(const std::vector<std::uint32_t>& with, const std::vector<std::uint32_t>& without) {
    Box box;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x);
            // The tolerance of 8 per channel keeps slight shading differences from stretching the
            // box.
            if (differs(with[i], without[i], 8)) box.add(x, y);
        }
    }
    return box;
}

TEST_F(AircraftPreviewRenderTest, TheAircraftStandsCentredInItsRectangleAndTurns) {
    const std::vector<std::string>& names = app::startupData().aircraftNames;
    const int cessna = sys::findName(names, "Cessna");
    ASSERT_GE(cessna, 0) << "the data folder's first aircraft";
    AircraftSelectScreen screen(cessna);
    screen.begin();
    ASSERT_EQ(screen.load(), S_OK);
    flight::Aircraft* craft = screen.previewAircraft();
    ASSERT_NE(craft, nullptr);
    ASSERT_NE(screen.previewScene(), nullptr);
    EXPECT_NE(screen.previewScene()->targets.environmentTexture, nullptr) << "the environment picture loaded";

    // The rectangle comes as fractions of the screen and is scaled to pixels. Right and bottom are
    // inclusive, hence the -1: a left of 100 with a width of 200 ends at 299.
    const auto [fx, fy, fw, fh] = AircraftSelectScreen::previewRect();
    const int rectLeft = static_cast<int>(fx * kW);
    const int rectTop = static_cast<int>(fy * kH);
    const int rectRight = rectLeft + static_cast<int>(fw * kW) - 1;
    const int rectBottom = rectTop + static_cast<int>(fh * kH) - 1;
    const auto inside = [&](int x, int y) { return x >= rectLeft && x <= rectRight && y >= rectTop && y <= rectBottom; };

    // Facing the viewer, then turned half round: inside the rectangle, centred across it
    // within a few pixels, and between its top and bottom within a few more: the camera aims
    // just above the aircraft's feet, so how high it stands depends on its shape.
    for (const int turnedFrames : {0, 1250}) {
        SCOPED_TRACE(turnedFrames);
        // The first pass draws the screen as load() left it, with no update. The second comes
        // after 1250 * 20 ms = 25 s.
        frames(screen, turnedFrames);
        const std::vector<std::uint32_t> with = draw(screen);
        // The clock stands still between the two draws, so hiding the parts is the only change and
        // the difference is the aircraft alone. It must be shown again for the later frames.
        setHidden(*craft, true);
        const std::vector<std::uint32_t> without = draw(screen);
        setHidden(*craft, false);
        const Box box = aircraftPixels(with, without);
        std::printf("turned %.3f rad: aircraft %d..%d x %d..%d (%d pixels) in %d..%d x %d..%d\n",
                    screen.turntableAngle(), box.left, box.right, box.top, box.bottom, box.count, rectLeft, rectRight,
                    rectTop, rectBottom);
        // This has to stop the test first: an empty box would have its centre at 0.5 * (640 - 1) =
        // 319.5, which could pass for a centred aircraft.
        ASSERT_GT(box.count, 500) << "the aircraft is drawn";
        // Two opposite corners are enough, since the box encloses every differing pixel.
        EXPECT_TRUE(inside(box.left, box.top) && inside(box.right, box.bottom));
        EXPECT_NEAR(0.5 * (box.left + box.right), 0.5 * (rectLeft + rectRight), 3.0);
        EXPECT_NEAR(0.5 * (box.top + box.bottom), 0.5 * (rectTop + rectBottom), 12.0);
    }

    // Two frames 2 s apart once the rating bars have settled (1.43 s): they differ inside
    // the rectangle and nowhere outside it.
    frames(screen, 100);
    const std::vector<std::uint32_t> first = draw(screen);
    save(first, "aircraft_preview_0s.png");
    frames(screen, 100);
    const std::vector<std::uint32_t> later = draw(screen);
    save(later, "aircraft_preview_2s.png");
    int changedInside = 0;
    int changedOutside = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x);
            // An exact comparison, unlike differs(): a change of one bit in any channel counts, so
            // outside the rectangle the frames must be identical.
            if (first[i] == later[i]) continue;
            ++(inside(x, y) ? changedInside : changedOutside);
        }
    }
    // Guards the next check, which a preview that stood still would also pass.
    EXPECT_GT(changedInside, 200) << "the aircraft has turned";
    EXPECT_EQ(changedOutside, 0);
}

}  // namespace
