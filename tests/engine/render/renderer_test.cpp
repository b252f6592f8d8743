/*
 * Drives the renderer against a graphics system that records calls instead of opening a real
 * device, and checks display mode lists, device creation, clears, fonts and the cursor. A rig ties
 * together a window, the renderer and the recording system, and keeps a plain pointer to that
 * system after handing it over. A typical test sets failures or a font factory first, because
 * createDevice acts on them, then creates the device and reads back the recorded calls, the lists
 * or the pixels. The adapters are small tables written in the tests, so the expected values follow
 * from what is on the page.
 */
#include "engine/render/renderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/recording_device.h"
#include "platform/window/window.h"

namespace render {
namespace {

using gfx::DisplayMode;
using gfx::Format;

// Tests that give no desktop get 800 x 600 at 60 Hz in 32 bits, and the findDisplayMode test reads
// that 800 back. An empty mode list is enough for a windowed device, which the tests below create
// without any listed mode.
gfx::RecordingSystem::Adapter adapterWith(std::vector<DisplayMode> modes,
                                          DisplayMode desktop = {800, 600, 60, Format::X8R8G8B8}) {
    gfx::RecordingSystem::Adapter a;
    a.desktop = desktop;
    a.modes = std::move(modes);
    return a;
}

// A renderer on a recording system the test keeps a pointer to.
struct Rig {
    // The back buffer of a windowed device is sized from the width and height given here; 0 x 0
    // plays the part of a minimised window.
    explicit Rig(std::vector<gfx::RecordingSystem::Adapter> adapters, std::uint32_t w = 640, std::uint32_t h = 480)
        : window(w, h), renderer(&window) {
        auto s = std::make_unique<gfx::RecordingSystem>(std::move(adapters));
        // The pointer has to be taken before the move on the next line, which leaves s empty. The
        // renderer owns the system from then on, so this pointer is good for as long as the
        // renderer keeps it.
        system = s.get();
        // A fatal ASSERT cannot be used in a constructor, as it returns from the function, so a
        // failure here is reported and the test goes on.
        EXPECT_EQ(renderer.createD3D(std::move(s)), S_OK);
    }
    // The cast holds because the device comes from the recording system passed in above. Before
    // createDevice succeeds the result is null.
    gfx::RecordingDevice* device() const { return static_cast<gfx::RecordingDevice*>(renderer.device()); }
    // Declared before the renderer, which is built with its address: members are built in this
    // order and destroyed in reverse, so the window outlives the renderer.
    window::NullWindow window;
    Renderer renderer;
    gfx::RecordingSystem* system = nullptr;
};

// Copies the used front part of a list, so that a comparison does not depend on the -1 entries
// behind it. The count must lie between 0 and kListSize.
std::vector<int> listed(const std::array<std::int32_t, Renderer::kListSize>& list, int count) {
    return {list.begin(), list.begin() + count};
}

// The six modes hold three sizes and three rates. 1024 x 768 comes before 800 x 600 because it is
// met first, not because of its size, and the 16-bit modes count although the desktop is 32-bit.
TEST(RendererModes, SizesAndRatesAreListedOnceInFirstMetOrder) {
    Rig rig({adapterWith({{640, 480, 60, Format::X8R8G8B8},
                          {640, 480, 75, Format::X8R8G8B8},
                          {640, 480, 60, Format::R5G6B5},
                          {1024, 768, 85, Format::R5G6B5},
                          {800, 600, 75, Format::X8R8G8B8},
                          {1024, 768, 60, Format::X8R8G8B8}})});
    ASSERT_EQ(rig.renderer.createDevice(false, 0, 0, false), S_OK);
    ASSERT_EQ(rig.renderer.sizeCount(), 3);
    EXPECT_EQ(listed(rig.renderer.sizeWidths(), 3), (std::vector<int>{640, 1024, 800}));
    EXPECT_EQ(listed(rig.renderer.sizeHeights(), 3), (std::vector<int>{480, 768, 600}));
    EXPECT_EQ(listed(rig.renderer.refreshRates(), rig.renderer.refreshCount()), (std::vector<int>{60, 75, 85}));
    // Three entries are used, 0 to 2, so index 3 is the first free one and must hold the -1
    // filler.
    EXPECT_EQ(rig.renderer.sizeWidths()[3], -1);
    EXPECT_EQ(rig.renderer.refreshRates()[3], -1);
}

TEST(RendererModes, AFullScreenDeviceListsItsOwnAdapter) {
    Rig rig({adapterWith({{640, 480, 60, Format::X8R8G8B8}}),
             adapterWith({{1280, 1024, 75, Format::X8R8G8B8}, {1920, 1080, 60, Format::X8R8G8B8}})});
    // The second argument is the mode index and the third the adapter index. Mode 1 of adapter 1
    // is 1920 x 1080 at 60 Hz, which gives the width and the refresh rate expected below; adapter
    // 0 has no such size, so a list taken from it would show.
    ASSERT_EQ(rig.renderer.createDevice(true, 1, 1, true), S_OK);
    EXPECT_EQ(rig.renderer.adapterIndex(), 1u);
    EXPECT_EQ(rig.system->createCalls.back().adapter, 1u);
    EXPECT_EQ(rig.renderer.screenWidth(), 1920);
    EXPECT_EQ(listed(rig.renderer.sizeWidths(), rig.renderer.sizeCount()), (std::vector<int>{1280, 1920}));
    const auto& p = rig.system->createCalls.back().params;
    EXPECT_FALSE(p.windowed);
    EXPECT_EQ(p.fullScreenRefreshRateHz, 60u);
    EXPECT_EQ(p.fullScreenPresentationInterval, gfx::presentinterval::Immediate);
    EXPECT_EQ(p.flags, gfx::presentflag::LockableBackBuffer);
}

// All 300 modes differ in both width and rate, so both lists overflow. Creation must still
// succeed, with the counts stopping at kListSize. Entry 255 holds 100 + 255 = 355, which shows
// that the earliest values are the ones kept.
TEST(RendererModes, MoreDistinctValuesThanTheListsHoldAreLeftOut) {
    std::vector<DisplayMode> modes;
    for (std::uint32_t i = 0; i < 300; ++i) modes.push_back({100 + i, 100, 100 + i, Format::X8R8G8B8});
    Rig rig({adapterWith(modes)});
    ASSERT_EQ(rig.renderer.createDevice(false, 0, 0, false), S_OK);
    EXPECT_EQ(rig.renderer.sizeCount(), Renderer::kListSize);
    EXPECT_EQ(rig.renderer.refreshCount(), Renderer::kListSize);
    EXPECT_EQ(rig.renderer.sizeWidths()[255], 355);
}

// The result is an index into the adapter's own mode list. Modes 0 and 1 differ in format alone
// and modes 1 and 2 in rate alone, so skipping either comparison could give a wrong index. An
// unknown rate and an unknown adapter both give -1.
TEST(RendererModes, FindDisplayModeMatchesAllFourValues) {
    Rig rig({adapterWith({{640, 480, 60, Format::X8R8G8B8}, {640, 480, 60, Format::R5G6B5}, {640, 480, 75, Format::R5G6B5}})});
    EXPECT_EQ(rig.renderer.findDisplayMode(0, 640, 480, Format::R5G6B5, 60), 1);
    EXPECT_EQ(rig.renderer.findDisplayMode(0, 640, 480, Format::R5G6B5, 85), -1);
    EXPECT_EQ(rig.renderer.findDisplayMode(3, 640, 480, Format::R5G6B5, 60), -1);
    int w = -1, h = -1, rate = -1;
    Format f = Format::Unknown;
    // This reports the desktop mode, hence 800 and not the 640 of the listed modes. On failure the
    // output arguments keep their earlier values.
    ASSERT_EQ(rig.renderer.adapterDisplayMode(0, w, h, f, rate), S_OK);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(f, Format::X8R8G8B8);
    EXPECT_NE(rig.renderer.adapterDisplayMode(5, w, h, f, rate), S_OK);
    EXPECT_EQ(w, 800);  // unchanged
}

struct DepthCase {
    // Ends the generated test name, so gtest needs it to be unique and made of letters, digits and
    // underscores.
    const char* name;
    bool fullScreen;
    Format displayFormat;
    // False makes the recording system report that D24S8 does not go with the display format.
    bool d24s8Matches;
    Format expected;
};

class RendererDepthTest : public ::testing::TestWithParam<DepthCase> {};

// The desktop and the single mode share the case's format, so one body serves windowed and
// full-screen rows alike.
TEST_P(RendererDepthTest, DepthFormatFollowsTheDisplayFormat) {
    const DepthCase& c = GetParam();
    Rig rig({adapterWith({{640, 480, 60, c.displayFormat}}, {800, 600, 60, c.displayFormat})});
    if (!c.d24s8Matches) rig.system->unmatchedDepthFormats.insert(Format::D24S8);
    ASSERT_EQ(rig.renderer.createDevice(c.fullScreen, 0, 0, false), S_OK);
    EXPECT_EQ(rig.system->createCalls.back().params.autoDepthStencilFormat, c.expected);
    EXPECT_EQ(rig.renderer.backBufferFormat(), c.displayFormat);
}

// In a window a 16-bit display still gets D24S8 if the system says it matches, and D16 if not. In
// full screen the format decides alone: the 32-bit row gets D24S8 with the match switched off, and
// the 565 row gets D16 with it switched on.
INSTANTIATE_TEST_SUITE_P(
    Formats, RendererDepthTest,
    ::testing::Values(DepthCase{"windowed_32bit", false, Format::X8R8G8B8, true, Format::D24S8},
                      DepthCase{"windowed_16bit_matching", false, Format::R5G6B5, true, Format::D24S8},
                      DepthCase{"windowed_16bit_unmatched", false, Format::R5G6B5, false, Format::D16},
                      DepthCase{"full_screen_32bit", true, Format::X8R8G8B8, false, Format::D24S8},
                      DepthCase{"full_screen_565", true, Format::R5G6B5, true, Format::D16}),
    [](const auto& info) { return std::string(info.param.name); });

// Mixed vertex processing is tried first. When it fails, one more attempt is made with software
// processing, which makes two recorded calls. When that fails too, the caller gets the system's
// error and no device is kept.
TEST(RendererDevice, RetriesWithSoftwareProcessingThenPassesTheFailureOn) {
    Rig rig({adapterWith({})});
    rig.system->failingBehaviours.insert(gfx::behaviour::MixedVertexProcessing);
    ASSERT_EQ(rig.renderer.createDevice(false, 0, 0, false), S_OK);
    ASSERT_EQ(rig.system->createCalls.size(), 2u);
    EXPECT_EQ(rig.system->createCalls[1].behaviour, gfx::behaviour::SoftwareVertexProcessing);

    Rig failing({adapterWith({})});
    failing.system->failingBehaviours = {gfx::behaviour::MixedVertexProcessing, gfx::behaviour::SoftwareVertexProcessing};
    EXPECT_EQ(failing.renderer.createDevice(false, 0, 0, false), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(failing.renderer.device(), nullptr);
    EXPECT_EQ(failing.renderer.createDevice(true, 4, 0, false), D3DERR_INVALIDCALL);  // no such mode
}

// A back buffer needs at least one pixel each way, so the 0 x 0 window is raised to 1 x 1.
TEST(RendererDevice, AMinimisedWindowGetsAOnePixelBackBuffer) {
    Rig rig({adapterWith({})}, 0, 0);
    ASSERT_EQ(rig.renderer.createDevice(false, 0, 7, false), S_OK);
    EXPECT_EQ(rig.renderer.screenWidth(), 1);
    EXPECT_EQ(rig.renderer.screenHeight(), 1);
    EXPECT_EQ(rig.renderer.adapterIndex(), 7u);  // stored as given, even for a windowed device
    EXPECT_EQ(rig.system->createCalls.back().adapter, 0u);
    // Format questions go to the adapter the device runs on, which exists.
    EXPECT_EQ(rig.renderer.preferredTextureFormat(), gfx::Format::A8R8G8B8);
}

// The failed createD3D leaves the renderer without a system, and createDevice must then report
// E_FAIL instead of using a null pointer.
TEST(RendererDevice, NoGraphicsSystemIsAFailure) {
    window::NullWindow window(64, 64);
    Renderer renderer(&window);
    EXPECT_EQ(renderer.createD3D(nullptr), E_FAIL);
    EXPECT_EQ(renderer.createDevice(false, 0, 0, false), E_FAIL);
}

// The first present succeeds, so the later error can come from the forced loss alone.
TEST(RendererDevice, AForcedLostDeviceReachesTheCaller) {
    Rig rig({adapterWith({})});
    ASSERT_EQ(rig.renderer.createDevice(false, 0, 0, false), S_OK);
    EXPECT_EQ(rig.renderer.present(), S_OK);
    rig.device()->forceDeviceLost();
    EXPECT_EQ(rig.renderer.present(), D3DERR_DEVICELOST);
}

// The arguments are left, top, width, height and colour. 10 + 100 and 20 + 50 are exclusive ends,
// so the last white pixel is at 109,69.
TEST(RendererClears, ClearRectCoversExactlyItsPixels) {
    Rig rig({adapterWith({})}, 200, 100);
    ASSERT_EQ(rig.renderer.createDevice(false, 0, 0, false), S_OK);
    ASSERT_EQ(rig.renderer.clearTarget(0xFF000000u), S_OK);
    ASSERT_EQ(rig.renderer.clearRect(10, 20, 100, 50, 0xFFFFFFFFu), S_OK);
    int white = 0;
    for (std::uint32_t y = 0; y < 100; ++y) {
        for (std::uint32_t x = 0; x < 200; ++x) {
            const bool in = x >= 10 && x <= 109 && y >= 20 && y <= 69;
            // ASSERT stops at the first wrong pixel; the position is printed, and a bad clear does
            // not report up to 20000 failures.
            ASSERT_EQ(rig.device()->backBufferPixel(x, y), in ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
            // Counts the positions the test itself expects to be white, which checks the bounds
            // above against 100 x 50 = 5000.
            white += in ? 1 : 0;
        }
    }
    EXPECT_EQ(white, 100 * 50);
    ASSERT_EQ(rig.renderer.clearRect(0, 0, 0, 5, 0xFF00FF00u), S_OK);  // empty: nothing
    EXPECT_EQ(rig.device()->backBufferPixel(0, 0), 0xFF000000u);
}

// Writes each drawText call as one line of text, with the position in the six decimals of
// std::to_string and the colour as a decimal number. A null log is allowed as long as nothing is
// drawn with the font.
class RecordingFont final : public Font {
public:
    explicit RecordingFont(std::vector<std::string>* log) : calls(log) {}
    Status drawText(float x, float y, std::uint32_t colour, std::string_view text, std::uint32_t flags) override {
        calls->push_back(std::string(text) + "@" + std::to_string(x) + "," + std::to_string(y) + " " +
                         std::to_string(colour) + " " + std::to_string(flags));
        return S_OK;
    }
    Status textExtent(std::string_view, int& w, int& h) const override {
        w = h = 0;
        return S_OK;
    }

private:
    // Not owned. The font tests declare the vector after the rig, so it is destroyed first, and a
    // font the renderer still holds must not touch it in its destructor.
    std::vector<std::string>* calls;
};

struct FontHeightCase {
    const char* name;
    std::uint32_t width;
    std::uint32_t height;
    int expected;
};

class DefaultFontHeightTest : public ::testing::TestWithParam<FontHeightCase> {};

// The factory runs inside createDevice and notes the height it is asked for. Since asked starts at
// 0 and no row expects 0, a factory that is never called fails the test.
TEST_P(DefaultFontHeightTest, ChosenByTheSmallerSide) {
    Rig rig({adapterWith({})}, GetParam().width, GetParam().height);
    int asked = 0;
    rig.renderer.setDefaultFontFactory([&asked](gfx::Device&, int heightPt, Status& result) -> std::unique_ptr<Font> {
        asked = heightPt;
        result = S_OK;
        return std::make_unique<RecordingFont>(nullptr);
    });
    ASSERT_EQ(rig.renderer.createDevice(false, 0, 0, false), S_OK);
    EXPECT_EQ(asked, GetParam().expected);
    EXPECT_NE(rig.renderer.defaultFontPtr(), nullptr);
}

// The height is the smaller side in each row. 299 and 300 stand on both sides of a step, where the
// size goes from 5 to 6.
INSTANTIATE_TEST_SUITE_P(Sizes, DefaultFontHeightTest,
                         ::testing::Values(FontHeightCase{"w320x240", 320, 240, 5}, FontHeightCase{"w640x299", 640, 299, 5},
                                           FontHeightCase{"w640x300", 640, 300, 6}, FontHeightCase{"w640x480", 640, 480, 7},
                                           FontHeightCase{"w800x600", 800, 600, 8}, FontHeightCase{"w1280x1024", 1280, 1024, 10},
                                           FontHeightCase{"w1600x1200", 1600, 1200, 12}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RendererFonts, DefaultTextUsesTheFilteredFlagAndAFailedFontIsDropped) {
    Rig rig({adapterWith({})});
    std::vector<std::string> calls;
    rig.renderer.drawDefaultText("none yet", 1, 2, 0);  // no device, no font: nothing
    rig.renderer.setDefaultFontFactory([&calls](gfx::Device&, int, Status& result) -> std::unique_ptr<Font> {
        result = S_OK;
        return std::make_unique<RecordingFont>(&calls);
    });
    ASSERT_EQ(rig.renderer.createDevice(false, 0, 0, false), S_OK);
    rig.renderer.drawDefaultText("Frametime", 5, 20, 0xFF00FF00u);
    // 0xFF00FF00 is 4278255360 in decimal, and the final 4 is the flag the renderer adds itself.
    // The single entry also shows that the text drawn before the device existed was not kept for
    // later.
    EXPECT_EQ(calls, (std::vector<std::string>{"Frametime@5.000000,20.000000 4278255360 4"}));

    Rig broken({adapterWith({})});
    // Returns a font together with a failing status. The status wins: the font is dropped.
    broken.renderer.setDefaultFontFactory([](gfx::Device&, int, Status& result) -> std::unique_ptr<Font> {
        result = E_FAIL;
        return std::make_unique<RecordingFont>(nullptr);
    });
    ASSERT_EQ(broken.renderer.createDevice(false, 0, 0, false), S_OK);  // the device works without its font
    EXPECT_EQ(broken.renderer.defaultFontPtr(), nullptr);
}

TEST(RendererFonts, SlotsKeepTheirFontWhenGivenNull) {
    Rig rig({adapterWith({})});
    std::vector<std::string> calls;
    auto font = std::make_unique<RecordingFont>(&calls);
    Font* raw = font.get();
    rig.renderer.setFontSlot(2, std::move(font));
    rig.renderer.setFontSlot(2, nullptr);
    EXPECT_EQ(rig.renderer.fontSlot(2), raw);
    // Slot 8 is out of range: the font is not stored and reading the slot gives null.
    rig.renderer.setFontSlot(8, std::make_unique<RecordingFont>(&calls));
    EXPECT_EQ(rig.renderer.fontSlot(8), nullptr);
    // The new font is allocated while the slot still holds the old one, so the two addresses must
    // differ. From here on raw may only be compared, not followed.
    rig.renderer.setFontSlot(2, std::make_unique<RecordingFont>(&calls));
    EXPECT_NE(rig.renderer.fontSlot(2), raw);
}

TEST(RendererCursor, MonochromeMaskBecomesOpaqueAndTransparentPixels) {
    Rig rig({adapterWith({})});
    ASSERT_EQ(rig.renderer.createDevice(false, 0, 0, false), S_OK);
    // 2 x 2 image: bottom-up mask of 4 rows, the XOR half (rows 0-1) under the AND half (rows 2-3).
    CursorBitmaps c;
    c.width = 2;
    c.maskHeight = 4;
    c.hotX = 1;
    c.mask = {0x00FFFFFFu, 0x00000000u,   // XOR, image row 1
              0x00123456u, 0x00FFFFFFu,   // XOR, image row 0
              0x00000000u, 0x00FFFFFFu,   // AND, image row 1
              0x00000000u, 0x00000000u};  // AND, image row 0
    // An AND value of 0 makes a pixel opaque with the XOR colour, so 0x00123456 becomes
    // 0xFF123456. The rows are also turned over: the last rows of each half come out first.
    ASSERT_EQ(rig.renderer.setDeviceCursor(c), S_OK);
    const gfx::ImageLevel& image = rig.device()->cursorImage();
    ASSERT_EQ(image.width, 2u);
    ASSERT_EQ(image.height, 2u);
    std::uint32_t px[4];
    // Copies 16 bytes, which is why the 2 x 2 size is asserted first.
    std::memcpy(px, image.bytes.data(), sizeof px);
    EXPECT_EQ(px[0], 0xFF123456u);
    EXPECT_EQ(px[1], 0xFFFFFFFFu);
    EXPECT_EQ(px[2], 0xFFFFFFFFu);
    EXPECT_EQ(px[3], 0u);  // mask set: transparent

    // 2 x 4 needs eight mask values, and seven are left.
    c.mask.pop_back();  // sizes that do not add up are refused
    EXPECT_EQ(rig.renderer.setDeviceCursor(c), E_FAIL);
}

}  // namespace
}  // namespace render
