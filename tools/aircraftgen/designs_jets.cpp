// The jets, both turbines pushing along the fuselage with no propeller: a single-engined
// fighter with a chin intake, a bubble canopy, a cropped trapezoid wing with flaperons,
// a drooping tailplane whose wide elevators also roll it, and one fin; and a canard delta with a chin intake, all-moving
// foreplanes, a big cranked delta with elevons and one fin. Both stand on tricycle gear.

#include "tools/aircraftgen/designs.h"

namespace aircraftgen::designs {
namespace {

using d3dx::Vector3;
using picgen::rgb;

// Makes a gear leg from a single tube running hip to axle. With mirror set, the caller describes
// just the leg at positive x. Wheels refer to their leg by a string, so the name given here has to
// match the one in the wheel list.
StrutDesign leg(const char* name, Vector3 hip, Vector3 axle, bool mirror, float radius) {
    StrutDesign s;
    s.name = name;
    s.mirror = mirror;
    s.tubes = {{hip, axle, radius, 1.0f}};
    s.massKg = 0.04f;
    return s;
}

// The shape is turned about an axis pointing aft, so each profile pair is a distance behind z and
// the radius there. With z -0.66, radius 0.044 and length 0.08, it starts at radius 0.0449,
// slightly proud of a tail of 0.044, and narrows to 0.0374 at z -0.74.
ExtraShape nozzle(float z, float radius, float length) {
    ExtraShape e;
    e.kind = ExtraShape::Kind::Lathe;
    e.surface = Surface::Metal;
    e.origin = {0.0f, 0.0f, z};
    e.axis = {0.0f, 0.0f, -1.0f};
    // The last pair repeats the full length with a radius of zero, which closes the rear with a
    // flat disc instead of leaving an open tube.
    e.profile = {{0.0f, radius * 1.02f}, {0.5f * length, radius * 0.95f}, {length, radius * 0.85f}, {length, 0.0f}};
    e.segments = 14;
    return e;
}

// The sections run from back to front, the reverse of the fuselage stations. The bottom argument
// is a reference height and not the lowest point: the underside lies 0.005 above it at the back,
// 0.005 below it midway and 0.01 below it at the front.
ExtraShape chinIntake(float frontZ, float backZ, float halfWidth, float bottom) {
    ExtraShape e;
    e.kind = ExtraShape::Kind::Loft;
    e.stations = {{backZ, halfWidth * 0.8f, bottom + 0.04f, bottom + 0.005f, 3.0f},
                  {0.5f * (frontZ + backZ), halfWidth, bottom + 0.04f, bottom - 0.005f, 3.2f},
                  {frontZ, halfWidth, bottom + 0.035f, bottom - 0.01f, 3.2f}};
    e.loft = {8, 12};
    return e;
}

// A thin dark plate centred 1 mm ahead of the intake's front section, so that the loft's own end
// does not hide it. Its bottom is the height of the front lip, 0.01 lower than the value
// chinIntake takes: -0.12 here goes with -0.11 there.
ExtraShape intakeMouth(float z, float halfWidth, float bottom) {
    ExtraShape e;
    e.kind = ExtraShape::Kind::Box;
    e.surface = Surface::Dark;
    e.origin = {0.0f, bottom + 0.013f, z + 0.001f};
    // For a box the axis holds sizes and not a direction. A half width of 0.05 gives a plate 0.085
    // wide in a mouth 0.10 wide, which leaves a rim of 0.0075 on either side.
    e.axis = {1.7f * halfWidth, 0.035f, 0.004f};
    return e;
}

}  // namespace

// Positions are in metres, with x to the side, y up and z towards the nose. Many numbers depend on
// each other across the parts, so moving the tail end, for example, means moving the nozzle and
// the engine's outlet with it.
AircraftDesign f16() {
    AircraftDesign d;
    d.name = "F-16";
    d.info = {"F-16", "Turbine, 3.2 kg of thrust", {95, 90, 82, 75, 45, 80}};
    d.craftKind = kCraftKindPropeller;
    // The first pair brackets the span and the second the length. The wing root at x 0.08 plus
    // 0.40 of wing, doubled, gives 0.96; the nose at 0.80 and the nozzle's end at -0.74 give 1.54.
    d.intended = {{0.85f, 1.05f}, {1.3f, 1.6f}, {0.35f, 0.5f}};
    // Stations run from nose to tail, and each begins with z, half width, top and bottom. The tiny
    // first section of 0.004 brings the nose almost to a point.
    d.fuselage.stations = {{0.80f, 0.004f, 0.004f, -0.004f, 2.0f},  {0.72f, 0.030f, 0.030f, -0.028f, 2.0f},
                           {0.60f, 0.050f, 0.052f, -0.045f, 2.2f},  {0.44f, 0.060f, 0.066f, -0.055f, 2.4f},
                           {0.25f, 0.075f, 0.062f, -0.060f, 2.8f},  {0.05f, 0.085f, 0.058f, -0.060f, 3.0f},
                           {-0.20f, 0.080f, 0.055f, -0.058f, 3.0f}, {-0.45f, 0.065f, 0.050f, -0.050f, 2.6f},
                           {-0.62f, 0.048f, 0.045f, -0.045f, 2.2f}, {-0.66f, 0.044f, 0.044f, -0.044f, 2.0f}};
    d.fuselage.options = {28, 18};
    // The half width of zero in the first and last sections closes the glass at both ends. The
    // base height stays below the top of the fuselage, 0.050 against about 0.065 at z 0.42, so no
    // gap shows under the canopy.
    d.fuselage.canopies = {{{0.60f, 0.000f, 0.052f, 0.045f, 2.0f}, {0.52f, 0.030f, 0.090f, 0.045f, 2.0f},
                            {0.42f, 0.036f, 0.105f, 0.050f, 2.0f}, {0.30f, 0.030f, 0.098f, 0.055f, 2.0f},
                            {0.20f, 0.000f, 0.070f, 0.058f, 2.0f}}};
    ExtraShape spine;
    spine.kind = ExtraShape::Kind::Loft;
    // The spine starts at z 0.20, where the canopy ends, and fades out at -0.55. Its underside
    // stays at 0.04, inside the hull, whose top has come down to about 0.047 by then.
    spine.stations = {{0.20f, 0.0f, 0.065f, 0.04f, 2.0f}, {0.0f, 0.03f, 0.085f, 0.04f, 2.4f},
                      {-0.35f, 0.03f, 0.080f, 0.04f, 2.4f}, {-0.55f, 0.0f, 0.055f, 0.04f, 2.0f}};
    spine.loft = {10, 12};
    // The strakes blending the wing forward along the fuselage's sides.
    ExtraShape strake;
    strake.kind = ExtraShape::Kind::Box;
    strake.mirror = true;
    strake.origin = {0.085f, -0.005f, 0.18f};
    // The box reaches 0.13 either way from z 0.18, so its rear end at 0.05 just overlaps the
    // wing's leading edge at 0.06. Move the two together.
    strake.axis = {0.05f, 0.012f, 0.26f};
    d.fuselage.extras = {spine, strake, chinIntake(0.34f, -0.1f, 0.05f, -0.11f), intakeMouth(0.34f, 0.05f, -0.12f),
                         nozzle(-0.66f, 0.044f, 0.08f)};
    d.fuselage.massKg = 2.6f;

    WingDesign wing;
    wing.name = "wing";
    wing.rootM = {0.08f, -0.01f, 0.06f};
    wing.spanM = 0.40f;
    wing.rootChordM = 0.40f;
    wing.tipChordM = 0.10f;
    // The sweep is how far the tip's leading edge lies behind the root's. Here 0.30 of sweep plus
    // a tip chord of 0.10 equals the root chord of 0.40, so the trailing edge runs straight across
    // at z -0.34.
    wing.sweepM = 0.30f;
    wing.thickness = 0.05f;
    wing.incidenceDeg = 1.0f;
    wing.moving = {{"flaperon", SurfaceAction::Aileron, 0.05f, 0.85f, 0.22f, 15.0f, 0.03f}};
    wing.massKg = 0.3f;
    WingDesign tail;
    tail.name = "tailplane";
    tail.rootM = {0.065f, -0.005f, -0.42f};
    tail.spanM = 0.20f;
    tail.rootChordM = 0.20f;
    tail.tipChordM = 0.07f;
    tail.sweepM = 0.14f;
    tail.thickness = 0.05f;
    tail.dihedralDeg = -6.0f;
    // Set down against the wing, so that the craft flies level with the stick centred.
    tail.incidenceDeg = -0.7f;
    tail.moving = {{"elevator", SurfaceAction::Taileron, 0.0f, 0.97f, 0.45f, 14.0f, 0.03f}};
    tail.massKg = 0.06f;
    WingDesign fin;
    fin.name = "fin";
    fin.rootM = {0.0f, 0.07f, -0.30f};
    fin.spanM = 0.24f;
    fin.rootChordM = 0.26f;
    fin.tipChordM = 0.08f;
    fin.sweepM = 0.18f;
    fin.thickness = 0.05f;
    fin.vertical = true;
    fin.moving = {{"rudder", SurfaceAction::Rudder, 0.0f, 0.8f, 0.3f, 25.0f, 0.02f}};
    fin.massKg = 0.05f;
    d.wings = {wing, tail, fin};

    d.struts = {leg("gearLeg", {0.07f, -0.06f, -0.25f}, {0.12f, -0.20f, -0.26f}, true, 0.007f),
                leg("noseLeg", {0.0f, -0.12f, 0.32f}, {0.0f, -0.20f, 0.33f}, false, 0.006f)};
    // The index relies on the main leg being first in the list. The pivot repeats that leg's hip,
    // so the two must change together, and the fore-and-aft axis swings the leg sideways. The nose
    // leg is given no retraction.
    d.struts[0].retract = RetractDesign{{0.07f, -0.06f, -0.25f}, {0.0f, 0.0f, 1.0f}, 85.0f};
    // The tyres must reach nearly the same depth for the craft to stand level: -0.205 less 0.035
    // is -0.240 at the main wheels, and -0.21 less 0.028 is -0.238 at the nose.
    d.wheels = {{"wheel", {0.125f, -0.205f, -0.26f}, 0.035f, 0.016f, true, "gearLeg", 0.04f},
                {"noseWheel", {0.0f, -0.21f, 0.33f}, 0.028f, 0.014f, false, "noseLeg", 0.02f}};
    // The outlet at z -0.74 is the rear end of the nozzle, -0.66 less its length of 0.08, and the
    // jet leaves straight aft.
    d.engine = EngineDesign{EngineKind::Jet,      {0.0f, 0.0f, -0.35f}, {0.08f, 0.08f, 0.24f}, 1.0f, 100000.0f,
                            {0.0f, 0.0f, -0.74f}, {0.0f, 0.0f, -1.0f},   0.9f};
    d.tank = TankDesign{{0.0f, 0.0f, 0.05f}, {0.08f, 0.06f, 0.16f}, 0.4f};
    d.guns = {{{0.07f, 0.03f, 0.40f}}};
    // Mount points have no mirror flag, so both sides are written out. The outermost pair at 0.47
    // sits just inside the wing tip at 0.48.
    d.mountPoints = {{0.47f, -0.01f, -0.20f}, {-0.47f, -0.01f, -0.20f}, {0.30f, -0.04f, -0.05f},
                     {-0.30f, -0.04f, -0.05f}, {0.18f, -0.05f, 0.0f},  {-0.18f, -0.05f, 0.0f}};
    d.viewPointM = {0.0f, 0.09f, 0.44f};
    d.flight.jetThrustN = 34.0f;
    d.flight.staticMargin = 0.18f;
    d.flight.bodyDragCo = 0.15f;
    d.flight.centreOfGravityYM = -0.01f;

    // A reference, so that everything set through p lands in the design that is returned; a copy
    // would lose the paint.
    PaintScheme& p = d.paint;
    p.upper = rgb(0x7E878E);
    p.lower = rgb(0x9EA6AC);
    p.demarcationYM = -0.03f;
    p.blendM = 0.03f;
    p.camouflage = Camouflage::Blotches;
    p.camouflageColours = {rgb(0x5F676D)};
    p.camouflageScaleM = 0.25f;
    p.seed = 41;
    p.glass = rgb(0x6A5A2A);
    p.canopyFrame = rgb(0x5F676D);
    p.metal = rgb(0x6A6E72);
    p.tyre = rgb(0x1F1F1F);
    p.bands = {{{0, 0, 1}, 0.72f, 0.80f, rgb(0x5F676D), false, {PartRole::Fuselage}}};
    // The insignia sits on the fixed part of the wing. At x 0.26 the leading edge is at z -0.075
    // and the flaperon's hinge at about -0.28, so a centre at -0.14 stays clear of the moving
    // surface.
    wingInsignia(p.decals, lowVisibility(InsigniaStyle::RingStar), {0.26f, 0.0f, -0.14f}, 0.08f);
    Decal side;
    side.facing = Facing::Right;
    side.centreM = {0.06f, 0.01f, 0.12f};
    side.sizeM = 0.06f;
    side.insignia = lowVisibility(InsigniaStyle::RingStar);
    pairedDecals(p.decals, side);
    sideLetters(p.decals, "AF 86", {0.0f, 0.17f, -0.45f}, 0.03f, rgb(0x4E5458));
    p.panelLinesZM = {0.62f, 0.36f, 0.10f, -0.22f, -0.48f};
    p.weathering = 0.25f;
    return d;
}

AircraftDesign euroFighter() {
    AircraftDesign d;
    d.name = "EuroFighter";
    d.info = {"EuroFighter", "Two turbines, 3.6 kg of thrust", {98, 95, 88, 80, 50, 85}};
    d.intended = {{0.9f, 1.1f}, {1.3f, 1.65f}, {0.35f, 0.5f}};
    d.fuselage.stations = {{0.82f, 0.004f, 0.004f, -0.004f, 2.0f},  {0.74f, 0.030f, 0.032f, -0.028f, 2.0f},
                           {0.60f, 0.050f, 0.056f, -0.045f, 2.2f},  {0.42f, 0.062f, 0.070f, -0.058f, 2.4f},
                           {0.22f, 0.072f, 0.068f, -0.068f, 2.8f},  {0.0f, 0.090f, 0.062f, -0.066f, 3.0f},
                           {-0.25f, 0.095f, 0.058f, -0.060f, 3.0f}, {-0.48f, 0.090f, 0.052f, -0.050f, 2.8f},
                           {-0.62f, 0.085f, 0.046f, -0.046f, 2.6f}, {-0.66f, 0.082f, 0.044f, -0.044f, 2.4f}};
    d.fuselage.options = {28, 18};
    d.fuselage.canopies = {{{0.62f, 0.000f, 0.056f, 0.048f, 2.0f}, {0.54f, 0.032f, 0.094f, 0.050f, 2.0f},
                            {0.44f, 0.038f, 0.108f, 0.055f, 2.0f}, {0.32f, 0.032f, 0.100f, 0.060f, 2.0f},
                            {0.24f, 0.000f, 0.075f, 0.062f, 2.0f}}};
    // The nozzles are placed one by one at x -0.042 and 0.042. Each is 0.0408 in radius at its
    // widest, so about 2 mm stays open between them, and together they fill the tail's half width
    // of 0.082.
    ExtraShape left = nozzle(-0.66f, 0.040f, 0.07f);
    left.origin.x = -0.042f;
    ExtraShape right = nozzle(-0.66f, 0.040f, 0.07f);
    right.origin.x = 0.042f;
    d.fuselage.extras = {chinIntake(0.30f, -0.15f, 0.065f, -0.12f), intakeMouth(0.30f, 0.065f, -0.13f), left, right};
    d.fuselage.massKg = 2.8f;

    WingDesign wing;
    wing.name = "wing";
    wing.rootM = {0.085f, -0.02f, 0.16f};
    wing.spanM = 0.42f;
    wing.rootChordM = 0.66f;
    wing.tipChordM = 0.10f;
    wing.sweepM = 0.48f;
    wing.thickness = 0.045f;
    wing.incidenceDeg = 1.0f;
    // The two elevons share the trailing edge, the inner ending at 0.45 of the half span and the
    // outer starting at 0.47. The gap, about 8 mm on a span of 0.42, keeps them from touching when
    // they move.
    wing.moving = {{"elevonInner", SurfaceAction::Elevon, 0.03f, 0.45f, 0.16f, 15.0f, 0.03f},
                   {"elevonOuter", SurfaceAction::Elevon, 0.47f, 0.92f, 0.2f, 15.0f, 0.02f}};
    wing.massKg = 0.4f;
    WingDesign canard;
    canard.name = "canard";
    canard.rootM = {0.07f, 0.02f, 0.48f};
    canard.spanM = 0.13f;
    canard.rootChordM = 0.13f;
    canard.tipChordM = 0.05f;
    canard.sweepM = 0.07f;
    canard.thickness = 0.05f;
    canard.dihedralDeg = 5.0f;
    canard.allMoving = true;
    // The foreplane turns as a whole, so its moving part covers the full span and the full chord.
    // The pivot lies 0.4 of the chord behind the leading edge, which at the root is z 0.48 less
    // 0.052, or 0.428.
    canard.pivotShare = 0.4f;
    canard.moving = {{"canard", SurfaceAction::Canard, 0.0f, 1.0f, 1.0f, 15.0f, 0.02f}};
    canard.massKg = 0.02f;
    WingDesign fin;
    fin.name = "fin";
    fin.rootM = {0.0f, 0.06f, -0.30f};
    fin.spanM = 0.25f;
    fin.rootChordM = 0.32f;
    fin.tipChordM = 0.08f;
    fin.sweepM = 0.24f;
    fin.thickness = 0.05f;
    fin.vertical = true;
    fin.moving = {{"rudder", SurfaceAction::Rudder, 0.0f, 0.75f, 0.25f, 25.0f, 0.02f}};
    fin.massKg = 0.05f;
    d.wings = {wing, canard, fin};

    // The main gear stands behind the centre of mass, which the heavy engine draws aft:
    // ahead of it the aircraft sits back on its tail and drags it along the runway.
    d.struts = {leg("gearLeg", {0.10f, -0.06f, -0.21f}, {0.15f, -0.205f, -0.22f}, true, 0.007f),
                leg("noseLeg", {0.0f, -0.12f, 0.38f}, {0.0f, -0.205f, 0.39f}, false, 0.006f)};
    d.struts[0].retract = RetractDesign{{0.10f, -0.06f, -0.21f}, {0.0f, 0.0f, 1.0f}, 85.0f};
    d.wheels = {{"wheel", {0.155f, -0.21f, -0.22f}, 0.035f, 0.016f, true, "gearLeg", 0.04f},
                {"noseWheel", {0.0f, -0.215f, 0.39f}, 0.028f, 0.014f, false, "noseLeg", 0.02f}};
    // One engine entry stands for both turbines: its box is 0.14 wide instead of the fighter's
    // 0.08, and the outlet lies on the centreline between the two nozzles.
    d.engine = EngineDesign{EngineKind::Jet,      {0.0f, 0.0f, -0.35f}, {0.14f, 0.08f, 0.24f}, 1.0f, 100000.0f,
                            {0.0f, 0.0f, -0.74f}, {0.0f, 0.0f, -1.0f},   1.0f};
    d.tank = TankDesign{{0.0f, 0.0f, 0.05f}, {0.09f, 0.06f, 0.16f}, 0.4f};
    d.guns = {{{0.09f, 0.0f, 0.30f}}};
    d.mountPoints = {{0.38f, -0.03f, -0.24f}, {-0.38f, -0.03f, -0.24f}, {0.25f, -0.04f, -0.12f},
                     {-0.25f, -0.04f, -0.12f}, {0.07f, -0.07f, -0.1f},  {-0.07f, -0.07f, -0.1f}};
    d.viewPointM = {0.0f, 0.09f, 0.46f};
    d.flight.jetThrustN = 40.0f;
    d.flight.bodyDragCo = 0.15f;
    d.flight.centreOfGravityYM = -0.015f;

    PaintScheme& p = d.paint;
    p.upper = rgb(0x8C959C);
    p.lower = rgb(0xA9B1B6);
    p.demarcationYM = -0.03f;
    p.blendM = 0.03f;
    p.glass = rgb(0x6A5A2A);
    p.canopyFrame = rgb(0x6E777E);
    p.metal = rgb(0x6A6E72);
    p.tyre = rgb(0x1F1F1F);
    // The band covers the last 8 cm of the nose, from the station at 0.74 to the tip at 0.82, and
    // must follow them if the nose changes length.
    p.bands = {{{0, 0, 1}, 0.74f, 0.82f, rgb(0x6E777E), false, {PartRole::Fuselage}}};
    wingInsignia(p.decals, lowVisibility(InsigniaStyle::Triangle), {0.28f, -0.01f, -0.18f}, 0.09f);
    Decal side;
    side.facing = Facing::Right;
    side.centreM = {0.07f, 0.0f, 0.10f};
    side.sizeM = 0.06f;
    side.insignia = lowVisibility(InsigniaStyle::Triangle);
    pairedDecals(p.decals, side);
    sideLetters(p.decals, "31-02", {0.0f, 0.17f, -0.42f}, 0.03f, rgb(0x4E5458));
    p.panelLinesZM = {0.64f, 0.40f, 0.14f, -0.20f, -0.46f};
    p.weathering = 0.2f;
    return d;
}

}  // namespace aircraftgen::designs
