/*
 * Turns points and directions from a part's own frame into craft coordinates and measures the
 * assembled aircraft with them. One rotation serves both conversions, so a change to its order
 * moves every mesh, shape or axis placed through them.
 */
#include "tools/aircraftgen/part_plan.h"

namespace aircraftgen {

const char* roleName(PartRole role) {
    switch (role) {
        case PartRole::Fuselage: return "fuselage";
        case PartRole::Wing: return "wing";
        case PartRole::ControlSurface: return "control surface";
        case PartRole::Propeller: return "propeller";
        case PartRole::Rotor: return "rotor";
        case PartRole::TailRotor: return "tail rotor";
        case PartRole::Wheel: return "wheel";
        case PartRole::Skid: return "skid";
        case PartRole::Strut: return "strut";
        case PartRole::Engine: return "engine";
        case PartRole::Tank: return "tank";
    }
    // Reached only by a value outside the enumeration; a new role needs its own case or it gets
    // this name.
    return "part";
}

const char* engineKindName(EngineKind kind) {
    switch (kind) {
        case EngineKind::Piston: return "piston";
        case EngineKind::Rotary: return "rotary";
        case EngineKind::Jet: return "jet";
        case EngineKind::Turbine: return "turbine";
    }
    return "engine";
}

d3dx::Matrix partRotation(float diRad, float incRad, float sweepRad) {
    // The order cannot be swapped: with sweep and dihedral both 90 degrees, the span ends along z,
    // but with dihedral first it would end along y.
    return d3dx::matrixRotationY(sweepRad) * d3dx::matrixRotationZ(diRad) * d3dx::matrixRotationX(incRad);
}

d3dx::Vector3 partToCraft(const PlanPart& part, d3dx::Vector3 point) {
    // The offset is added after the turn because it is already in craft coordinates, not relative
    // to the parent.
    return d3dx::vec3TransformNormal(point, partRotation(part.diRad, part.incRad, part.sweepRad)) + part.offset;
}

d3dx::Vector3 partDirectionToCraft(const PlanPart& part, d3dx::Vector3 direction) {
    return d3dx::vec3TransformNormal(direction, partRotation(part.diRad, part.incRad, part.sweepRad));
}

void Box3::add(d3dx::Vector3 p) {
    minimum = d3dx::vec3Minimize(minimum, p);
    maximum = d3dx::vec3Maximize(maximum, p);
}

Box3 assembledBounds(const AircraftPlan& plan) {
    Box3 box;
    for (const PlanPart& part : plan.parts) {
        // If no visible part has a vertex, the box stays inverted and its size is negative.
        if (part.hidden) continue;
        for (const d3dx::MeshVertex& v : part.mesh.vertices) box.add(partToCraft(part, v.position));
    }
    return box;
}

// The first match wins when names repeat. Test for -1 before indexing, as 0 is the root.
int findPart(const AircraftPlan& plan, const std::string& name) {
    for (std::size_t i = 0; i < plan.parts.size(); ++i) {
        if (plan.parts[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace aircraftgen
