#include "tools/picgen/lobby_picture.h"

#include <algorithm>
#include <vector>

#include "tools/picgen/panel_painting.h"
#include "tools/picgen/shapes.h"

namespace picgen {

namespace {

const Rgba kInnerGlass = withAlpha(rgb(0x03070D), 0.55f);
const Rgba kInnerRim = withAlpha(rgb(0x8FA8CC), 0.3f);

void paintInnerPanel(Canvas& c, const ScreenBox& b) {
    paintPlate(c, b, 10.0f, kInnerGlass);
    paintPlateRim(c, b, 10.0f, kInnerRim);
}

void paintCaption(Canvas& c, float x, float y, const char* words, TextAlign align = TextAlign::Left) {
    (void)paintText(c, words, x * c.width(), y * c.height(), labelStyle(15, softLabelInk(), align, true));
}

// A plate with a triangle pointing up or down, for the list's page buttons.
void paintPageArrow(Canvas& c, const ScreenBox& b, bool pointsUp) {
    paintPlate(c, b, 5.0f, withAlpha(rgb(0x22324C), 0.9f));
    const float cx = (b.x + b.width / 2) * c.width();
    const float cy = (b.y + b.height / 2) * c.height();
    constexpr float kHalf = 6.0f;
    const float tip = pointsUp ? -kHalf : kHalf;
    const std::vector<Point> corners{{cx, cy + tip}, {cx + kHalf, cy - tip * 0.7f}, {cx - kHalf, cy - tip * 0.7f}};
    const Rgba ink = labelInk();
    c.paint([&](float x, float y) { return withAlpha(ink, coverage(polygonDistance({x, y}, corners))); });
}

// A plate with a minus or a plus, for the buttons that take a place away or add one.
void paintSign(Canvas& c, const ScreenBox& b, bool plus) {
    paintPlate(c, b, 5.0f, withAlpha(rgb(0x22324C), 0.9f));
    const Point centre{(b.x + b.width / 2) * c.width(), (b.y + b.height / 2) * c.height()};
    constexpr float kArm = 6.0f;
    constexpr float kHalfWidth = 1.6f;
    const Rgba ink = labelInk();
    c.paint([&](float x, float y) {
        const Point p{x, y};
        float d = segmentDistance(p, {centre.x - kArm, centre.y}, {centre.x + kArm, centre.y}, kHalfWidth);
        if (plus) d = std::min(d, segmentDistance(p, {centre.x, centre.y - kArm}, {centre.x, centre.y + kArm}, kHalfWidth));
        return withAlpha(ink, coverage(d));
    });
}

}  // namespace

Canvas drawLobbyScreen() {
    Canvas c = paintEveningPanel({0.008f, 0.12f, 0.984f, 0.74f}, "Lobby", 0.165f);

    // The chat: six messages of two lines each above the field a line is typed into.
    paintInnerPanel(c, {0.02f, 0.235f, 0.465f, 0.43f});
    paintCaption(c, 0.05f, 0.255f, "Chat");
    paintButtonWord(c, {0.392f, 0.626f, 0.082f, 0.028f}, "Send", 15);

    // The list of open games, a page of twelve rows with the page arrows at its right.
    paintInnerPanel(c, {0.515f, 0.235f, 0.467f, 0.43f});
    paintCaption(c, 0.56f, 0.255f, "No.", TextAlign::Right);
    paintCaption(c, 0.57f, 0.255f, "Game");
    paintCaption(c, 0.69f, 0.255f, "Landscape");
    paintCaption(c, 0.87f, 0.255f, "Players");
    paintPageArrow(c, {0.953f, 0.278f, 0.023f, 0.03f}, true);
    paintPageArrow(c, {0.953f, 0.571f, 0.023f, 0.03f}, false);
    paintButtonWord(c, {0.66f, 0.62f, 0.168f, 0.03f}, "Join", 16);

    // A new game: its name, landscape, aircraft and places, and the button that opens it.
    paintInnerPanel(c, {0.02f, 0.68f, 0.962f, 0.085f});
    paintCaption(c, 0.032f, 0.705f, "New game");
    paintCaption(c, 0.25f, 0.705f, "Landscape");
    paintCaption(c, 0.48f, 0.705f, "Aircraft");
    paintCaption(c, 0.699f, 0.705f, "Players");
    paintSign(c, {0.699f, 0.723f, 0.02f, 0.03f}, false);
    paintSign(c, {0.789f, 0.723f, 0.02f, 0.03f}, true);
    paintButtonWord(c, {0.827f, 0.723f, 0.137f, 0.03f}, "Create", 16);

    // The status line is written in red over a dark strip.
    paintPlate(c, {0.095f, 0.776f, 0.4f, 0.03f}, 6.0f, withAlpha(rgb(0x03070D), 0.6f));
    paintButtonWord(c, {0.819f, 0.776f, 0.164f, 0.04f}, "Leave");
    return c;
}

}  // namespace picgen
