/*
 * Gathers the aircraft designs into one list, finds a design by name, and holds the helpers for
 * markings. The decal helpers append to the list they are given and pass through pairedDecals, so
 * a marking is described once for starboard and its port twin follows from it.
 */
#include "tools/aircraftgen/aircraft_design.h"

#include "tools/aircraftgen/designs.h"

namespace aircraftgen {

std::vector<AircraftDesign> aircraftDesigns() {
    using namespace designs;
    return {camel(),  cap232(), cessna(),  euroFighter(), extra330(), f16(),
            fokker(), hornet(), kestrel(), me109(),       spitfire(), wildcat()};
}

// Builds the whole list for a lookup and moves the match out, which is fine because the list is a
// temporary of this call. Names are compared exactly, including case.
std::optional<AircraftDesign> aircraftDesign(const std::string& name) {
    for (AircraftDesign& d : aircraftDesigns()) {
        if (d.name == name) return std::move(d);
    }
    return std::nullopt;
}

namespace designs {

Insignia westernInsignia() { return {InsigniaStyle::RingStar, picgen::rgb(0x1F3A6B), picgen::rgb(0xE8DFC0), picgen::rgb(0xA8282C)}; }
Insignia easternInsignia() { return {InsigniaStyle::Diamond, picgen::rgb(0x141414), picgen::rgb(0xF0F0E8), picgen::rgb(0x2F6E3A)}; }
Insignia navalInsignia() { return {InsigniaStyle::Chevron, picgen::rgb(0xF2F2EC), picgen::rgb(0x23407A), picgen::rgb(0xE8B830)}; }

Insignia lowVisibility(InsigniaStyle style) {
    return {style, picgen::rgb(0x5E6468), picgen::rgb(0x8A9094), picgen::rgb(0x4E5458)};
}

// Appends the starboard decal, then its mirror image: a centre at x 0.4 gives a second one at
// -0.4. A decal facing right is turned to face left, while top and bottom ones keep their facing.
void pairedDecals(std::vector<Decal>& decals, Decal starboard) {
    decals.push_back(starboard);
    Decal port = starboard;
    port.centreM.x = -port.centreM.x;
    if (port.facing == Facing::Right) port.facing = Facing::Left;
    decals.push_back(port);
}

// Adds four decals, a pair on top and a pair below. The bottom one can be copied from top because
// pairedDecals works on its own copy and leaves top as it was.
void wingInsignia(std::vector<Decal>& decals, const Insignia& insignia, d3dx::Vector3 centre, float sizeM) {
    Decal top;
    top.facing = Facing::Top;
    top.centreM = centre;
    top.sizeM = sizeM;
    top.depthM = 0.05f;
    top.insignia = insignia;
    pairedDecals(decals, top);
    Decal bottom = top;
    bottom.facing = Facing::Bottom;
    pairedDecals(decals, bottom);
}

void sideLetters(std::vector<Decal>& decals, const std::string& text, d3dx::Vector3 centre, float heightM, Rgba colour,
                 Rgba outline) {
    Decal d;
    d.facing = Facing::Right;
    d.centreM = centre;
    d.sizeM = heightM;
    d.depthM = 0.12f;
    d.isText = true;
    d.text = text;
    d.colour = colour;
    d.outline = outline;
    pairedDecals(decals, d);
}

}  // namespace designs
}  // namespace aircraftgen
