/*
 * Turns a finished airframe into one square skin image. paintSkin walks the triangles in texel
 * space, works out which point of the aircraft a texel shows, and hands that point to SkinPainter,
 * which picks a colour from position, normal, part role and surface kind alone. A parallel array
 * of depths decides which triangle owns a contested texel and also marks the ones still unpainted.
 * That array must be complete before dilate runs, since dilate reads it to find the gaps, and
 * conversion to packed ARGB comes last.
 */
#include "tools/aircraftgen/skin_painter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "tools/aircraftgen/insignia.h"
#include "tools/picgen/noise.h"
#include "tools/picgen/shapes.h"

namespace aircraftgen {
namespace {

using d3dx::Vector2;
using d3dx::Vector3;
using picgen::mix;
using picgen::rgb;

constexpr float kPi = std::numbers::pi_v<float>;
// How far outside a triangle, in texels, its colour is still written: the island's
// padding is wider, so no neighbour is reached.
constexpr float kBleedTexels = 0.75f;

// What the painter knows about one texel: the craft position and normal it shows, in metres, and
// the part it belongs to. pixelM is the width of a texel in metres and sets how soft the painted
// edges come out. paintSkin fills in part for each sample, and bandApplies relies on that.
struct Sample {
    Vector3 p;
    Vector3 n;
    Surface surface = Surface::Skin;
    PartRole role = PartRole::Fuselage;
    const PlanPart* part = nullptr;
    float pixelM = 0.002f;
};

// Callers pass the edges in either order: with e0 above e1 the ramp falls as x grows, which is how
// the fades below are written.
float smooth(float e0, float e1, float x) { return picgen::smoothstep(e0, e1, x); }

// Coverage of the band lo..hi at v for a texel of `pixel`.
float bandCoverage(float v, float lo, float hi, float pixel) {
    // Signed distance to the nearer edge, negative inside. With a band of 0.2 to 0.6, v = 0.5
    // gives max(-0.3, -0.1) = -0.1, so it lies 0.1 inside. A caller wanting a one-sided band
    // passes a far limit that its values do not reach.
    const float d = std::max(lo - v, v - hi);
    return picgen::coverage(d / std::max(pixel, 1e-6f));
}

float lineCoverage(float v, float at, float halfWidth, float pixel) {
    return picgen::coverage((std::abs(v - at) - halfWidth) / std::max(pixel, 1e-6f));
}

// Blends colour by its own alpha times coverage but keeps the alpha of what lies below, so
// overlaying paint cannot make a texel more or less opaque. disc sets its alpha by hand for this
// reason.
Rgba over(Rgba below, Rgba colour, float coverage) {
    const float a = std::clamp(coverage, 0.0f, 1.0f) * colour.a;
    return {below.r + (colour.r - below.r) * a, below.g + (colour.g - below.g) * a, below.b + (colour.b - below.b) * a,
            below.a};
}

bool isFlyingSurface(PartRole role) { return role == PartRole::Wing || role == PartRole::ControlSurface; }

class SkinPainter {
public:
    // Makes one entry in stamps for each decal, in the same order. Insignia, and text that fails
    // to build, get a null entry instead of being skipped, because decal looks a stamp up by the
    // decal's index.
    explicit SkinPainter(const Airframe& a) : airframe(a), s(a.paint), noise(a.paint.seed), fine(a.paint.seed * 7u + 3u) {
        for (const Decal& d : s.decals) {
            auto stamp = std::make_unique<TextStamp>();
            if (!d.isText || !stamp->make(d.text)) stamp.reset();
            stamps.push_back(std::move(stamp));
        }
    }

    // The surface kind decides first and the part role only matters for plain skin. Spinners and
    // hubs leave before airframeSkin, so camouflage, bands and decals do not reach them.
    Rgba colourAt(const Sample& x) const {
        switch (x.surface) {
            case Surface::Glass: return glass(x);
            case Surface::Metal: return weather(x, mix(s.metal, rgb(0xFFFFFF), 0.15f * std::max(0.0f, x.n.y)), 0.5f);
            case Surface::Rubber: return weather(x, s.tyre, 0.4f);
            case Surface::Dark: return rgb(0x14161A);
            case Surface::Blade: return blade(x);
            case Surface::Disc: return disc(x);
            case Surface::Skin: break;
        }
        if (x.role == PartRole::Propeller || x.role == PartRole::Rotor || x.role == PartRole::TailRotor) {
            return weather(x, s.spinner, 0.3f);
        }
        return airframeSkin(x);
    }

private:
    // Camouflage and mottle patterns are taken from three planes, weighted by how the
    // surface faces each, so they do not smear where a surface turns.
    float triplanar(const picgen::ValueNoise& field, Vector3 p, Vector3 n, float scale, int octaves) const {
        const float wx = n.x * n.x;
        const float wy = n.y * n.y;
        const float wz = n.z * n.z;
        // The floor keeps a zero normal from dividing by zero; the result is then simply 0.
        const float sum = std::max(1e-6f, wx + wy + wz);
        const Vector3 q = p / scale;
        return (wx * field.fractal(q.z + 11.0f, q.y + 5.0f, octaves) + wy * field.fractal(q.x + 3.0f, q.z + 17.0f, octaves) +
                wz * field.fractal(q.x + 29.0f, q.y + 13.0f, octaves)) /
               sum;
    }

    // Share of the underside colour, from 0 to 1. Bodies change over at a height, half and half
    // exactly at demarcationYM, and also turn to the lower colour where they face steeply down,
    // even above that line. Other parts go by the normal alone, with the middle of the change at
    // n.y = 0.
    float lowerShare(const Sample& x) const {
        if (x.role == PartRole::Fuselage || x.role == PartRole::Strut || x.role == PartRole::Skid) {
            const float byHeight = smooth(s.demarcationYM + s.blendM, s.demarcationYM - s.blendM, x.p.y);
            return std::max(byHeight, smooth(-0.7f, -0.95f, x.n.y));
        }
        return smooth(0.12f, -0.12f, x.n.y);
    }

    Rgba camouflage(const Sample& x, Rgba base, float lower) const {
        // Besides skipping work, the empty test protects the element 0 lookups and the modulo by
        // the colour count further down.
        if (s.camouflageColours.empty() || s.camouflage == Camouflage::None) return base;
        const float upper = 1.0f - lower;
        switch (s.camouflage) {
            case Camouflage::None: return base;
            case Camouflage::Blotches: {
                // Noise above 0.52 takes the first colour, noise below 0.3 the second if there is
                // one, and the range between keeps the base. The 0.012 softens the edges in units
                // of noise, not metres.
                const float f = triplanar(noise, x.p, x.n, s.camouflageScaleM, 3);
                Rgba c = over(base, s.camouflageColours[0], upper * bandCoverage(f, 0.52f, 2.0f, 0.012f));
                if (s.camouflageColours.size() > 1) {
                    c = over(c, s.camouflageColours[1], upper * bandCoverage(f, -1.0f, 0.3f, 0.012f));
                }
                return c;
            }
            case Camouflage::Mottle: {
                const float f = triplanar(fine, x.p, x.n, s.camouflageScaleM, 2);
                // Full strength on vertical sides, down to 0.4 where the surface faces straight
                // up, so mottling is densest on the flanks.
                const float side = std::clamp(1.0f - std::abs(x.n.y) * 0.6f, 0.0f, 1.0f);
                return over(base, s.camouflageColours[0], upper * side * smooth(0.56f, 0.66f, f));
            }
            case Camouflage::Lozenge: {
                if (!isFlyingSurface(x.role)) return base;
                // Hexagon cells in the surface's own plane.
                const bool vertical = std::abs(x.n.x) > std::abs(x.n.y);
                const float u = (vertical ? x.p.z : x.p.x) / s.camouflageScaleM;
                const float v = (vertical ? x.p.y : x.p.z) / s.camouflageScaleM;
                // Position as axial hexagon coordinates. Rounding q, r and the implied third
                // coordinate -q - r separately can break the rule that the three sum to zero, so
                // the one that moved furthest is rebuilt from the other two. For q = 0.45 and r =
                // 0.4 the roundings are 0, 0 and -1; q moved most, so rx becomes 1 and the cell is
                // (1, 0). If the third moved most nothing is rebuilt, as the cell is named by rx
                // and rz only.
                const float q = (2.0f / 3.0f) * u;
                const float r = (-1.0f / 3.0f) * u + (std::sqrt(3.0f) / 3.0f) * v;
                float rx = std::round(q);
                float rz = std::round(r);
                const float ry = std::round(-q - r);
                const float dx = std::abs(rx - q);
                const float dz = std::abs(rz - r);
                const float dy = std::abs(ry + q + r);
                if (dx > dy && dx > dz) {
                    rx = -ry - rz;
                } else if (dz > dy) {
                    rz = -rx - ry;
                }
                const auto cell = static_cast<std::uint32_t>(static_cast<int>(rx) * 73856093 ^ static_cast<int>(rz) * 19349663);
                const std::size_t pick = (cell ^ (cell >> 13)) % s.camouflageColours.size();
                Rgba c = s.camouflageColours[pick];
                // Here lower exceeds 0.5 when the normal points below the horizontal. Unlike the
                // other patterns, lozenges do not fade out underneath; they only turn paler, and
                // the scheme's upper and lower colours are fully replaced.
                if (lower > 0.5f) c = mix(c, rgb(0xD8D4C8), 0.45f);
                return c;
            }
        }
        return base;
    }

    // An empty list sets no limit. When both lists are filled the part must satisfy both, and
    // upperOnly narrows the result further.
    bool bandApplies(const Band& b, const Sample& x) const {
        if (!b.partNames.empty() &&
            std::find(b.partNames.begin(), b.partNames.end(), x.part->name) == b.partNames.end()) {
            return false;
        }
        if (!b.roles.empty() && std::find(b.roles.begin(), b.roles.end(), x.role) == b.roles.end()) return false;
        return !b.upperOnly || x.n.y > 0.15f;
    }

    // Projects the texel onto the marking's plane and blends the marking over c, or returns c
    // untouched where it does not reach. The right vector is reversed between opposite facings, so
    // text reads forwards from whichever side it is seen.
    Rgba decal(const Decal& d, std::size_t index, const Sample& x, Rgba c) const {
        Vector3 axis;
        Vector3 right;
        const Vector3 upward{0.0f, 1.0f, 0.0f};
        Vector3 up = upward;
        switch (d.facing) {
            case Facing::Right: axis = {1, 0, 0}; right = {0, 0, 1}; break;
            case Facing::Left: axis = {-1, 0, 0}; right = {0, 0, -1}; break;
            case Facing::Top: axis = {0, 1, 0}; right = {1, 0, 0}; up = {0, 0, 1}; break;
            case Facing::Bottom: axis = {0, -1, 0}; right = {-1, 0, 0}; up = {0, 0, 1}; break;
        }
        const float facing = d3dx::vec3Dot(x.n, axis);
        if (facing < 0.2f) return c;
        const Vector3 rel = x.p - d.centreM;
        // Limits the projection along its axis; otherwise the marking would also print on other
        // surfaces that face the same way in front of or behind it.
        if (std::abs(d3dx::vec3Dot(rel, axis)) > d.depthM) return c;
        const float a = d3dx::vec3Dot(rel, right);
        const float b = d3dx::vec3Dot(rel, up);
        // Seen at a slant a texel covers more of the marking.
        const float pixel = x.pixelM / std::max(0.3f, facing);
        // Starts from zero at the same 0.2 where the test above gives up, so a marking thins out
        // around a curve instead of ending in a hard edge.
        const float fade = smooth(0.2f, 0.4f, facing);
        if (!d.isText) {
            const float half = 0.5f * d.sizeM;
            // The 5 percent margin leaves room for the softened rim beyond the nominal size.
            // Insignia coordinates run from -1 to 1 with y pointing down, hence the minus on b.
            if (std::abs(a) > half * 1.05f || std::abs(b) > half * 1.05f) return c;
            const Rgba ink = insigniaColour(d.insignia, {a / half, -b / half}, pixel / half);
            return over(c, ink, fade);
        }
        const TextStamp* stamp = stamps[index].get();
        if (stamp == nullptr) return c;
        // sizeM is the length of one em. At 0.3 m and a width of 2 ems the text is 0.6 m wide, so
        // a texel 0.15 m right of the centre has u = 0.75. v runs from 0 at the top to 1 at the
        // bottom.
        const float w = d.sizeM * stamp->widthInEms();
        const float h = d.sizeM * stamp->heightInEms();
        const float u = a / w + 0.5f;
        const float v = 0.5f - b / h;
        if (u < 0.0f || u > 1.0f || v < 0.0f || v > 1.0f) return c;
        // The outline goes down first so that the letters cover its inner part.
        if (d.outline.a > 0.0f) c = over(c, d.outline, fade * stamp->outline(u, v));
        return over(c, d.colour, fade * stamp->ink(u, v));
    }

    // Layers the paint from the bottom up, and the order is what shows: camouflage lies under cowl
    // and bands, panel lines are drawn before the decals so markings cover them, and stains and
    // grime come last and dull everything. Bands and decals later in their lists cover earlier
    // ones.
    Rgba airframeSkin(const Sample& x) const {
        const float lower = lowerShare(x);
        Rgba c = mix(s.upper, s.lower, lower);
        c = camouflage(x, c, lower);
        if (x.role == PartRole::Fuselage && s.cowl.a > 0.0f) {
            c = over(c, s.cowl, bandCoverage(x.p.z, s.cowlToZM, 1e6f, x.pixelM));
        }
        for (const Band& b : s.bands) {
            if (!bandApplies(b, x)) continue;
            Vector3 p = x.p;
            // Folds the left side onto the right, so a band with an x part in its direction
            // appears on both.
            if (b.mirrorX) p.x = std::abs(p.x);
            const float v = d3dx::vec3Dot(p, b.direction);
            c = over(c, b.colour, bandCoverage(v, b.fromM, b.toM, x.pixelM));
        }
        if (isFlyingSurface(x.role) && x.n.y > 0.3f) {
            for (const Sunburst& sun : s.sunbursts) {
                const float dx = std::abs(x.p.x) - sun.centreM.x;
                const float dz = x.p.z - sun.centreM.z;
                const float r = std::sqrt(dx * dx + dz * dz);
                if (r < sun.innerM || r > sun.outerM) continue;
                // The angle counted in rays: whole numbers are ray centres and wedge is the
                // distance to the nearest, at most 0.5. With 16 rays, 30 degrees gives 1.33, so
                // wedge is 0.33 and the texel stays bare. The half width falls from 0.22 of the
                // spacing at the inner radius to 0.11 at the outer.
                const float angle = std::atan2(dz, dx) / (2.0f * kPi) * static_cast<float>(sun.rays);
                const float wedge = std::abs(angle - std::round(angle));
                const float widthHere = 0.22f * (1.0f - 0.5f * (r - sun.innerM) / (sun.outerM - sun.innerM));
                // Converts the texel's width into the same ray units, which grow finer with
                // distance from the centre; without this the edges would be too sharp near the
                // middle and too soft outside.
                const float pixel = x.pixelM / std::max(r, 0.01f) * static_cast<float>(sun.rays) / (2.0f * kPi);
                c = over(c, sun.colour, picgen::coverage((wedge - widthHere) / std::max(pixel, 1e-6f)));
            }
        }
        c = panelLines(x, c);
        for (std::size_t i = 0; i < s.decals.size(); ++i) c = decal(s.decals[i], i, x, c);
        c = exhaustStains(x, c);
        return weather(x, c, 1.0f);
    }

    Rgba panelLines(const Sample& x, Rgba c) const {
        // Derived from the paint already there, so a line over a dark band is darker still and a
        // contrast of 0 makes it vanish.
        const Rgba line = picgen::scaled(c, 1.0f - s.panelContrast);
        if (x.role == PartRole::Fuselage) {
            for (const float z : s.panelLinesZM) c = over(c, line, lineCoverage(x.p.z, z, 0.0008f, x.pixelM));
            return c;
        }
        if (!isFlyingSurface(x.role)) return c;
        const bool vertical = std::abs(x.n.x) > std::abs(x.n.y);
        const float along = vertical ? x.p.y : std::abs(x.p.x);
        if (s.fabric) {
            // Rib tapes every 6 cm, a little lighter than the doped fabric between them.
            const float rib = std::fmod(along + 10.0f, 0.06f);
            const Rgba tape = picgen::lifted(c, rgb(0xFFFFFF), 0.1f);
            c = over(c, tape, lineCoverage(rib, 0.03f, 0.0035f, x.pixelM));
            return c;
        }
        // Here 10 leaves 0.08 over, exactly the line's place in the bay, so lines fall at 0, 0.16
        // and 0.32 m.
        const float bay = std::fmod(along + 10.0f, 0.16f);
        return over(c, line, 0.7f * lineCoverage(bay, 0.08f, 0.0007f, x.pixelM));
    }

    // Each stain runs up to 0.35 m toward negative z from its outlet, widening, sinking and fading
    // on the way. At 0.1 m it has a spread of 0.02 m, lies 0.01 m lower and blends at about 0.39
    // in its core. Comparing absolute x values puts it on both sides of the fuselage.
    Rgba exhaustStains(const Sample& x, Rgba c) const {
        if (x.role != PartRole::Fuselage || std::abs(x.n.x) < 0.25f) return c;
        for (const Vector3& e : s.exhaustStainsM) {
            const float back = e.z - x.p.z;
            if (back < 0.0f || back > 0.35f) continue;
            if (std::abs(std::abs(x.p.x) - std::abs(e.x)) > 0.05f) continue;
            const float spread = 0.012f + 0.08f * back;
            const float across = std::abs(x.p.y - (e.y - 0.1f * back));
            const float strength = (1.0f - back / 0.35f) * smooth(spread, 0.3f * spread, across);
            c = over(c, rgb(0x2A2622), 0.55f * strength);
        }
        return c;
    }

    Rgba weather(const Sample& x, Rgba c, float amount) const {
        const float grime = triplanar(fine, x.p, x.n, 0.05f, 3);
        // Noise of 0.5 leaves the colour alone. At full weathering and amount 1, noise of 0 scales
        // it by 0.92 and noise of 1 by 1.08.
        const float k = 1.0f + s.weathering * amount * 0.16f * (grime - 0.5f);
        return picgen::scaled(c, k);
    }

    Rgba glass(const Sample& x) const {
        const float sky = std::max(0.0f, x.n.y);
        Rgba c = mix(s.glass, rgb(0xB8D4EE), 0.45f * sky * sky);
        // A streak of reflected light across the canopy.
        const float streak = std::fmod(std::abs(x.p.z * 4.0f + x.p.y * 6.0f + 10.0f), 1.0f);
        c = picgen::lifted(c, rgb(0xFFFFFF), 0.35f * sky * smooth(0.12f, 0.0f, std::abs(streak - 0.5f)));
        for (const float z : s.canopyFramesZM) c = over(c, s.canopyFrame, lineCoverage(x.p.z, z, 0.0035f, x.pixelM));
        // Draws the sill as well: a frame where the glass stands vertical, measured on the
        // normal's y and not in metres.
        if (!s.canopyFramesZM.empty()) c = over(c, s.canopyFrame, lineCoverage(x.n.y, 0.0f, 0.08f, 0.02f));
        return c;
    }

    // Distance from the spin axis as a share of the radius, 0 on the axis and 1 at the tip. The
    // part along the axis is subtracted, which holds only for a spinAxis of unit length. Parts
    // without a rotor give 0. With a diameter of 0.5 m, a point 0.22 m out gives 0.88, where the
    // tip colour starts.
    float radialShare(const Sample& x) const {
        if (x.part == nullptr || !x.part->rotor) return 0.0f;
        const Vector3 axis = x.part->rotor->spinAxis;
        const Vector3 rel = x.p - x.part->offset;
        const Vector3 radial = rel - axis * d3dx::vec3Dot(rel, axis);
        return d3dx::vec3Length(radial) / std::max(0.01f, 0.5f * x.part->rotor->diameterM);
    }

    Rgba blade(const Sample& x) const {
        const float r = radialShare(x);
        Rgba c = s.blade;
        if (s.woodenBlades) {
            const float grain = fine.fractal(r * 30.0f, x.p.y * 4.0f + x.p.x * 4.0f, 2);
            c = mix(rgb(0x6E4424), rgb(0xA8703C), 0.3f + 0.7f * grain);
        }
        c = over(c, s.bladeTip, bandCoverage(r, 0.88f, 2.0f, 0.01f));
        return weather(x, c, 0.3f);
    }

    // The blur a fast propeller or rotor leaves: faint, with a ring where the tips run.
    Rgba disc(const Sample& x) const {
        const float r = radialShare(x);
        Rgba c = mix(s.blade, rgb(0x9A9A9A), 0.4f);
        // Clear at the hub, 0.22 from a quarter of the radius outward, then back to clear at the
        // rim so the disc has no hard edge.
        c.a = 0.22f * smooth(0.05f, 0.25f, r) * smooth(1.0f, 0.96f, r);
        const float tip = bandCoverage(r, 0.88f, 0.99f, 0.01f);
        // Written out because over would keep the faint alpha; the tip ring has to raise it to as
        // much as 0.4.
        c = {c.r + (s.bladeTip.r - c.r) * tip, c.g + (s.bladeTip.g - c.g) * tip, c.b + (s.bladeTip.b - c.b) * tip,
             std::max(c.a, 0.4f * tip)};
        return c;
    }

    const Airframe& airframe;
    // Refers into the caller's airframe, so a painter must not outlive it.
    const PaintScheme& s;
    picgen::ValueNoise noise;
    picgen::ValueNoise fine;
    std::vector<std::unique_ptr<TextStamp>> stamps;
};

std::uint32_t toArgb(Rgba c) {
    auto channel = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return (channel(c.a) << 24) | (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
}

// Unpainted texels take the mean of their painted neighbours, ring by ring.
void dilate(std::vector<Rgba>& colours, std::vector<float>& written, int size, int passes) {
    for (int pass = 0; pass < passes; ++pass) {
        // Reads come from the old arrays and writes go to copies. Filling in place would let a
        // colour run along the scan direction within a single pass.
        std::vector<Rgba> next = colours;
        std::vector<float> nextWritten = written;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const std::size_t i = static_cast<std::size_t>(y * size + x);
                // Separates the -1e9 of an untouched texel from real depths, which paintSkin keeps
                // at -0.75 or above.
                if (written[i] > -1e8f) continue;
                Rgba sum{};
                int count = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int sx = x + dx;
                        const int sy = y + dy;
                        if (sx < 0 || sy < 0 || sx >= size || sy >= size) continue;
                        const std::size_t j = static_cast<std::size_t>(sy * size + sx);
                        if (written[j] <= -1e8f) continue;
                        sum = {sum.r + colours[j].r, sum.g + colours[j].g, sum.b + colours[j].b, sum.a + colours[j].a};
                        ++count;
                    }
                }
                if (count == 0) continue;
                const float k = 1.0f / static_cast<float>(count);
                next[i] = {sum.r * k, sum.g * k, sum.b * k, sum.a * k};
                // Marks the texel as painted, so the next pass can grow from it.
                nextWritten[i] = 0.0f;
            }
        }
        colours = std::move(next);
        written = std::move(nextWritten);
    }
}

}  // namespace

d3dx::ArgbImage paintSkin(const Airframe& airframe) {
    const int size = kSkinSize;
    const SkinPainter painter(airframe);
    std::vector<Rgba> colours(static_cast<std::size_t>(size * size), rgb(0x808080));
    // How far inside its triangle each texel was painted from; the deepest wins.
    std::vector<float> written(static_cast<std::size_t>(size * size), -1e9f);
    const float pixelM = airframe.texelsPerM > 0.0f ? 1.0f / airframe.texelsPerM : 0.002f;
    for (const PaintedMesh& m : airframe.meshes) {
        const PlanPart& part = airframe.plan.parts[static_cast<std::size_t>(m.part)];
        for (std::size_t t = 0; t + 2 < m.mesh.indices.size(); t += 3) {
            const std::uint32_t ia = m.mesh.indices[t];
            const std::uint32_t ib = m.mesh.indices[t + 1];
            const std::uint32_t ic = m.mesh.indices[t + 2];
            const Vector2 a = m.texels[ia];
            const Vector2 b = m.texels[ib];
            const Vector2 c = m.texels[ic];
            // Twice the signed area. The sign is kept for the weights, which makes either winding
            // work, and slivers are dropped before they can divide by nearly zero.
            const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            if (std::abs(area) < 1e-6f) continue;
            // The box is a texel wider than the triangle on each side, enough to hold the bleed of
            // 0.75.
            const auto x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}) - 1.0f)));
            const auto x1 = std::min(size - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}) + 1.0f)));
            const auto y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}) - 1.0f)));
            const auto y1 = std::min(size - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}) + 1.0f)));
            // Edge lengths turn barycentric weights into distances in texels.
            const float la = std::hypot(c.x - b.x, c.y - b.y);
            const float lb = std::hypot(a.x - c.x, a.y - c.y);
            const float lc = std::hypot(b.x - a.x, b.y - a.y);
            const Surface surface = m.mesh.surfaces[t / 3];
            for (int y = y0; y <= y1; ++y) {
                for (int x = x0; x <= x1; ++x) {
                    const Vector2 q{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
                    const float wa = ((b.x - q.x) * (c.y - q.y) - (b.y - q.y) * (c.x - q.x)) / area;
                    const float wb = ((c.x - q.x) * (a.y - q.y) - (c.y - q.y) * (a.x - q.x)) / area;
                    const float wc = 1.0f - wa - wb;
                    // Weight times doubled area over edge length is the distance to that edge, and
                    // the smallest counts. For corners (0,0), (10,0), (0,10) and texel centre
                    // (2.5, 3.5) the weights are 0.4, 0.25 and 0.35, the distances 2.83, 2.5 and
                    // 3.5, so the depth is 2.5. Outside the triangle it is negative.
                    const float depth = std::min({wa * std::abs(area) / la, wb * std::abs(area) / lb, wc * std::abs(area) / lc});
                    if (depth < -kBleedTexels) continue;
                    const std::size_t i = static_cast<std::size_t>(y * size + x);
                    // A texel another triangle merely bleeds into has a negative depth and so
                    // yields to the triangle that really covers it. On a tie the earlier one
                    // stays.
                    if (depth <= written[i]) continue;
                    // Clamping holds bleed texels to a point on the triangle instead of
                    // extrapolating past its edge. The weights add up to 1 before clamping, so
                    // their sum afterwards is at least 1 and the division is sound.
                    const float ca = std::max(wa, 0.0f);
                    const float cb = std::max(wb, 0.0f);
                    const float cc = std::max(wc, 0.0f);
                    const float sum = ca + cb + cc;
                    const IslandVertex& va = m.mesh.vertices[ia];
                    const IslandVertex& vb = m.mesh.vertices[ib];
                    const IslandVertex& vc = m.mesh.vertices[ic];
                    Sample sample;
                    sample.p = (va.position * ca + vb.position * cb + vc.position * cc) / sum;
                    sample.n = d3dx::vec3Normalize(va.normal * ca + vb.normal * cb + vc.normal * cc);
                    sample.surface = surface;
                    sample.role = part.role;
                    sample.part = &part;
                    sample.pixelM = pixelM;
                    colours[i] = painter.colourAt(sample);
                    written[i] = depth;
                }
            }
        }
    }
    // Four passes grow the paint by four texels; whatever lies further out stays flat grey.
    dilate(colours, written, size, 4);
    d3dx::ArgbImage image(size, size);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        Rgba c = colours[i];
        if (written[i] <= -1e8f) c = rgb(0x808080);
        image.pixels[i] = toArgb(c);
    }
    return image;
}

}  // namespace aircraftgen
