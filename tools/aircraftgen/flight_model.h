#pragma once
// From an aircraft's part plan to the flight model the loader builds it from: one part
// of its kind per plan part (plain bodies, wings, the engine, propellers and rotors, the
// tank), each hung on its parent by a fixed joint, a servo hinge for moving surfaces or a
// gear hinge for retracting legs. The root part carries the whole craft's mass and
// inertia about a centre of gravity placed ahead of the neutral point of its lifting
// surfaces, so that every design is stable in pitch whatever its proportions.

#include <ode/ode.h>

#include "tools/aircraftgen/aircraft_design.h"
#include "tools/aircraftgen/part_plan.h"
#include "tools/modelgen/model_folder.h"

namespace aircraftgen {

// The neutral point (craft z, m) and mean chord (m) of the plan's level lifting surfaces.
struct PitchBalance {
    float neutralPointZM = 0.0f;
    float meanChordM = 0.0f;
};
[[nodiscard]] PitchBalance pitchBalance(const AircraftPlan& plan);

// Its parts are made in `world`, which must outlive the spec. The meshes are the plan's,
// all with the plan's one material.
[[nodiscard]] modelgen::ModelSpec flightModel(const AircraftPlan& plan, const FlightTuning& tuning, dWorldID world);

}  // namespace aircraftgen
