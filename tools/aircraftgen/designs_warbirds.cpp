// The warbirds: an elliptical-winged interceptor, a slim angular fighter on a narrow
// track with a braced tailplane, and a stubby radial-engined carrier fighter with a mid
// wing.

#include "tools/aircraftgen/designs.h"

namespace aircraftgen::designs {
namespace {

using d3dx::Vector3;
using picgen::rgb;

// The length goes into axis.z, so the stack lies along the fuselage, with the other two sizes
// fixed at 0.012. It is mirrored, so callers give the right-hand position alone, with a positive
// x.
ExtraShape exhaustStack(Vector3 at, float lengthM) {
    ExtraShape e;
    e.kind = ExtraShape::Kind::Box;
    e.surface = Surface::Metal;
    e.mirror = true;
    e.origin = at;
    e.axis = {0.012f, 0.012f, lengthM};
    return e;
}

}  // namespace

// Doubles as the base that named() in designs_stub.cpp copies, so a change here also reaches the
// designs made that way. Positions are in metres, with z growing towards the nose, y upwards and x
// to the right.
AircraftDesign spitfire() {
    AircraftDesign d;
    d.name = "SpitfireVIII";
    d.info = {"Spitfire VIII", "Four-stroke glow engine, 26 cc", {82, 74, 90, 45, 62, 70}};
    // The wing below starts 0.055 m off the centre line and runs 0.74 m outward, so the craft
    // measures about 2 x 0.795 = 1.59 m across, inside the first range. Check that again after a
    // change to rootM.x or spanM.
    d.intended = {{1.5f, 1.7f}, {1.4f, 1.6f}, {0.35f, 0.55f}};
    d.fuselage.stations = {{0.555f, 0.040f, 0.035f, -0.045f, 2.2f}, {0.50f, 0.050f, 0.050f, -0.062f, 2.4f},
                           {0.38f, 0.058f, 0.066f, -0.080f, 2.6f},  {0.20f, 0.062f, 0.075f, -0.090f, 2.6f},
                           {0.05f, 0.062f, 0.080f, -0.092f, 2.5f},  {-0.10f, 0.058f, 0.078f, -0.088f, 2.4f},
                           {-0.30f, 0.048f, 0.064f, -0.072f, 2.3f}, {-0.50f, 0.035f, 0.050f, -0.052f, 2.2f},
                           {-0.68f, 0.022f, 0.040f, -0.032f, 2.2f}, {-0.80f, 0.010f, 0.034f, -0.012f, 2.0f},
                           {-0.84f, 0.002f, 0.030f, 0.000f, 2.0f}};
    d.fuselage.options = {24, 16};
    // The second number is zero in the first and last rows, so the canopy tapers away at both
    // ends. Its z range, 0.11 to -0.25, has to hold the frames in canopyFramesZM and the view
    // point.
    d.fuselage.canopies = {{{0.11f, 0.000f, 0.078f, 0.074f, 2.0f}, {0.06f, 0.032f, 0.118f, 0.066f, 2.0f},
                            {-0.02f, 0.038f, 0.130f, 0.066f, 2.0f}, {-0.12f, 0.034f, 0.120f, 0.064f, 2.0f},
                            {-0.20f, 0.018f, 0.092f, 0.062f, 2.0f}, {-0.25f, 0.000f, 0.070f, 0.066f, 2.0f}}};
    // The stack, the engine's exhaust point and the exhaust stain are three separate entries. They
    // sit at z 0.43, 0.42 and 0.37 on almost the same x and y, so move them together, or smoke and
    // soot will start away from the metal.
    d.fuselage.extras = {exhaustStack({0.057f, 0.030f, 0.43f}, 0.12f)};
    d.fuselage.massKg = 2.2f;

    WingDesign wing;
    wing.name = "wing";
    wing.rootM = {0.055f, -0.055f, 0.17f};
    wing.spanM = 0.74f;
    wing.rootChordM = 0.30f;
    wing.tipChordM = 0.05f;
    wing.dihedralDeg = 6.0f;
    wing.thickness = 0.13f;
    wing.camber = 0.02f;
    wing.shape = PlanformShape::Elliptic;
    // The third and fourth numbers bound each surface as fractions of the panel's span. On 0.74 m
    // the flap takes 0.044 to 0.311 m and the aileron 0.407 to 0.681 m, which leaves fixed wing
    // between them.
    wing.moving = {{"aileron", SurfaceAction::Aileron, 0.55f, 0.92f, 0.24f, 18.0f, 0.03f},
                   {"flap", SurfaceAction::Flap, 0.06f, 0.42f, 0.2f, 40.0f, 0.03f}};
    wing.massKg = 0.35f;
    wing.spanSections = 9;
    WingDesign tail;
    tail.name = "tailplane";
    tail.rootM = {0.0f, 0.015f, -0.62f};
    tail.spanM = 0.23f;
    tail.rootChordM = 0.14f;
    tail.tipChordM = 0.04f;
    tail.thickness = 0.09f;
    tail.shape = PlanformShape::Elliptic;
    tail.centred = true;
    tail.moving = {{"elevator", SurfaceAction::Elevator, 0.0f, 0.95f, 0.42f, 20.0f, 0.02f}};
    tail.massKg = 0.06f;
    WingDesign fin;
    fin.name = "fin";
    fin.rootM = {0.0f, 0.035f, -0.63f};
    fin.spanM = 0.16f;
    fin.rootChordM = 0.17f;
    fin.tipChordM = 0.05f;
    fin.thickness = 0.09f;
    fin.shape = PlanformShape::Elliptic;
    fin.vertical = true;
    fin.moving = {{"rudder", SurfaceAction::Rudder, 0.0f, 0.95f, 0.45f, 25.0f, 0.02f}};
    fin.massKg = 0.04f;
    d.wings = {wing, tail, fin};

    // The tube's upper end and the first point of RetractDesign are the same, (0.13, -0.07, 0.16),
    // so the leg swings about its own top. The axis along z makes it swing sideways, through 88
    // degrees. If one point moves without the other, the leg pulls away from the wing as it folds.
    StrutDesign leg;
    leg.name = "gearLeg";
    leg.tubes = {{{0.13f, -0.07f, 0.16f}, {0.165f, -0.19f, 0.172f}, 0.007f, 1.0f}};
    leg.mirror = true;
    // The link is by name, so this string must equal wing.name, and the names given for the wheels
    // below must equal those of the struts. Renaming one end alone breaks the link.
    leg.parent = "wing";
    leg.retract = RetractDesign{{0.13f, -0.07f, 0.16f}, {0.0f, 0.0f, 1.0f}, 88.0f};
    leg.massKg = 0.05f;
    StrutDesign tailLeg;
    tailLeg.name = "tailLeg";
    tailLeg.tubes = {{{0.0f, -0.02f, -0.73f}, {0.0f, -0.045f, -0.76f}, 0.004f, 1.0f}};
    d.struts = {leg, tailLeg};
    // The main wheels reach down to -0.20 - 0.045 = -0.245 and the tail wheel to -0.05 - 0.016 =
    // -0.066, so the craft stands nose up. With the fuselage level the tips of the 0.40 m
    // propeller reach y = -0.20, which leaves 0.045 m above the ground.
    d.wheels = {{"wheel", {0.175f, -0.20f, 0.175f}, 0.045f, 0.018f, true, "gearLeg", 0.05f},
                {"tailWheel", {0.0f, -0.05f, -0.765f}, 0.016f, 0.009f, false, "tailLeg", 0.01f}};
    d.propeller = PropellerDesign{{0.0f, 0.0f, 0.56f}, 0.40f, 4, 0.034f, 8.0f, 0.042f, 0.10f, 0.08f};
    d.engine = EngineDesign{EngineKind::Piston,   {0.0f, -0.005f, 0.40f}, {0.07f, 0.09f, 0.14f}, 2.4f, 9500.0f,
                            {0.06f, 0.03f, 0.42f}, {0.0f, 0.0f, -1.0f},    1.3f};
    d.tank = TankDesign{{0.0f, 0.01f, 0.22f}, {0.07f, 0.06f, 0.12f}, 0.3f};
    // Guns and mount points are written out for both sides, with x negated. A change to one side
    // needs the same change on the other.
    d.guns = {{{0.30f, -0.03f, 0.17f}}, {{-0.30f, -0.03f, 0.17f}}, {{0.36f, -0.025f, 0.16f}}, {{-0.36f, -0.025f, 0.16f}}};
    d.mountPoints = {{0.22f, -0.085f, 0.05f}, {-0.22f, -0.085f, 0.05f}, {0.42f, -0.07f, 0.04f}, {-0.42f, -0.07f, 0.04f}};
    d.viewPointM = {0.0f, 0.11f, -0.04f};

    // A reference, so that what is set below lands in the design that is returned; a copy would be
    // lost.
    PaintScheme& p = d.paint;
    p.upper = rgb(0x4B5536);
    p.lower = rgb(0xA9ADAF);
    p.demarcationYM = -0.035f;
    p.camouflage = Camouflage::Blotches;
    p.camouflageColours = {rgb(0x72767A)};
    p.camouflageScaleM = 0.35f;
    p.seed = 11;
    p.spinner = rgb(0xC3C6AE);
    p.blade = rgb(0x1C1C1C);
    p.bladeTip = rgb(0xE2B424);
    p.glass = rgb(0x33495C);
    p.canopyFrame = rgb(0x4B5536);
    p.canopyFramesZM = {0.06f, -0.03f, -0.13f};
    p.metal = rgb(0x7E8286);
    p.tyre = rgb(0x1F1F1F);
    // Each band runs between two z values and is limited by role or by part name. The three on the
    // fin share their edges, -0.665 and -0.68, and so form one unbroken flash from -0.64 to
    // -0.705.
    p.bands = {{{0, 0, 1}, -0.60f, -0.56f, rgb(0xC3C6AE), false, {PartRole::Fuselage}},
               {{0, 0, 1}, -0.665f, -0.64f, rgb(0xA8282C), false, {}, {"fin"}},
               {{0, 0, 1}, -0.68f, -0.665f, rgb(0xE8DFC0), false, {}, {"fin"}},
               {{0, 0, 1}, -0.705f, -0.68f, rgb(0x1F3A6B), false, {}, {"fin"}}};
    wingInsignia(p.decals, westernInsignia(), {0.48f, -0.01f, 0.07f}, 0.13f);
    Decal side;
    side.facing = Facing::Right;
    side.centreM = {0.05f, 0.0f, -0.38f};
    side.sizeM = 0.1f;
    side.insignia = westernInsignia();
    pairedDecals(p.decals, side);
    sideLetters(p.decals, "QK", {0.05f, 0.0f, -0.22f}, 0.06f, rgb(0xC3C6AE));
    p.panelLinesZM = {0.50f, 0.38f, 0.22f, 0.10f, -0.26f, -0.46f, -0.62f};
    p.weathering = 0.4f;
    p.exhaustStainsM = {{0.06f, 0.03f, 0.37f}};
    return d;
}

AircraftDesign me109() {
    AircraftDesign d;
    d.name = "Me109";
    d.info = {"Me 109", "Four-stroke glow engine, 26 cc", {80, 78, 78, 60, 55, 72}};
    d.intended = {{1.3f, 1.5f}, {1.25f, 1.45f}, {0.35f, 0.55f}};
    d.fuselage.stations = {{0.60f, 0.030f, 0.030f, -0.030f, 2.0f},  {0.56f, 0.048f, 0.050f, -0.055f, 2.2f},
                           {0.44f, 0.055f, 0.062f, -0.082f, 2.6f},  {0.26f, 0.056f, 0.068f, -0.090f, 2.8f},
                           {0.08f, 0.055f, 0.072f, -0.088f, 2.8f},  {-0.10f, 0.050f, 0.070f, -0.080f, 2.8f},
                           {-0.30f, 0.040f, 0.060f, -0.062f, 2.7f}, {-0.50f, 0.028f, 0.048f, -0.042f, 2.5f},
                           {-0.66f, 0.015f, 0.040f, -0.022f, 2.3f}, {-0.72f, 0.003f, 0.034f, -0.006f, 2.0f}};
    d.fuselage.options = {24, 16};
    d.fuselage.canopies = {{{0.16f, 0.000f, 0.070f, 0.066f, 2.0f}, {0.11f, 0.036f, 0.112f, 0.060f, 3.2f},
                            {0.00f, 0.040f, 0.122f, 0.060f, 3.4f}, {-0.10f, 0.036f, 0.112f, 0.060f, 3.2f},
                            {-0.16f, 0.000f, 0.078f, 0.062f, 2.0f}}};
    // The intake doesn't set mirror and so stays on the right side, at x = 0.06, while the cooler
    // and the exhaust stack are mirrored and appear on both sides.
    ExtraShape intake;
    intake.kind = ExtraShape::Kind::Box;
    intake.surface = Surface::Dark;
    intake.origin = {0.06f, 0.02f, 0.44f};
    intake.axis = {0.03f, 0.03f, 0.08f};
    ExtraShape cooler;
    cooler.kind = ExtraShape::Kind::Box;
    cooler.mirror = true;
    cooler.origin = {0.20f, -0.085f, 0.02f};
    cooler.axis = {0.09f, 0.025f, 0.10f};
    d.fuselage.extras = {intake, cooler, exhaustStack({0.056f, 0.02f, 0.46f}, 0.10f)};
    d.fuselage.massKg = 2.0f;

    WingDesign wing;
    wing.name = "wing";
    wing.rootM = {0.05f, -0.07f, 0.20f};
    wing.spanM = 0.66f;
    wing.rootChordM = 0.27f;
    wing.tipChordM = 0.13f;
    wing.sweepM = 0.03f;
    wing.dihedralDeg = 6.0f;
    wing.thickness = 0.13f;
    wing.camber = 0.02f;
    wing.shape = PlanformShape::RoundedTip;
    // On the 0.66 m panel the flap ends at 0.52 x 0.66 = 0.343 m and the aileron starts at 0.55 x
    // 0.66 = 0.363 m. That gap is just 20 mm, so there is little room to widen either one before
    // they overlap.
    wing.moving = {{"aileron", SurfaceAction::Aileron, 0.55f, 0.93f, 0.25f, 18.0f, 0.03f},
                   {"flap", SurfaceAction::Flap, 0.08f, 0.52f, 0.22f, 40.0f, 0.03f}};
    wing.massKg = 0.33f;
    WingDesign tail;
    tail.name = "tailplane";
    tail.rootM = {0.0f, 0.06f, -0.56f};
    tail.spanM = 0.22f;
    tail.rootChordM = 0.13f;
    tail.tipChordM = 0.07f;
    tail.thickness = 0.09f;
    tail.shape = PlanformShape::RoundedTip;
    tail.centred = true;
    // Set down against the wing, so that the craft flies level with the stick centred.
    tail.incidenceDeg = -2.0f;
    tail.moving = {{"elevator", SurfaceAction::Elevator, 0.0f, 0.95f, 0.4f, 20.0f, 0.02f}};
    tail.massKg = 0.06f;
    WingDesign fin;
    fin.name = "fin";
    fin.rootM = {0.0f, 0.035f, -0.55f};
    fin.spanM = 0.15f;
    fin.rootChordM = 0.17f;
    fin.tipChordM = 0.08f;
    fin.sweepM = 0.06f;
    fin.thickness = 0.09f;
    fin.shape = PlanformShape::RoundedTip;
    fin.vertical = true;
    fin.moving = {{"rudder", SurfaceAction::Rudder, 0.0f, 0.95f, 0.45f, 25.0f, 0.02f}};
    fin.massKg = 0.04f;
    d.wings = {wing, tail, fin};

    // The narrow-track legs hang from the fuselage, splayed outward, and fold out into the
    // wing.
    StrutDesign leg;
    leg.name = "gearLeg";
    leg.tubes = {{{0.06f, -0.09f, 0.17f}, {0.135f, -0.235f, 0.19f}, 0.007f, 1.0f}};
    leg.mirror = true;
    leg.retract = RetractDesign{{0.06f, -0.09f, 0.17f}, {0.0f, 0.0f, 1.0f}, 85.0f};
    leg.massKg = 0.05f;
    StrutDesign tailLeg;
    tailLeg.name = "tailLeg";
    tailLeg.tubes = {{{0.0f, -0.02f, -0.62f}, {0.0f, -0.05f, -0.65f}, 0.004f, 1.0f}};
    // The brace's outer end, at y = 0.06, is at the height of tail.rootM. Raising or lowering the
    // tailplane means moving that end too, or the brace will stop short of the surface or pass
    // through it.
    StrutDesign braces;
    braces.name = "tailBrace";
    braces.mirror = true;
    braces.tubes = {{{0.02f, -0.01f, -0.52f}, {0.10f, 0.06f, -0.53f}, 0.003f, 0.4f}};
    braces.massKg = 0.005f;
    d.struts = {leg, tailLeg, braces};
    d.wheels = {{"wheel", {0.145f, -0.245f, 0.195f}, 0.042f, 0.016f, true, "gearLeg", 0.05f},
                {"tailWheel", {0.0f, -0.055f, -0.655f}, 0.015f, 0.008f, false, "tailLeg", 0.01f}};
    d.propeller = PropellerDesign{{0.0f, 0.0f, 0.61f}, 0.38f, 3, 0.034f, 8.0f, 0.04f, 0.09f, 0.07f};
    d.engine = EngineDesign{EngineKind::Piston,   {0.0f, -0.01f, 0.44f}, {0.07f, 0.09f, 0.14f}, 2.4f, 9500.0f,
                            {0.06f, 0.02f, 0.46f}, {0.0f, 0.0f, -1.0f},    1.3f};
    d.tank = TankDesign{{0.0f, -0.01f, -0.12f}, {0.07f, 0.06f, 0.12f}, 0.3f};
    d.guns = {{{0.03f, 0.06f, 0.50f}}, {{-0.03f, 0.06f, 0.50f}}, {{0.0f, 0.0f, 0.64f}}};
    d.mountPoints = {{0.0f, -0.10f, 0.05f}, {0.26f, -0.09f, 0.08f}, {-0.26f, -0.09f, 0.08f}};
    d.viewPointM = {0.0f, 0.11f, 0.0f};
    // centreOfGravity() takes the height from the tuning and doesn't work it out, so it is chosen
    // by hand: 0.04 m below the axis the fuselage is drawn around.
    d.flight.centreOfGravityYM = -0.04f;

    PaintScheme& p = d.paint;
    p.upper = rgb(0x5E6650);
    p.lower = rgb(0x9CB4C4);
    p.demarcationYM = 0.05f;
    p.blendM = 0.02f;
    p.camouflage = Camouflage::Mottle;
    p.camouflageColours = {rgb(0x3E4A36), rgb(0x6E7466)};
    p.camouflageScaleM = 0.05f;
    p.seed = 31;
    // The cowl colour reaches from the nose at z = 0.60 back to 0.50, where the first of the panel
    // lines lies, so the paint ends on a seam.
    p.cowl = rgb(0xE8C428);
    p.cowlToZM = 0.50f;
    p.spinner = rgb(0x2A3A2A);
    p.blade = rgb(0x2A2A26);
    p.bladeTip = rgb(0x2A2A26);
    p.glass = rgb(0x33495C);
    p.canopyFrame = rgb(0x4A5240);
    p.canopyFramesZM = {0.11f, 0.04f, -0.05f, -0.12f};
    p.metal = rgb(0x7E8286);
    p.tyre = rgb(0x1F1F1F);
    // The second band is tied to the part named in fin.moving and leaves the fixed fin in its own
    // colours; the name must stay the same in both places.
    p.bands = {{{0, 0, 1}, -0.52f, -0.46f, rgb(0xE8C428), false, {PartRole::Fuselage}},
               {{0, 0, 1}, -0.70f, -0.56f, rgb(0xE8C428), false, {}, {"rudder"}}};
    wingInsignia(p.decals, easternInsignia(), {0.48f, -0.02f, 0.10f}, 0.12f);
    Decal side;
    side.facing = Facing::Right;
    side.centreM = {0.05f, 0.0f, -0.30f};
    side.sizeM = 0.09f;
    side.insignia = easternInsignia();
    pairedDecals(p.decals, side);
    sideLetters(p.decals, "7", {0.05f, 0.0f, -0.14f}, 0.07f, rgb(0xE8C428), rgb(0x141414));
    p.panelLinesZM = {0.50f, 0.36f, 0.18f, -0.18f, -0.40f, -0.56f};
    p.weathering = 0.45f;
    p.exhaustStainsM = {{0.06f, 0.02f, 0.40f}};
    return d;
}

AircraftDesign wildcat() {
    AircraftDesign d;
    d.name = "Wildcat";
    d.info = {"Wildcat", "Radial glow engine, 32 cc", {62, 70, 72, 50, 58, 85}};
    d.intended = {{1.4f, 1.6f}, {1.0f, 1.2f}, {0.38f, 0.55f}};
    // The nose is nearly round to suit the radial engine: at z = 0.40 the second to fourth numbers
    // are 0.100, 0.102 and -0.105. Further back the body is deeper than it is wide, with 0.090,
    // 0.112 and -0.118 at z = 0.10.
    d.fuselage.stations = {{0.49f, 0.085f, 0.090f, -0.090f, 2.0f},  {0.47f, 0.098f, 0.100f, -0.100f, 2.0f},
                           {0.40f, 0.100f, 0.102f, -0.105f, 2.0f},  {0.28f, 0.098f, 0.110f, -0.118f, 2.2f},
                           {0.10f, 0.090f, 0.112f, -0.118f, 2.4f},  {-0.08f, 0.075f, 0.100f, -0.100f, 2.4f},
                           {-0.28f, 0.052f, 0.078f, -0.068f, 2.3f}, {-0.44f, 0.030f, 0.058f, -0.038f, 2.2f},
                           {-0.52f, 0.004f, 0.050f, -0.012f, 2.0f}};
    d.fuselage.options = {24, 18};
    d.fuselage.canopies = {{{0.14f, 0.000f, 0.110f, 0.100f, 2.0f}, {0.08f, 0.040f, 0.150f, 0.095f, 3.0f},
                            {-0.04f, 0.044f, 0.158f, 0.090f, 3.0f}, {-0.14f, 0.030f, 0.135f, 0.085f, 2.6f},
                            {-0.22f, 0.000f, 0.100f, 0.080f, 2.0f}}};
    // The radial engine's cylinders behind the cowl opening.
    ExtraShape face;
    face.kind = ExtraShape::Kind::Lathe;
    face.surface = Surface::Dark;
    face.origin = {0.0f, 0.0f, 0.486f};
    face.axis = {0.0f, 0.0f, 1.0f};
    // The profile pairs a distance along the axis with a radius. It goes from the centre out to
    // 0.084 and back, a closed disc 4 mm thick that just fits inside the 0.085 of the first
    // fuselage station.
    face.profile = {{0.0f, 0.0f}, {0.0f, 0.084f}, {0.004f, 0.084f}, {0.004f, 0.0f}};
    face.segments = 18;
    ExtraShape crankcase;
    crankcase.kind = ExtraShape::Kind::Lathe;
    crankcase.surface = Surface::Metal;
    // The crankcase starts on the front face of the disc, 0.486 + 0.004 = 0.49. Its profile ends
    // 0.02 further on, at z = 0.51, which is 0.01 short of the propeller at 0.52.
    crankcase.origin = {0.0f, 0.0f, 0.49f};
    crankcase.axis = {0.0f, 0.0f, 1.0f};
    crankcase.profile = {{0.0f, 0.0f}, {0.0f, 0.05f}, {0.012f, 0.045f}, {0.02f, 0.0f}};
    d.fuselage.extras = {face, crankcase};
    d.fuselage.massKg = 2.2f;

    WingDesign wing;
    wing.name = "wing";
    wing.rootM = {0.08f, -0.03f, 0.20f};
    wing.spanM = 0.68f;
    wing.rootChordM = 0.30f;
    wing.tipChordM = 0.16f;
    wing.dihedralDeg = 5.0f;
    wing.thickness = 0.15f;
    wing.camber = 0.02f;
    wing.incidenceDeg = 1.0f;
    wing.shape = PlanformShape::RoundedTip;
    wing.moving = {{"aileron", SurfaceAction::Aileron, 0.55f, 0.93f, 0.25f, 18.0f, 0.03f},
                   {"flap", SurfaceAction::Flap, 0.06f, 0.5f, 0.2f, 40.0f, 0.03f}};
    wing.massKg = 0.36f;
    WingDesign tail;
    tail.name = "tailplane";
    tail.rootM = {0.0f, 0.03f, -0.38f};
    tail.spanM = 0.25f;
    tail.rootChordM = 0.15f;
    tail.tipChordM = 0.08f;
    tail.thickness = 0.09f;
    tail.shape = PlanformShape::RoundedTip;
    tail.centred = true;
    tail.moving = {{"elevator", SurfaceAction::Elevator, 0.0f, 0.95f, 0.4f, 22.0f, 0.02f}};
    tail.massKg = 0.06f;
    WingDesign fin;
    fin.name = "fin";
    fin.rootM = {0.0f, 0.05f, -0.36f};
    fin.spanM = 0.17f;
    fin.rootChordM = 0.18f;
    fin.tipChordM = 0.08f;
    fin.sweepM = 0.07f;
    fin.thickness = 0.09f;
    fin.shape = PlanformShape::RoundedTip;
    fin.vertical = true;
    fin.moving = {{"rudder", SurfaceAction::Rudder, 0.0f, 0.95f, 0.5f, 25.0f, 0.02f}};
    fin.massKg = 0.04f;
    d.wings = {wing, tail, fin};

    // Short legs from the fuselage's belly, folding up into its sides.
    StrutDesign leg;
    leg.name = "gearLeg";
    leg.tubes = {{{0.06f, -0.10f, 0.28f}, {0.13f, -0.245f, 0.27f}, 0.008f, 1.0f}};
    leg.mirror = true;
    leg.retract = RetractDesign{{0.06f, -0.10f, 0.28f}, {0.0f, 0.0f, 1.0f}, 80.0f};
    leg.massKg = 0.05f;
    StrutDesign tailLeg;
    tailLeg.name = "tailLeg";
    tailLeg.tubes = {{{0.0f, -0.03f, -0.46f}, {0.0f, -0.065f, -0.49f}, 0.004f, 1.0f}};
    d.struts = {leg, tailLeg};
    d.wheels = {{"wheel", {0.14f, -0.255f, 0.27f}, 0.044f, 0.018f, true, "gearLeg", 0.05f},
                {"tailWheel", {0.0f, -0.07f, -0.495f}, 0.016f, 0.009f, false, "tailLeg", 0.01f}};
    d.propeller = PropellerDesign{{0.0f, 0.0f, 0.52f}, 0.40f, 3, 0.036f, 8.0f, 0.045f, 0.06f, 0.08f};
    // The exhaust leaves low on the side, at y = -0.08, and points outward and down as well as
    // back. The stain in the paint starts 0.02 m further aft and should follow if this point
    // moves.
    d.engine = EngineDesign{EngineKind::Piston,   {0.0f, 0.0f, 0.40f}, {0.09f, 0.09f, 0.10f}, 2.6f, 9000.0f,
                            {0.07f, -0.08f, 0.36f}, {0.3f, -0.5f, -1.0f},  1.4f};
    d.tank = TankDesign{{0.0f, 0.0f, 0.16f}, {0.07f, 0.06f, 0.12f}, 0.3f};
    d.guns = {{{0.34f, -0.03f, 0.20f}}, {{-0.34f, -0.03f, 0.20f}}, {{0.40f, -0.025f, 0.19f}},
              {{-0.40f, -0.025f, 0.19f}}};
    d.mountPoints = {{0.22f, -0.08f, 0.06f}, {-0.22f, -0.08f, 0.06f}};
    d.viewPointM = {0.0f, 0.14f, -0.02f};

    PaintScheme& p = d.paint;
    p.upper = rgb(0x55687A);
    p.lower = rgb(0xC8CCCA);
    p.demarcationYM = -0.02f;
    p.blendM = 0.02f;
    p.spinner = rgb(0x55687A);
    p.blade = rgb(0x1C1C1C);
    p.bladeTip = rgb(0xE2B424);
    p.glass = rgb(0x33495C);
    p.canopyFrame = rgb(0x55687A);
    p.canopyFramesZM = {0.08f, 0.0f, -0.08f};
    p.metal = rgb(0x7E8286);
    p.tyre = rgb(0x1F1F1F);
    // The white ring ends at z = 0.49, the first fuselage station, so it covers the front 0.05 m
    // of the cowl.
    p.bands = {{{0, 0, 1}, 0.44f, 0.49f, rgb(0xF2F2EC), false, {PartRole::Fuselage}}};
    wingInsignia(p.decals, navalInsignia(), {0.50f, 0.0f, 0.07f}, 0.13f);
    Decal side;
    side.facing = Facing::Right;
    side.centreM = {0.06f, 0.0f, -0.22f};
    side.sizeM = 0.10f;
    side.insignia = navalInsignia();
    pairedDecals(p.decals, side);
    sideLetters(p.decals, "F-12", {0.08f, 0.02f, 0.02f}, 0.045f, rgb(0xF2F2EC));
    p.panelLinesZM = {0.40f, 0.30f, 0.16f, -0.20f, -0.34f};
    p.weathering = 0.5f;
    p.exhaustStainsM = {{0.08f, -0.06f, 0.34f}};
    return d;
}

}  // namespace aircraftgen::designs
