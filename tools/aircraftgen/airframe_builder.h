#pragma once
// From a design to its part plan: every part's solid built in craft coordinates, its
// frame chosen (wings along their span, propellers and jets along their thrust axis),
// the islands of all parts placed in one skin, and each mesh carried into its part frame
// with its collision shapes. The craft-coordinate meshes stay beside the plan for the
// skin painter.

#include <vector>

#include "tools/aircraftgen/aircraft_design.h"
#include "tools/aircraftgen/part_plan.h"
#include "tools/aircraftgen/tagged_mesh.h"

namespace aircraftgen {

// The skin's side in texels.
inline constexpr int kSkinSize = 512;

// One mesh of a part in craft coordinates, with each vertex's place in the skin.
struct PaintedMesh {
    int part = 0;
    bool spinning = false;
    TaggedMesh mesh;
    std::vector<d3dx::Vector2> texels;  // per vertex, texel coordinates (0..kSkinSize)
};

struct Airframe {
    AircraftPlan plan;
    PaintScheme paint;
    std::vector<PaintedMesh> meshes;
    float texelsPerM = 0.0f;
};

[[nodiscard]] Airframe buildAirframe(const AircraftDesign& design);

// The looping sound file of an engine kind; the glider's is kWindSoundFile.
[[nodiscard]] const char* engineSoundFile(EngineKind kind);
inline constexpr const char* kWindSoundFile = "wind.wav";

}  // namespace aircraftgen
