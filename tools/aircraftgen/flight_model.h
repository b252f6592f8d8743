#pragma once
// From an aircraft's part plan to the flight model the loader builds it from: one part
// of its kind per plan part (plain bodies, wings, the engine, propellers and rotors, the
// tank), each hung on its parent by a fixed joint, a servo hinge for moving surfaces or a
// gear hinge for retracting legs. The root part carries the whole craft's mass and
// inertia about the craft origin, which balanceOnOrigin first moves to a centre of
// gravity ahead of the neutral point of the lifting surfaces (under the main rotor of a
// helicopter), so that every design is stable in pitch whatever its proportions. The
// root's body then sits at its model position: its centre offset stays 0.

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

// Where the centre of gravity belongs, in the plan's craft coordinates.
[[nodiscard]] d3dx::Vector3 centreOfGravity(const AircraftPlan& plan, const FlightTuning& tuning);
// Moves everything the plan places in craft coordinates (part offsets, the root's mesh
// and shapes, hinges, exhausts, guns, mounts and the view point) so that the centre of
// gravity becomes the origin. Meshes in part frames stay as they are.
void balanceOnOrigin(AircraftPlan& plan, const FlightTuning& tuning);

// Its parts are made in `world`, which must outlive the spec. The meshes are the plan's,
// all with the plan's one material.
[[nodiscard]] modelgen::ModelSpec flightModel(const AircraftPlan& plan, const FlightTuning& tuning, dWorldID world);

}  // namespace aircraftgen
