/*
 * Draws the statistics pictures in code and encodes them as JPEG or 32-bit TGA files. One table,
 * built on first use, ties each file name to its encoding and drawing function; listing, encoding
 * and writing all go through it, so a picture added there reaches all three. Drawings are built up
 * from layers whose signed distances become opacity, and later layers lie over earlier ones. The
 * small pictures end with bleedEdges, which has to follow the last layer because it looks for
 * pixels that are still transparent.
 */
#include "tools/picgen/stats_pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "platform/d3dx/image_encode.h"
#include "tools/assets/asset_file.h"
#include "tools/assets/tga_writer.h"
#include "tools/picgen/aircraft_silhouette.h"
#include "tools/picgen/panel_painting.h"
#include "tools/picgen/shapes.h"

namespace picgen {

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kJpegQuality = 92;

// A metal lit from the top left: its lit, body and shaded tones.
struct Metal {
    // metalTone blends shade to body on the dark half of the light range and body to lit on the
    // bright half, so body is the tone at the centre of a surface.
    Rgba lit;
    Rgba body;
    Rgba shade;
};
const Metal kBronze{rgb(0xF2B677), rgb(0xC27A36), rgb(0x6E3F17)};
const Metal kSilver{rgb(0xFFFFFF), rgb(0xC4C9D0), rgb(0x6F7782)};
const Metal kGold{rgb(0xFFF1B3), rgb(0xE2B034), rgb(0x845C10)};
const Metal kPlatinum{rgb(0xFFFFFF), rgb(0xDCE5EE), rgb(0x8796A8)};

struct RibbonColours {
    Rgba outer;
    Rgba middle;
};

// With the radius of 19 the disc spans x 13 to 51 and y 23 to 61, which keeps it inside the 64 x
// 64 medal.
constexpr Point kDiscCentre{32.0f, 42.0f};
constexpr float kDiscRadius = 19.0f;

// Transparent pixels take the mean colour of their covered neighbours, a few rings out.
void bleedEdges(Canvas& c, int rings) {
    // Each pass carries colour one pixel further out, so rings is the reach in pixels.
    for (int pass = 0; pass < rings; ++pass) {
        // Reading from a copy keeps a pass to one ring; reading the canvas being written would
        // smear colour right and down within the same pass.
        Canvas before = c;
        for (int y = 0; y < c.height(); ++y) {
            for (int x = 0; x < c.width(); ++x) {
                if (before.at(x, y).a > 0.0f) continue;
                Rgba sum;
                float n = 0.0f;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx;
                        const int ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= c.width() || ny >= c.height()) continue;
                        const Rgba& o = before.at(nx, ny);
                        // Transparent black means not yet reached, and counting it would darken
                        // the mean. A transparent pixel that has a colour was filled by an earlier
                        // pass and does count.
                        if (o.a <= 0.0f && (o.r + o.g + o.b) <= 0.0f) continue;
                        sum = {sum.r + o.r, sum.g + o.g, sum.b + o.b, 0.0f};
                        n += 1.0f;
                    }
                }
                // Alpha stays 0, so the picture looks the same and the next pass still treats the
                // pixel as transparent.
                if (n > 0.0f) c.at(x, y) = {sum.r / n, sum.g / n, sum.b / n, 0.0f};
            }
        }
    }
}

// The tone of a rounded metal surface at p, lit from the top left.
Rgba metalTone(const Metal& metal, Point p, Point centre, float radius) {
    const float nx = (p.x - centre.x) / radius;
    const float ny = (p.y - centre.y) / radius;
    // (0.6, 0.8) is a unit vector toward the lower right. At the centre light is 0.5, the pure
    // body tone; at the upper left rim it is 0.5 + 0.45 = 0.95, nine tenths of the way from body
    // to lit; at the opposite rim it is 0.05, close to shade.
    const float light = std::clamp(0.5f - 0.45f * (nx * 0.6f + ny * 0.8f), 0.0f, 1.0f);
    return light < 0.5f ? mix(metal.shade, metal.body, light * 2.0f) : mix(metal.body, metal.lit, light * 2.0f - 1.0f);
}

std::vector<Point> starCorners(Point centre, float outer, float inner) {
    std::vector<Point> corners;
    for (int i = 0; i < 10; ++i) {
        const float r = i % 2 == 0 ? outer : inner;
        // Corners lie 36 degrees apart, alternating between the outer and inner radius. The first
        // is at -90 degrees, which is straight up because y grows downward.
        const float a = -kPi / 2.0f + static_cast<float>(i) * kPi / 5.0f;
        corners.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
    }
    return corners;
}

// The emblem's signed distance on the disc.
float emblemDistance(MedalKind kind, Point p) {
    const Point c = kDiscCentre;
    switch (kind) {
        case MedalKind::Experience: return polygonDistance(p, starCorners(c, 11.0f, 4.6f));
        case MedalKind::Marksmanship: {
            // Taking abs of the distance turns the circle into a ring 2.8 px thick, from radius
            // 7.1 to 9.9. The min calls then add two cross hairs and a centre dot.
            float d = std::abs(circleDistance(p, c, 8.5f)) - 1.4f;
            d = std::min(d, segmentDistance(p, {c.x - 12.0f, c.y}, {c.x + 12.0f, c.y}, 1.1f));
            d = std::min(d, segmentDistance(p, {c.x, c.y - 12.0f}, {c.x, c.y + 12.0f}, 1.1f));
            return std::min(d, circleDistance(p, c, 2.2f));
        }
        case MedalKind::Stealth:
            // The max with a negated distance cuts the second circle out of the first and leaves a
            // crescent, open toward the upper right.
            return std::max(circleDistance(p, c, 10.0f), -circleDistance(p, {c.x + 5.0f, c.y - 3.5f}, 8.5f));
        case MedalKind::Valour:
            return polygonDistance(p, {{c.x - 9.0f, c.y - 10.0f}, {c.x + 9.0f, c.y - 10.0f}, {c.x + 9.0f, c.y + 1.0f},
                                       {c.x, c.y + 11.0f}, {c.x - 9.0f, c.y + 1.0f}});
        case MedalKind::Aircraft: break;
    }
    // Far outside everything, so an emblem without a shape here gets zero coverage.
    return 1e6f;
}

// The level matters only for Aircraft, where it picks one of eight colour pairs. It is clamped
// first, so 0 uses the first pair and 9 the last.
RibbonColours ribbonOf(MedalKind kind, int level) {
    switch (kind) {
        case MedalKind::Experience: return {rgb(0x1E3A8A), rgb(0xF2F2F2)};
        case MedalKind::Marksmanship: return {rgb(0xA61B1B), rgb(0xFFFFFF)};
        case MedalKind::Stealth: return {rgb(0x2F3A33), rgb(0x5FA86A)};
        case MedalKind::Valour: return {rgb(0x7A0F1E), rgb(0xE8B93A)};
        case MedalKind::Aircraft: break;
    }
    static const std::array<RibbonColours, 8> aircraft{{{rgb(0x0B5394), rgb(0xF1C232)},
                                                        {rgb(0x38761D), rgb(0xFFFFFF)},
                                                        {rgb(0x990000), rgb(0x0B5394)},
                                                        {rgb(0x5B2C6F), rgb(0xF1C232)},
                                                        {rgb(0xB45F06), rgb(0x1C1C1C)},
                                                        {rgb(0x134F5C), rgb(0xE06666)},
                                                        {rgb(0x1C1C1C), rgb(0xCC0000)},
                                                        {rgb(0x6AA84F), rgb(0x3D85C6)}}};
    return aircraft[static_cast<std::size_t>(std::clamp(level, 1, 8) - 1)];
}

const Metal& metalOf(MedalKind kind, int level) {
    if (kind == MedalKind::Aircraft) return kGold;
    // Levels 3 and 4 are both gold, so only the pips on the ribbon tell them apart. The pointers
    // refer to constants of this namespace, which keeps the returned reference valid.
    static const std::array<const Metal*, 5> byLevel{&kBronze, &kSilver, &kGold, &kGold, &kPlatinum};
    return *byLevel[static_cast<std::size_t>(std::clamp(level, 1, 5) - 1)];
}

void paintRibbon(Canvas& c, const RibbonColours& colours) {
    // The tip at y 34 reaches below the disc's top at y 23, so drawMedal paints the ribbon first
    // and lets the disc hide the join.
    const std::vector<Point> band{{19.0f, 1.0f}, {45.0f, 1.0f}, {45.0f, 27.0f}, {32.0f, 34.0f}, {19.0f, 27.0f}};
    c.paint([&](float x, float y) {
        const float off = std::abs(x - 32.0f);
        // Stripes mirror about x 32: middle colour up to 4 px, outer up to 9, middle again to the
        // band's edge at 13. The next line adds a thin outer-coloured line down the centre.
        Rgba colour = off < 4.0f ? colours.middle : off < 9.0f ? colours.outer : colours.middle;
        if (off < 0.8f) colour = colours.outer;
        // Folds catch the light along the top and shade toward the disc.
        colour = scaled(colour, 1.0f - 0.25f * smoothstep(4.0f, 30.0f, y));
        return withAlpha(colour, coverage(polygonDistance({x, y}, band)));
    });
}

void paintDisc(Canvas& c, const Metal& metal) {
    c.paint([&](float x, float y) {
        const Point p{x, y};
        const float d = circleDistance(p, kDiscCentre, kDiscRadius);
        // A raised rim, lit the other way round from the face.
        const Point lookup = d > -3.0f ? Point{2.0f * kDiscCentre.x - x, 2.0f * kDiscCentre.y - y} : p;
        // For the outer 3 px the lookup point is mirrored through the centre, so the rim is dark
        // at the upper left, where the face is bright. That contrast is what makes it look raised.
        return withAlpha(metalTone(metal, lookup, kDiscCentre, kDiscRadius), coverage(d));
    });
}

void paintEmblem(Canvas& c, MedalKind kind, int level, const Metal& metal) {
    if (kind == MedalKind::Aircraft) {
        // Each type flies a little differently across its disc.
        const float heading = -0.5f + 0.14f * static_cast<float>(level);
        // The outline is the same for every level; only the heading turns, from -0.36 rad at level
        // 1 to 0.62 at level 8.
        paintAircraft(c, {.centre = kDiscCentre, .halfSpanPx = 12.5f, .headingRad = heading,
                          .colour = scaled(metal.shade, 0.8f)});
        return;
    }
    const Rgba ink = scaled(metal.shade, 0.85f);
    c.paint([&](float x, float y) { return withAlpha(ink, coverage(emblemDistance(kind, {x, y}))); });
}

// One small dot on the ribbon per level.
void paintPips(Canvas& c, int count) {
    const float step = 4.6f;
    // Centres the row on the ribbon: one pip sits at x 32, five run from 22.8 to 41.2. With their
    // radius of 1.8 they stay inside the band, which spans 19 to 45.
    const float first = 32.0f - step * static_cast<float>(count - 1) / 2.0f;
    c.paint([&](float x, float y) {
        float d = 1e6f;
        for (int i = 0; i < count; ++i) d = std::min(d, circleDistance({x, y}, {first + step * static_cast<float>(i), 9.0f}, 1.8f));
        return withAlpha(rgb(0xFFF6D5), coverage(d));
    });
}

enum class Encoding { Tga32, Jpeg };

struct StatsPicture {
    // Serves both as the file name on disk and as the key encodeStatsPicture looks up.
    std::string name;
    Encoding encoding;
    // Held as a function so that building the table or listing names draws nothing.
    std::function<Canvas()> draw;
};

const std::vector<StatsPicture>& statsPictures() {
    static const std::vector<StatsPicture> pictures = [] {
        std::vector<StatsPicture> p{{"pilotstatsscreen.jpg", Encoding::Jpeg, drawPilotStatsScreen},
                                    {"medalRank.tga", Encoding::Tga32, drawRankInsignia},
                                    {"statBar.tga", Encoding::Tga32, drawStatBar}};
        const std::array<std::pair<const char*, MedalKind>, 5> kinds{{{"Exp", MedalKind::Experience},
                                                                      {"Marks", MedalKind::Marksmanship},
                                                                      {"Stealth", MedalKind::Stealth},
                                                                      {"Val", MedalKind::Valour},
                                                                      {"Aircraft", MedalKind::Aircraft}}};
        for (const auto& [word, kind] : kinds) {
            // These counts match the medal sockets drawPilotStatsScreen paints per row, so change
            // both together.
            const int levels = kind == MedalKind::Aircraft ? 8 : 5;
            for (int level = 1; level <= levels; ++level) {
                // Gives names such as medalExp1.tga. The lambda holds copies of kind and level
                // because the loop and its array are gone by the time it runs.
                p.push_back({std::string("medal") + word + std::to_string(level) + ".tga", Encoding::Tga32,
                             [kind = kind, level] { return drawMedal(kind, level); }});
            }
        }
        return p;
    }();
    return pictures;
}

}  // namespace

Canvas drawMedal(MedalKind kind, int level) {
    Canvas c(64, 64);
    const Metal& metal = metalOf(kind, level);
    paintRibbon(c, ribbonOf(kind, level));
    paintDisc(c, metal);
    paintEmblem(c, kind, level, metal);
    // Uses the same clamp as metalOf, so the pips and the metal agree for a level out of range.
    if (kind != MedalKind::Aircraft) paintPips(c, std::clamp(level, 1, 5));
    bleedEdges(c, 3);
    return c;
}

Canvas drawRankInsignia() {
    Canvas c(64, 64);
    const Metal pale{rgb(0xFFFFFF), rgb(0xE4E7EC), rgb(0x9AA1AB)};
    const Point centre{32.0f, 30.0f};
    // Swept feathers on either side of the ring.
    c.paint([&](float x, float y) {
        const Point p{x, y};
        float d = 1e6f;
        for (const float side : {-1.0f, 1.0f}) {
            for (int f = 0; f < 4; ++f) {
                // Each lower feather starts 5.5 px further down and is shorter and thinner: reach
                // falls from 29 to 15.5 px. The longest tips end at x 3 and 61, which with their
                // half width of 2.4 just fits the 64 px canvas.
                const float fy = centre.y - 9.0f + 5.5f * static_cast<float>(f);
                const float reach = 29.0f - 4.5f * static_cast<float>(f);
                d = std::min(d, segmentDistance(p, {centre.x + side * 8.0f, fy}, {centre.x + side * reach, fy - 6.0f + 1.5f * f},
                                                2.4f - 0.2f * static_cast<float>(f)));
            }
        }
        return withAlpha(metalTone(pale, p, centre, 30.0f), coverage(d));
    });
    c.paint([&](float x, float y) {
        const Point p{x, y};
        // The ring covers radius 8.8 to 13.2, leaving a gap of 1.3 px around the star's points at
        // 7.5.
        const float ring = std::abs(circleDistance(p, centre, 11.0f)) - 2.2f;
        const float star = polygonDistance(p, starCorners(centre, 7.5f, 3.2f));
        const float d = std::min(ring, star);
        // A radius of 12 instead of the wings' 30 runs the full light to dark range across the
        // small ring.
        return withAlpha(metalTone(pale, p, centre, 12.0f), coverage(d));
    });
    // A crown bar below, so the insignia reads the right way up.
    c.paint([&](float x, float y) {
        const float d = roundedBoxDistance({x, y}, {centre.x, centre.y + 18.0f}, 12.0f, 2.5f, 2.0f);
        return withAlpha(pale.body, coverage(d));
    });
    bleedEdges(c, 3);
    return c;
}

Canvas drawStatBar() {
    Canvas c(128, 16);
    c.paint([&](float x, float y) {
        // The box stops 1 px short of each side of the canvas, leaving room for the soft edge.
        const float d = roundedBoxDistance({x, y}, {64.0f, 8.0f}, 63.0f, 7.0f, 6.0f);
        Rgba tone = mix(rgb(0x9BE37C), rgb(0x2E8B3A), smoothstep(2.0f, 14.0f, y));
        // The gloss fades downward: 0.25 at y 0, 0.125 at y 3 and nothing from y 6.
        if (y < 6.0f) tone = lifted(tone, rgb(0xFFFFFF), 0.25f * (1.0f - y / 6.0f));
        return withAlpha(tone, coverage(d));
    });
    bleedEdges(c, 2);
    return c;
}

Canvas drawPilotStatsScreen() {
    // Positions are fractions of the screen, not pixels, and have to agree with where the screen
    // puts its values and medals.
    Canvas c = paintEveningPanel({0.025f, 0.27f, 0.95f, 0.48f}, "Pilot Statistics", 0.2f);
    const Rgba socket = withAlpha(rgb(0x03070D), 0.55f);
    const Rgba socketRim = withAlpha(rgb(0x8FA8CC), 0.25f);
    // The avatar's frame.
    paintPlate(c, {0.039f, 0.324f, 0.075f, 0.104f}, 6.0f, socket);
    paintPlateRim(c, {0.039f, 0.324f, 0.075f, 0.104f}, 6.0f, socketRim);
    // The captions of the nine values, which the screen writes beside them.
    constexpr std::array<const char*, 9> kCaptions{"World Ranking", "Rank", "Points", "Games", "Wins",
                                                   "Spoons", "Kills", "Accuracy", "Best Accuracy"};
    for (std::size_t i = 0; i < kCaptions.size(); ++i) {
        // Rows are 0.025 apart, from 0.521 for the first caption to 0.721 for the ninth.
        paintRowLabel(c, 0.162f, 0.506f + 0.025f * static_cast<float>(i) + 0.015f, kCaptions[i]);
    }
    // A socket under every insignia and medal, so the dark ones still stand in their row.
    auto sockets = [&](float y, int count) {
        for (int k = 0; k < count; ++k) {
            // Plates are 0.046 wide at a step of 0.044, so neighbours overlap slightly and the row
            // has no gaps.
            paintPlate(c, {0.538f + 0.044f * static_cast<float>(k), y - 0.002f, 0.046f, 0.06f}, 5.0f, socket);
        }
    };
    // The insignia stand closer than their width: one groove holds the row.
    paintRowLabel(c, 0.528f, 0.34f + 0.028f, "Insignia");
    // Nine steps of 0.037 plus one plate width give ten places in the groove.
    paintPlate(c, {0.536f, 0.338f, 0.037f * 9 + 0.046f, 0.06f}, 5.0f, socket);
    constexpr std::array<std::pair<const char*, float>, 5> kRows{
        {{"Experience", 0.408f}, {"Marksmanship", 0.475f}, {"Stealth", 0.542f}, {"Valour", 0.608f}, {"Aircraft", 0.676f}}};
    for (const auto& [word, y] : kRows) {
        paintRowLabel(c, 0.528f, y + 0.028f, word);
        // Only the Aircraft row, at 0.676, lies past 0.67. Moving the rows means checking this
        // limit too.
        sockets(y, y > 0.67f ? 8 : 5);
    }
    paintButtonWord(c, {0.43f, 0.766f, 0.14f, 0.042f}, "OK");
    return c;
}

std::vector<std::string> statsPictureNames() {
    std::vector<std::string> names;
    for (const StatsPicture& p : statsPictures()) names.push_back(p.name);
    return names;
}

std::vector<std::uint8_t> encodeStatsPicture(std::string_view name) {
    for (const StatsPicture& p : statsPictures()) {
        if (p.name != name) continue;
        // The picture is drawn afresh on each call; nothing is cached.
        const d3dx::ArgbImage image = p.draw().toArgb();
        if (p.encoding == Encoding::Jpeg) return d3dx::encodeJpeg(image, kJpegQuality);
        // The TGA writer takes its own image type, so size and pixels are carried over.
        assets::ArgbImage tga(image.width, image.height);
        tga.pixels = image.pixels;
        return assets::encodeTga32(tga);
    }
    return {};
}

bool writeStatsPictures(const std::filesystem::path& folder) {
    bool written = true;
    for (const std::string& name : statsPictureNames()) {
        const std::vector<std::uint8_t> bytes = encodeStatsPicture(name);
        // The write stands before written in the condition, so one failed file does not stop the
        // rest from being written. An empty encoding counts as a failure and leaves no file.
        written = !bytes.empty() && assets::writeFileAtomically(folder / name, bytes) && written;
    }
    return written;
}

}  // namespace picgen
