/*
 * Turns a few dimensions of a shape into a tagged triangle mesh with texture coordinates in
 * metres. Lofts, tubes and lathes fill a Rings with points, centres and distances along the body,
 * then hand it to gridFromRings, which adds one island, the grid and a fan over an end that has
 * width. Panels skip Rings: their upper, lower and back strips come from sectionPoint and share
 * one island. Boxes and discs add their vertices directly. An island has to be added before the
 * vertices that carry its index. Nothing is kept between calls, as a call returns a mesh of its
 * own.
 */
#include "tools/aircraftgen/airframe_shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace aircraftgen {
namespace {

using d3dx::Vector2;
using d3dx::Vector3;

constexpr float kPi = std::numbers::pi_v<float>;
// Space between the strips of one island, so that filtering never mixes two sides.
constexpr float kStripGapM = 0.004f;

// Works on the magnitude and puts the sign back, because std::pow of a negative base with a
// fractional exponent is NaN, and sines and cosines are negative over half of a ring.
float signedPow(float s, float exponent) { return std::copysign(std::pow(std::abs(s), exponent), s); }

// Cubic from p1 at s = 0 to p2 at s = 1; p0 and p3 only set the slopes there, (p2 - p0) / 2 and
// (p3 - p1) / 2. It can overshoot the range of p1 and p2, so callers have to limit the result.
float catmullRom(float p0, float p1, float p2, float p3, float s) {
    const float s2 = s * s;
    const float s3 = s2 * s;
    return 0.5f * (2.0f * p1 + (p2 - p0) * s + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * s2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * s3);
}

// The stations' values at `z`, smooth through every station.
LoftStation stationAt(const std::vector<LoftStation>& st, float z) {
    // Needs at least two stations, sorted by z in either direction. The search stops at n - 2 at
    // the latest, so station i + 1 always exists.
    const int n = static_cast<int>(st.size());
    int i = 0;
    const bool rising = st.back().zM > st.front().zM;
    while (i < n - 2 && (rising ? z > st[static_cast<std::size_t>(i + 1)].zM : z < st[static_cast<std::size_t>(i + 1)].zM)) ++i;
    const LoftStation& a = st[static_cast<std::size_t>(i)];
    const LoftStation& b = st[static_cast<std::size_t>(i + 1)];
    const float length = b.zM - a.zM;
    // Two stations at the same z would divide by zero, so they give s = 0, the first one's values.
    // The clamp makes a z beyond either end take the end station's shape instead of extrapolating
    // the cubic.
    const float s = std::clamp(std::abs(length) > 1e-6f ? (z - a.zM) / length : 0.0f, 0.0f, 1.0f);
    // At the first and last span the missing neighbour is replaced by the end station itself.
    const LoftStation& p0 = st[static_cast<std::size_t>(std::max(i - 1, 0))];
    const LoftStation& p3 = st[static_cast<std::size_t>(std::min(i + 2, n - 1))];
    auto curve = [&](float LoftStation::*field) { return catmullRom(p0.*field, a.*field, b.*field, p3.*field, s); };
    LoftStation out;
    out.zM = z;
    // The cubic may dip below zero where a body narrows to a point; a negative width would turn
    // the section inside out.
    out.halfWidthM = std::max(0.0f, curve(&LoftStation::halfWidthM));
    out.topM = curve(&LoftStation::topM);
    // Keeps the bottom at or below the top, so the section height is never negative.
    out.bottomM = std::min(out.topM, curve(&LoftStation::bottomM));
    // Blended linearly, so it cannot overshoot its two stations. The floor of 1.2 also bounds the
    // exponent 2 / squareness used by the lofts, at about 1.67.
    out.squareness = std::max(1.2f, a.squareness + (b.squareness - a.squareness) * s);
    return out;
}

// Section zs from the first station to the last, closer together near both ends where
// noses and tails curve fastest.
std::vector<float> sectionPositions(const std::vector<LoftStation>& st, int rows) {
    // Needs rows of at least 2, since the spacing divides by rows - 1.
    std::vector<float> zs;
    const float z0 = st.front().zM;
    const float z1 = st.back().zM;
    for (int r = 0; r < rows; ++r) {
        const float u = static_cast<float>(r) / static_cast<float>(rows - 1);
        // Half even spacing, half cosine spacing. With 5 rows, u = 0, 0.25, 0.5, 0.75, 1 gives w =
        // 0, 0.198, 0.5, 0.802, 1, so the end steps are about a third shorter than the middle
        // ones.
        const float w = 0.5f * u + 0.25f * (1.0f - std::cos(kPi * u));
        zs.push_back(z0 + (z1 - z0) * w);
    }
    // Every station is a section of its own, so its shape is met exactly.
    for (const LoftStation& s : st) zs.push_back(s.zM);
    // std::unique only compares neighbours, hence the sort. Positions closer than 4 mm become one,
    // the lower z of them staying, which avoids sliver rows; the row count can therefore end above
    // or below `rows`.
    std::sort(zs.begin(), zs.end());
    zs.erase(std::unique(zs.begin(), zs.end(), [](float a, float b) { return std::abs(a - b) < 0.004f; }), zs.end());
    // The sort left the zs rising; stations given from nose to tail need them falling again, so
    // that distances along the body start at the first station.
    if (z1 < z0) std::reverse(zs.begin(), zs.end());
    return zs;
}

// A closed ring repeats its first point at the end, so the sum covers the full girth. A ring with
// fewer than two points gives 0.
float ringLength(const std::vector<Vector3>& ring) {
    float length = 0.0f;
    for (std::size_t i = 1; i < ring.size(); ++i) length += d3dx::vec3Length(ring[i] - ring[i - 1]);
    return length;
}

// Around-the-section texture coordinates: arc length, centred in the island's height.
void ringUvs(const std::vector<Vector3>& ring, float u, float islandHeight, std::vector<Vector2>& uvs) {
    const float length = ringLength(ring);
    // A ring shorter than the island gets equal margins: 0.3 m in an island of 0.5 m runs from v =
    // 0.1 to 0.4. The island must be as high as the longest ring, or v would start below zero.
    float v = 0.5f * (islandHeight - length);
    for (std::size_t i = 0; i < ring.size(); ++i) {
        if (i > 0) v += d3dx::vec3Length(ring[i] - ring[i - 1]);
        uvs.push_back({u, v});
    }
}

// Parallel lists with one entry per section: its points, a point inside it and its distance along
// the body. The rings must all have the same number of points, as they become the rows of one
// grid.
struct Rings {
    std::vector<std::vector<Vector3>> rings;
    std::vector<Vector3> centres;
    std::vector<float> along;
};

// Needs at least two rings, because an end's outward direction comes from the ring next to it.
// With `closedSeam`, a ring's last point repeats its first: the same place, but with the texture
// coordinate of the far edge.
TaggedMesh gridFromRings(const Rings& r, bool closedSeam, Surface surface) {
    TaggedMesh mesh;
    SurfaceGrid grid;
    grid.rows = static_cast<int>(r.rings.size());
    grid.columns = static_cast<int>(r.rings.front().size());
    grid.closedSeam = closedSeam;
    float tallest = 0.0f;
    for (const auto& ring : r.rings) tallest = std::max(tallest, ringLength(ring));
    for (std::size_t i = 0; i < r.rings.size(); ++i) {
        grid.points.insert(grid.points.end(), r.rings[i].begin(), r.rings[i].end());
        ringUvs(r.rings[i], r.along[i], tallest, grid.uvs);
        grid.interior.push_back(r.centres[i]);
    }
    // The floor of 1 mm keeps a body without length or girth from making an island of zero size.
    const int island = mesh.addIsland({std::max(0.001f, r.along.back() - r.along.front()), std::max(0.001f, tallest)});
    const std::vector<std::uint32_t> ids = addGrid(mesh, grid, island, surface);
    // Close an end that has width with a fan.
    const int cols = grid.columns;
    // The repeated seam point is left out of the rim, which would otherwise hold a fan triangle
    // without area.
    const int ringSize = closedSeam ? cols - 1 : cols;
    for (const int row : {0, grid.rows - 1}) {
        const auto& ring = r.rings[static_cast<std::size_t>(row)];
        float extent = 0.0f;
        for (const Vector3& p : ring) extent = std::max(extent, d3dx::vec3Length(p - r.centres[static_cast<std::size_t>(row)]));
        // An end drawn to a point is already shut by the grid, and a fan there would have no area.
        if (extent < 1e-4f) continue;
        std::vector<std::uint32_t> rim;
        // The ids are indexed row by row, in the order the points went into the grid.
        for (int c = 0; c < ringSize; ++c) rim.push_back(ids[static_cast<std::size_t>(row * cols + c)]);
        const int next = row == 0 ? 1 : row - 1;
        // Points from the neighbouring section's centre to this one, so it faces away from the
        // body at both ends.
        const Vector3 outward = r.centres[static_cast<std::size_t>(row)] - r.centres[static_cast<std::size_t>(next)];
        // The fan's hub borrows the texture coordinate of the ring's middle column.
        const Vector2 centreUv = grid.uvs[static_cast<std::size_t>(row * cols + cols / 2)];
        addCap(mesh, rim, r.centres[static_cast<std::size_t>(row)], centreUv, outward, surface);
    }
    return mesh;
}

// Two parabolas that meet at 40 % of the chord, where both give exactly `camber` with zero slope;
// the line is back at 0 at x = 0 and x = 1. The result is a share of the chord, so callers
// multiply by chordM.
float camberLine(float x, float camber) {
    constexpr float p = 0.4f;
    if (camber == 0.0f) return 0.0f;
    if (x < p) return camber / (p * p) * (2.0f * p * x - x * x);
    return camber / ((1.0f - p) * (1.0f - p)) * ((1.0f - 2.0f * p) + 2.0f * p * x - x * x);
}

// `side` is +1 for the upper skin and -1 for the lower one. The thickness is laid off along upDir,
// not square to the camber line, so both skins have the same chordwise position at a given x.
Vector3 sectionPoint(const PanelSection& s, float x, float side) {
    const float camberM = s.profile == Profile::Aerofoil ? camberLine(x, s.camber) * s.chordM : 0.0f;
    return s.leadingEdge + s.chordDir * (x * s.chordM) + s.upDir * (camberM + side * sectionHalfThicknessM(s, x));
}

// Halfway along the part of the chord that is kept, on the camber line, so it lies between the two
// skins even when the section is cut short.
Vector3 sectionInterior(const PanelSection& s) {
    const float x = 0.5f * s.endFraction;
    const float camberM = s.profile == Profile::Aerofoil ? camberLine(x, s.camber) * s.chordM : 0.0f;
    return s.leadingEdge + s.chordDir * (x * s.chordM) + s.upDir * camberM;
}

}  // namespace

void perpendicularPair(Vector3 axis, Vector3& first, Vector3& second) {
    // The helper must not be near parallel to the axis, or the cross product shrinks to nothing.
    // Axis z takes y as helper and gives first = x, second = y; axis y takes x and gives first =
    // z, second = x.
    const Vector3 helper = std::abs(axis.y) < 0.9f ? Vector3{0.0f, 1.0f, 0.0f} : Vector3{1.0f, 0.0f, 0.0f};
    first = d3dx::vec3NormalizeExact(d3dx::vec3Cross(helper, axis));
    // Already of unit length, since `axis` and `first` are unit vectors at right angles.
    second = d3dx::vec3Cross(axis, first);
}

TaggedMesh loftBody(const std::vector<LoftStation>& stations, const LoftOptions& o) {
    Rings r;
    const float z0 = stations.front().zM;
    for (const float z : sectionPositions(stations, o.rows)) {
        const LoftStation s = stationAt(stations, z);
        const float centreY = 0.5f * (s.topM + s.bottomM);
        const float halfHeight = 0.5f * (s.topM - s.bottomM);
        std::vector<Vector3> ring;
        // Runs to c == columns inclusive to repeat the first point as the seam. The angle starts
        // at the top and goes to starboard, so the seam lies along the top of the body.
        for (int c = 0; c <= o.columns; ++c) {
            const float a = 2.0f * kPi * static_cast<float>(c) / static_cast<float>(o.columns);
            // Super-ellipse exponent. Squareness 2 gives 1, a plain ellipse; squareness 4 gives
            // 0.5, which lifts the 0.707 of a 45 degree point to 0.841 and so pushes the corner
            // outward.
            const float e = 2.0f / s.squareness;
            ring.push_back({o.centreX + s.halfWidthM * signedPow(std::sin(a), e),
                            centreY + halfHeight * signedPow(std::cos(a), e), z});
        }
        r.rings.push_back(std::move(ring));
        r.centres.push_back({o.centreX, centreY, z});
        r.along.push_back(std::abs(z - z0));
    }
    return gridFromRings(r, true, o.surface);
}

TaggedMesh loftCanopy(const std::vector<LoftStation>& stations, const LoftOptions& o) {
    Rings r;
    const float z0 = stations.front().zM;
    for (const float z : sectionPositions(stations, o.rows)) {
        const LoftStation s = stationAt(stations, z);
        const float height = std::max(0.0f, s.topM - s.bottomM);
        std::vector<Vector3> ring;
        for (int c = 0; c <= o.columns; ++c) {
            // Sweeps from -90 to +90 degrees, port sill over the top to starboard sill. The cosine
            // can round to just below zero at the sills, which is why its magnitude is taken
            // before the power.
            const float a = kPi * (static_cast<float>(c) / static_cast<float>(o.columns) - 0.5f);
            const float e = 2.0f / s.squareness;
            ring.push_back({o.centreX + s.halfWidthM * signedPow(std::sin(a), e),
                            s.bottomM + height * std::pow(std::abs(std::cos(a)), e), z});
        }
        r.rings.push_back(std::move(ring));
        // The centre lies on the sill line, so a fan at an end fills the half section down to its
        // base.
        r.centres.push_back({o.centreX, s.bottomM, z});
        r.along.push_back(std::abs(z - z0));
    }
    // No seam here: the first and last columns are the two sills, and the space between them stays
    // open.
    return gridFromRings(r, false, o.surface);
}

float sectionCamberM(const PanelSection& s, float x) {
    return s.profile == Profile::Aerofoil ? camberLine(std::clamp(x, 0.0f, 1.0f), s.camber) * s.chordM : 0.0f;
}

float sectionHalfThicknessM(const PanelSection& s, float x) {
    if (s.profile == Profile::Wedge) {
        // Measured as a share of the kept chord, so a wedge comes to its sharp edge at
        // endFraction. The floor avoids a division by zero.
        const float xc = std::clamp(x / std::max(s.endFraction, 1e-3f), 0.0f, 1.0f);
        // The root rounds the first tenth and the second factor tapers the rest: 0 at xc = 0, half
        // at 0.025, full at 0.1, half at 0.55 and 0 at 1.
        return s.wedgeHalfM * std::sqrt(std::min(1.0f, xc / 0.1f)) * std::min(1.0f, (1.0f - xc) / 0.9f);
    }
    x = std::clamp(x, 0.0f, 1.0f);
    const float t = s.thickness;
    // The coefficients add up to zero at x = 1, so a full section closes at its trailing edge. The
    // thickest point is near x = 0.3: a chord of 0.1 m with thickness 0.12 has about 6 mm to each
    // side there.
    return 5.0f * t * s.chordM *
           (0.2969f * std::sqrt(x) - 0.1260f * x - 0.3516f * x * x + 0.2843f * x * x * x - 0.1036f * x * x * x * x);
}

TaggedMesh aerofoilPanel(const std::vector<PanelSection>& sections, int chordPoints, Surface surface, bool capFirst,
                         bool capLast, Surface backSurface) {
    TaggedMesh mesh;
    const int rows = static_cast<int>(sections.size());
    // `chordPoints` counts the steps along the chord, so a strip has one more column than that.
    const int cols = chordPoints + 1;
    // Distance from the first section, measured along the leading edges; it is the u coordinate of
    // all the strips.
    std::vector<float> along{0.0f};
    float longestChord = 0.0f;
    float tallestBack = 0.0f;
    for (int r = 0; r < rows; ++r) {
        const PanelSection& s = sections[static_cast<std::size_t>(r)];
        if (r > 0) {
            along.push_back(along.back() +
                            d3dx::vec3Length(s.leadingEdge - sections[static_cast<std::size_t>(r - 1)].leadingEdge));
        }
        longestChord = std::max(longestChord, s.chordM * s.endFraction);
        tallestBack = std::max(tallestBack, 2.0f * sectionHalfThicknessM(s, s.endFraction));
    }
    // Only sections cut before the trailing edge have height there; full aerofoils and wedges end
    // in an edge and get no back face.
    const bool hasBack = tallestBack > 1e-4f;
    // Upper strip, gap, lower strip, gap, back, gap. With a longest chord of 0.2 and a back of
    // 0.01, the strips start at v = 0, 0.204 and 0.408 in an island 0.422 high. The `vBase` values
    // below must follow this layout.
    const float islandHeight = 2.0f * longestChord + 3.0f * kStripGapM + (hasBack ? tallestBack : 0.0f);
    const int island = mesh.addIsland({std::max(0.001f, along.back()), islandHeight});

    auto stripFor = [&](float side, float vBase) {
        SurfaceGrid g;
        g.rows = rows;
        g.columns = cols;
        for (int r = 0; r < rows; ++r) {
            const PanelSection& s = sections[static_cast<std::size_t>(r)];
            for (int k = 0; k < cols; ++k) {
                // Quarter-cosine spacing crowds points at the rounded leading edge: with 4 steps x
                // is 0, 0.076, 0.293, 0.617 and 1 times endFraction.
                const float x = s.endFraction * (1.0f - std::cos(0.5f * kPi * static_cast<float>(k) / static_cast<float>(chordPoints)));
                g.points.push_back(sectionPoint(s, x, side));
                g.uvs.push_back({along[static_cast<std::size_t>(r)], vBase + x * s.chordM});
            }
            g.interior.push_back(sectionInterior(s));
        }
        return g;
    };
    const std::vector<std::uint32_t> top = addGrid(mesh, stripFor(1.0f, 0.0f), island, surface);
    const std::vector<std::uint32_t> bottom = addGrid(mesh, stripFor(-1.0f, longestChord + kStripGapM), island, surface);
    if (hasBack) {
        SurfaceGrid g;
        g.rows = rows;
        g.columns = 2;
        const float vBase = 2.0f * longestChord + 2.0f * kStripGapM;
        for (int r = 0; r < rows; ++r) {
            const PanelSection& s = sections[static_cast<std::size_t>(r)];
            const float h = sectionHalfThicknessM(s, s.endFraction);
            // These repeat the last points of the upper and lower strips, because the back face
            // needs texture coordinates and a surface of its own.
            g.points.push_back(sectionPoint(s, s.endFraction, 1.0f));
            g.points.push_back(sectionPoint(s, s.endFraction, -1.0f));
            g.uvs.push_back({along[static_cast<std::size_t>(r)], vBase});
            g.uvs.push_back({along[static_cast<std::size_t>(r)], vBase + 2.0f * h});
            g.interior.push_back(sectionInterior(s));
        }
        (void)addGrid(mesh, g, island, backSurface);
    }
    auto cap = [&](int r, Vector3 outward) {
        std::vector<std::uint32_t> ring;
        // From the trailing edge forward along the top, then back along the bottom. The bottom
        // starts at k = 1 because both skins meet at the leading edge, where the thickness is
        // zero.
        for (int k = cols - 1; k >= 0; --k) ring.push_back(top[static_cast<std::size_t>(r * cols + k)]);
        for (int k = 1; k < cols; ++k) ring.push_back(bottom[static_cast<std::size_t>(r * cols + k)]);
        const PanelSection& s = sections[static_cast<std::size_t>(r)];
        addCap(mesh, ring, sectionInterior(s), {along[static_cast<std::size_t>(r)], 0.5f * s.endFraction * s.chordM},
               outward, surface);
    };
    // A cap's outward direction is the step from the neighbouring section, so a single section
    // cannot be capped.
    if (rows >= 2) {
        if (capFirst) cap(0, sections[0].leadingEdge - sections[1].leadingEdge);
        if (capLast) {
            cap(rows - 1, sections[static_cast<std::size_t>(rows - 1)].leadingEdge -
                              sections[static_cast<std::size_t>(rows - 2)].leadingEdge);
        }
    }
    return mesh;
}

TaggedMesh tube(Vector3 from, Vector3 to, float radiusFromM, float radiusToM, int segments, Surface surface,
                float flatness, Vector3 wideDir) {
    // The two ends must differ, or the axis has no direction.
    const Vector3 axis = d3dx::vec3NormalizeExact(to - from);
    // Only the part of wideDir square to the tube counts. A tube running along wideDir has none
    // left, so it takes a pair of directions from perpendicularPair instead.
    Vector3 wide = wideDir - axis * d3dx::vec3Dot(wideDir, axis);
    Vector3 thick;
    if (d3dx::vec3Length(wide) < 1e-4f) {
        perpendicularPair(axis, wide, thick);
    } else {
        wide = d3dx::vec3NormalizeExact(wide);
        thick = d3dx::vec3Cross(axis, wide);
    }
    Rings r;
    const float length = d3dx::vec3Length(to - from);
    // Two rings are enough, since the sides are straight; different radii make a cone.
    for (int row = 0; row < 2; ++row) {
        const Vector3 centre = row == 0 ? from : to;
        const float radius = row == 0 ? radiusFromM : radiusToM;
        std::vector<Vector3> ring;
        for (int c = 0; c <= segments; ++c) {
            const float a = 2.0f * kPi * static_cast<float>(c) / static_cast<float>(segments);
            ring.push_back(centre + wide * (radius * std::cos(a)) + thick * (radius * flatness * std::sin(a)));
        }
        r.rings.push_back(std::move(ring));
        r.centres.push_back(centre);
        r.along.push_back(row == 0 ? 0.0f : length);
    }
    return gridFromRings(r, true, surface);
}

TaggedMesh lathe(Vector3 origin, Vector3 axis, const std::vector<Vector2>& profile, int segments, Surface surface) {
    axis = d3dx::vec3NormalizeExact(axis);
    Vector3 e1;
    Vector3 e2;
    perpendicularPair(axis, e1, e2);
    Rings r;
    float along = 0.0f;
    for (std::size_t i = 0; i < profile.size(); ++i) {
        // Measured along the profile, not along the axis, so a flat face gets texture length too:
        // (0, 0) to (0, 0.064) adds 0.064 although it does not advance.
        if (i > 0) along += d3dx::vec2Length(profile[i] - profile[i - 1]);
        const Vector3 centre = origin + axis * profile[i].x;
        std::vector<Vector3> ring;
        for (int c = 0; c <= segments; ++c) {
            const float a = 2.0f * kPi * static_cast<float>(c) / static_cast<float>(segments);
            ring.push_back(centre + (e1 * std::cos(a) + e2 * std::sin(a)) * profile[i].y);
        }
        r.rings.push_back(std::move(ring));
        r.centres.push_back(centre);
        r.along.push_back(along);
    }
    return gridFromRings(r, true, surface);
}

TaggedMesh box(Vector3 centre, Vector3 s, Surface surface) {
    TaggedMesh mesh;
    const Vector3 half = s * 0.5f;
    // Each face: its normal and two axes across it.
    const Vector3 faces[6][3] = {{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                                 {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                                 {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}};
    for (const auto& f : faces) {
        const Vector3 n = f[0];
        const Vector3 a = f[1];
        const Vector3 b = f[2];
        // The axes are unit coordinate directions, so the dot product picks out one component of
        // the size: the +x face of a box 0.06 x 0.04 x 0.004 is 0.004 by 0.04.
        const float sa = std::abs(d3dx::vec3Dot(a, s));
        const float sb = std::abs(d3dx::vec3Dot(b, s));
        const int island = mesh.addIsland({std::max(sa, 0.001f), std::max(sb, 0.001f)});
        const Vector3 faceCentre = centre + Vector3{n.x * half.x, n.y * half.y, n.z * half.z};
        std::uint32_t ids[4];
        const float su[4] = {-1, 1, 1, -1};
        const float sv[4] = {-1, -1, 1, 1};
        for (int i = 0; i < 4; ++i) {
            const Vector3 p = faceCentre + a * (0.5f * sa * su[i]) + b * (0.5f * sb * sv[i]);
            // Corners are not shared between faces, so that a face keeps its own flat normal and
            // island.
            ids[i] = mesh.addVertex({p, n, {0.5f * sa * (su[i] + 1.0f), 0.5f * sb * (sv[i] + 1.0f)}, island});
        }
        // The corners run round `n` one way on three faces and the other way on the rest, so their
        // order alone does not tell the outer side; `n` goes along with the triangles.
        mesh.addTriangle(ids[0], ids[1], ids[2], n, surface);
        mesh.addTriangle(ids[0], ids[2], ids[3], n, surface);
    }
    return mesh;
}

TaggedMesh disc(Vector3 centre, Vector3 axis, float radiusM, int segments, Surface surface) {
    TaggedMesh mesh;
    axis = d3dx::vec3NormalizeExact(axis);
    Vector3 e1;
    Vector3 e2;
    perpendicularPair(axis, e1, e2);
    // Texture coordinates are the disc seen flat in a square of side 2 x radius, with the hub in
    // the middle. They meet at the start angle, so no seam point is repeated and the modulo below
    // closes the rim.
    const int island = mesh.addIsland({2.0f * radiusM, 2.0f * radiusM});
    const std::uint32_t hub = mesh.addVertex({centre, axis, {radiusM, radiusM}, island});
    std::vector<std::uint32_t> rim;
    for (int c = 0; c < segments; ++c) {
        const float a = 2.0f * kPi * static_cast<float>(c) / static_cast<float>(segments);
        const float cx = std::cos(a);
        const float cy = std::sin(a);
        rim.push_back(mesh.addVertex({centre + (e1 * cx + e2 * cy) * radiusM, axis,
                                      {radiusM * (1.0f + cx), radiusM * (1.0f + cy)}, island}));
    }
    for (int c = 0; c < segments; ++c) {
        mesh.addTriangle(hub, rim[static_cast<std::size_t>(c)], rim[static_cast<std::size_t>((c + 1) % segments)], axis,
                         surface);
    }
    return mesh;
}

}  // namespace aircraftgen
