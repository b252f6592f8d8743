#pragma once
// How an aircraft is painted: base colours above and below, camouflage, bands and
// stripes, markings (insignia of the generator's own invention and painted letters),
// panel lines, fabric ribs, canopy glass and weathering. Positions are craft coordinates
// in metres, so a band or a marking runs on across the parts it covers.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3dx/math.h"
#include "tools/aircraftgen/part_plan.h"
#include "tools/picgen/canvas.h"

namespace aircraftgen {

using picgen::Rgba;

enum class Camouflage {
    None,
    Blotches,  // two-tone patches with soft edges over the upper surfaces
    Mottle,    // small soft spots of the second colour on the sides
    Lozenge,   // printed fabric of irregular hexagons in the camouflage colours
};

// Insignia are the generator's own designs, not any real nation's.
enum class InsigniaStyle {
    RingStar,  // a disc in a ring with a four-pointed star at its centre
    Chevron,   // a disc with a bold chevron, outlined
    Diamond,   // a square on its corner, bordered, with a dot at its centre
    Triangle,  // a triangle on its base inside a border
};

enum class Facing { Top, Bottom, Right, Left };

struct Insignia {
    InsigniaStyle style = InsigniaStyle::RingStar;
    Rgba outer;
    Rgba middle;
    Rgba inner;
};

// A marking painted as seen from one side: over every surface that faces that way
// within `depthM` of the centre along the facing axis.
struct Decal {
    Facing facing = Facing::Right;
    d3dx::Vector3 centreM;
    float sizeM = 0.1f;  // the insignia's diameter, or the letters' height
    float depthM = 0.2f;
    bool isText = false;
    Insignia insignia;
    std::string text;
    Rgba colour;
    Rgba outline;  // around letters; alpha 0 for none
};

// A band between two planes across `direction` (through the craft origin at `fromM` and
// `toM`); with `mirrorX` the band is measured on |x| so it shows on both sides.
struct Band {
    d3dx::Vector3 direction{0.0f, 0.0f, 1.0f};
    float fromM = 0.0f;
    float toM = 0.0f;
    Rgba colour;
    bool mirrorX = false;
    std::vector<PartRole> roles;         // empty: every painted part
    std::vector<std::string> partNames;  // when given, only these parts
    bool upperOnly = false;              // only surfaces that face up
};

// Rays from a point of the upper wing surfaces, as aerobatic aircraft wear them.
struct Sunburst {
    d3dx::Vector3 centreM;  // mirrored to both sides
    int rays = 0;
    float innerM = 0.0f;
    float outerM = 0.0f;
    Rgba colour;
};

struct PaintScheme {
    Rgba upper;
    Rgba lower;
    // On the fuselage the lower colour begins below this height, blended over `blendM`.
    float demarcationYM = 0.0f;
    float blendM = 0.01f;
    Camouflage camouflage = Camouflage::None;
    std::vector<Rgba> camouflageColours;
    float camouflageScaleM = 0.2f;
    std::uint32_t seed = 1;
    // The engine cowling from `cowlToZM` forward (colour alpha 0: none).
    Rgba cowl{};
    float cowlToZM = 1e9f;
    Rgba spinner;
    Rgba blade;
    Rgba bladeTip;
    bool woodenBlades = false;
    Rgba glass;
    Rgba canopyFrame;
    std::vector<float> canopyFramesZM;
    Rgba metal;
    Rgba tyre;
    std::vector<Band> bands;
    std::vector<Sunburst> sunbursts;
    std::vector<Decal> decals;
    std::vector<float> panelLinesZM;  // rings around the fuselage
    float panelContrast = 0.3f;
    bool fabric = false;  // rib tapes on the flying surfaces
    float weathering = 0.3f;
    // Soot streaks from each point aft along the sides (mirrored to both sides).
    std::vector<d3dx::Vector3> exhaustStainsM;
};

}  // namespace aircraftgen
