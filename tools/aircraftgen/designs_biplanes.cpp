// The biplanes of the first air war: a short, stubby rotary-engined scout with a humped
// nose and dihedral on both wings, and a slab-sided inline-engined fighter with a square
// fuselage, a thick upper wing and printed lozenge fabric. Both stand on two wheels and
// a tail skid, with cabane and interplane struts between their wings.

#include "tools/aircraftgen/designs.h"

namespace aircraftgen::designs {
namespace {

using d3dx::Vector3;
using picgen::rgb;

// Sets what the two fighters' main wings start from; a caller overrides fields on the result
// afterwards. The tip chord is set equal to the root chord, so a tapered wing must assign
// tipChordM itself, and `moving` is left untouched, so ailerons have to be added by the caller.
WingDesign biplaneWing(const char* name, Vector3 root, float span, float chord, float dihedral, float incidence) {
    WingDesign w;
    w.name = name;
    w.rootM = root;
    w.spanM = span;
    w.rootChordM = chord;
    w.tipChordM = chord;
    w.dihedralDeg = dihedral;
    w.thickness = 0.09f;
    w.camber = 0.04f;
    w.incidenceDeg = incidence;
    w.shape = PlanformShape::RoundedTip;
    w.massKg = 0.16f;
    w.spanSections = 7;
    return w;
}

// Two struts from the lower wing to the upper one at `outM` from the centre line, the
// front one at `frontZM`, leaning outward with the upper wing's dihedral.
StrutDesign interplane(const char* name, float outM, float lowerYM, float upperYM, float frontZM, float rearZM,
                       float lean) {
    StrutDesign s;
    s.name = name;
    s.mirror = true;
    // A lookup by text: it must match the name given to the lower wing in the designs below.
    s.parent = "lowerWing";
    // The tops sit 1 cm further forward than the feet. Both designs pass a lean of 0, which keeps
    // top and foot at the same distance from the centre line.
    s.tubes = {{{outM, lowerYM, frontZM}, {outM + lean, upperYM, frontZM + 0.01f}, 0.006f, 0.35f},
               {{outM, lowerYM, rearZM}, {outM + lean, upperYM, rearZM + 0.01f}, 0.006f, 0.35f}};
    s.massKg = 0.01f;
    return s;
}

// The upper wing's cabane struts over the fuselage, and the wheels' V-struts and axle.
StrutDesign cabane(float upperYM, float frontZM, float rearZM) {
    StrutDesign s;
    s.name = "cabane";
    s.mirror = true;
    // The feet at x = 0.04, y = 0.06 lie inside both fuselages, so the struts come out through the
    // skin without a gap at the joint.
    s.tubes = {{{0.04f, 0.06f, frontZM}, {0.09f, upperYM, frontZM + 0.01f}, 0.005f, 0.4f},
               {{0.04f, 0.06f, rearZM}, {0.09f, upperYM, rearZM + 0.01f}, 0.005f, 0.4f}};
    s.massKg = 0.01f;
    return s;
}

StrutDesign undercarriage(float wheelX, float axleY, float axleZ) {
    StrutDesign s;
    s.name = "gearLeg";
    s.mirror = true;
    // A V whose feet are 9 cm ahead of the axle and 7 cm behind it, both meeting at the axle's
    // end. The third tube is half an axle, from the centre line outward; its mirror image
    // completes it.
    s.tubes = {{{0.05f, -0.08f, axleZ + 0.09f}, {wheelX - 0.02f, axleY, axleZ}, 0.006f, 0.5f},
               {{0.05f, -0.08f, axleZ - 0.07f}, {wheelX - 0.02f, axleY, axleZ}, 0.006f, 0.5f},
               {{0.0f, axleY, axleZ}, {wheelX - 0.02f, axleY, axleZ}, 0.004f, 1.0f}};
    s.massKg = 0.04f;
    return s;
}

// Takes z before y for both ends, unlike the strut helpers above, which take y first. It lies on
// the centre line and so does not ask for a mirror image.
StrutDesign tailSkid(float zFrom, float yFrom, float zTo, float yTo) {
    StrutDesign s;
    s.name = "tailSkid";
    s.role = PartRole::Skid;
    s.tubes = {{{0.0f, yFrom, zFrom}, {0.0f, yTo, zTo}, 0.005f, 1.0f}};
    s.massKg = 0.01f;
    return s;
}

// Serves the tailplane and the fin alike, with one moving surface for either.
WingDesign tailSurface(const char* name, Vector3 root, float span, float rootChord, float tipChord, bool vertical,
                       MovingSurface moving) {
    WingDesign w;
    w.name = name;
    w.rootM = root;
    w.spanM = span;
    w.rootChordM = rootChord;
    w.tipChordM = tipChord;
    w.thickness = 0.07f;
    w.shape = PlanformShape::RoundedTip;
    w.vertical = vertical;
    // A tailplane is centred on the fuselage; a fin is vertical and is not. The two flags are
    // always opposites here.
    w.centred = !vertical;
    w.moving = {moving};
    w.massKg = 0.03f;
    return w;
}

}  // namespace

// Parts refer to one another by name, so renaming a wing or a moving surface also means changing
// the struts and paint bands that mention it. Positions are in metres, z forward, and are tuned to
// each other by hand: moving one part usually means moving its neighbours.
AircraftDesign camel() {
    AircraftDesign d;
    d.name = "Camel";
    d.info = {"Camel", "Rotary glow engine, 15 cc", {48, 55, 92, 70, 55, 55}};
    // The upper wing below reaches 0.09 + 0.62 = 0.71 m from the centre line, about 1.42 m across,
    // which lies in the first range; propeller to tail, 0.38 to -0.58, is 0.96 m, which lies in
    // the second.
    d.intended = {{1.3f, 1.5f}, {0.85f, 1.05f}, {0.35f, 0.5f}};
    // Listed from nose to tail, so z falls throughout. The last value of a station goes from 2.0,
    // a round cowling, to 3.2, flat sides with rounded corners, and back to 2.0 at the tail.
    d.fuselage.stations = {{0.36f, 0.070f, 0.070f, -0.075f, 2.0f},  {0.33f, 0.085f, 0.085f, -0.090f, 2.0f},
                           {0.26f, 0.085f, 0.100f, -0.090f, 2.6f},  {0.14f, 0.080f, 0.115f, -0.085f, 3.0f},
                           {0.00f, 0.072f, 0.105f, -0.080f, 3.2f},  {-0.15f, 0.058f, 0.085f, -0.066f, 3.2f},
                           {-0.35f, 0.038f, 0.060f, -0.045f, 3.0f}, {-0.52f, 0.018f, 0.040f, -0.024f, 2.6f},
                           {-0.58f, 0.004f, 0.030f, -0.010f, 2.0f}};
    d.fuselage.options = {22, 16};
    // The hump over the guns and the open cockpit's windscreen.
    ExtraShape hump;
    hump.kind = ExtraShape::Kind::Canopy;
    // The base heights of 0.09 to 0.10 are below the fuselage top along this stretch, so the open
    // underside is hidden. Zero width at both ends draws the hump to an edge.
    hump.stations = {{0.28f, 0.0f, 0.10f, 0.09f, 2.0f}, {0.22f, 0.05f, 0.135f, 0.09f, 3.0f},
                     {0.10f, 0.05f, 0.140f, 0.10f, 3.0f}, {0.04f, 0.0f, 0.12f, 0.10f, 2.0f}};
    ExtraShape screen;
    screen.kind = ExtraShape::Kind::Box;
    screen.surface = Surface::Glass;
    screen.origin = {0.0f, 0.135f, 0.02f};
    // For a box this holds the size, not a direction: 6 cm wide, 4 cm high and 4 mm thick. Centred
    // at y = 0.135, the pane reaches up to 0.155, just above the view point at 0.15 behind it.
    screen.axis = {0.06f, 0.04f, 0.004f};
    ExtraShape cowlFront;
    cowlFront.kind = ExtraShape::Kind::Lathe;
    cowlFront.surface = Surface::Dark;
    cowlFront.origin = {0.0f, 0.0f, 0.36f};
    cowlFront.axis = {0.0f, 0.0f, 1.0f};
    // Starts and ends at radius 0, so the disc closes itself: back face, 4 mm rim, front face. Its
    // radius of 0.064 leaves a 6 mm ring of cowling visible round it, the first station being
    // 0.070 wide to each side.
    cowlFront.profile = {{0.0f, 0.0f}, {0.0f, 0.064f}, {0.004f, 0.064f}, {0.004f, 0.0f}};
    ExtraShape barrels;
    barrels.kind = ExtraShape::Kind::Tube;
    barrels.surface = Surface::Metal;
    barrels.mirror = true;
    barrels.origin = {0.025f, 0.125f, 0.14f};
    // For a tube this is the far end point. The barrel runs forward from z = 0.14, inside the
    // hump, to 0.33, and the mirror image makes the second one.
    barrels.axis = {0.025f, 0.125f, 0.33f};
    barrels.radiusM = 0.008f;
    d.fuselage.extras = {hump, screen, cowlFront, barrels};
    d.fuselage.massKg = 1.1f;

    // The root's x of 0.09 is also where the cabane struts end, at the same height of 0.26.
    WingDesign upper = biplaneWing("upperWing", {0.09f, 0.26f, 0.20f}, 0.62f, 0.17f, 5.0f, 3.0f);
    upper.moving = {{"aileron", SurfaceAction::Aileron, 0.45f, 0.95f, 0.26f, 20.0f, 0.02f}};
    WingDesign lower = biplaneWing("lowerWing", {0.06f, -0.07f, 0.17f}, 0.60f, 0.16f, 5.0f, 3.0f);
    lower.moving = {{"lowerAileron", SurfaceAction::Aileron, 0.45f, 0.95f, 0.26f, 20.0f, 0.02f}};
    // The root is on the centre line. With a root chord of 0.13 behind z = -0.44 it ends at -0.57,
    // just before the fuselage does at -0.58.
    WingDesign tail = tailSurface("tailplane", {0.0f, 0.02f, -0.44f}, 0.24f, 0.13f, 0.09f, false,
                                  {"elevator", SurfaceAction::Elevator, 0.0f, 0.95f, 0.42f, 22.0f, 0.02f});
    WingDesign fin = tailSurface("fin", {0.0f, 0.035f, -0.47f}, 0.12f, 0.11f, 0.06f, true,
                                 {"rudder", SurfaceAction::Rudder, 0.0f, 0.95f, 0.55f, 28.0f, 0.02f});
    d.wings = {upper, lower, tail, fin};
    // The strut heights follow the dihedral. At x = 0.46 the lower wing has risen 0.40 x tan 5° =
    // 0.035 to -0.035 and the upper one 0.37 x tan 5° = 0.032 to 0.292, close to the -0.03 and
    // 0.30 given here. A change of dihedral or root height has to be carried over.
    d.struts = {cabane(0.26f, 0.16f, 0.05f), interplane("strut", 0.46f, -0.03f, 0.30f, 0.14f, 0.04f, 0.0f),
                undercarriage(0.12f, -0.235f, 0.18f), tailSkid(-0.50f, -0.02f, -0.56f, -0.07f)};
    // The wheel's centre is 5 mm outboard of the 0.12 given to undercarriage, whose tubes stop 2
    // cm inboard of that, so 25 mm lie between them. Height and z must equal the axle's.
    d.wheels = {{"wheel", {0.125f, -0.235f, 0.18f}, 0.05f, 0.02f, true, "fuselage", 0.04f}};
    d.propeller = PropellerDesign{{0.0f, 0.0f, 0.38f}, 0.34f, 2, 0.032f, 7.0f, 0.02f, 0.03f, 0.05f};
    d.engine = EngineDesign{EngineKind::Rotary, {0.0f, 0.0f, 0.30f}, {0.10f, 0.10f, 0.08f}, 1.4f, 9000.0f,
                            {0.0f, -0.06f, 0.28f}, {0.0f, -0.4f, -1.0f}, 0.7f};
    d.tank = TankDesign{{0.0f, 0.02f, 0.12f}, {0.06f, 0.05f, 0.10f}, 0.2f};
    // Both sides are written out. The muzzles share the barrels' x and y and lie 1 cm ahead of
    // their front ends at z = 0.33.
    d.guns = {{{0.025f, 0.125f, 0.34f}}, {{-0.025f, 0.125f, 0.34f}}};
    d.mountPoints = {{0.20f, -0.10f, 0.10f}, {-0.20f, -0.10f, 0.10f}};
    d.viewPointM = {0.0f, 0.15f, -0.02f};

    // A reference, so the assignments land in the returned design.
    PaintScheme& p = d.paint;
    p.upper = rgb(0x5B5A32);
    p.lower = rgb(0xD7CFAE);
    p.demarcationYM = -0.03f;
    p.cowl = rgb(0xB8B8B0);
    p.cowlToZM = 0.30f;
    p.spinner = rgb(0xB8B8B0);
    p.blade = rgb(0x7A4A24);
    // The same colour as the blade, so the tips do not stand out.
    p.bladeTip = rgb(0x7A4A24);
    p.woodenBlades = true;
    p.glass = rgb(0x5A6E78);
    p.canopyFrame = rgb(0x3A3A30);
    p.metal = rgb(0x6E6E6A);
    p.tyre = rgb(0x2A2A2A);
    p.fabric = true;
    p.bands = {{{0, 0, 1}, -0.35f, -0.31f, rgb(0xE8DFC0), false, {PartRole::Fuselage}},
               {{0, 0, 1}, -0.52f, -0.47f, rgb(0xA8282C), false, {}, {"rudder"}},
               {{0, 0, 1}, -0.57f, -0.52f, rgb(0x1F3A6B), false, {}, {"rudder"}}};
    // The z of 0.115 is half a chord, 0.085, behind the upper wing's root z of 0.20, which centres
    // the marking between the leading and trailing edges.
    wingInsignia(p.decals, westernInsignia(), {0.45f, 0.27f, 0.115f}, 0.12f);
    Decal side;
    side.facing = Facing::Right;
    // At this z the fuselage is only about 5 cm wide to each side, so the centre stands about 2 cm
    // outside the skin.
    side.centreM = {0.07f, 0.01f, -0.22f};
    side.sizeM = 0.09f;
    side.insignia = westernInsignia();
    pairedDecals(p.decals, side);
    sideLetters(p.decals, "B6", {0.07f, 0.0f, -0.08f}, 0.05f, rgb(0xE8DFC0));
    p.weathering = 0.45f;
    p.exhaustStainsM = {{0.05f, -0.05f, 0.26f}};
    d.flight.staticMargin = 0.15f;
    return d;
}

// Built along the same lines as camel, from the same helpers, but with several wing defaults
// replaced after the call. Only the upper wing gets ailerons; the lower wing's `moving` is left as
// biplaneWing returns it.
AircraftDesign fokker() {
    AircraftDesign d;
    d.name = "Fokker";
    d.info = {"Fokker", "Four-stroke glow engine, 20 cc", {52, 58, 80, 55, 52, 55}};
    d.intended = {{1.35f, 1.55f}, {1.0f, 1.2f}, {0.38f, 0.55f}};
    d.fuselage.stations = {{0.46f, 0.050f, 0.060f, -0.060f, 3.0f},  {0.42f, 0.065f, 0.085f, -0.085f, 3.6f},
                           {0.30f, 0.068f, 0.100f, -0.090f, 4.0f},  {0.12f, 0.066f, 0.105f, -0.090f, 4.0f},
                           {-0.05f, 0.060f, 0.095f, -0.082f, 4.0f}, {-0.25f, 0.045f, 0.075f, -0.062f, 4.0f},
                           {-0.45f, 0.028f, 0.055f, -0.040f, 3.6f}, {-0.62f, 0.012f, 0.038f, -0.018f, 3.0f},
                           {-0.66f, 0.003f, 0.030f, -0.006f, 2.0f}};
    d.fuselage.options = {22, 16};
    ExtraShape radiator;
    radiator.kind = ExtraShape::Kind::Box;
    radiator.surface = Surface::Dark;
    // With a thickness of 6 mm the box spans z = 0.460 to 0.466, so its back rests on the nose at
    // 0.46. At 9 x 10 cm it stays within the first station's 10 x 12 cm.
    radiator.origin = {0.0f, 0.0f, 0.463f};
    radiator.axis = {0.09f, 0.10f, 0.006f};
    ExtraShape cylinders;
    cylinders.kind = ExtraShape::Kind::Box;
    cylinders.surface = Surface::Metal;
    // Spans y = 0.10 to 0.13 and z = 0.25 to 0.41, so the block stands out along the top of the
    // nose.
    cylinders.origin = {0.0f, 0.115f, 0.33f};
    cylinders.axis = {0.035f, 0.03f, 0.16f};
    ExtraShape stack;
    stack.kind = ExtraShape::Kind::Tube;
    stack.surface = Surface::Metal;
    // Runs aft and slightly down along the starboard side. No mirror image is asked for, and the
    // exhaust stain below is on the starboard side as well.
    stack.origin = {0.07f, 0.06f, 0.36f};
    stack.axis = {0.08f, 0.03f, 0.18f};
    stack.radiusM = 0.012f;
    ExtraShape screen;
    screen.kind = ExtraShape::Kind::Box;
    screen.surface = Surface::Glass;
    screen.origin = {0.0f, 0.125f, 0.10f};
    screen.axis = {0.05f, 0.035f, 0.004f};
    d.fuselage.extras = {radiator, cylinders, stack, screen};
    d.fuselage.massKg = 1.3f;

    WingDesign upper = biplaneWing("upperWing", {0.01f, 0.27f, 0.24f}, 0.71f, 0.19f, 0.0f, 3.0f);
    // Replaces the helper's 0.09: 0.13 x 0.19 makes the root about 25 mm thick, against about 15
    // mm for the other fighter's upper wing.
    upper.thickness = 0.13f;
    upper.shape = PlanformShape::Straight;
    // Has to come after the helper call, which set the tip chord to the root's 0.19.
    upper.tipChordM = 0.15f;
    upper.moving = {{"aileron", SurfaceAction::Aileron, 0.6f, 0.98f, 0.28f, 20.0f, 0.02f}};
    WingDesign lower = biplaneWing("lowerWing", {0.06f, -0.075f, 0.19f}, 0.58f, 0.15f, 2.0f, 3.0f);
    lower.thickness = 0.12f;
    lower.shape = PlanformShape::Straight;
    lower.tipChordM = 0.12f;
    WingDesign tail = tailSurface("tailplane", {0.0f, 0.03f, -0.52f}, 0.25f, 0.14f, 0.10f, false,
                                  {"elevator", SurfaceAction::Elevator, 0.0f, 0.95f, 0.45f, 22.0f, 0.02f});
    WingDesign fin = tailSurface("fin", {0.0f, 0.04f, -0.56f}, 0.13f, 0.12f, 0.08f, true,
                                 {"rudder", SurfaceAction::Rudder, 0.0f, 0.95f, 0.6f, 28.0f, 0.02f});
    d.wings = {upper, lower, tail, fin};
    // The upper wing has no dihedral, so the struts end at its root height of 0.27. The lower one
    // rises 0.44 x tan 2° = 0.015 from -0.075 to about -0.06, near the -0.055 given here.
    StrutDesign n = interplane("strut", 0.50f, -0.055f, 0.27f, 0.19f, 0.08f, 0.0f);
    d.struts = {cabane(0.27f, 0.20f, 0.08f), n, undercarriage(0.13f, -0.24f, 0.24f),
                tailSkid(-0.58f, -0.01f, -0.65f, -0.07f)};
    d.wheels = {{"wheel", {0.135f, -0.24f, 0.24f}, 0.052f, 0.02f, true, "fuselage", 0.04f}};
    d.propeller = PropellerDesign{{0.0f, 0.0f, 0.48f}, 0.36f, 2, 0.034f, 7.0f, 0.022f, 0.035f, 0.05f};
    d.engine = EngineDesign{EngineKind::Piston, {0.0f, 0.02f, 0.34f}, {0.07f, 0.09f, 0.14f}, 1.6f, 9000.0f,
                            {0.09f, 0.07f, 0.40f}, {1.0f, 0.2f, -0.6f}, 0.8f};
    d.tank = TankDesign{{0.0f, 0.02f, 0.16f}, {0.06f, 0.05f, 0.10f}, 0.2f};
    // At 3 cm from the centre line the guns clear the cylinder block, which reaches 1.75 cm to
    // each side, and they lie 1 cm ahead of its front face.
    d.guns = {{{0.03f, 0.115f, 0.42f}}, {{-0.03f, 0.115f, 0.42f}}};
    d.mountPoints = {{0.22f, -0.10f, 0.12f}, {-0.22f, -0.10f, 0.12f}};
    d.viewPointM = {0.0f, 0.15f, 0.02f};

    PaintScheme& p = d.paint;
    p.upper = rgb(0x4E5A3A);
    p.lower = rgb(0x8FA6B8);
    p.demarcationYM = -0.04f;
    p.camouflage = Camouflage::Lozenge;
    p.camouflageColours = {rgb(0x3E4E64), rgb(0x6E5A3C), rgb(0x4E6A3A), rgb(0x7A6A8A)};
    p.camouflageScaleM = 0.07f;
    p.seed = 23;
    p.cowl = rgb(0xC8C2B0);
    p.cowlToZM = 0.28f;
    p.spinner = rgb(0x8A7A5A);
    p.blade = rgb(0x8A5A2A);
    p.bladeTip = rgb(0x8A5A2A);
    p.woodenBlades = true;
    p.glass = rgb(0x5A6E78);
    p.canopyFrame = rgb(0x3A3A30);
    p.metal = rgb(0x6E6E6A);
    p.tyre = rgb(0x2A2A2A);
    p.fabric = true;
    p.bands = {{{0, 0, 1}, -0.66f, -0.42f, rgb(0xF2F2EC), false, {PartRole::Fuselage}},
               {{0, 0, 1}, -0.70f, -0.50f, rgb(0xF2F2EC), false, {}, {"fin", "rudder", "tailplane", "elevator"}},
               {{0, 0, 1}, 0.28f, 0.50f, rgb(0xC8A028), false, {PartRole::Fuselage}}};
    // Again half a chord, 0.095, behind the root z of 0.24. The height of 0.28 is 1 cm above the
    // wing's root height.
    wingInsignia(p.decals, easternInsignia(), {0.52f, 0.28f, 0.145f}, 0.14f);
    Decal side;
    side.facing = Facing::Right;
    // With a size of 0.08 the marking covers z = -0.54 to -0.46, wholly within the fuselage band
    // from -0.66 to -0.42.
    side.centreM = {0.05f, 0.02f, -0.50f};
    side.sizeM = 0.08f;
    side.insignia = easternInsignia();
    pairedDecals(p.decals, side);
    p.weathering = 0.4f;
    p.exhaustStainsM = {{0.07f, 0.05f, 0.30f}};
    d.flight.staticMargin = 0.15f;
    return d;
}

}  // namespace aircraftgen::designs
