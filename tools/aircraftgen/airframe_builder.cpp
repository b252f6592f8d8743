/*
 * Builds an aircraft's part plan and its painted meshes from a design. The add methods append
 * parts whose meshes are still in craft coordinates and whose parents are known by name.
 * resolveLinks then turns those names into indices, and finish packs the texture islands of all
 * meshes into one skin and moves each mesh into its part's own frame. The fuselage must be added
 * first, because part 0 is taken as the root, and finish must come last, because it moves data out
 * of the working parts.
 */
#include "tools/aircraftgen/airframe_builder.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <set>

#include "tools/aircraftgen/uv_atlas.h"

namespace aircraftgen {
namespace {

using d3dx::Vector2;
using d3dx::Vector3;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDegToRad = kPi / 180.0f;
constexpr int kChordPoints = 8;
constexpr int kBladeChordPoints = 5;
// Between a flying surface's cut and the surface that hangs on it.
constexpr float kHingeGapM = 0.002f;
constexpr int kIslandPaddingTexels = 3;
// The smallest side of a collision box.
constexpr float kMinShapeSideM = 0.02f;
constexpr float kMetresPerInch = 0.0254f;

// Right is starboard, the side a design is given for, with positive x. None marks a part that has
// no twin.
enum class Side { None, Right, Left };

// Names the parts and is used again in resolveLinks to find a parent on the same side, so both
// uses must keep to the same suffixes.
std::string sideName(const std::string& base, Side side) {
    if (side == Side::Right) return base + "Right";
    if (side == Side::Left) return base + "Left";
    return base;
}

// Reflects a point in the plane x = 0, taking a starboard position to port.
Vector3 mirror(Vector3 p) { return {-p.x, p.y, p.z}; }
// A turning axis seen in the mirror: the same turn by the same angle moves the mirrored
// part as the mirror image of the original.
Vector3 mirrorAxis(Vector3 a) { return {a.x, -a.y, -a.z}; }

// A part under construction. Its meshes stay in craft coordinates until finish, and its parent
// stays a name until resolveLinks, so a part may name a parent that is added after it.
struct WorkPart {
    PlanPart part;
    std::string parentName;
    Side side = Side::None;
    TaggedMesh resting;
    std::optional<TaggedMesh> spinning;
};

TaggedMesh extraMesh(const ExtraShape& e) {
    TaggedMesh m;
    LoftOptions o = e.loft;
    o.surface = e.surface;
    switch (e.kind) {
        case ExtraShape::Kind::Loft: m = loftBody(e.stations, o); break;
        case ExtraShape::Kind::Canopy: m = loftCanopy(e.stations, o); break;
        case ExtraShape::Kind::Lathe: m = lathe(e.origin, e.axis, e.profile, e.segments, e.surface); break;
        case ExtraShape::Kind::Tube:
            m = tube(e.origin, e.axis, e.radiusM, e.radiusToM > 0.0f ? e.radiusToM : e.radiusM, e.segments, e.surface,
                     e.flatness);
            break;
        case ExtraShape::Kind::Box: m = box(e.origin, e.axis, e.surface); break;
    }
    if (e.mirror) {
        // The mirror image is made as a separate mesh first, so that the append does not read from
        // the mesh it is growing.
        const TaggedMesh other = mirroredX(m);
        m.append(other);
    }
    return m;
}

// ---- flying surfaces -------------------------------------------------------------

void planformAt(const WingDesign& w, float s, float& chord, float& leZ) {
    // Gives the chord and the leading edge's z at span share s, from 0 at the root to 1 at the
    // tip. Aft is toward negative z, so sweep is subtracted. With chords of 0.2 at the root and
    // 0.15 at the tip, halfway out the straight chord is 0.175.
    const float straightChord = w.rootChordM + (w.tipChordM - w.rootChordM) * s;
    const float straightLe = w.rootM.z - w.sweepM * s;
    switch (w.shape) {
        case PlanformShape::Straight:
            chord = straightChord;
            leZ = straightLe;
            return;
        case PlanformShape::Elliptic: {
            // The part of the chord above the tip chord shrinks as an ellipse: with 0.2 and 0.15,
            // s = 0.6 leaves a factor of 0.8 and a chord of 0.19. The max keeps rounding near the
            // tip from handing sqrt a negative number.
            chord = w.tipChordM + (w.rootChordM - w.tipChordM) * std::sqrt(std::max(0.0f, 1.0f - s * s));
            // Here the sweep moves the quarter-chord line, and the leading edge is placed a
            // quarter of the local chord ahead of it, so the outline narrows from both edges.
            const float quarter = w.rootM.z - 0.25f * w.rootChordM - w.sweepM * s;
            leZ = quarter + 0.25f * chord;
            return;
        }
        case PlanformShape::RoundedTip: {
            constexpr float kStart = 0.8f;
            chord = straightChord;
            leZ = straightLe;
            if (s > kStart) {
                // Over the last fifth of the span t runs from 0 to 1 and the chord factor from 1
                // to 0.3, so the tip keeps some chord and does not shrink to a point.
                const float t = (s - kStart) / (1.0f - kStart);
                chord = straightChord * (0.3f + 0.7f * std::sqrt(std::max(0.0f, 1.0f - t * t)));
                // The leading edge gives up 40 percent of the lost chord and the trailing edge the
                // rest. A straight chord of 0.1 becomes 0.03 at the tip, with the leading edge
                // 0.028 further aft.
                leZ = straightLe - (straightChord - chord) * 0.4f;
            }
            return;
        }
    }
}

// One cross-section of the starboard panel in craft coordinates. endFraction is the share of the
// chord at which the section is cut off: 1 for a whole section, less where a moving surface takes
// over the rear. A fin ignores both dihedral and camber.
PanelSection wingSection(const WingDesign& w, float s, float endFraction) {
    float chord = 0.0f;
    float leZ = 0.0f;
    planformAt(w, s, chord, leZ);
    const float along = s * w.spanM;
    const float d = w.dihedralDeg * kDegToRad;
    PanelSection p;
    if (w.vertical) {
        p.leadingEdge = {w.rootM.x, w.rootM.y + along, leZ};
        p.upDir = {1.0f, 0.0f, 0.0f};
    } else {
        // The span is measured along the tilted panel, not across the ground: at 30 degrees of
        // dihedral a tip 1 m out lies 0.866 m sideways and 0.5 m up. The up direction leans inward
        // by the same angle.
        p.leadingEdge = {w.rootM.x + along * std::cos(d), w.rootM.y + along * std::sin(d), leZ};
        p.upDir = {-std::sin(d), std::cos(d), 0.0f};
    }
    p.chordDir = {0.0f, 0.0f, -1.0f};
    p.chordM = chord;
    p.thickness = w.thickness;
    p.camber = w.vertical ? 0.0f : w.camber;
    p.endFraction = endFraction;
    return p;
}

// Parts of a flying surface have their origin on this line, at half span.
Vector3 quarterChord(const PanelSection& s) { return s.leadingEdge + s.chordDir * (0.25f * s.chordM); }

// Span positions of the panel's sections: closer together toward a curved tip.
std::vector<float> spanGrid(const WingDesign& w) {
    std::vector<float> s;
    // Uses at least two intervals, so the grid has its root, its tip and something between them.
    const int n = std::max(2, w.spanSections);
    for (int i = 0; i <= n; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(n);
        // The sine crowds sections toward the tip, where a curved outline bends most. With seven
        // intervals the first step covers about 0.22 of the span and the last about 0.025.
        s.push_back(w.shape == PlanformShape::Straight ? u : std::sin(0.5f * kPi * u));
    }
    return s;
}

// Returns exactly a and b with the grid positions between them. Grid points within 0.01 of either
// end are dropped, so no sliver strips arise: a grid point at 0.5 is left out when the strip
// starts at 0.495.
std::vector<float> sectionsBetween(const std::vector<float>& grid, float a, float b) {
    std::vector<float> out{a};
    for (const float s : grid) {
        if (s > a + 0.01f && s < b - 0.01f) out.push_back(s);
    }
    out.push_back(b);
    return out;
}

std::vector<ControlInput> inputsFor(SurfaceAction action, Side side) {
    // The port hinge axis is a mirror image, so equal angles move both sides alike. Roll therefore
    // needs opposite weights, while elevator and flaps use the same weight on both sides.
    const int roll = side == Side::Left ? -1 : 1;
    switch (action) {
        case SurfaceAction::Aileron: return {{kChannelAileron, roll}};
        case SurfaceAction::Flap: return {{kChannelFlaps, 1}};
        case SurfaceAction::Elevator: return {{kChannelElevator, 1}};
        case SurfaceAction::Rudder: return {{kChannelRudder, 1}};
        case SurfaceAction::Elevon:
        case SurfaceAction::Taileron: return {{kChannelAileron, roll}, {kChannelElevator, 1}};
        // A foreplane sits ahead of the wing, so it must turn against the elevator to pitch the
        // craft the same way.
        case SurfaceAction::Canard: return {{kChannelElevator, -1}};
    }
    return {};
}

// A fin takes a quarter turn whatever its dihedral. The port panel leans the other way, and
// Side::None counts as starboard.
float panelDi(const WingDesign& w, Side side) {
    if (w.vertical) return 0.5f * kPi;
    const float d = w.dihedralDeg * kDegToRad;
    return side == Side::Left ? -d : d;
}

// The record's incidence turns the part's forward axis down for a positive angle, so a
// nose-up rigging angle is negative there. A fin keeps none.
float incidenceRad(const WingDesign& w) { return w.vertical ? 0.0f : -w.incidenceDeg * kDegToRad; }

// ---- rotating parts --------------------------------------------------------------

struct BladeSet {
    Vector3 hub;
    Vector3 axis;
    float radiusM = 0.1f;
    float rootRadiusM = 0.01f;
    int blades = 2;
    float chordM = 0.02f;
    float pitchM = 0.0f;     // a propeller's geometric pitch; 0: the fixed angle below
    float fixedPitchRad = 0.0f;
    float thickness = 0.1f;
    float camber = 0.03f;
    // Angle of the first blade, measured from the first of the two directions that
    // perpendicularPair returns for the axis.
    float phaseRad = 0.0f;
    bool tapered = true;     // a propeller's blade; a rotor blade keeps its chord
    Surface surface = Surface::Blade;
};

// Builds one aerofoil panel per blade, with eight sections from root to tip, and spaces the blades
// evenly around the axis.
TaggedMesh blades(const BladeSet& b) {
    TaggedMesh mesh;
    Vector3 e1;
    Vector3 e2;
    perpendicularPair(b.axis, e1, e2);
    constexpr int kStations = 7;
    for (int k = 0; k < b.blades; ++k) {
        const float a = b.phaseRad + 2.0f * kPi * static_cast<float>(k) / static_cast<float>(b.blades);
        const Vector3 radial = e1 * std::cos(a) + e2 * std::sin(a);
        // The direction in which the blade moves as it turns; the leading edge is laid toward it.
        const Vector3 travel = d3dx::vec3Cross(b.axis, radial);
        std::vector<PanelSection> sections;
        for (int i = 0; i <= kStations; ++i) {
            const float f = static_cast<float>(i) / static_cast<float>(kStations);
            const float r = b.rootRadiusM + (b.radiusM - b.rootRadiusM) * f;
            float chord = b.chordM;
            // The factor is 0.55 at the root, rises to about 0.87 a little beyond the middle and
            // falls to 0.7 at the tip.
            if (b.tapered) chord *= 0.55f + 1.1f * f - 0.95f * f * f;
            // The last section is narrowed on rotor blades too. On a tapered blade this leaves 0.7
            // times 0.45, about 0.32 of the nominal chord.
            if (i == kStations) chord *= 0.45f;
            // A geometric pitch is the distance advanced in one turn, so the blade angle follows
            // from the pitch over the circle's length and flattens outward. A pitch of 0.1524 m at
            // a radius of 0.1 m gives about 13.6 degrees.
            const float beta = b.pitchM > 0.0f ? std::atan(b.pitchM / (2.0f * kPi * r)) : b.fixedPitchRad;
            PanelSection s;
            // The chord runs from leading to trailing edge, so it points against the travel and
            // tilts back along the axis by the blade angle. At zero angle the blade lies flat in
            // the disc and its up direction is the axis.
            s.chordDir = d3dx::vec3NormalizeExact(-travel * std::cos(beta) - b.axis * std::sin(beta));
            s.upDir = d3dx::vec3NormalizeExact(b.axis * std::cos(beta) - travel * std::sin(beta));
            s.chordM = chord;
            // Puts the radial line through the blade at 30 percent of its chord, so sections of
            // different chord and twist line up along that line.
            s.leadingEdge = b.hub + radial * r - s.chordDir * (0.3f * chord);
            s.thickness = b.thickness;
            s.camber = b.camber;
            sections.push_back(s);
        }
        mesh.append(aerofoilPanel(sections, kBladeChordPoints, b.surface, true, true, b.surface));
    }
    return mesh;
}

TaggedMesh spinner(Vector3 hub, Vector3 axis, float radius, float length) {
    // Pairs of distance along the axis and radius. The profile starts and ends at radius zero,
    // which closes the cap at the back and at the nose.
    const std::vector<Vector2> profile = {{-0.35f * length, 0.0f},           {-0.35f * length, radius},
                                          {0.0f, radius},                     {0.3f * length, 0.93f * radius},
                                          {0.6f * length, 0.72f * radius},   {0.85f * length, 0.4f * radius},
                                          {length, 0.0f}};
    return lathe(hub, axis, profile, 14, Surface::Skin);
}

TaggedMesh wheelMesh(Vector3 c, float r, float w) {
    // The tyre profile stops at this radius and leaves the middle open. Two metal discs close it,
    // set 0.8 mm outside the tyre's sides.
    const float hub = 0.42f * r;
    const std::vector<Vector2> tyre = {{-0.5f * w, hub},         {-0.5f * w, 0.8f * r},   {-0.42f * w, 0.93f * r},
                                       {-0.25f * w, 0.99f * r}, {0.0f, r},               {0.25f * w, 0.99f * r},
                                       {0.42f * w, 0.93f * r},  {0.5f * w, 0.8f * r},    {0.5f * w, hub}};
    TaggedMesh m = lathe(c, {1.0f, 0.0f, 0.0f}, tyre, 16, Surface::Rubber);
    m.append(disc(c + Vector3{0.5f * w + 0.0008f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, hub, 12, Surface::Metal));
    m.append(disc(c - Vector3{0.5f * w + 0.0008f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, hub, 12, Surface::Metal));
    return m;
}

// A spinning disc shows only a soft radial blur: a third of the texels serve it.
TaggedMesh compactIslands(TaggedMesh m) {
    // Applied to lengths, so the area falls to about a ninth. Islands and vertices must shrink by
    // the same share, or the vertices would reach outside the place that the packer reserves for
    // the island.
    constexpr float kShare = 0.33f;
    for (Island& i : m.islands) i.sizeM = i.sizeM * kShare;
    for (IslandVertex& v : m.vertices) v.islandUv = v.islandUv * kShare;
    return m;
}

// ---- the part frame --------------------------------------------------------------

Box3 boundsOf(const meshgen::Primitive& p) {
    Box3 b;
    for (const d3dx::MeshVertex& v : p.vertices) b.add(v.position);
    return b;
}

// Makes a box from two opposite corners and widens sides that are too thin. A side from 0.1 to
// 0.106 is widened about its middle to 0.093 to 0.113.
ShapeSpec boxShape(Vector3 lo, Vector3 hi) {
    for (float Vector3::*axis : {&Vector3::x, &Vector3::y, &Vector3::z}) {
        if (hi.*axis - lo.*axis < kMinShapeSideM) {
            const float mid = 0.5f * (hi.*axis + lo.*axis);
            lo.*axis = mid - 0.5f * kMinShapeSideM;
            hi.*axis = mid + 0.5f * kMinShapeSideM;
        }
    }
    ShapeSpec s;
    s.sphere = false;
    // Four corners at the low z and then four at the high z, both in the same sequence. Keep this
    // order, since the corners are handed to the collision shape as they stand.
    s.corners = {Vector3{hi.x, hi.y, lo.z}, Vector3{hi.x, lo.y, lo.z}, Vector3{lo.x, lo.y, lo.z}, Vector3{lo.x, hi.y, lo.z},
                 Vector3{hi.x, hi.y, hi.z}, Vector3{hi.x, lo.y, hi.z}, Vector3{lo.x, lo.y, hi.z}, Vector3{lo.x, hi.y, hi.z}};
    s.centre = (lo + hi) * 0.5f;
    // Half the diagonal, the radius of the sphere that encloses the box.
    s.radiusM = 0.5f * d3dx::vec3Length(hi - lo);
    return s;
}

// Boxes around slices of the mesh along one axis of its frame; wheels are spheres.
std::vector<ShapeSpec> shapesFor(PartRole role, const meshgen::Primitive& mesh) {
    const Box3 all = boundsOf(mesh);
    if (role == PartRole::Wheel) {
        ShapeSpec s;
        s.centre = (all.minimum + all.maximum) * 0.5f;
        // The wheel turns about x, so its radius comes from height and length and the tyre's width
        // is left out.
        s.radiusM = 0.5f * std::max(all.size().y, all.size().z);
        return {s};
    }
    int slices = 1;
    float Vector3::*axis = &Vector3::z;
    // A fuselage tapers along its length and is cut in four along z. Flying surfaces are cut in
    // two along the span, and other parts get a single box.
    if (role == PartRole::Fuselage) slices = 4;
    if (role == PartRole::Wing || role == PartRole::ControlSurface) {
        slices = 2;
        axis = &Vector3::x;
    }
    std::vector<ShapeSpec> shapes;
    const float lo = all.minimum.*axis;
    const float step = (all.maximum.*axis - lo) / static_cast<float>(slices);
    for (int i = 0; i < slices; ++i) {
        // The slices overlap by a hair, so a vertex on a border counts for both neighbours and
        // rounding cannot drop the outermost vertices.
        const float a = lo + step * static_cast<float>(i) - 1e-5f;
        const float b = lo + step * static_cast<float>(i + 1) + 1e-5f;
        Box3 slice;
        for (const d3dx::MeshVertex& v : mesh.vertices) {
            if (v.position.*axis >= a && v.position.*axis <= b) slice.add(v.position);
        }
        // A slice that caught no vertex still has its minimum above its maximum and gives no box,
        // so a part can have fewer shapes than slices.
        if (slice.minimum.x > slice.maximum.x) continue;
        slice.minimum.*axis = std::max(slice.minimum.*axis, a);
        slice.maximum.*axis = std::min(slice.maximum.*axis, b);
        shapes.push_back(boxShape(slice.minimum, slice.maximum));
    }
    return shapes;
}

// Moves a mesh from craft coordinates into the frame of its part. The texels run parallel to the
// vertices, one for one, and are scaled from skin texels to texture coordinates.
meshgen::Primitive toPartFrame(const TaggedMesh& mesh, const std::vector<Vector2>& texels, const PlanPart& part) {
    // The transpose of a rotation is its inverse, so this undoes the turn that the part's angles
    // describe.
    const d3dx::Matrix toPart = d3dx::matrixTranspose(partRotation(part.diRad, part.incRad, part.sweepRad));
    meshgen::Primitive p;
    p.vertices.reserve(mesh.vertices.size());
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const IslandVertex& v = mesh.vertices[i];
        d3dx::MeshVertex out;
        out.position = d3dx::vec3TransformNormal(v.position - part.offset, toPart);
        out.normal = d3dx::vec3Normalize(d3dx::vec3TransformNormal(v.normal, toPart));
        out.texCoord = {texels[i].x / static_cast<float>(kSkinSize), texels[i].y / static_cast<float>(kSkinSize)};
        p.vertices.push_back(out);
    }
    p.indices.reserve(mesh.indices.size());
    // Indices are narrowed to 16 bits, so one part's mesh may have no more than 65536 vertices.
    for (const std::uint32_t i : mesh.indices) p.indices.push_back(static_cast<std::uint16_t>(i));
    return p;
}

// Builds a single airframe and is then used up. It keeps a reference to the design, which must
// outlive it.
class AirframeBuilder {
public:
    explicit AirframeBuilder(const AircraftDesign& d) : design(d) {}

    Airframe build() {
        addFuselage();
        for (const WingDesign& w : design.wings) addWing(w);
        for (const StrutDesign& s : design.struts) addStrut(s);
        for (const WheelDesign& w : design.wheels) addWheel(w);
        if (design.engine) addEngine(*design.engine);
        if (design.propeller) addPropeller(*design.propeller);
        for (const RotorDesign& r : design.rotors) addRotor(r);
        if (design.tank) addTank(*design.tank);
        resolveLinks();
        return finish();
    }

private:
    // The returned reference points into the parts vector and holds until the next newPart call,
    // which may move the elements. Fill in a part completely before adding another.
    WorkPart& newPart(const std::string& name, PartRole role, const std::string& parent, Vector3 offset, Side side) {
        WorkPart w;
        w.part.name = name;
        w.part.role = role;
        w.part.offset = offset;
        w.parentName = parent;
        w.side = side;
        parts.push_back(std::move(w));
        return parts.back();
    }

    void addFuselage() {
        const FuselageDesign& f = design.fuselage;
        // With a zero offset and no angles, the fuselage's own frame coincides with the craft's.
        WorkPart& p = newPart("fuselage", PartRole::Fuselage, "", {}, Side::None);
        p.resting = loftBody(f.stations, f.options);
        for (const auto& canopy : f.canopies) {
            LoftOptions o = f.options;
            o.rows = 12;
            o.columns = 12;
            o.surface = Surface::Glass;
            p.resting.append(loftCanopy(canopy, o));
        }
        for (const ExtraShape& e : f.extras) p.resting.append(extraMesh(e));
        p.part.suggestedMassKg = f.massKg;
    }

    // Makes the fixed panel in strips along the span and cuts the rear off where a moving surface
    // sits. An aileron from 0.5 to 0.95 with a chord share of 0.25 gives cuts at 0, 0.5, 0.95 and
    // 1, and the middle strip ends at 0.75 of the chord.
    void addWing(const WingDesign& w) {
        if (w.allMoving) {
            addAllMoving(w);
            return;
        }
        const std::vector<float> grid = spanGrid(w);
        // The set sorts the cuts and merges equal ones, so two surfaces that meet at the same span
        // share yield one border and no empty strip.
        std::set<float> cuts{0.0f, 1.0f};
        for (const MovingSurface& m : w.moving) {
            cuts.insert(m.fromSpan);
            cuts.insert(m.toSpan);
        }
        const std::vector<float> bounds(cuts.begin(), cuts.end());
        TaggedMesh panel;
        for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
            const float a = bounds[i];
            const float b = bounds[i + 1];
            float end = 1.0f;
            for (const MovingSurface& m : w.moving) {
                // A strip lies wholly inside or outside a surface, as the surfaces' ends are cuts
                // themselves. If the ranges of two surfaces overlap, the later entry decides the
                // cut.
                if (a >= m.fromSpan - 1e-4f && b <= m.toSpan + 1e-4f) end = 1.0f - m.chordShare;
            }
            std::vector<PanelSection> sections;
            for (const float s : sectionsBetween(grid, a, b)) sections.push_back(wingSection(w, s, end));
            panel.append(aerofoilPanel(sections, kChordPoints, Surface::Skin, true, true));
        }
        const PanelSection mid = wingSection(w, 0.5f, 1.0f);
        // Takes the chords of the uncut sections, so the planform covers the moving surfaces as
        // well as the fixed panel.
        WingPlanform planform{w.spanM, wingSection(w, 0.0f, 1.0f).chordM, wingSection(w, 1.0f, 1.0f).chordM};
        if (w.vertical || w.centred) {
            // A centred wing joins both halves in one part, so its span doubles and its origin
            // moves to the centre line. A fin stays as drawn, even if it is marked centred.
            if (w.centred && !w.vertical) {
                panel.append(mirroredX(panel));
                planform.spanM *= 2.0f;
            }
            Vector3 origin = quarterChord(mid);
            if (w.centred && !w.vertical) origin.x = 0.0f;
            WorkPart& p = newPart(w.name, PartRole::Wing, w.parent, origin, Side::None);
            p.part.diRad = panelDi(w, Side::None);
            p.part.incRad = incidenceRad(w);
            p.part.planform = planform;
            p.part.suggestedMassKg = w.massKg;
            p.resting = std::move(panel);
            // Comes after the panel's part is complete, because adding the moving surfaces can
            // invalidate p.
            for (const MovingSurface& m : w.moving) addMovingSurface(w, m, grid, Side::None);
            return;
        }
        for (const Side side : {Side::Right, Side::Left}) {
            const Vector3 origin = quarterChord(mid);
            WorkPart& p = newPart(sideName(w.name, side), PartRole::Wing, w.parent,
                                  side == Side::Left ? mirror(origin) : origin, side);
            p.part.diRad = panelDi(w, side);
            p.part.incRad = incidenceRad(w);
            p.part.planform = planform;
            p.part.suggestedMassKg = w.massKg;
            p.resting = side == Side::Left ? mirroredX(panel) : panel;
            for (const MovingSurface& m : w.moving) addMovingSurface(w, m, grid, side);
        }
    }

    // Builds the flap-like part that fills a cut in the panel, with its hinge line along its own
    // leading edge. It uses the same grid and chord share as the panel, so that the two outlines
    // fit.
    void addMovingSurface(const WingDesign& w, const MovingSurface& m, const std::vector<float>& grid, Side side) {
        std::vector<PanelSection> sections;
        std::vector<Vector3> hingePoints;
        const float end = 1.0f - m.chordShare;
        for (const float s : sectionsBetween(grid, m.fromSpan, m.toSpan)) {
            const PanelSection wing = wingSection(w, s, end);
            PanelSection c = wing;
            c.profile = Profile::Wedge;
            c.endFraction = 1.0f;
            // Starts just behind the cut, at the height of the wing's camber line. With a chord of
            // 0.2 and a share of 0.25 the cut lies at 0.15, the surface starts at 0.152, and its
            // chord of 0.048 ends at the wing's trailing edge.
            c.leadingEdge = wing.leadingEdge + wing.chordDir * (end * wing.chordM + kHingeGapM) +
                            wing.upDir * sectionCamberM(wing, end);
            c.chordM = m.chordShare * wing.chordM - kHingeGapM;
            // Slightly thinner than the wing at the cut, so the surface's front edge stays within
            // the wing's contour.
            c.wedgeHalfM = 0.9f * sectionHalfThicknessM(wing, end);
            hingePoints.push_back(c.leadingEdge);
            sections.push_back(c);
        }
        TaggedMesh mesh = aerofoilPanel(sections, kChordPoints, Surface::Skin, true, true, Surface::Skin);
        // The hinge is anchored at the middle of the hinge line, and its axis points from the
        // inner end to the outer one.
        Vector3 anchor = (hingePoints.front() + hingePoints.back()) * 0.5f;
        Vector3 axis = d3dx::vec3NormalizeExact(hingePoints.back() - hingePoints.front());
        WingPlanform planform{(m.toSpan - m.fromSpan) * w.spanM, sections.front().chordM, sections.back().chordM};
        const bool centred = w.centred && !w.vertical;
        if (centred) {
            mesh.append(mirroredX(mesh));
            planform.spanM *= 2.0f;
            // When the surface begins at the centre line, both halves turn as one about a straight
            // sideways axis through the inner end of the hinge line, whatever the sweep.
            if (m.fromSpan < 0.01f) {
                anchor = hingePoints.front();
                axis = {1.0f, 0.0f, 0.0f};
            }
            anchor.x = 0.0f;
        }
        if (side == Side::Left) {
            mesh = mirroredX(mesh);
            anchor = mirror(anchor);
            axis = mirrorAxis(axis);
        }
        // The parent's name already carries its side here. resolveLinks first tries it with a
        // second suffix, as in "wingLeftLeft", finds nothing and falls back to the name as given.
        WorkPart& p = newPart(sideName(m.name, side), PartRole::ControlSurface,
                              w.vertical || centred ? w.name : sideName(w.name, side), anchor, side);
        p.part.diRad = panelDi(w, side);
        p.part.incRad = incidenceRad(w);
        p.part.planform = planform;
        p.part.suggestedMassKg = m.massKg;
        p.part.hinge = Hinge{anchor, axis, inputsFor(m.action, side), m.maxAngleDeg, false};
        p.resting = std::move(mesh);
    }

    // Tailerons and canards: the whole panel turns about a line across its root chord.
    void addAllMoving(const WingDesign& w) {
        // Only the first moving entry counts, and its name becomes the part's name. Without an
        // entry the surface acts as an elevator under the wing's own name.
        const MovingSurface m = w.moving.empty() ? MovingSurface{w.name, SurfaceAction::Elevator} : w.moving.front();
        std::vector<PanelSection> sections;
        for (const float s : spanGrid(w)) sections.push_back(wingSection(w, s, 1.0f));
        const TaggedMesh panel = aerofoilPanel(sections, kChordPoints, Surface::Skin, true, true);
        const PanelSection root = sections.front();
        // The hinge lies at the root and apart from the part's origin, which stays on the quarter
        // chord at half span. A root chord of 0.2 with a pivot share of 0.3 puts it 0.06 behind
        // the leading edge.
        const Vector3 pivot = root.leadingEdge + root.chordDir * (w.pivotShare * root.chordM);
        const float d = w.dihedralDeg * kDegToRad;
        const Vector3 spanAxis{std::cos(d), std::sin(d), 0.0f};
        const Vector3 origin = quarterChord(wingSection(w, 0.5f, 1.0f));
        for (const Side side : {Side::Right, Side::Left}) {
            const bool left = side == Side::Left;
            WorkPart& p = newPart(sideName(m.name, side), PartRole::ControlSurface, w.parent, left ? mirror(origin) : origin,
                                  side);
            p.part.diRad = panelDi(w, side);
            p.part.incRad = incidenceRad(w);
            p.part.planform = WingPlanform{w.spanM, root.chordM, sections.back().chordM};
            p.part.suggestedMassKg = w.massKg;
            p.part.hinge = Hinge{left ? mirror(pivot) : pivot, left ? mirrorAxis(spanAxis) : spanAxis,
                                 inputsFor(m.action, side), m.maxAngleDeg, false};
            p.resting = left ? mirroredX(panel) : panel;
        }
    }

    void addStrut(const StrutDesign& s) {
        TaggedMesh mesh;
        for (const TubeSegment& t : s.tubes) {
            mesh.append(tube(t.fromM, t.toM, t.radiusM, t.radiusM, 8, Surface::Skin, t.flatness, {0.0f, 0.0f, 1.0f}));
        }
        for (const ExtraShape& e : s.extras) mesh.append(extraMesh(e));
        // The first tube's start is the part's origin. A strut made of extras alone has its origin
        // at the craft's origin.
        const Vector3 origin = s.tubes.empty() ? Vector3{} : s.tubes.front().fromM;
        const std::vector<Side> sides = s.mirror ? std::vector<Side>{Side::Right, Side::Left} : std::vector<Side>{Side::None};
        for (const Side side : sides) {
            const bool left = side == Side::Left;
            WorkPart& p = newPart(sideName(s.name, side), s.role, s.parent, left ? mirror(origin) : origin, side);
            p.part.suggestedMassKg = s.massKg;
            p.resting = left ? mirroredX(mesh) : mesh;
            if (s.retract) {
                // Only a retracting strut gets a hinge. It follows the gear channel with the same
                // weight on both sides, and the mirrored axis makes the port leg fold as the
                // mirror image of the starboard one.
                p.part.hinge = Hinge{left ? mirror(s.retract->pivotM) : s.retract->pivotM,
                                     d3dx::vec3NormalizeExact(left ? mirrorAxis(s.retract->axis) : s.retract->axis),
                                     {{kChannelGear, 1}},
                                     s.retract->angleDeg,
                                     true};
            }
        }
    }

    void addWheel(const WheelDesign& w) {
        const TaggedMesh mesh = wheelMesh(w.centreM, w.radiusM, w.widthM);
        const std::vector<Side> sides = w.mirror ? std::vector<Side>{Side::Right, Side::Left} : std::vector<Side>{Side::None};
        for (const Side side : sides) {
            const bool left = side == Side::Left;
            WorkPart& p = newPart(sideName(w.name, side), PartRole::Wheel, w.parent, left ? mirror(w.centreM) : w.centreM,
                                  side);
            p.part.material = 3;
            p.part.suggestedMassKg = w.massKg;
            p.resting = left ? mirroredX(mesh) : mesh;
        }
    }

    void addEngine(const EngineDesign& e) {
        WorkPart& p = newPart("engine", PartRole::Engine, "fuselage", e.positionM, Side::None);
        // A hidden part still gets a mesh, which provides its size and its collision box.
        p.part.hidden = true;
        p.part.suggestedMassKg = e.massKg;
        p.part.soundFile = engineSoundFile(e.kind);
        EngineSpec spec;
        spec.kind = e.kind;
        spec.horsePower = e.horsePower;
        spec.rpm = e.rpm;
        spec.exhaustM = e.exhaustM;
        spec.exhaustDir = d3dx::vec3NormalizeExact(e.exhaustDir);
        if (e.kind == EngineKind::Jet) {
            // A turbine pushes along its own y axis: turned to point it at the nose.
            spec.engineType = 5;
            p.part.incRad = 0.5f * kPi;
        }
        p.part.engine = spec;
        p.resting = box(e.positionM, e.sizeM, Surface::Metal);
    }

    void addPropeller(const PropellerDesign& d) {
        const Vector3 axis{0.0f, 0.0f, 1.0f};
        // Hangs on the engine when there is one, so the propeller belongs to it in the part tree.
        WorkPart& p = newPart("propeller", PartRole::Propeller, design.engine ? "engine" : "fuselage", d.hubM, Side::None);
        // The spin axis is the part's y axis: turned to point along the flight.
        p.part.incRad = 0.5f * kPi;
        p.part.suggestedMassKg = d.massKg;
        BladeSet b;
        b.hub = d.hubM;
        b.axis = axis;
        b.radiusM = 0.5f * d.diameterM;
        // The blades start inside the spinner, which hides their roots.
        b.rootRadiusM = 0.7f * d.spinnerRadiusM;
        b.blades = d.blades;
        b.chordM = d.chordM;
        b.pitchM = d.pitchIn * kMetresPerInch;
        b.phaseRad = 0.3f;
        p.resting = blades(b);
        const TaggedMesh cap = spinner(d.hubM - axis * 0.004f, axis, d.spinnerRadiusM, d.spinnerLengthM);
        p.resting.append(cap);
        // The disc is compacted before the cap is added, so the cap keeps its full texture
        // density. The same cap is used in both meshes and looks alike at rest and in motion.
        TaggedMesh spinning = compactIslands(disc(d.hubM, axis, 0.5f * d.diameterM, 28, Surface::Disc));
        spinning.append(cap);
        p.spinning = std::move(spinning);
        // The engine index stays -1 until resolveLinks fills it in. The diameter is stored in
        // metres and in inches: 0.3 m is about 11.81 in.
        p.part.rotor = RotorSpec{axis, d.diameterM, d.blades, d.diameterM / kMetresPerInch, d.pitchIn, -1, "propeller2"};
    }

    void addRotor(const RotorDesign& r) {
        const Vector3 axis = d3dx::vec3NormalizeExact(r.axis);
        WorkPart& p = newPart(r.name, r.role, "fuselage", r.hubM, Side::None);
        // An axis that points sideways needs a quarter turn, with its sign chosen so that the
        // part's y axis points along the spin axis. An upright rotor keeps its angle at zero.
        if (std::abs(axis.x) > 0.5f) p.part.diRad = axis.x > 0.0f ? -0.5f * kPi : 0.5f * kPi;
        p.part.suggestedMassKg = r.massKg;
        const float radius = 0.5f * r.diameterM;
        BladeSet b;
        b.hub = r.hubM;
        b.axis = axis;
        b.radiusM = radius;
        // The blades begin at twice the hub's radius, clear of the hub.
        b.rootRadiusM = 2.0f * r.hubRadiusM;
        b.blades = r.blades;
        b.chordM = r.chordM;
        b.fixedPitchRad = 4.0f * kDegToRad;
        b.thickness = 0.12f;
        b.camber = 0.0f;
        b.tapered = false;
        p.resting = blades(b);
        const std::vector<Vector2> hubProfile = {{-0.4f * r.hubRadiusM, 0.0f},
                                                 {-0.4f * r.hubRadiusM, r.hubRadiusM},
                                                 {0.9f * r.hubRadiusM, r.hubRadiusM},
                                                 {1.3f * r.hubRadiusM, 0.4f * r.hubRadiusM},
                                                 {1.4f * r.hubRadiusM, 0.0f}};
        const TaggedMesh hub = lathe(r.hubM, axis, hubProfile, 10, Surface::Metal);
        p.resting.append(hub);
        if (r.flybar) {
            Vector3 e1;
            Vector3 e2;
            perpendicularPair(axis, e1, e2);
            // The direction of the stabiliser bar. The paddles below use the same angle as their
            // phase, so that they sit on the ends of the tube; change both together.
            const Vector3 across = e1 * std::cos(0.3f + 0.5f * kPi) + e2 * std::sin(0.3f + 0.5f * kPi);
            const Vector3 centre = r.hubM + axis * (1.6f * r.hubRadiusM);
            const float reach = 0.32f * radius;
            p.resting.append(tube(centre - across * reach, centre + across * reach, 0.0025f, 0.0025f, 6, Surface::Metal));
            for (const float sign : {-1.0f, 1.0f}) {
                BladeSet paddle;
                paddle.hub = centre;
                paddle.axis = axis;
                // Each paddle is a single short blade around the end of the bar. For a rotor
                // radius of 0.6 the bar reaches 0.192 and the paddle runs from 0.187 to 0.242.
                paddle.radiusM = reach + 0.05f;
                paddle.rootRadiusM = reach - 0.005f;
                paddle.blades = 1;
                paddle.chordM = 0.045f;
                paddle.tapered = false;
                paddle.thickness = 0.1f;
                paddle.camber = 0.0f;
                // Half a turn more puts the second paddle at the opposite end.
                paddle.phaseRad = 0.3f + 0.5f * kPi + (sign < 0.0f ? kPi : 0.0f);
                p.resting.append(blades(paddle));
            }
        }
        TaggedMesh spinning = compactIslands(disc(r.hubM, axis, radius, 32, Surface::Disc));
        spinning.append(hub);
        p.spinning = std::move(spinning);
        // A zero diameter and pitch in inches mark a rotor as no propeller, and planText leaves
        // out its propeller line.
        p.part.rotor = RotorSpec{axis, r.diameterM, r.blades, 0.0f, 0.0f, -1, r.name + "2"};
    }

    void addTank(const TankDesign& t) {
        WorkPart& p = newPart("tank", PartRole::Tank, "fuselage", t.positionM, Side::None);
        p.part.hidden = true;
        p.part.suggestedMassKg = t.massKg;
        p.resting = box(t.positionM, t.sizeM, Surface::Metal);
    }

    // Turns parent names into indices once all the parts exist. If two parts share a name, the
    // later one is found.
    void resolveLinks() {
        std::map<std::string, int> index;
        for (std::size_t i = 0; i < parts.size(); ++i) index[parts[i].part.name] = static_cast<int>(i);
        int engine = -1;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (parts[i].part.role == PartRole::Engine) engine = static_cast<int>(i);
        }
        for (std::size_t i = 0; i < parts.size(); ++i) {
            WorkPart& w = parts[i];
            // The fuselage is the root and is its own parent.
            if (i == 0) {
                w.part.parent = 0;
                continue;
            }
            const auto sided = index.find(sideName(w.parentName, w.side));
            const auto plain = index.find(w.parentName);
            // Prefers the parent on the same side: a left wheel on "gear" finds "gearLeft", while
            // one on "fuselage" finds no sided part and takes the plain name. A parent that does
            // not exist gives -1.
            w.part.parent = sided != index.end() ? sided->second : plain != index.end() ? plain->second : -1;
            if (w.part.rotor) w.part.rotor->drivingEngine = engine;
        }
    }

    // Works in two passes: the first collects the island sizes of all meshes for the packer, and
    // the second gives the meshes their texels and moves them into their part frames.
    Airframe finish() {
        Airframe out;
        out.paint = design.paint;
        AircraftPlan& plan = out.plan;
        plan.name = design.name;
        plan.category = design.category;
        plan.craftKind = design.craftKind;
        plan.info = design.info;
        plan.intended = design.intended;
        plan.guns = design.guns;
        plan.mountPoints = design.mountPoints;
        plan.viewPointM = design.viewPointM;
        plan.skinFile = design.name + "Skin.tga";
        plan.thumbnailFile = design.name + "Thumb.tga";
        plan.material.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
        plan.material.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
        plan.material.specular = {0.25f, 0.25f, 0.25f, 1.0f};
        plan.material.power = 16.0f;
        plan.material.textureFilename = plan.skinFile;

        // Every island of every mesh in one skin.
        std::vector<Vector2> sizes;
        // Parts are taken in order, the resting mesh before the spinning one. The second pass must
        // place the meshes in this same order, as the packed places are matched by position alone.
        for (const WorkPart& w : parts) {
            for (const Island& i : w.resting.islands) sizes.push_back(i.sizeM);
            if (w.spinning) {
                for (const Island& i : w.spinning->islands) sizes.push_back(i.sizeM);
            }
        }
        const AtlasLayout layout = packIslands(sizes, kSkinSize, kIslandPaddingTexels);
        out.texelsPerM = layout.texelsPerM;
        std::size_t islandBase = 0;
        auto place = [&](int partIndex, bool spinningMesh, const TaggedMesh& mesh) {
            PaintedMesh painted;
            painted.part = partIndex;
            painted.spinning = spinningMesh;
            painted.mesh = mesh;
            for (const IslandVertex& v : mesh.vertices) {
                // Island numbers start at zero in every mesh, so the count of islands already
                // placed is added: after a mesh with five islands, island 2 of the next one is
                // place 7. A layout without places puts all islands at the default place.
                const IslandPlace at = layout.places.empty() ? IslandPlace{}
                                                             : layout.places[islandBase + static_cast<std::size_t>(v.island)];
                painted.texels.push_back({at.xTexel + v.islandUv.x * layout.texelsPerM,
                                          at.yTexel + v.islandUv.y * layout.texelsPerM});
            }
            islandBase += mesh.islands.size();
            return painted;
        };
        for (std::size_t i = 0; i < parts.size(); ++i) {
            WorkPart& w = parts[i];
            PlanPart part = w.part;
            const d3dx::Matrix r = partRotation(part.diRad, part.incRad, part.sweepRad);
            // The part's own axes in craft coordinates, found by turning the three unit vectors.
            part.sideAxis = d3dx::vec3TransformNormal({1.0f, 0.0f, 0.0f}, r);
            part.upAxis = d3dx::vec3TransformNormal({0.0f, 1.0f, 0.0f}, r);
            part.forwardAxis = d3dx::vec3TransformNormal({0.0f, 0.0f, 1.0f}, r);
            PaintedMesh resting = place(static_cast<int>(i), false, w.resting);
            // The plan gets a copy in the part's frame, while the painted mesh in out.meshes stays
            // in craft coordinates. Size and shapes are taken from the copy, so they are in the
            // part's frame too.
            part.mesh = toPartFrame(resting.mesh, resting.texels, part);
            part.sizeM = boundsOf(part.mesh).size();
            part.shapes = shapesFor(part.role, part.mesh);
            out.meshes.push_back(std::move(resting));
            if (w.spinning) {
                PaintedMesh spinningMesh = place(static_cast<int>(i), true, *w.spinning);
                part.spinningMesh = toPartFrame(spinningMesh.mesh, spinningMesh.texels, part);
                part.spinningShapes = shapesFor(part.role, *part.spinningMesh);
                out.meshes.push_back(std::move(spinningMesh));
            }
            // The name "noSound" marks a silent part, so it must not be listed as a file to make.
            if (part.soundFile != "noSound") plan.soundFiles.push_back(part.soundFile);
            plan.parts.push_back(std::move(part));
        }
        // Done after the loop, when the fuselage is in the plan as its first part. The wind sound
        // is set on that part and listed, so that makeAircraftArt produces its file.
        if (design.category == kCategoryGlider) {
            plan.parts.front().soundFile = kWindSoundFile;
            plan.soundFiles.push_back(kWindSoundFile);
        }
        return out;
    }

    const AircraftDesign& design;
    std::vector<WorkPart> parts;
};

}  // namespace

// makeAircraftArt compares against these names to choose the loop for a file, so they must stay
// distinct. The last return covers a value outside the enumeration.
const char* engineSoundFile(EngineKind kind) {
    switch (kind) {
        case EngineKind::Piston: return "pistonEngine.wav";
        case EngineKind::Rotary: return "rotaryEngine.wav";
        case EngineKind::Jet: return "jetEngine.wav";
        case EngineKind::Turbine: return "turbineEngine.wav";
    }
    return "pistonEngine.wav";
}

Airframe buildAirframe(const AircraftDesign& design) { return AirframeBuilder(design).build(); }

}  // namespace aircraftgen
