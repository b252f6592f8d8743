// The sport and aerobatic aircraft: two low-wing aerobatic monoplanes with big canopies,
// spatted wheels and bold sunburst or stripe schemes, and the high-wing trainer on its
// tricycle gear with a braced wing and a cabin of windows.

#include "tools/aircraftgen/designs.h"

namespace aircraftgen::designs {
namespace {

using d3dx::Vector3;
using picgen::rgb;

// A faired main gear leg of sprung steel and its wheel spat.
StrutDesign springGear(float hipX, float hipY, float z, float axleX, float axleY, float wheelR) {
    // The axle point is the centre of the wheel, and the caller must repeat the same height and
    // radius in its wheel entry, because the spat is shaped from them. The tube ends 1 cm above
    // that point.
    StrutDesign s;
    s.name = "gearLeg";
    s.mirror = true;
    s.tubes = {{{hipX, hipY, z}, {axleX, axleY + 0.01f, z}, 0.012f, 0.35f}};
    ExtraShape spat;
    spat.kind = ExtraShape::Kind::Lathe;
    // Over the upper part of the wheel only: the tyre alone touches the ground.
    spat.origin = {axleX + 0.001f, axleY + 0.5f * wheelR, z - 1.3f * wheelR};
    spat.axis = {0.0f, 0.0f, 1.0f};
    const float r = 1.0f * wheelR;
    // Distances run forward from the spat's tail, 1.3 radii behind the axle, to its nose, 1.5
    // radii ahead. The zero radii close both ends, and the fattest part, from 0.9 to 1.6,
    // surrounds the wheel's centre at 1.3.
    spat.profile = {{0.0f, 0.0f}, {0.2f * wheelR, 0.55f * r}, {0.9f * wheelR, 0.9f * r}, {1.6f * wheelR, 0.85f * r},
                    {2.3f * wheelR, 0.6f * r}, {2.8f * wheelR, 0.0f}};
    spat.segments = 10;
    s.extras = {spat};
    s.massKg = 0.06f;
    return s;
}

// Fills in the outline of a wing, tailplane or fin with a common thickness and mass. Callers
// overwrite those where they differ, and add the moving parts and the centred or vertical flags
// themselves.
WingDesign surface(const char* name, Vector3 root, float span, float rootChord, float tipChord, float sweep) {
    WingDesign w;
    w.name = name;
    w.rootM = root;
    w.spanM = span;
    w.rootChordM = rootChord;
    w.tipChordM = tipChord;
    w.sweepM = sweep;
    w.thickness = 0.12f;
    w.massKg = 0.04f;
    return w;
}

// The symmetric-winged aerobatic monoplane both aerobatic types are drawn from.
AircraftDesign aerobat(const char* name, float spanM, float lengthScale) {
    // The length scale stretches positions along z only. Cross-sections, chords, heights, masses,
    // guns, mount points and the view point keep their size, so a scale far from 1 would pull them
    // out of place. Colours such as upper, lower and spinner are left to the caller.
    AircraftDesign d;
    d.name = name;
    const float k = lengthScale;
    d.fuselage.stations = {{0.47f * k, 0.030f, 0.030f, -0.030f, 2.0f},  {0.44f * k, 0.060f, 0.060f, -0.065f, 2.2f},
                           {0.36f * k, 0.072f, 0.075f, -0.085f, 2.5f},  {0.20f * k, 0.075f, 0.080f, -0.092f, 2.8f},
                           {0.02f * k, 0.068f, 0.075f, -0.085f, 2.8f},  {-0.18f * k, 0.050f, 0.062f, -0.062f, 2.6f},
                           {-0.38f * k, 0.032f, 0.048f, -0.040f, 2.4f}, {-0.55f * k, 0.016f, 0.038f, -0.020f, 2.2f},
                           {-0.60f * k, 0.004f, 0.034f, -0.006f, 2.0f}};
    d.fuselage.options = {24, 16};
    d.fuselage.canopies = {{{0.20f * k, 0.000f, 0.075f, 0.070f, 2.0f},
                            {0.14f * k, 0.050f, 0.120f, 0.066f, 2.0f},
                            {0.02f * k, 0.058f, 0.140f, 0.066f, 2.0f},
                            {-0.10f * k, 0.048f, 0.125f, 0.062f, 2.0f},
                            {-0.20f * k, 0.000f, 0.085f, 0.060f, 2.0f}}};
    d.fuselage.massKg = 1.6f;

    WingDesign wing = surface("wing", {0.06f, -0.06f, 0.14f * k}, spanM, 0.30f, 0.17f, 0.02f);
    wing.thickness = 0.15f;
    wing.dihedralDeg = 0.5f;
    // A symmetric section gives no lift at zero angle, so this small tilt lets the wing carry
    // weight with the fuselage level.
    wing.incidenceDeg = 1.5f;
    wing.moving = {{"aileron", SurfaceAction::Aileron, 0.08f, 0.96f, 0.27f, 25.0f, 0.04f}};
    wing.massKg = 0.3f;
    WingDesign tail = surface("tailplane", {0.0f, 0.015f, -0.42f * k}, 0.25f, 0.15f, 0.10f, 0.02f);
    tail.centred = true;
    tail.thickness = 0.1f;
    tail.moving = {{"elevator", SurfaceAction::Elevator, 0.0f, 0.97f, 0.45f, 22.0f, 0.02f}};
    WingDesign fin = surface("fin", {0.0f, 0.035f, -0.44f * k}, 0.17f, 0.16f, 0.10f, 0.07f);
    fin.vertical = true;
    fin.moving = {{"rudder", SurfaceAction::Rudder, 0.0f, 0.97f, 0.58f, 30.0f, 0.02f}};
    // The order matters: extra330 reaches the wing as the first entry.
    d.wings = {wing, tail, fin};
    StrutDesign tailLeg;
    tailLeg.name = "tailLeg";
    tailLeg.tubes = {{{0.0f, -0.015f, -0.52f * k}, {0.0f, -0.045f, -0.56f * k}, 0.004f, 1.0f}};
    d.struts = {springGear(0.05f, -0.08f, 0.30f * k, 0.15f, -0.235f, 0.045f), tailLeg};
    // The main tyres reach down to y -0.28 and the tail wheel to -0.067. Over the 0.865 between
    // them at scale 1, the craft rests about 14 degrees nose up. The main wheel's height and
    // radius repeat those passed to springGear.
    d.wheels = {{"wheel", {0.155f, -0.235f, 0.30f * k}, 0.045f, 0.02f, true, "gearLeg", 0.04f},
                {"tailWheel", {0.0f, -0.05f, -0.565f * k}, 0.017f, 0.01f, false, "tailLeg", 0.01f}};
    // The hub lies 2 cm ahead of the nose at scale 1. A disc of 0.38 reaches down to y -0.19,
    // which leaves 9 cm above the ground when the fuselage is level.
    d.propeller = PropellerDesign{{0.0f, 0.0f, 0.49f * k}, 0.38f, 2, 0.038f, 7.0f, 0.034f, 0.08f, 0.06f};
    d.engine = EngineDesign{EngineKind::Piston,   {0.0f, 0.0f, 0.36f * k}, {0.07f, 0.09f, 0.14f}, 2.0f, 9000.0f,
                            {0.0f, -0.085f, 0.30f * k}, {0.0f, -0.3f, -1.0f}, 1.1f};
    d.tank = TankDesign{{0.0f, 0.0f, 0.18f * k}, {0.07f, 0.06f, 0.12f}, 0.25f};
    // The guns fire past the propeller: they lie about 0.206 from its axis, and the blades reach
    // 0.19. A larger propeller needs them further out.
    d.guns = {{{0.20f, -0.05f, 0.20f}}, {{-0.20f, -0.05f, 0.20f}}};
    d.mountPoints = {{0.30f, -0.08f, 0.08f}, {-0.30f, -0.08f, 0.08f}};
    d.viewPointM = {0.0f, 0.12f, 0.0f};
    d.flight.staticMargin = 0.2f;
    // A low wing carries the craft's weight near its own height.
    d.flight.centreOfGravityYM = -0.045f;
    d.paint.glass = rgb(0x30465A);
    d.paint.metal = rgb(0x9A9EA2);
    d.paint.tyre = rgb(0x1F1F1F);
    d.paint.blade = rgb(0x1C1C1C);
    d.paint.panelLinesZM = {0.36f * k, 0.22f * k, -0.30f * k};
    d.paint.weathering = 0.1f;
    return d;
}

}  // namespace

// Takes the shared airframe at its natural length and adds the figures and the paint. Upper and
// lower have the same colour, so no dividing height is needed.
AircraftDesign cap232() {
    AircraftDesign d = aerobat("Cap232", 0.70f, 1.0f);
    d.info = {"Cap 232", "Two-stroke glow engine, 30 cc", {70, 80, 95, 70, 60, 40}};
    d.intended = {{1.3f, 1.6f}, {1.0f, 1.25f}, {0.35f, 0.5f}};
    PaintScheme& p = d.paint;
    p.upper = rgb(0xF4F2EA);
    p.lower = rgb(0xF4F2EA);
    p.spinner = rgb(0x1F3A9B);
    p.bladeTip = rgb(0xF4F2EA);
    p.canopyFrame = rgb(0x1F3A9B);
    p.cowl = rgb(0x1F3A9B);
    p.cowlToZM = 0.36f;
    // Blue and red sweeps along the wings and the tail.
    p.bands = {{{1, 0, 0}, 0.30f, 0.42f, rgb(0x1F3A9B), true, {PartRole::Wing, PartRole::ControlSurface}, {}, true},
               {{1, 0, 0}, 0.42f, 0.50f, rgb(0xD8261E), true, {PartRole::Wing, PartRole::ControlSurface}, {}, true},
               {{0, 0, 1}, -0.50f, -0.40f, rgb(0xD8261E), false, {}, {"fin", "rudder"}},
               {{0, 0, 1}, -0.36f, -0.26f, rgb(0x1F3A9B), false, {PartRole::Fuselage}}};
    sideLetters(p.decals, "F-CAP", {0.07f, -0.01f, -0.12f}, 0.05f, rgb(0x1F3A9B));
    return d;
}

AircraftDesign extra330() {
    // At a scale of 1.08 the fuselage is 1.07 times 1.08, or about 1.16 long. The span is twice
    // 0.06 plus 0.74, or 1.60. Both fall inside the intended ranges.
    AircraftDesign d = aerobat("Extra330", 0.74f, 1.08f);
    d.info = {"Extra 330", "Two-stroke glow engine, 35 cc", {75, 85, 92, 65, 62, 40}};
    d.intended = {{1.4f, 1.7f}, {1.1f, 1.35f}, {0.35f, 0.5f}};
    // The swept, tapered wing of the type.
    d.wings[0].sweepM = 0.07f;
    d.wings[0].tipChordM = 0.15f;
    // Replaces the 2.0 that aerobat sets. The engine has to be there already, as it is reached
    // through a pointer-like member.
    d.engine->horsePower = 2.2f;
    PaintScheme& p = d.paint;
    p.upper = rgb(0xF4F2EA);
    p.lower = rgb(0xE8B21C);
    p.demarcationYM = -0.02f;
    p.spinner = rgb(0xD8261E);
    p.bladeTip = rgb(0xE8B21C);
    p.canopyFrame = rgb(0xD8261E);
    p.sunbursts = {{{0.45f, -0.04f, 0.02f}, 9, 0.04f, 0.40f, rgb(0xD8261E)}};
    // The fin and rudder lie between z -0.475 and about -0.645 at this scale, so the first band
    // covers them entirely.
    p.bands = {{{0, 0, 1}, -0.65f, -0.40f, rgb(0xD8261E), false, {}, {"fin", "rudder"}},
               {{0, 1, 0}, 0.02f, 0.045f, rgb(0x141414), false, {PartRole::Fuselage}}};
    sideLetters(p.decals, "D-EXTR", {0.07f, 0.0f, -0.18f}, 0.05f, rgb(0x141414), rgb(0xF4F2EA));
    return d;
}

// Built on its own and not from aerobat, though the tailplane and fin use the same surface helper.
// The wing on the cabin roof, the braces and the windscreen are fitted to one another by hand-set
// numbers.
AircraftDesign cessna() {
    AircraftDesign d;
    d.name = "Cessna";
    d.info = {"Cessna", "Four-stroke glow engine, 15 cc", {35, 35, 60, 20, 65, 30}};
    d.intended = {{1.5f, 1.8f}, {1.05f, 1.3f}, {0.4f, 0.55f}};
    d.fuselage.stations = {{0.46f, 0.030f, 0.020f, -0.030f, 2.0f},  {0.43f, 0.055f, 0.050f, -0.060f, 2.6f},
                           {0.34f, 0.070f, 0.075f, -0.080f, 3.2f},  {0.20f, 0.075f, 0.150f, -0.090f, 3.4f},
                           {0.02f, 0.075f, 0.170f, -0.090f, 3.4f},  {-0.15f, 0.065f, 0.150f, -0.070f, 3.2f},
                           {-0.35f, 0.040f, 0.085f, -0.030f, 3.0f}, {-0.55f, 0.020f, 0.050f, 0.000f, 2.8f},
                           {-0.62f, 0.005f, 0.040f, 0.010f, 2.0f}};
    d.fuselage.options = {24, 16};
    // The windscreen, the cabin windows and the rear window under the wing.
    ExtraShape screen;
    screen.kind = ExtraShape::Kind::Canopy;
    screen.surface = Surface::Glass;
    screen.stations = {{0.30f, 0.0f, 0.09f, 0.08f, 2.0f}, {0.24f, 0.066f, 0.145f, 0.08f, 3.0f},
                       {0.20f, 0.072f, 0.158f, 0.08f, 3.2f}};
    ExtraShape windows;
    windows.kind = ExtraShape::Kind::Box;
    windows.surface = Surface::Glass;
    windows.origin = {0.0f, 0.10f, 0.08f};
    // One box makes the windows on both sides. It is 0.154 wide in a cabin 0.150 wide, so about 2
    // mm of glass stands out at either side and the rest is hidden inside.
    windows.axis = {0.154f, 0.07f, 0.20f};
    d.fuselage.extras = {screen, windows};
    d.fuselage.massKg = 1.5f;

    WingDesign wing;
    wing.name = "wing";
    wing.rootM = {0.05f, 0.17f, 0.22f};
    wing.spanM = 0.80f;
    wing.rootChordM = 0.22f;
    wing.tipChordM = 0.17f;
    wing.sweepM = 0.0f;
    wing.dihedralDeg = 2.0f;
    wing.thickness = 0.13f;
    wing.camber = 0.03f;
    wing.incidenceDeg = 2.0f;
    wing.shape = PlanformShape::RoundedTip;
    // The flap ends at 0.5 of the half span and the aileron starts at 0.55, leaving 4 cm of fixed
    // wing between them.
    wing.moving = {{"aileron", SurfaceAction::Aileron, 0.55f, 0.95f, 0.25f, 18.0f, 0.02f},
                   {"flap", SurfaceAction::Flap, 0.05f, 0.5f, 0.25f, 35.0f, 0.02f}};
    wing.massKg = 0.28f;
    WingDesign tail = surface("tailplane", {0.0f, 0.045f, -0.47f}, 0.28f, 0.15f, 0.10f, 0.03f);
    tail.centred = true;
    tail.thickness = 0.09f;
    tail.moving = {{"elevator", SurfaceAction::Elevator, 0.0f, 0.96f, 0.42f, 22.0f, 0.02f}};
    WingDesign fin = surface("fin", {0.0f, 0.06f, -0.45f}, 0.17f, 0.18f, 0.09f, 0.11f);
    fin.vertical = true;
    fin.moving = {{"rudder", SurfaceAction::Rudder, 0.0f, 0.95f, 0.45f, 25.0f, 0.02f}};
    d.wings = {wing, tail, fin};

    StrutDesign brace;
    brace.name = "wingStrut";
    brace.mirror = true;
    // The brace runs from inside the cabin wall to the wing at x 0.42. There 2 degrees of dihedral
    // put the wing at about y 0.183, so the end at 0.175 is buried in its lower half. Changing the
    // wing's height or dihedral means moving this end.
    brace.tubes = {{{0.07f, -0.06f, 0.10f}, {0.42f, 0.175f, 0.14f}, 0.006f, 0.4f}};
    brace.massKg = 0.01f;
    StrutDesign main;
    main.name = "gearLeg";
    main.mirror = true;
    main.tubes = {{{0.06f, -0.085f, 0.02f}, {0.19f, -0.165f, 0.02f}, 0.008f, 0.35f}};
    main.massKg = 0.04f;
    StrutDesign nose;
    nose.name = "noseLeg";
    nose.tubes = {{{0.0f, -0.06f, 0.36f}, {0.0f, -0.165f, 0.38f}, 0.006f, 1.0f}};
    nose.massKg = 0.02f;
    d.struts = {brace, main, nose};
    // Main and nose tyres both reach down to y -0.215, so the trainer stands level. The
    // propeller's disc ends at -0.18, 3.5 cm above the ground.
    d.wheels = {{"wheel", {0.195f, -0.175f, 0.02f}, 0.04f, 0.018f, true, "gearLeg", 0.03f},
                {"noseWheel", {0.0f, -0.18f, 0.38f}, 0.035f, 0.016f, false, "noseLeg", 0.02f}};
    d.propeller = PropellerDesign{{0.0f, -0.005f, 0.475f}, 0.35f, 2, 0.032f, 7.0f, 0.028f, 0.05f, 0.04f};
    d.engine = EngineDesign{EngineKind::Piston,   {0.0f, 0.0f, 0.37f}, {0.07f, 0.08f, 0.12f}, 2.4f, 9500.0f,
                            {0.03f, -0.08f, 0.34f}, {0.0f, -0.4f, -1.0f}, 0.9f};
    d.tank = TankDesign{{0.0f, 0.06f, 0.16f}, {0.07f, 0.05f, 0.10f}, 0.2f};
    d.guns = {{{0.30f, 0.15f, 0.22f}}, {{-0.30f, 0.15f, 0.22f}}};
    d.mountPoints = {{0.30f, 0.14f, 0.10f}, {-0.30f, 0.14f, 0.10f}};
    d.viewPointM = {0.0f, 0.12f, 0.10f};

    PaintScheme& p = d.paint;
    p.upper = rgb(0xF6F6F2);
    p.lower = rgb(0xF6F6F2);
    p.spinner = rgb(0xF6F6F2);
    p.blade = rgb(0x2A2A2A);
    p.bladeTip = rgb(0xE8E8E8);
    p.glass = rgb(0x3A5268);
    p.canopyFrame = rgb(0xF6F6F2);
    p.metal = rgb(0x9A9EA2);
    p.tyre = rgb(0x1F1F1F);
    // The red and blue side stripes meet at y -0.015. The wing band ends at x 0.85, the wing's
    // tip. The tail band starts at 0.18, a height the wing also reaches, and is therefore tied to
    // the fin and rudder by name.
    p.bands = {{{0, 1, 0}, -0.04f, -0.015f, rgb(0xB01E2A), false, {PartRole::Fuselage}},
               {{0, 1, 0}, -0.015f, -0.003f, rgb(0x1F3A6B), false, {PartRole::Fuselage}},
               {{1, 0, 0}, 0.70f, 0.85f, rgb(0xB01E2A), true, {PartRole::Wing, PartRole::ControlSurface}},
               {{0, 1, 0}, 0.18f, 0.25f, rgb(0xB01E2A), false, {}, {"fin", "rudder"}}};
    sideLetters(p.decals, "N172", {0.07f, 0.02f, -0.28f}, 0.045f, rgb(0x1F3A6B));
    p.panelLinesZM = {0.34f, 0.26f, -0.16f, -0.36f};
    p.weathering = 0.15f;
    return d;
}

}  // namespace aircraftgen::designs
