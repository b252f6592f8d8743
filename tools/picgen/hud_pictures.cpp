/*
 * Draws the flight display's pictures from shapes and encodes them by file name. The dashboard is
 * built from positions given as screen fractions, so its dials and recesses line up with what the
 * display puts over them; the smaller pictures work directly in their own pixels. Shapes are
 * signed distances, negative inside, which coverage() turns into soft-edged alpha; std::min of
 * several distances joins them into one shape. A table at the end ties each name to its drawing
 * function and encoding, and the name list, the encoder and the writer all go through it.
 */
#include "tools/picgen/hud_pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>

#include "platform/d3dx/image_encode.h"
#include "tools/assets/asset_file.h"
#include "tools/assets/tga_writer.h"
#include "tools/picgen/picture_text.h"
#include "tools/picgen/shapes.h"

namespace picgen {

namespace {

// Degrees to radians, for the sine and cosine in dialPoint().
constexpr float kDeg = std::numbers::pi_v<float> / 180.0f;
constexpr Rgba kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// A point of the screen, in back-buffer fractions, on the dashboard picture.
Point onDashboard(float screenX, float screenY) {
    // The fraction is taken relative to the dashboard's own rectangle and then scaled to its
    // pixels. Nothing is clamped: a screen point outside that rectangle gives a point outside the
    // picture.
    return {(screenX - kDashboardLeft) / kDashboardWidth * kDashboardWidthPx,
            (screenY - kDashboardTop) / kDashboardHeight * kDashboardHeightPx};
}

// A gauge of the display: its needle rectangle on the screen and the needle's sweep.
struct Gauge {
    float x, y, w, h;     // the display's dial rectangle
    float fromDeg, toDeg;  // needle angles at the ends of the range, clockwise from up
    // A value other than 0 must be at least 2, since the spacing divides by ticks - 1.
    int ticks;            // marks over the sweep, ends included; 0 for a full ring
    const char* caption;
    [[nodiscard]] Point centre() const { return onDashboard(x + w / 2.0f, y + h / 2.0f); }
    // Taken from the width alone. The rectangles are 4:3 taller in fractions (0.08 by 0.1064),
    // which is square on a 4:3 screen: about 82 by 82 pixels at 1024 x 768.
    [[nodiscard]] float radius() const { return w / 2.0f / kDashboardWidth * kDashboardWidthPx; }
};

// The tick counts divide the sweeps evenly: RPM covers 180 degrees with 5 marks, one every 45, and
// FUEL covers 96 degrees with 3 marks, at -48, 0 and 48.
constexpr std::array kGauges{
    Gauge{0.247f, 0.8138f, 0.08f, 0.1064f, -135.0f, 45.0f, 5, "RPM"},
    Gauge{0.334f, 0.7618f, 0.08f, 0.1064f, -135.0f, 135.0f, 9, "MPH"},
    Gauge{0.343f, 0.8801f, 0.06f, 0.0798f, -48.0f, 48.0f, 3, "FUEL"},
    Gauge{0.594f, 0.7751f, 0.06f, 0.0798f, 0.0f, 360.0f, 0, "ROLL"},
    Gauge{0.68f, 0.8271f, 0.06f, 0.0798f, 0.0f, 360.0f, 0, "PITCH"},
};

constexpr float kRadarX = 0.5f;
constexpr float kRadarY = 0.867f;
constexpr float kRadarRadius = 0.08f;  // of the screen's width

// Where the display puts its lights and ammunition bars (centres and sizes on the screen).
struct Housing {
    float x, y, w, h;
};
constexpr Housing kFuelLight{0.333f, 0.94f, 0.02f, 0.0266f};
constexpr std::array kWordLights{Housing{0.623f, 0.898f, 0.098f, 0.03f}, Housing{0.623f, 0.936f, 0.098f, 0.03f}};
// Centres are written as an outer edge plus or minus half the width of 0.25, so the bars span
// 0.202 to 0.452 and 0.546 to 0.796.
constexpr std::array kBars{Housing{0.202f + 0.125f, 0.974f, 0.25f, 0.012f}, Housing{0.796f - 0.125f, 0.976f, 0.25f, 0.012f}};

Point dialPoint(Point c, float angleDeg, float distance) {
    // Angle 0 points up and angles grow clockwise. The cosine is subtracted because y grows
    // downwards: 90 degrees gives a point straight to the right of c.
    return {c.x + std::sin(angleDeg * kDeg) * distance, c.y - std::cos(angleDeg * kDeg) * distance};
}

Rgba panelColour(float x, float y) {
    Rgba base = mix(rgb(0x4A5058), rgb(0x1C1F24), y / kDashboardHeightPx);
    // Fine horizontal brushing, the same in every build.
    const float grain = std::sin(y * 2.7f + std::sin(x * 0.013f) * 3.0f) * 0.012f;
    // The grain swings by 0.012 either way around 0.02, so the lift stays between 0.008 and 0.032
    // and never darkens the base.
    return lifted(base, kWhite, 0.02f + grain);
}

// A bezelled dial: a bright ring, the dark face, and the ticks of its sweep.
void paintGauge(Canvas& c, const Gauge& g) {
    const Point centre = g.centre();
    const float r = g.radius();
    c.paint([&](float x, float y) {
        const float d = circleDistance({x, y}, centre, r);
        // Pixels inwards from the rim, positive inside the dial.
        const float depth = -d;
        // The blend runs from 0 at the dial's top to 1 at its bottom, so the ring looks lit from
        // above.
        const Rgba bezel = mix(rgb(0xC8CDD4), rgb(0x5A6068), (y - centre.y + r) / (2.0f * r));
        Rgba face = rgb(kGaugeFaceRgb);
        if (g.ticks == 0) {
            // Roll and pitch: a horizon, sky above and ground below the centre.
            const Rgba half = y < centre.y ? rgb(0x1A3550) : rgb(0x3A2814);
            // The tint fades in between 0.15 and 0.3 of the radius inside the rim, leaving a dark
            // band of plain face around it.
            face = mix(face, half, 0.7f * smoothstep(r * 0.15f, r * 0.3f, depth));
        }
        // The outer 3 pixels are pure bezel and the face is complete from 4.5 pixels inwards; the
        // smooth step between them avoids a jagged inner edge.
        const Rgba colour = mix(bezel, face, smoothstep(3.0f, 4.5f, depth));
        return withAlpha(colour, coverage(d));
    });
    // A full ring has its own count because its two ends coincide: 12 marks at 30 degrees each
    // stop at 330 and do not draw the top one twice.
    const int marks = g.ticks == 0 ? 12 : g.ticks;
    const float sweep = g.toDeg - g.fromDeg;
    for (int i = 0; i < marks; ++i) {
        // RPM's second mark is -135 + 180 * 1 / 4 = -90 degrees. Dividing by marks - 1 puts the
        // last mark exactly on toDeg.
        const float angle = g.ticks == 0 ? i * 30.0f : g.fromDeg + sweep * static_cast<float>(i) / (marks - 1);
        const Point a = dialPoint(centre, angle, r * 0.68f);
        const Point b = dialPoint(centre, angle, r * 0.84f);
        // On a full ring every third mark, at 0, 90, 180 and 270 degrees, is thicker.
        const float half = (g.ticks == 0 && i % 3 != 0) ? 0.8f : 1.4f;
        c.paint([&](float x, float y) { return withAlpha(kWhite, coverage(segmentDistance({x, y}, a, b, half))); });
    }
    if (g.ticks == 0) {
        c.paint([&](float x, float y) {
            // The horizon line reaches 0.6 of the radius to each side and so ends before the
            // marks, which begin at 0.68.
            const float d = segmentDistance({x, y}, {centre.x - r * 0.6f, centre.y}, {centre.x + r * 0.6f, centre.y}, 0.6f);
            return withAlpha(rgb(0xE0E0E0), 0.6f * coverage(d));
        });
    }
    const int size = r > 45.0f ? 11 : 9;
    (void)paintText(c, g.caption, centre.x, centre.y + r * 0.45f,
                    TextStyle{size, true, rgb(0xD8DCE0), withAlpha(rgb(0), 0.0f), TextAlign::Centre});
    // The caption text itself selects the extra letters, so renaming this gauge would drop its E
    // and F.
    if (std::string_view(g.caption) == "FUEL") {
        const TextStyle mark{size, true, rgb(0xE04030), withAlpha(rgb(0), 0.0f), TextAlign::Centre};
        // The letters sit 12 degrees beyond the ends of the sweep, at -60 and 60 degrees for the
        // range of -48 to 48, and nearer the centre than the marks.
        const Point empty = dialPoint(centre, g.fromDeg - 12.0f, r * 0.58f);
        (void)paintText(c, "E", empty.x, empty.y, mark);
        const Point full = dialPoint(centre, g.toDeg + 12.0f, r * 0.58f);
        (void)paintText(c, "F", full.x, full.y, TextStyle{size, true, rgb(0xD8DCE0), mark.shadow, TextAlign::Centre});
    }
}

void paintRadar(Canvas& c) {
    const Point centre = onDashboard(kRadarX, kRadarY);
    // The radius is a fraction of the screen's width, so it is scaled by the horizontal factor
    // only.
    const float r = kRadarRadius / kDashboardWidth * kDashboardWidthPx;
    c.paint([&](float x, float y) {
        const float d = circleDistance({x, y}, centre, r);
        const float depth = -d;
        const float fromCentre = std::hypot(x - centre.x, y - centre.y);
        // The face darkens from its centre towards the rim.
        Rgba face = mix(rgb(kRadarFaceRgb), rgb(0x061209), smoothstep(0.0f, r, fromCentre));
        // Range rings at a third and two thirds, and the cross through the centre.
        const float ring = std::min(std::abs(fromCentre - r / 3.0f), std::abs(fromCentre - 2.0f * r / 3.0f));
        const float cross = std::min(std::abs(x - centre.x), std::abs(y - centre.y));
        // Subtracting 0.5 or 0.4 turns the distance from a line into a line of that half width.
        // The cross is fainter and left out within 3 pixels of the centre, and taking the maximum
        // keeps crossings from growing brighter than the stronger line.
        const float line = std::max(coverage(ring - 0.5f), fromCentre > 3.0f ? coverage(cross - 0.4f) * 0.7f : 0.0f);
        face = mix(face, rgb(0x2F8A4E), line);
        const Rgba bezel = mix(rgb(0xB8BEC6), rgb(0x4C525A), (y - centre.y + r) / (2.0f * r));
        return withAlpha(mix(bezel, face, smoothstep(3.5f, 5.0f, depth)), coverage(d));
    });
}

void paintHousing(Canvas& c, const Housing& h, bool round) {
    const Point centre = onDashboard(h.x, h.y);
    const float hx = h.w / 2.0f / kDashboardWidth * kDashboardWidthPx;
    const float hy = h.h / 2.0f / kDashboardHeight * kDashboardHeightPx;
    c.paint([&](float x, float y) {
        // A round housing uses only the width for its radius; the height then has no effect.
        const float d = round ? circleDistance({x, y}, centre, hx) : roundedBoxDistance({x, y}, centre, hx, hy, hy * 0.6f);
        const Rgba well = mix(rgb(0x08090B), rgb(0x2A2E34), smoothstep(0.0f, 2.0f, -d) * 0.3f);
        // At most 0.9 opaque, so a little of the panel shows through the recess.
        return withAlpha(well, coverage(d) * 0.9f);
    });
}

Canvas glyphPicture(int w, int h, const std::function<float(Point)>& distance, Rgba inside, Rgba rim,
                    float rimPx) {
    // The distance function must be negative inside the shape. The colour goes from rim at the
    // edge to inside at rimPx pixels deep, and pixels outside the shape become transparent.
    Canvas c(w, h);
    c.shade([&](float x, float y) {
        const float d = distance({x, y});
        const Rgba colour = mix(rim, inside, smoothstep(0.0f, rimPx, -d));
        return withAlpha(colour, coverage(d));
    });
    return c;
}

}  // namespace

Canvas drawDashboard() {
    Canvas c(kDashboardWidthPx, kDashboardHeightPx);
    // The centre is moved 20 down while the half height grows by 8, so the panel's top edge lies
    // at 20 - 8 = 12 pixels and its lower edge 28 pixels below the picture.
    const Point middle{kDashboardWidthPx / 2.0f, kDashboardHeightPx / 2.0f + 20.0f};
    c.shade([&](float x, float y) {
        // Rounded at the top; the bottom runs off the screen's edge.
        const float d = roundedBoxDistance({x, y}, middle, kDashboardWidthPx / 2.0f, kDashboardHeightPx / 2.0f + 8.0f,
                                           36.0f);
        const float depth = -d;
        Rgba colour = panelColour(x, y);
        // A highlight that fades out over the first 3 pixels inside the edge.
        colour = lifted(colour, kWhite, 0.25f * (1.0f - smoothstep(0.0f, 3.0f, depth)));
        return withAlpha(colour, coverage(d));
    });
    // The lamp housings first: the radar's rim runs over the word lamps' left ends.
    paintHousing(c, kFuelLight, true);
    for (const Housing& h : kWordLights) paintHousing(c, h, false);
    for (const Housing& h : kBars) paintHousing(c, h, false);
    for (const Gauge& g : kGauges) paintGauge(c, g);
    paintRadar(c);
    return c;
}

Canvas drawGaugeNeedle() {
    Canvas c(64, 64);
    // The blade points straight up, which is angle 0 of the gauges. Its tail ends at y = 38, just
    // past the hub disc on the picture's centre (32, 32).
    const std::vector<Point> blade{{32.0f, 5.0f}, {35.0f, 34.0f}, {32.0f, 38.0f}, {29.0f, 34.0f}};
    c.shade([&](float x, float y) {
        const float d = std::min(polygonDistance({x, y}, blade), circleDistance({x, y}, {32.0f, 32.0f}, 4.0f));
        // The part above y = 14 gets the red tip colour; the hub and the rest are pale.
        const Rgba colour = y < 14.0f ? rgb(0xFF5A3A) : rgb(0xF6F2E8);
        return withAlpha(colour, coverage(d));
    });
    return c;
}

Canvas drawPitchNeedle() {
    Canvas c(64, 64);
    // The fin stands at the left end of the body, so this side view faces right.
    const std::vector<Point> fin{{10.0f, 31.0f}, {13.0f, 20.0f}, {18.0f, 20.0f}, {22.0f, 31.0f}};
    c.shade([&](float x, float y) {
        const Point p{x, y};
        const float body = segmentDistance(p, {12.0f, 32.0f}, {52.0f, 32.0f}, 3.5f);
        const float wing = segmentDistance(p, {28.0f, 33.0f}, {38.0f, 33.0f}, 2.0f);
        const float d = std::min({body, wing, polygonDistance(p, fin)});
        return withAlpha(rgb(0xFFE27A), coverage(d));
    });
    return c;
}

Canvas drawRollNeedle() {
    Canvas c(64, 64);
    c.shade([&](float x, float y) {
        const Point p{x, y};
        // The wings lie level through the picture's centre, with the fin rising from it: the
        // upright attitude at angle 0.
        const float wings = segmentDistance(p, {6.0f, 32.0f}, {58.0f, 32.0f}, 2.2f);
        const float body = circleDistance(p, {32.0f, 32.0f}, 5.0f);
        const float fin = segmentDistance(p, {32.0f, 31.0f}, {32.0f, 19.0f}, 1.6f);
        const float tail = segmentDistance(p, {24.0f, 27.0f}, {40.0f, 27.0f}, 1.3f);
        return withAlpha(rgb(0xFFE27A), coverage(std::min({wings, body, fin, tail})));
    });
    return c;
}

Canvas drawCrown() {
    const std::vector<Point> crown{{8.0f, 50.0f}, {8.0f, 18.0f}, {20.0f, 34.0f}, {32.0f, 12.0f},
                                   {44.0f, 34.0f}, {56.0f, 18.0f}, {56.0f, 50.0f}};
    Canvas c = glyphPicture(64, 64, [&](Point p) { return polygonDistance(p, crown); }, rgb(0xFFD23C), rgb(0x9A6A0C),
                            2.5f);
    // A jewel on every point and a band along the base.
    for (const Point j : {Point{8.0f, 17.0f}, Point{32.0f, 11.0f}, Point{56.0f, 17.0f}}) {
        // paint() blends the jewel over the crown, where shade() would replace the whole picture.
        // Each centre lies one pixel above its crown point.
        c.paint([&](float x, float y) { return withAlpha(rgb(0xE0283C), coverage(circleDistance({x, y}, j, 4.0f))); });
    }
    c.paint([&](float x, float y) {
        // The band spans x 9 to 55 and y 42 to 48, inside the crown's outline of 8 to 56 and down
        // to 50.
        return withAlpha(rgb(0xC89A20), coverage(roundedBoxDistance({x, y}, {32.0f, 45.0f}, 23.0f, 3.0f, 1.0f)));
    });
    return c;
}

Canvas drawSpoon() {
    return glyphPicture(
        64, 32,
        [](Point p) {
            // An ellipse of half axes 12 and 8, scaled back to pixels by the shorter one. The
            // value is exact above and below the centre but too small along the length: one pixel
            // past the end gives 13 / 12 * 8 - 8 = 0.67, so the ends are slightly softer.
            const float bowl = std::hypot((p.x - 16.0f) / 12.0f, (p.y - 16.0f) / 8.0f) * 8.0f - 8.0f;
            return std::min(bowl, segmentDistance(p, {24.0f, 16.0f}, {60.0f, 16.0f}, 2.6f));
        },
        rgb(0xC9924F), rgb(0x6B4420), 2.0f);
}

Canvas drawGlow(std::uint32_t hex) {
    Canvas c(64, 64);
    c.shade([&](float x, float y) {
        // Falls from 1 at the centre to 0 at 31 pixels, just inside the picture's edge, so the
        // glow is not cut off. Squaring it concentrates the light: halfway out, alpha is 0.25.
        const float t = std::clamp(1.0f - std::hypot(x - 32.0f, y - 32.0f) / 31.0f, 0.0f, 1.0f);
        return withAlpha(rgb(hex), t * t);
    });
    return c;
}

Canvas drawBlip(std::uint32_t hex) {
    Canvas c(16, 16);
    c.shade([&](float x, float y) {
        const float d = circleDistance({x, y}, {8.0f, 8.0f}, 5.0f);
        // The distance is negated because the step rises with its argument: the highlight is full
        // within 1 pixel of (7, 7) and gone at 5.
        const Rgba colour = lifted(rgb(hex), kWhite, 0.5f * smoothstep(-5.0f, -1.0f, -std::hypot(x - 7.0f, y - 7.0f)));
        return withAlpha(colour, coverage(d));
    });
    return c;
}

Canvas drawFuelLight() {
    Canvas c(32, 32);
    c.shade([&](float x, float y) {
        const float d = circleDistance({x, y}, {16.0f, 16.0f}, 14.0f);
        // The shine is centred up and to the left of the lamp's middle and fades to nothing at 10
        // pixels.
        const float shine = 1.0f - smoothstep(0.0f, 10.0f, std::hypot(x - 12.0f, y - 11.0f));
        return withAlpha(lifted(rgb(0xFFA21A), kWhite, 0.55f * shine), coverage(d));
    });
    return c;
}

Canvas drawWordLight(std::string_view word, std::uint32_t hex) {
    Canvas c(128, 32);
    c.shade([&](float x, float y) {
        // Half sizes of 62 and 14 leave a margin of 2 pixels on each side for the soft edge.
        const float d = roundedBoxDistance({x, y}, {64.0f, 16.0f}, 62.0f, 14.0f, 7.0f);
        const Rgba lamp = lifted(rgb(hex), kWhite, 0.25f * (1.0f - y / 32.0f));
        return withAlpha(lamp, coverage(d));
    });
    (void)paintText(c, word, 64.0f, 16.0f,
                    TextStyle{17, true, rgb(0xFFFFFF), withAlpha(rgb(0x000000), 0.5f), TextAlign::Centre});
    return c;
}

Canvas drawAmmoBar() {
    Canvas c(64, 8);
    // Both colours have alpha 1, so the bar is opaque and loses nothing in a 24-bit BMP.
    c.shade([](float, float y) { return mix(rgb(0xFFE070), rgb(0xC87010), y / 8.0f); });
    return c;
}

Canvas drawGunSight() {
    Canvas c(64, 64);
    const Point centre{32.0f, 32.0f};
    c.shade([&](float x, float y) {
        const Point p{x, y};
        // The absolute value of a disc's distance is the distance from its outline; subtracting
        // 1.2 makes that a ring 2.4 pixels wide.
        float d = std::abs(circleDistance(p, centre, 18.0f)) - 1.2f;
        for (const float a : {0.0f, 90.0f, 180.0f, 270.0f}) {
            d = std::min(d, segmentDistance(p, dialPoint(centre, a, 21.0f), dialPoint(centre, a, 29.0f), 1.2f));
        }
        d = std::min(d, circleDistance(p, centre, 1.8f));
        return withAlpha(rgb(0x7CFF8A), coverage(d));
    });
    return c;
}

Canvas drawMissileTarget() {
    Canvas c(64, 64);
    c.shade([](float x, float y) {
        const Point p{x, y};
        // Larger than any distance in the picture, so the first segment always replaces it.
        float d = 1e9f;
        for (const float sx : {-1.0f, 1.0f}) {
            for (const float sy : {-1.0f, 1.0f}) {
                // The signs give the four corners at 6 and 58. Subtracting sx * 12 or sy * 12
                // turns each arm inwards, for example from 58 to 46.
                const Point corner{32.0f + sx * 26.0f, 32.0f + sy * 26.0f};
                d = std::min(d, segmentDistance(p, corner, {corner.x - sx * 12.0f, corner.y}, 1.6f));
                d = std::min(d, segmentDistance(p, corner, {corner.x, corner.y - sy * 12.0f}, 1.6f));
            }
        }
        // The sum of the offsets is 8 on the diamond's edge. The edges run at 45 degrees, so the
        // factor 0.7071 (1 / sqrt 2) turns the excess into pixels across the edge and gives an
        // even outline.
        const float diamond = (std::abs(x - 32.0f) + std::abs(y - 32.0f) - 8.0f) * 0.7071f;
        d = std::min(d, std::abs(diamond) - 1.2f);
        return withAlpha(rgb(0xFF3A2A), coverage(d));
    });
    return c;
}

Canvas drawRedArrow() {
    // The tip is at the top; the third point, (16, 21), is the notch between the two barbs.
    const std::vector<Point> arrow{{16.0f, 2.0f}, {28.0f, 29.0f}, {16.0f, 21.0f}, {4.0f, 29.0f}};
    return glyphPicture(32, 32, [&](Point p) { return polygonDistance(p, arrow); }, rgb(0xFF2A1E), rgb(0x5A0A06),
                        1.6f);
}

Canvas drawDefaultAvatar() {
    Canvas c(64, 64);
    c.shade([](float x, float y) {
        const Point p{x, y};
        // Coverage is used here as a mixing weight between opaque colours, so the picture stays
        // opaque and the order of the steps is the order of the layers, from background to visor.
        Rgba colour = mix(rgb(0x2C4A78), rgb(0x0E1A2E), y / 64.0f);
        // The ellipse is centred at y = 70, below the picture, so only its upper part shows,
        // starting at y = 50.
        const float shoulders = std::hypot((x - 32.0f) / 28.0f, (y - 70.0f) / 20.0f) * 20.0f - 20.0f;
        colour = mix(colour, rgb(0x4A5A3A), coverage(shoulders));
        const float helmet = circleDistance(p, {32.0f, 30.0f}, 17.0f);
        // The helmet spans y 13 to 47, so (y - 13) / 34 shades it from top to bottom; the visor
        // does the same over 27 to 37.
        colour = mix(colour, mix(rgb(0xE2E5E8), rgb(0x8C949C), (y - 13.0f) / 34.0f), coverage(helmet));
        const float visor = roundedBoxDistance(p, {32.0f, 32.0f}, 13.0f, 5.0f, 4.0f);
        colour = mix(colour, mix(rgb(0x6AB0E0), rgb(0x163050), (y - 27.0f) / 10.0f), coverage(visor));
        return colour;
    });
    return c;
}

namespace {

enum class Encoding { Tga32, Bmp24 };

struct HudPicture {
    const char* name;
    Encoding encoding;
    std::function<Canvas()> draw;
};

// Built anew on each call, but nothing is drawn until a row's draw is called. A new row reaches
// the name list, the encoder and the writer without further changes.
std::vector<HudPicture> hudSources() {
    return {
        {"dashBoard.tga", Encoding::Tga32, drawDashboard},
        {"needleRPM.tga", Encoding::Tga32, drawGaugeNeedle},
        {"needlePitch.tga", Encoding::Tga32, drawPitchNeedle},
        {"needleRoll.tga", Encoding::Tga32, drawRollNeedle},
        {"crown.tga", Encoding::Tga32, drawCrown},
        {"spoon.tga", Encoding::Tga32, drawSpoon},
        {"crownGlow.tga", Encoding::Tga32, [] { return drawGlow(0xFFD84A); }},
        {"spoonGlow.tga", Encoding::Tga32, [] { return drawGlow(0xD08A48); }},
        {"radarBlipAir.tga", Encoding::Tga32, [] { return drawBlip(0x48FF68); }},
        {"radarBlipGround.tga", Encoding::Tga32, [] { return drawBlip(0xFF4A28); }},
        {"fuellight.tga", Encoding::Tga32, drawFuelLight},
        {"missilelight.tga", Encoding::Tga32, [] { return drawWordLight("MISSILE", 0xD81E1E); }},
        {"lockonlight.tga", Encoding::Tga32, [] { return drawWordLight("LOCK ON", 0xE87810); }},
        {"ammoBar.bmp", Encoding::Bmp24, drawAmmoBar},
        {"bulletTarget.tga", Encoding::Tga32, drawGunSight},
        {"missileTarget.tga", Encoding::Tga32, drawMissileTarget},
        {"redArrow.tga", Encoding::Tga32, drawRedArrow},
        {"avatarDefault.tga", Encoding::Tga32, drawDefaultAvatar},
    };
}

}  // namespace

std::vector<std::string> hudPictureNames() {
    std::vector<std::string> names;
    for (const HudPicture& p : hudSources()) names.emplace_back(p.name);
    return names;
}

std::vector<std::uint8_t> encodeHudPicture(std::string_view name) {
    for (const HudPicture& p : hudSources()) {
        // Names are compared exactly, including upper and lower case, and only the matching
        // picture is drawn.
        if (name != p.name) continue;
        const d3dx::ArgbImage image = p.draw().toArgb();
        if (p.encoding == Encoding::Bmp24) return d3dx::encodeBmp(image, 24);
        // The TGA writer has an image type of its own, so the pixels are copied across with the
        // same size and order.
        assets::ArgbImage tga(image.width, image.height);
        tga.pixels = image.pixels;
        return assets::encodeTga32(tga);
    }
    // An unknown name gives an empty result, which writeHudPictures() counts as a failure.
    return {};
}

bool writeHudPictures(const std::filesystem::path& folder) {
    bool written = true;
    for (const std::string& name : hudPictureNames()) {
        const std::vector<std::uint8_t> bytes = encodeHudPicture(name);
        // `written` stands last so that an earlier failure does not short-circuit the write: the
        // remaining pictures are still attempted, and the result is true only if all of them
        // succeeded.
        written = !bytes.empty() && assets::writeFileAtomically(folder / name, bytes) && written;
    }
    return written;
}

}  // namespace picgen
