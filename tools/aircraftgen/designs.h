#pragma once
// The designs' table, one function per aircraft, and the helpers the designs share.

#include "tools/aircraftgen/aircraft_design.h"

namespace aircraftgen::designs {

// Biplanes of the first air war.
[[nodiscard]] AircraftDesign camel();
[[nodiscard]] AircraftDesign fokker();
// Warbirds of the second.
[[nodiscard]] AircraftDesign me109();
[[nodiscard]] AircraftDesign spitfire();
[[nodiscard]] AircraftDesign wildcat();
// Sport and aerobatic aircraft.
[[nodiscard]] AircraftDesign cap232();
[[nodiscard]] AircraftDesign extra330();
[[nodiscard]] AircraftDesign cessna();
// Jets.
[[nodiscard]] AircraftDesign f16();
[[nodiscard]] AircraftDesign euroFighter();
// The helicopter and the glider.
[[nodiscard]] AircraftDesign hornet();
[[nodiscard]] AircraftDesign kestrel();

// The three invented nations' insignia, and the low-visibility greys of the jets'.
[[nodiscard]] Insignia westernInsignia();
[[nodiscard]] Insignia easternInsignia();
[[nodiscard]] Insignia navalInsignia();
[[nodiscard]] Insignia lowVisibility(InsigniaStyle style);

// A marking on both sides: the starboard one at `centre`, the port one mirrored.
void pairedDecals(std::vector<Decal>& decals, Decal starboard);
// Insignia on the upper and lower faces of both wings, `centre` on the starboard upper face.
void wingInsignia(std::vector<Decal>& decals, const Insignia& insignia, d3dx::Vector3 centre, float sizeM);
// Letters on both sides of the fuselage, each read the right way: `aheadText` nearer the
// nose on the starboard side (and so further aft, read first, on the port side).
void sideLetters(std::vector<Decal>& decals, const std::string& text, d3dx::Vector3 centre, float heightM, Rgba colour,
                 Rgba outline = {});

}  // namespace aircraftgen::designs
