#pragma once
// The aircraft the generator writes: a high-wing trainer of plain parts on three wheels
// with a fuel tank in its nose, every part held to the fuselage by a fixed joint, two
// mount points under the wing and two guns.

#include <ode/ode.h>

#include <string>

#include "tools/modelgen/model_folder.h"

namespace modelgen {

inline constexpr const char* kFirstAircraftName = "Cessna";

// Its parts are made in `world`, which must outlive the spec.
[[nodiscard]] ModelSpec firstAircraft(dWorldID world);

// A spec of `count` box parts (the first the root, each later one hanging on the root),
// for tests and benchmarks that need a craft of a given size.
[[nodiscard]] ModelSpec boxCraft(dWorldID world, const std::string& name, int count);

}  // namespace modelgen
