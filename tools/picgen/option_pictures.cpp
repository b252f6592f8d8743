/*
 * Composes three label pictures, each starting from the shared evening panel and then adding
 * words, plates and grooves on top. Positions are fractions of the canvas, while corner radii and
 * font sizes are pixels. The fractions repeat the places of widgets laid out by the screens, so a
 * widget that moves needs its label moved here as well. Later paint lies over earlier paint, which
 * is why the panel has to come first.
 */
#include "tools/picgen/option_pictures.h"

#include <array>
#include <string>

#include "tools/picgen/panel_painting.h"

namespace picgen {

namespace {

const Rgba kRecess = withAlpha(rgb(0x03070D), 0.75f);
const Rgba kRecessRim = withAlpha(rgb(0x8FA8CC), 0.25f);

// The rim goes on after the fill because it straddles the same outline; the other way round the
// fill would tint its inner half.
void paintRecess(Canvas& c, const ScreenBox& b, float radiusPx) {
    paintPlate(c, b, radiusPx, kRecess);
    paintPlateRim(c, b, radiusPx, kRecessRim);
}

// Takes fractions but hands paintText pixels. The result is dropped, so without a font the picture
// still comes out, only without its words.
void paintCentredWord(Canvas& c, float x, float y, const std::string& word, int sizePx, Rgba ink) {
    (void)paintText(c, word, x * c.width(), y * c.height(), labelStyle(sizePx, ink, TextAlign::Centre, true));
}

}  // namespace

Canvas drawOptionsScreen() {
    Canvas c = paintEveningPanel({0.22f, 0.2f, 0.56f, 0.47f}, "Options", 0.26f);
    // The two columns stand evenly about the middle: the left one ends at 0.264 + 0.16 = 0.424 and
    // the right one starts at 0.576, each 0.076 away from 0.5.
    constexpr float kW = 0.16f;
    constexpr float kH = 0.064f;
    paintButtonWord(c, {0.264f, 0.345f, kW, kH}, "Controller", 21);
    paintButtonWord(c, {0.264f, 0.428f, kW, kH}, "Keys", 21);
    paintButtonWord(c, {0.576f, 0.345f, kW, kH}, "Display", 21);
    paintButtonWord(c, {0.576f, 0.428f, kW, kH}, "Sound", 21);
    paintButtonWord(c, {0.419f, 0.554f, kW, kH}, "Back", 21);
    return c;
}

Canvas drawSoundScreen() {
    Canvas c = paintEveningPanel({0.25f, 0.27f, 0.5f, 0.39f}, "Sound", 0.32f);
    constexpr float kBoxY = 0.387f;
    paintRowLabel(c, 0.42f, kBoxY + 0.01f, "Sound");
    // The on box stands left of the off box.
    paintBoxWord(c, {0.431f, kBoxY, 0.015f, 0.02f}, "On");
    paintBoxWord(c, {0.556f, kBoxY, 0.015f, 0.02f}, "Off");
    constexpr std::array<float, 3> kSliderY{0.421f, 0.462f, 0.504f};
    constexpr std::array<const char*, 3> kSliderWords{"Engines", "Effects", "Music"};
    for (std::size_t i = 0; i < kSliderY.size(); ++i) {
        const float y = kSliderY[i];
        // 0.0175 is the middle of the groove painted below, 0.012 + 0.011 / 2, so caption and
        // groove share one centre line.
        paintRowLabel(c, 0.435f, y + 0.0175f, kSliderWords[i]);
        // The sliders have no track picture: the groove is painted here.
        paintRecess(c, {0.447f, y + 0.012f, 0.235f, 0.011f}, 4.0f);
    }
    paintButtonWord(c, {0.373f, 0.578f, 0.117f, 0.05f}, "Back");
    paintButtonWord(c, {0.511f, 0.578f, 0.117f, 0.05f}, "OK");
    return c;
}

Canvas drawControllerScreen() {
    Canvas c = paintEveningPanel({0.02f, 0.17f, 0.96f, 0.65f}, "Controller Setup", 0.215f);
    // The device row: the screen writes the device's name between the arrows.
    paintRowLabel(c, 0.25f, 0.2915f, "Device");
    paintArrow(c, {0.26f, 0.274f, 0.023f, 0.035f}, false);
    paintArrow(c, {0.718f, 0.274f, 0.023f, 0.035f}, true);
    paintRecess(c, {0.35f, 0.274f, 0.3f, 0.035f}, 6.0f);

    constexpr float kFirstColumn = 0.3045f;
    constexpr float kColumnStep = 0.0626f;
    constexpr float kBoxWidth = 0.016f;
    constexpr std::array<const char*, 8> kAxisKinds{"X", "Y", "Z", "Rx", "Ry", "Rz", "S1", "S2"};
    paintRowLabel(c, 0.292f, 0.352f, "Axis");
    for (int a = 0; a < 8; ++a) {
        // Centred over the box rather than the column step: for a = 0 this gives 0.3045 + 0.008 =
        // 0.3125, pixel 320 of 1024.
        const float centre = kFirstColumn + kColumnStep * static_cast<float>(a) + kBoxWidth / 2;
        paintCentredWord(c, centre, 0.352f, std::to_string(a + 1), 16, labelInk());
        paintCentredWord(c, centre, 0.376f, kAxisKinds[static_cast<std::size_t>(a)], 12, softLabelInk());
        // The slot each live bar fills from its foot at 0.66.
        const float barX = (3030.0f + 627.0f * static_cast<float>(a)) / 10000.0f;
        // The slot is a little larger than the bar. For a = 0 barX is 0.303, the slot runs from
        // 0.3 to 0.326, and its bottom at 0.663 lies 0.003 below the bar's foot.
        paintRecess(c, {barX - 0.003f, 0.54f, 0.026f, 0.123f}, 3.0f);
    }
    constexpr std::array<float, 5> kRowY{0.398f, 0.431f, 0.465f, 0.498f, 0.673f};
    constexpr std::array<const char*, 5> kRowWords{"Throttle", "Elevator", "Aileron", "Rudder", "Invert"};
    for (std::size_t row = 0; row < kRowY.size(); ++row) {
        // Every other channel row on a faint stripe, so a row's boxes read as one line.
        if (row % 2 == 0 && row < 4) paintPlate(c, {0.17f, kRowY[row] - 0.006f, 0.66f, 0.033f}, 6.0f,
                                                withAlpha(rgb(0x9FB6D8), 0.07f));
        // The offset 0.0105 is the middle of a stripe: row 0 has its stripe from 0.392 to 0.425,
        // centre 0.4085. The Invert row, index 4, uses the same offset but gets no stripe.
        paintRowLabel(c, 0.292f, kRowY[row] + 0.0105f, kRowWords[row]);
    }
    paintRowLabel(c, 0.292f, 0.6f, "Live");

    paintRowLabel(c, 0.405f, 0.7255f, "Smoothing");
    paintBoxWord(c, {0.4145f, 0.715f, 0.016f, 0.021f}, "On");
    paintBoxWord(c, {0.493f, 0.715f, 0.016f, 0.021f}, "Off");

    paintButtonWord(c, {0.878f, 0.465f, 0.057f, 0.07f}, "?", 26);
    paintButtonWord(c, {0.842f, 0.71f, 0.123f, 0.04f}, "OK");
    return c;
}

}  // namespace picgen
