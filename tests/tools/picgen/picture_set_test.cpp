/*
 * Encodes pictures in memory by file name, decodes them again through the d3dx layer and measures
 * the pixels that come back. The widget, backdrop and page-word tests get their pixels through one
 * shared helper, while the canvas tests skip the files and look at a Canvas directly. Widgets are
 * compared pixel for pixel with a fresh drawing; backdrops are judged by size, opacity and the
 * brightness of regions given as fractions of the picture. The tests share no state, so their
 * order does not matter.
 */
#include "tools/picgen/picture_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/d3dx/image.h"
#include "tools/picgen/canvas.h"
#include "tools/picgen/widget_pictures.h"

namespace {

// Uses EXPECT because gtest's ASSERT macros cannot stand in a function that returns a value. A
// failed decode is therefore recorded but does not stop the caller, so a test that indexes pixels
// must first assert a size.
d3dx::ArgbImage decodedFile(const std::string& name) {
    d3dx::ArgbImage image;
    const std::vector<std::uint8_t> bytes = picgen::encodePicture(name);
    EXPECT_FALSE(bytes.empty()) << name;
    EXPECT_EQ(d3dx::decodeImage(bytes, image), S_OK) << name;
    return image;
}

std::uint32_t alphaOf(std::uint32_t argb) { return argb >> 24; }
// A power of two shares no bit with the number below it: 64 & 63 is 0, while 96 & 95 leaves 64.
// Zero would pass the bit test too, hence the check for v > 0.
bool powerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

struct WidgetCase {
    const char* name;
    const char* file;
    // A plain function pointer: lambdas without captures convert to it, which is how drawCheckBox
    // gets its bool argument bound in the table below.
    picgen::Canvas (*draw)();
    int width;
    int height;
    bool clearCorners;  // a shaped picture: nothing at its corners
};

// gtest finds this by argument-dependent lookup, so it must stay in the same namespace as
// WidgetCase. A failing case is then reported by its file name instead of a dump of bytes.
void PrintTo(const WidgetCase& c, std::ostream* out) { *out << c.file; }

class WidgetPictureTest : public ::testing::TestWithParam<WidgetCase> {};

// The file holds exactly what was drawn, top row first and in ARGB order, at a texture
// size every device takes; a shaped widget leaves its corners clear and is opaque at its centre.
TEST_P(WidgetPictureTest, FileHoldsTheDrawnPixelsAtAPowerOfTwoSize) {
    const WidgetCase& c = GetParam();
    const d3dx::ArgbImage drawn = c.draw().toArgb();
    const d3dx::ArgbImage stored = decodedFile(c.file);
    ASSERT_EQ(stored.width, c.width);
    ASSERT_EQ(stored.height, c.height);
    EXPECT_TRUE(powerOfTwo(stored.width) && powerOfTwo(stored.height));
    // Exact equality needs two things: a file format without loss, and a toArgb that gives the
    // same dither each time the same picture is drawn.
    EXPECT_EQ(stored.pixels, drawn.pixels);
    if (c.clearCorners) {
        // The first corner alone names std::pair: the list's element type is deduced from it, and
        // the other braces convert to that type.
        for (const auto& [x, y] : {std::pair{0, 0}, {c.width - 1, 0}, {0, c.height - 1}, {c.width - 1, c.height - 1}}) {
            EXPECT_EQ(alphaOf(stored.at(x, y)), 0u) << x << "," << y;
        }
    }
    // Checked for unshaped pictures as well; for a 256 by 64 button this is pixel (128, 32).
    EXPECT_GT(alphaOf(stored.at(c.width / 2, c.height / 2)), 200u);
}

// The sizes are written out here rather than taken from the drawing code, so a changed picture
// size has to be changed here too. The short names exist because gtest does not accept the dot of
// a file name in a test name.
INSTANTIATE_TEST_SUITE_P(
    Widgets, WidgetPictureTest,
    ::testing::Values(WidgetCase{"button", "button.tga", picgen::drawButtonFace, 256, 64, true},
                      WidgetCase{"blank_button", "buttonBlank.tga", picgen::drawButtonBlank, 256, 64, true},
                      WidgetCase{"checked", "checked.tga", [] { return picgen::drawCheckBox(true); }, 64, 64, true},
                      WidgetCase{"unchecked", "unchecked.tga", [] { return picgen::drawCheckBox(false); }, 64, 64,
                                 true},
                      WidgetCase{"black", "black.tga", picgen::drawBlack, 8, 8, false},
                      WidgetCase{"slider_marker", "sliderMarker.tga", picgen::drawSliderMarker, 64, 64, true},
                      WidgetCase{"slider_rail", "sliderRail.tga", picgen::drawSliderRail, 256, 32, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WidgetPictures, BlackIsOpaqueBlackEverywhere) {
    const d3dx::ArgbImage black = decodedFile("black.tga");
    // Without this an empty picture would pass, since the loop below would check nothing.
    ASSERT_FALSE(black.pixels.empty());
    for (const std::uint32_t p : black.pixels) EXPECT_EQ(p, 0xFF000000u);
}

// The thumb is hit-tested as its whole quad, but only the disc may show: any alpha
// outside it would draw a visible square around the knob.
TEST(WidgetPictures, SliderMarkerIsOpaqueInsideItsDiscAndClearOutside) {
    const d3dx::ArgbImage marker = decodedFile("sliderMarker.tga");
    ASSERT_EQ(marker.width, picgen::kMarkerSizePx);
    const float mid = picgen::kMarkerSizePx / 2.0f;
    int outside = 0;
    for (int y = 0; y < marker.height; ++y) {
        for (int x = 0; x < marker.width; ++x) {
            // Measured from pixel centres, hence the 0.5. In a marker 64 pixels wide mid is 32, so
            // columns 31 and 32 lie at -0.5 and +0.5, evenly about the middle.
            const float r = std::hypot(x + 0.5f - mid, y + 0.5f - mid);
            // Pixels whose centre is less than half a pixel from the radius fall in neither
            // branch: the disc's edge runs through them, and their alpha may be partial.
            if (r >= picgen::kMarkerRadiusPx + 0.5f) {
                ++outside;
                EXPECT_EQ(alphaOf(marker.at(x, y)), 0u) << x << "," << y;
            } else if (r <= picgen::kMarkerRadiusPx - 0.5f) {
                EXPECT_EQ(alphaOf(marker.at(x, y)), 255u) << x << "," << y;
            }
        }
    }
    // Proves that the picture reaches beyond the disc; otherwise the clear-outside check would
    // never have run.
    EXPECT_GT(outside, 0);
}

// The rail shows only its groove: rows above and below it are clear.
TEST(WidgetPictures, SliderRailIsClearAboveAndBelowItsGroove) {
    const d3dx::ArgbImage rail = decodedFile("sliderRail.tga");
    ASSERT_EQ(rail.height, 32);
    for (int x = 0; x < rail.width; ++x) {
        // The outermost rows and the sixth row in from either side: row 5 from the top mirrors row
        // 26 in a picture 32 rows high, which is why the height is asserted first.
        for (int y : {0, 5, 26, 31}) EXPECT_EQ(alphaOf(rail.at(x, y)), 0u) << x << "," << y;
    }
    EXPECT_GT(alphaOf(rail.at(rail.width / 2, 16)), 200u);
}

struct BackdropCase {
    const char* name;
    const char* file;
    int width;
    int height;
};

void PrintTo(const BackdropCase& c, std::ostream* out) { *out << c.file; }

class BackdropPictureTest : public ::testing::TestWithParam<BackdropCase> {};

TEST_P(BackdropPictureTest, DecodesOpaqueAtItsSize) {
    const BackdropCase& c = GetParam();
    const d3dx::ArgbImage image = decodedFile(c.file);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    // all_of is true for an empty range, so the size checks above are what rule out a picture
    // without pixels. JPEG stores no alpha, so for such a file the decoder has to supply the 255.
    EXPECT_TRUE(std::all_of(image.pixels.begin(), image.pixels.end(), [](std::uint32_t p) { return alphaOf(p) == 255u; }));
}

INSTANTIATE_TEST_SUITE_P(Backdrops, BackdropPictureTest,
                         ::testing::Values(BackdropCase{"menu", "background.bmp", 1024, 768},
                                           BackdropCase{"message", "blankscreen_lowres.jpg", 512, 384},
                                           BackdropCase{"login", "loginscreen.jpg", 1024, 768},
                                           BackdropCase{"credits", "blankscreen.jpg", 1024, 768},
                                           BackdropCase{"select", "selectscreen.jpg", 1024, 768},
                                           BackdropCase{"display_page", "resolutionScreen.jpg", 1024, 768},
                                           BackdropCase{"performance_page", "performanceScreen.jpg", 1024, 768},
                                           BackdropCase{"options", "optionsscreen.jpg", 1024, 768},
                                           BackdropCase{"sound", "soundscreen.jpg", 1024, 768},
                                           BackdropCase{"controller", "controllerscreen.jpg", 1024, 768},
                                           BackdropCase{"lobby", "lobbyscreen.jpg", 1024, 768}),
                         [](const auto& info) { return std::string(info.param.name); });

// The edges are fractions of the picture, cut down to whole pixels, with right and bottom
// exclusive. The three weights add up to 1, so the result runs from 0 to 255; alpha is ignored. An
// empty region gives 0.0 instead of dividing by zero, which reads as black, so callers assert the
// picture's width before they test for darkness.
double meanLuminance(const d3dx::ArgbImage& image, double left, double top, double right, double bottom) {
    double sum = 0;
    int count = 0;
    for (int y = static_cast<int>(image.height * top); y < static_cast<int>(image.height * bottom); ++y) {
        for (int x = static_cast<int>(image.width * left); x < static_cast<int>(image.width * right); ++x) {
            const std::uint32_t p = image.at(x, y);
            sum += 0.299 * ((p >> 16) & 0xFF) + 0.587 * ((p >> 8) & 0xFF) + 0.114 * (p & 0xFF);
            ++count;
        }
    }
    return count > 0 ? sum / count : 0.0;
}

// The credits are typed in white over the middle of this picture: it must stay dark there.
TEST(BackdropPictures, CreditsBackdropIsDarkBehindTheTypedLines) {
    const d3dx::ArgbImage image = decodedFile("blankscreen.jpg");
    ASSERT_EQ(image.width, 1024);
    // At 1024 by 768 this covers columns 307 to 715 and rows 115 to 575.
    EXPECT_LT(meanLuminance(image, 0.3, 0.15, 0.7, 0.75), 48.0);
}

// The landscape choice writes its white name line below the preview and lays the
// thumbnails on a rail: both must sit on a darker ground than the sky around them.
TEST(BackdropPictures, SelectBackdropIsDarkBehindTheNameLineAndTheThumbnails) {
    const d3dx::ArgbImage image = decodedFile("selectscreen.jpg");
    ASSERT_EQ(image.width, 1024);
    // A patch in the upper left, used as the reference for brightness.
    const double sky = meanLuminance(image, 0.05, 0.1, 0.3, 0.2);
    // Rows 491 to 524 at a height of 768; the rail below takes rows 546 to 604, so the two regions
    // do not overlap.
    const double nameLine = meanLuminance(image, 0.35, 0.64, 0.65, 0.684);
    const double rail = meanLuminance(image, 0.26, 0.712, 0.74, 0.788);
    EXPECT_LT(nameLine, 80.0);
    EXPECT_LT(rail, 80.0);
    // The fixed limits alone would accept a picture that is dark all over. With a name line at 70,
    // the sky must average above 130.
    EXPECT_GT(sky, nameLine + 60.0);
}

// The buttons of the display, options, sound and controller screens have no words of
// their own: their pictures must carry them, light on the dark plate under each button.
struct PageWordCase {
    const char* name;
    const char* file;
    // Place of the button as fractions of the picture. For display_apply at 1024 by 768, x runs
    // from 559 up to 720 and y from 546 up to 582, ends excluded: 161 by 36 pixels.
    float x;
    float y;
    float width;
    float height;
};
// Prints the case name, not the file, because several cases share one picture.
void PrintTo(const PageWordCase& c, std::ostream* out) { *out << c.name; }

class PageWordTest : public ::testing::TestWithParam<PageWordCase> {};

TEST_P(PageWordTest, TheButtonPlaceHoldsLightInk) {
    const PageWordCase& c = GetParam();
    const d3dx::ArgbImage image = decodedFile(c.file);
    ASSERT_EQ(image.width, 1024);
    int ink = 0;
    int dark = 0;
    for (int y = static_cast<int>(c.y * image.height); y < static_cast<int>((c.y + c.height) * image.height); ++y) {
        for (int x = static_cast<int>(c.x * image.width); x < static_cast<int>((c.x + c.width) * image.width); ++x) {
            const std::uint32_t p = image.at(x, y);
            const double light = 0.299 * ((p >> 16) & 0xFF) + 0.587 * ((p >> 8) & 0xFF) + 0.114 * (p & 0xFF);
            // Values from 80 to 160 count as neither ink nor plate, which leaves room for the soft
            // edges of letters.
            ink += light > 160.0 ? 1 : 0;
            dark += light < 80.0 ? 1 : 0;
        }
    }
    // An absolute count, so it must suit the smallest places too: lobby_players_up covers just 21
    // by 23 pixels, 483 in all.
    EXPECT_GT(ink, 40) << "a word";
    // A place that is bright throughout would pass the ink check; requiring more dark pixels than
    // light ones rejects it.
    EXPECT_GT(dark, ink) << "on a dark plate";
}

// These places are literals, so moving a word in a picture means moving its entry here as well.
INSTANTIATE_TEST_SUITE_P(
    Pages, PageWordTest,
    ::testing::Values(PageWordCase{"display_apply", "resolutionScreen.jpg", 0.546f, 0.711f, 0.158f, 0.048f},
                      PageWordCase{"display_back", "resolutionScreen.jpg", 0.321f, 0.711f, 0.108f, 0.048f},
                      PageWordCase{"display_performance_tab", "resolutionScreen.jpg", 0.525f, 0.223f, 0.2f, 0.04f},
                      PageWordCase{"performance_ok", "performanceScreen.jpg", 0.573f, 0.718f, 0.108f, 0.048f},
                      PageWordCase{"performance_display_tab", "performanceScreen.jpg", 0.275f, 0.223f, 0.2f, 0.04f},
                      PageWordCase{"options_controller", "optionsscreen.jpg", 0.264f, 0.345f, 0.16f, 0.064f},
                      PageWordCase{"options_keys", "optionsscreen.jpg", 0.264f, 0.428f, 0.16f, 0.064f},
                      PageWordCase{"options_display", "optionsscreen.jpg", 0.576f, 0.345f, 0.16f, 0.064f},
                      PageWordCase{"options_sound", "optionsscreen.jpg", 0.576f, 0.428f, 0.16f, 0.064f},
                      PageWordCase{"options_back", "optionsscreen.jpg", 0.419f, 0.554f, 0.16f, 0.064f},
                      PageWordCase{"sound_back", "soundscreen.jpg", 0.373f, 0.578f, 0.117f, 0.05f},
                      PageWordCase{"sound_ok", "soundscreen.jpg", 0.511f, 0.578f, 0.117f, 0.05f},
                      PageWordCase{"controller_ok", "controllerscreen.jpg", 0.842f, 0.71f, 0.123f, 0.04f},
                      PageWordCase{"controller_help", "controllerscreen.jpg", 0.878f, 0.465f, 0.057f, 0.07f},
                      PageWordCase{"lobby_send", "lobbyscreen.jpg", 0.392f, 0.626f, 0.082f, 0.028f},
                      PageWordCase{"lobby_join", "lobbyscreen.jpg", 0.66f, 0.62f, 0.168f, 0.03f},
                      PageWordCase{"lobby_create", "lobbyscreen.jpg", 0.827f, 0.723f, 0.137f, 0.03f},
                      PageWordCase{"lobby_leave", "lobbyscreen.jpg", 0.819f, 0.776f, 0.164f, 0.04f},
                      PageWordCase{"lobby_page_up", "lobbyscreen.jpg", 0.953f, 0.278f, 0.023f, 0.03f},
                      PageWordCase{"lobby_page_down", "lobbyscreen.jpg", 0.953f, 0.571f, 0.023f, 0.03f},
                      PageWordCase{"lobby_players_up", "lobbyscreen.jpg", 0.789f, 0.723f, 0.02f, 0.03f},
                      PageWordCase{"lobby_players_down", "lobbyscreen.jpg", 0.699f, 0.723f, 0.02f, 0.03f}),
    [](const auto& info) { return std::string(info.param.name); });

// Quantising keeps the ends exact and spreads a level between two steps evenly, so a
// flat tone keeps its brightness and a gradient shows no bands.
TEST(Canvas, DitherKeepsEndsExactAndAveragesToTheTone) {
    // The tones fall halfway between two steps: 0.3 * 255 is 76.5, 0.5 gives 127.5 and 0.7 gives
    // 178.5. Plain rounding would put the average off by 0.5, far outside the tolerance of 0.1
    // used below.
    const picgen::Rgba grey{0.3f, 0.5f, 0.7f, 1.0f};
    const d3dx::ArgbImage image = picgen::Canvas(16, 16, grey).toArgb();
    double sums[3] = {0, 0, 0};
    for (const std::uint32_t p : image.pixels) {
        EXPECT_EQ(alphaOf(p), 255u);
        sums[0] += (p >> 16) & 0xFF;
        sums[1] += (p >> 8) & 0xFF;
        sums[2] += p & 0xFF;
    }
    const double n = static_cast<double>(image.pixels.size());
    EXPECT_NEAR(sums[0] / n, 0.3 * 255.0, 0.1);
    EXPECT_NEAR(sums[1] / n, 0.5 * 255.0, 0.1);
    EXPECT_NEAR(sums[2] / n, 0.7 * 255.0, 0.1);
    // A full channel has no step above it to mix with, so the dither must leave it at exactly 255.
    const d3dx::ArgbImage white = picgen::Canvas(4, 4, {1.0f, 1.0f, 1.0f, 1.0f}).toArgb();
    for (const std::uint32_t p : white.pixels) EXPECT_EQ(p, 0xFFFFFFFFu);
}

TEST(Canvas, BlendIsSourceOverAndIgnoresPixelsOffTheCanvas) {
    picgen::Canvas canvas(2, 1, {0.0f, 0.0f, 1.0f, 1.0f});
    // The last argument scales the source's alpha: red becomes 1 * 0.25 + 0 * 0.75 = 0.25, blue
    // keeps 0.75, and alpha stays at 0.25 + 0.75 = 1.
    canvas.blend(0, 0, {1.0f, 0.0f, 0.0f, 1.0f}, 0.25f);
    // One pixel past the right edge and one before the left; neither may wrap or clamp onto a real
    // pixel, which the check of pixel (1, 0) would show.
    canvas.blend(5, 0, {1.0f, 0.0f, 0.0f, 1.0f});
    canvas.blend(-1, 0, {1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_FLOAT_EQ(canvas.at(0, 0).r, 0.25f);
    EXPECT_FLOAT_EQ(canvas.at(0, 0).b, 0.75f);
    EXPECT_FLOAT_EQ(canvas.at(0, 0).a, 1.0f);
    EXPECT_FLOAT_EQ(canvas.at(1, 0).r, 0.0f);
    // Over a clear pixel the colour is kept as given, not darkened by the clear one.
    picgen::Canvas clear(1, 1);
    // Mixing with the clear pixel's black by alpha alone would give a red of 0.4 instead of 0.8.
    clear.blend(0, 0, {0.8f, 0.6f, 0.4f, 0.5f});
    EXPECT_FLOAT_EQ(clear.at(0, 0).r, 0.8f);
    EXPECT_FLOAT_EQ(clear.at(0, 0).a, 0.5f);
}

}  // namespace
