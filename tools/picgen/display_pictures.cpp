/*
 * Paints the two pages of the display screen as finished pictures. Both start from the same
 * evening panel and the same pair of tabs, so they differ only in which tab is lit and in the rows
 * below. Positions are fractions of the screen, turned into pixels with the canvas size where text
 * is placed directly. Later calls paint over earlier ones, so plates and stripes must come before
 * the words that lie on them.
 */
#include "tools/picgen/display_pictures.h"

#include <array>
#include <cmath>
#include <vector>

#include "tools/picgen/panel_painting.h"

namespace picgen {

namespace {

// The open page's tab is lit and joined to the panel; the other is a plain plate that
// the screen draws its tab button over.
void paintTabs(Canvas& c, int openTab) {
    // The tabs span 0.275 to 0.475 and 0.525 to 0.725. The caption is centred by adding half the
    // tab's width (0.1) and half its height (0.223 + 0.02 = 0.243).
    constexpr std::array<float, 2> kTabX{0.275f, 0.525f};
    constexpr std::array<const char*, 2> kTabWords{"Display", "Performance"};
    for (int i = 0; i < 2; ++i) {
        const ScreenBox tab{kTabX[static_cast<std::size_t>(i)], 0.223f, 0.2f, 0.04f};
        const bool open = i == openTab;
        paintPlate(c, tab, 8.0f, open ? withAlpha(rgb(0x3C6AA8), 0.9f) : withAlpha(rgb(0x1A2436), 0.9f));
        paintPlateRim(c, tab, 8.0f, withAlpha(rgb(0xA8C4EA), open ? 0.7f : 0.3f));
        (void)paintText(c, kTabWords[static_cast<std::size_t>(i)], (tab.x + 0.1f) * c.width(), 0.243f * c.height(),
                        labelStyle(17, open ? labelInk() : softLabelInk(), TextAlign::Centre, true));
    }
}

Canvas paintBackdrop() { return paintEveningPanel({0.08f, 0.125f, 0.84f, 0.68f}, "Graphics", 0.17f); }

// A check box of the display screen: 0.015 x 0.02.
ScreenBox box(float x, float y) { return {x, y, 0.015f, 0.02f}; }

}  // namespace

Canvas drawResolutionScreen() {
    Canvas c = paintBackdrop();
    paintTabs(c, 0);
    // Member 1 (on) of each pair stands left of member 0 (off).
    paintRowLabel(c, 0.425f, 0.339f, "Display");
    // A box is 0.02 high and its row label is set 0.01 below the box's top, so 0.329 goes with
    // 0.339 and 0.3706 with 0.3806.
    paintBoxWord(c, box(0.439f, 0.329f), "Windowed");
    paintBoxWord(c, box(0.533f, 0.329f), "Full screen");
    paintRowLabel(c, 0.425f, 0.3806f, "Immediate mode");
    paintBoxWord(c, box(0.439f, 0.3706f), "On");
    paintBoxWord(c, box(0.533f, 0.3706f), "Off");

    (void)paintText(c, "Full-screen mode", 0.5f * c.width(), 0.44f * c.height(),
                    labelStyle(16, softLabelInk(), TextAlign::Centre));
    // Tops of the three selector rows, 0.074 apart. Words and positions share an index, so both
    // arrays must keep the same order and length.
    constexpr std::array<float, 3> kModeY{0.47f, 0.544f, 0.618f};
    constexpr std::array<const char*, 3> kModeWords{"Resolution", "Colour depth", "Refresh rate"};
    for (std::size_t i = 0; i < kModeY.size(); ++i) {
        const float y = kModeY[i];
        // Half the row's height of 0.033, which puts the label level with the middle of the
        // arrows.
        paintRowLabel(c, 0.355f, y + 0.0165f, kModeWords[i]);
        paintArrow(c, {0.366f, y, 0.025f, 0.033f}, false);
        paintArrow(c, {0.611f, y, 0.025f, 0.033f}, true);
        // The recess the screen writes the chosen value into.
        paintPlate(c, {0.404f, y, 0.195f, 0.033f}, 6.0f, withAlpha(rgb(0x03070D), 0.75f));
        // The rim repeats the plate's rectangle and radius and must change with it. The recess
        // runs from 0.404 to 0.599, between the arrows that end at 0.391 and start at 0.611.
        paintPlateRim(c, {0.404f, y, 0.195f, 0.033f}, 6.0f, withAlpha(rgb(0x8FA8CC), 0.25f));
    }
    paintButtonWord(c, {0.321f, 0.711f, 0.108f, 0.048f}, "Back");
    paintButtonWord(c, {0.546f, 0.711f, 0.158f, 0.048f}, "Apply");
    return c;
}

Canvas drawPerformanceScreen() {
    Canvas c = paintBackdrop();
    paintTabs(c, 1);
    struct Row {
        const char* label;
        float y;
        std::vector<const char*> choices;
    };
    // Rows are 0.04168 apart, from 0.31 to 0.64344. The order of the choices is the order of the
    // boxes from left to right.
    const std::array<Row, 9> rows{{
        {"Environment mapping", 0.31f, {"Off", "Low", "High"}},
        {"Reflections", 0.35168f, {"Off", "Low", "Medium", "High", "Highest"}},
        {"Wavy reflections", 0.39336f, {"Off", "On"}},
        {"Terrain detail", 0.43504f, {"Low", "High"}},
        {"Terrain bump mapping", 0.47672f, {"Off", "On"}},
        {"Shadow detail", 0.5184f, {"Low", "High"}},
        {"Particle effects", 0.56008f, {"Off", "On"}},
        {"Terrain extent", 0.60176f, {"Near", "Far"}},
        {"Object visibility", 0.64344f, {"Near", "Medium", "Far"}},
    }};
    // Column positions shared by the rows. Reflections fills all five, so a row with a sixth
    // choice would read past this array.
    constexpr std::array<float, 5> kBoxX{0.3385f, 0.4325f, 0.5575f, 0.683f, 0.808f};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        // Every other row on a faint stripe, so a row's boxes read as one line.
        if (i % 2 == 0) paintPlate(c, {0.1f, row.y - 0.01f, 0.8f, 0.04f}, 6.0f, withAlpha(rgb(0x9FB6D8), 0.07f));
        paintRowLabel(c, 0.326f, row.y + 0.01f, row.label);
        // A row with fewer choices uses the leftmost columns: "Off" and "On" stand at 0.3385 and
        // 0.4325.
        for (std::size_t k = 0; k < row.choices.size(); ++k) paintBoxWord(c, box(kBoxX[k], row.y), row.choices[k]);
    }
    paintButtonWord(c, {0.323f, 0.718f, 0.108f, 0.048f}, "Back");
    paintButtonWord(c, {0.573f, 0.718f, 0.108f, 0.048f}, "OK");
    return c;
}

}  // namespace picgen
