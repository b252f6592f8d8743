/*
 * Composes the login and main menu pictures on finished backdrops, laying plates first and rims
 * and words over them, since later paint covers earlier. Screen positions are fractions that px
 * and py turn into pixels, while the signs on the plaques are signed distances in pixels about
 * their own centre, negative inside. The main menu runs from a table: paintPlaque takes one place
 * at a time and draws its shadow, face, ring, sign and name in that order.
 */
#include "tools/picgen/menu_pictures.h"

#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "tools/picgen/backdrop_pictures.h"
#include "tools/picgen/panel_painting.h"
#include "tools/picgen/picture_text.h"
#include "tools/picgen/shapes.h"

namespace picgen {

namespace {

constexpr int kW = 1024;
constexpr int kH = 768;

// These scale by kW and kH, not by the canvas's own size, so a backdrop of another size would put
// the words out of place. px(0.5) is 512 and py(0.5) is 384.
float px(float fraction) { return fraction * static_cast<float>(kW); }
float py(float fraction) { return fraction * static_cast<float>(kH); }

const Rgba kInk = rgb(0xF6F3EC);
const Rgba kSoftInk = rgb(0xD9CDBB);
const Rgba kShadow = withAlpha(rgb(0x05040A), 0.85f);

TextStyle style(int sizePx, Rgba colour, TextAlign align, bool bold = false) {
    return TextStyle{.sizePx = sizePx, .bold = bold, .colour = colour, .shadow = kShadow, .align = align};
}

// ---- the login ----

// The field recesses the text fields draw into, so a field reads as a place to type.
void paintFieldWell(Canvas& c, float x, float y, float w, float h) {
    // The arguments are the field's own box. The well is 0.004 larger on each side, about 4 px
    // across and 3 px down, so its rim lies outside the field.
    const ScreenBox well{x - 0.004f, y - 0.004f, w + 0.008f, h + 0.008f};
    paintPlate(c, well, 5.0f, withAlpha(rgb(0x05040C), 0.7f));
    paintPlateRim(c, well, 5.0f, withAlpha(rgb(0xF0A070), 0.4f));
}

// The word of a wordless button on a plate in the dusk's colours.
void paintDuskButton(Canvas& c, float x, float y, float w, float h, const char* word) {
    paintPlate(c, {x, y, w, h}, 10.0f, withAlpha(rgb(0x3A2340), 0.92f));
    paintPlateRim(c, {x, y, w, h}, 10.0f, withAlpha(rgb(0xF3B07A), 0.55f));
    (void)paintText(c, word, px(x + w / 2), py(y + h / 2), style(19, kInk, TextAlign::Centre, true));
}

// ---- the main menu ----

using IconShape = std::function<float(Point)>;  // signed distance in pixels about the icon centre

float gearDistance(Point p) {
    const float r = std::hypot(p.x, p.y);
    const float angle = std::atan2(p.y, p.x);
    // Eight square teeth on a ring with a hole.
    const float tooth = std::cos(angle * 8.0f) > 0.2f ? 4.5f : 0.0f;
    // The cosine peaks eight times a turn, so the outer radius steps between 11 px and 15.5 px at
    // the teeth. The larger of the two distances below cuts the 5 px hole out of the disc.
    const float outer = r - (11.0f + tooth);
    const float hole = 5.0f - r;
    return std::max(outer, hole);
}

float starDistance(Point p) {
    std::vector<Point> corners;
    for (int i = 0; i < 10; ++i) {
        // Ten corners, 36 degrees apart, alternate between the tips and the notches. The first is
        // at -90 degrees, which points up because y grows downward.
        const float angle = -std::numbers::pi_v<float> / 2.0f + static_cast<float>(i) * std::numbers::pi_v<float> / 5.0f;
        const float radius = i % 2 == 0 ? 16.0f : 6.8f;
        corners.push_back({radius * std::cos(angle), radius * std::sin(angle)});
    }
    return polygonDistance(p, corners);
}

float boltDistance(Point p) {
    return polygonDistance(p, {{4.0f, -17.0f}, {-9.0f, 2.0f}, {-1.0f, 2.0f}, {-5.0f, 17.0f}, {9.0f, -3.0f}, {1.0f, -3.0f}});
}

float pilotsDistance(Point p) {
    // The two figures stand 16 px apart and each body is 15 px wide, which leaves 1 px between
    // them.
    const auto pilot = [&](float cx) {
        const float head = circleDistance(p, {cx, -7.0f}, 5.0f);
        const float body = roundedBoxDistance(p, {cx, 9.0f}, 7.5f, 6.0f, 5.0f);
        return std::min(head, body);
    };
    return std::min(pilot(-8.0f), pilot(8.0f));
}

float barsDistance(Point p) {
    float d = segmentDistance(p, {-14.0f, 14.0f}, {14.0f, 14.0f}, 1.5f);
    // Each bar's centre plus its half height is 12, so all three share a bottom while their tops
    // rise from 0 to -10 to -18. A new height needs a new centre too.
    d = std::min(d, roundedBoxDistance(p, {-9.0f, 6.0f}, 3.5f, 6.0f, 1.0f));
    d = std::min(d, roundedBoxDistance(p, {0.0f, 1.0f}, 3.5f, 11.0f, 1.0f));
    return std::min(d, roundedBoxDistance(p, {9.0f, -3.0f}, 3.5f, 15.0f, 1.0f));
}

float cupDistance(Point p) {
    float d = polygonDistance(p, {{-12.0f, -14.0f}, {12.0f, -14.0f}, {7.0f, 2.0f}, {-7.0f, 2.0f}});
    d = std::min(d, roundedBoxDistance(p, {0.0f, 7.0f}, 2.0f, 5.0f, 0.5f));
    d = std::min(d, roundedBoxDistance(p, {0.0f, 14.0f}, 9.0f, 2.5f, 1.0f));
    // The handles.
    d = std::min(d, std::abs(circleDistance(p, {-12.0f, -7.0f}, 5.0f)) - 1.4f);
    // The absolute distance less 1.4 turns a disc into a ring 2.8 px thick; its inner part merges
    // with the bowl.
    return std::min(d, std::abs(circleDistance(p, {12.0f, -7.0f}, 5.0f)) - 1.4f);
}

float quitDistance(Point p) {
    // A power sign: an open ring and the stroke through its gap.
    const float ring = std::abs(circleDistance(p, {0.0f, 2.0f}, 12.0f)) - 2.2f;
    // The gap is cut only near the top, so the ring's bottom stays whole. Inside it the distance
    // is held at 3 or more, outside the shape, which leaves about 4 px clear on either side of the
    // stroke.
    const bool inGap = p.y < -2.0f && std::abs(p.x) < 6.5f;
    const float stroke = segmentDistance(p, {0.0f, -15.0f}, {0.0f, 0.0f}, 2.4f);
    return std::min(inGap ? std::max(ring, 3.0f) : ring, stroke);
}

// One button's plaque: x and y are its top left corner in fractions of the screen. The letter is
// read only when icon is empty, so an entry without an icon needs one.
struct MenuPlace {
    float x;
    float y;
    const char* name;
    IconShape icon;  // none: the sign is a letter
    const char* letter;
};

void paintPlaque(Canvas& c, const MenuPlace& place) {
    constexpr float kWidth = 0.057f;
    constexpr float kHeight = 0.07f;
    const Point centre{px(place.x + kWidth / 2), py(place.y + kHeight / 2)};
    // A soft drop shadow, the plaque, its gold ring.
    c.paint([&](float fx, float fy) {
        // Sampling 3 px left and 4 px up moves the shadow right and down by as much.
        const float d = roundedBoxDistance({fx - 3.0f, fy - 4.0f}, centre, px(kWidth) / 2, py(kHeight) / 2, 12.0f);
        return withAlpha(rgb(0x0A1220), 0.45f * (1.0f - smoothstep(-2.0f, 8.0f, d)));
    });
    c.paint([&](float fx, float fy) {
        const float d = roundedBoxDistance({fx, fy}, centre, px(kWidth) / 2, py(kHeight) / 2, 12.0f);
        const float v = (fy - (centre.y - py(kHeight) / 2)) / py(kHeight);
        return withAlpha(mix(rgb(0x28446E), rgb(0x132743), v), coverage(d));
    });
    c.paint([&](float fx, float fy) {
        const float d = roundedBoxDistance({fx, fy}, centre, px(kWidth) / 2, py(kHeight) / 2, 12.0f);
        const float v = (fy - (centre.y - py(kHeight) / 2)) / py(kHeight);
        // The ring is centred 1.5 px inside the plaque's edge and is 3.2 px thick, so nearly all
        // of it lies on the plaque.
        return withAlpha(mix(rgb(0xFFE29A), rgb(0xC8901E), v), coverage(std::abs(d + 1.5f) - 1.6f));
    });
    // An entry given nullptr holds an empty function, and calling that would throw.
    if (place.icon) {
        c.paint([&](float fx, float fy) {
            const float d = place.icon({fx - centre.x, fy - centre.y});
            const float v = (fy - centre.y + 17.0f) / 34.0f;
            return withAlpha(mix(rgb(0xFFF4D2), rgb(0xF2C14E), v), coverage(d));
        });
    } else {
        (void)paintText(c, place.letter, centre.x, centre.y, style(34, rgb(0xFFE9AE), TextAlign::Centre, true));
    }
    (void)paintText(c, place.name, centre.x, py(place.y + kHeight + 0.028f), style(18, kInk, TextAlign::Centre, true));
}

}  // namespace

Canvas drawLoginScreen() {
    Canvas c = drawLoginBackdrop();
    // The glass panel holding the form.
    paintPlate(c, {0.33f, 0.27f, 0.34f, 0.27f}, 16.0f, withAlpha(rgb(0x0C0816), 0.62f));
    paintPlateRim(c, {0.33f, 0.27f, 0.34f, 0.27f}, 16.0f, withAlpha(rgb(0xF3B07A), 0.35f));
    (void)paintText(c, "Pilot login", px(0.5f), py(0.303f), style(26, kInk, TextAlign::Centre, true));

    // The words beside the fields sit at the wells' middles: 0.344 + 0.028 / 2 = 0.358, and
    // likewise 0.401. Moving a field means moving its word.
    paintFieldWell(c, 0.49f, 0.344f, 0.144f, 0.028f);
    paintFieldWell(c, 0.49f, 0.387f, 0.144f, 0.028f);
    (void)paintText(c, "User name", px(0.478f), py(0.358f), style(17, kSoftInk, TextAlign::Right, true));
    (void)paintText(c, "Password", px(0.478f), py(0.401f), style(17, kSoftInk, TextAlign::Right, true));
    paintDuskButton(c, 0.529f, 0.424f, 0.11f, 0.048f, "Log in");
    (void)paintText(c, "Remember me", px(0.392f + 0.024f + 0.01f), py(0.492f), style(16, kSoftInk, TextAlign::Left));
    // A dark band under the status line: its red must read over the bright horizon.
    paintPlate(c, {0.29f, 0.652f, 0.42f, 0.046f}, 8.0f, withAlpha(rgb(0x0C0816), 0.7f));
    paintDuskButton(c, 0.447f, 0.715f, 0.105f, 0.048f, "Quit");
    return c;
}

Canvas drawMainScreen() {
    Canvas c = drawMenuBackground();
    (void)paintText(c, "Quarvelind", px(0.5f), py(0.13f),
                    TextStyle{.sizePx = 64, .bold = true, .colour = rgb(0xFFF6E0), .shadow = kShadow,
                              .align = TextAlign::Centre});
    (void)paintText(c, "Main menu", px(0.5f), py(0.205f), style(22, rgb(0xFFF0D0), TextAlign::Centre, true));
    // The array's size is fixed, so a place added or removed must change the 8 as well: a missing
    // entry would still compile and reach paintPlaque with a null name.
    const std::array<MenuPlace, 8> places{{
        {0.222f, 0.339f, "Lobby", pilotsDistance, nullptr},
        {0.473f, 0.296f, "Instant Match", boltDistance, nullptr},
        {0.723f, 0.34f, "Options", gearDistance, nullptr},
        {0.223f, 0.59f, "Credits", starDistance, nullptr},
        {0.473f, 0.63f, "Help", nullptr, "?"},
        {0.098f, 0.671f, "Pilot Statistics", barsDistance, nullptr},
        {0.849f, 0.671f, "High Scores", cupDistance, nullptr},
        {0.723f, 0.59f, "Quit", quitDistance, nullptr},
    }};
    for (const MenuPlace& place : places) paintPlaque(c, place);
    return c;
}

}  // namespace picgen
