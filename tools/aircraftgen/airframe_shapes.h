#pragma once
// The solids airframes are made of, built in craft coordinates (metres; x to starboard,
// y up, z toward the nose): lofted bodies through cross-sections, aerofoil panels through
// chord sections, tubes, solids of revolution, boxes and discs. Each makes the islands
// its texture coordinates live in (see tagged_mesh.h).

#include <vector>

#include "tools/aircraftgen/tagged_mesh.h"

namespace aircraftgen {

// One cross-section of a lofted body: a super-ellipse at `zM`, `halfWidthM` to each side
// of the body's centre line and from `bottomM` to `topM` in height.
struct LoftStation {
    float zM = 0.0f;
    float halfWidthM = 0.0f;
    float topM = 0.0f;
    float bottomM = 0.0f;
    float squareness = 2.0f;  // 2 an ellipse; 3 to 4 a box with rounded corners
};

struct LoftOptions {
    int rows = 20;     // sections along the body, denser at both ends
    int columns = 16;  // points around each section
    float centreX = 0.0f;
    Surface surface = Surface::Skin;
};

// The body through the stations (in z order), interpolated smoothly between them and
// closed at an end whose station has width.
[[nodiscard]] TaggedMesh loftBody(const std::vector<LoftStation>& stations, const LoftOptions& options);

// The upper half of such a body, open below: a canopy that sits on a fuselage. Its
// stations' `bottomM` is the height it rises from.
[[nodiscard]] TaggedMesh loftCanopy(const std::vector<LoftStation>& stations, const LoftOptions& options);

enum class Profile {
    Aerofoil,  // a four-digit aerofoil of the section's thickness and camber
    Wedge,     // a control surface: rounded at its hinge, tapering to a sharp trailing edge
};

// One chord section of a panel (a wing, a tail surface, a blade).
struct PanelSection {
    d3dx::Vector3 leadingEdge;
    d3dx::Vector3 chordDir{0.0f, 0.0f, -1.0f};  // unit, toward the trailing edge
    d3dx::Vector3 upDir{0.0f, 1.0f, 0.0f};      // unit, the upper side
    float chordM = 0.1f;
    float thickness = 0.12f;   // share of the chord
    float camber = 0.0f;       // share of the chord
    float endFraction = 1.0f;  // the section stops here (a cut where a control surface hangs)
    Profile profile = Profile::Aerofoil;
    float wedgeHalfM = 0.0f;   // half thickness of a wedge at its hinge
};

// The panel through the sections in order, with `chordPoints` points along each side of
// each section, closed at the first and last section when asked. A section cut short for
// a control surface ends in a blunt face, which shows `backSurface`.
[[nodiscard]] TaggedMesh aerofoilPanel(const std::vector<PanelSection>& sections, int chordPoints, Surface surface,
                                       bool capFirst, bool capLast, Surface backSurface = Surface::Dark);

// Half the thickness of a section at `x` (share of the chord), in metres, and the height
// of its camber line there above the chord line.
[[nodiscard]] float sectionHalfThicknessM(const PanelSection& section, float x);
[[nodiscard]] float sectionCamberM(const PanelSection& section, float x);

// A tube from `from` to `to`, closed at both ends. With `flatness` below 1 the section is
// an ellipse `radius` wide along `wideDir` and `flatness` x `radius` thick (a strut
// faired to the flow).
[[nodiscard]] TaggedMesh tube(d3dx::Vector3 from, d3dx::Vector3 to, float radiusFromM, float radiusToM, int segments,
                              Surface surface, float flatness = 1.0f, d3dx::Vector3 wideDir = {0.0f, 0.0f, 1.0f});

// A solid of revolution about the axis through `origin`: each profile point is (distance
// along the axis, radius), closed where the profile ends with a radius.
[[nodiscard]] TaggedMesh lathe(d3dx::Vector3 origin, d3dx::Vector3 axis, const std::vector<d3dx::Vector2>& profile,
                               int segments, Surface surface);

[[nodiscard]] TaggedMesh box(d3dx::Vector3 centre, d3dx::Vector3 sizeM, Surface surface);

// A flat disc facing along `axis`, one-sided.
[[nodiscard]] TaggedMesh disc(d3dx::Vector3 centre, d3dx::Vector3 axis, float radiusM, int segments, Surface surface);

// Two unit vectors that make a right-handed frame with the unit `axis`.
void perpendicularPair(d3dx::Vector3 axis, d3dx::Vector3& first, d3dx::Vector3& second);

}  // namespace aircraftgen
