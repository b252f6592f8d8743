// The helicopter, a small turbine-powered two-blader with a flybar, skids and a tail
// rotor on a slim boom; and the glider, a slender pod-and-boom sailplane with a long,
// thin tapered wing and a T-tail.

#include "tools/aircraftgen/designs.h"

namespace aircraftgen::designs {
namespace {

using d3dx::Vector3;
using picgen::rgb;

}  // namespace

// Lift and control come from the two rotors, so neither the fin nor the stabiliser has a moving
// surface, and the skids take the place of wheels. The fuselage stations carry the pod and the
// slim boom in one skin, drawing in sharply between z -0.08 and -0.30.
AircraftDesign hornet() {
    AircraftDesign d;
    d.name = "Hornet";
    d.info = {"Hornet", "Turbine, 1.6 hp, flybar rotor", {45, 60, 55, 85, 30, 35}};
    d.category = kCategoryRotorcraft;
    d.craftKind = kCraftKindRotor;
    d.intended = {{1.2f, 1.4f}, {1.1f, 1.4f}, {0.3f, 0.5f}};
    d.fuselage.stations = {{0.36f, 0.010f, 0.02f, -0.02f, 2.0f},   {0.32f, 0.060f, 0.08f, -0.08f, 2.2f},
                           {0.22f, 0.090f, 0.12f, -0.12f, 2.4f},   {0.08f, 0.095f, 0.14f, -0.13f, 2.6f},
                           {-0.08f, 0.085f, 0.13f, -0.11f, 2.6f},  {-0.20f, 0.050f, 0.09f, -0.04f, 2.4f},
                           {-0.30f, 0.025f, 0.06f, 0.01f, 2.0f},   {-0.60f, 0.018f, 0.05f, 0.015f, 2.0f},
                           {-0.86f, 0.014f, 0.045f, 0.015f, 2.0f}, {-0.90f, 0.004f, 0.035f, 0.025f, 2.0f}};
    d.fuselage.options = {24, 16};
    d.fuselage.canopies = {{{0.35f, 0.000f, 0.02f, 0.00f, 2.0f},
                            {0.30f, 0.055f, 0.09f, 0.00f, 2.0f},
                            {0.20f, 0.085f, 0.13f, 0.00f, 2.0f},
                            {0.10f, 0.080f, 0.145f, 0.02f, 2.0f},
                            {0.04f, 0.000f, 0.14f, 0.06f, 2.0f}}};
    // The mast and the engine's exhaust.
    ExtraShape mast;
    mast.kind = ExtraShape::Kind::Tube;
    mast.surface = Surface::Metal;
    mast.origin = {0.0f, 0.12f, 0.0f};
    // For a tube the axis is the full vector from its origin to its other end. The mast therefore
    // ends at y 0.12 plus 0.21, or 0.33, just under the rotor hub at 0.34; raising the hub means
    // lengthening the mast.
    mast.axis = {0.0f, 0.21f, 0.0f};
    mast.radiusM = 0.012f;
    ExtraShape exhaust;
    exhaust.kind = ExtraShape::Kind::Tube;
    exhaust.surface = Surface::Metal;
    exhaust.origin = {0.0f, 0.09f, -0.14f};
    exhaust.axis = {0.0f, 0.10f, -0.26f};
    exhaust.radiusM = 0.022f;
    // A second radius makes the tube taper, here from 0.022 at the engine to 0.018 at the open
    // end.
    exhaust.radiusToM = 0.018f;
    d.fuselage.extras = {mast, exhaust};
    d.fuselage.massKg = 2.2f;

    WingDesign fin;
    fin.name = "fin";
    fin.rootM = {0.0f, 0.04f, -0.78f};
    fin.spanM = 0.13f;
    fin.rootChordM = 0.10f;
    fin.tipChordM = 0.06f;
    fin.sweepM = 0.05f;
    fin.thickness = 0.1f;
    fin.vertical = true;
    fin.massKg = 0.02f;
    WingDesign stabiliser;
    stabiliser.name = "stabiliser";
    stabiliser.rootM = {0.0f, 0.03f, -0.62f};
    stabiliser.spanM = 0.11f;
    stabiliser.rootChordM = 0.07f;
    stabiliser.tipChordM = 0.05f;
    stabiliser.thickness = 0.1f;
    stabiliser.centred = true;
    stabiliser.massKg = 0.02f;
    d.wings = {fin, stabiliser};

    StrutDesign skids;
    skids.name = "skid";
    skids.role = PartRole::Skid;
    skids.mirror = true;
    // The tubes are, in order, the runner, its upturned front tip and two legs reaching up into
    // the belly. All lie at positive x, and the mirror flag supplies the other side. The runner
    // and the tip share an end point, so moving one without the other breaks the skid.
    skids.tubes = {{{0.13f, -0.21f, -0.22f}, {0.13f, -0.21f, 0.20f}, 0.008f, 1.0f},
                   {{0.13f, -0.21f, 0.20f}, {0.13f, -0.19f, 0.25f}, 0.008f, 1.0f},
                   {{0.05f, -0.10f, 0.10f}, {0.13f, -0.21f, 0.10f}, 0.006f, 1.0f},
                   {{0.05f, -0.10f, -0.10f}, {0.13f, -0.21f, -0.12f}, 0.006f, 1.0f}};
    skids.massKg = 0.08f;
    d.struts = {skids};
    d.engine = EngineDesign{EngineKind::Turbine, {0.0f, 0.06f, -0.06f}, {0.06f, 0.07f, 0.16f}, 8.0f, 1600.0f,
                            {0.0f, 0.14f, -0.36f},  {0.0f, 0.3f, -1.0f},    0.6f};
    // The main disc, 1.34 across, reaches back to z -0.67. The tail rotor, 0.24 across and centred
    // at z -0.87, reaches forward to -0.75, which leaves 8 cm between them. A larger disc or a
    // shorter boom eats into that gap.
    d.rotors = {RotorDesign{"rotor", PartRole::Rotor, {0.0f, 0.34f, 0.0f}, {0.0f, 1.0f, 0.0f}, 1.34f, 2, 0.055f, true,
                            0.022f, 0.25f},
                RotorDesign{"tailRotor", PartRole::TailRotor, {0.035f, 0.05f, -0.87f}, {1.0f, 0.0f, 0.0f}, 0.24f, 2,
                            0.025f, false, 0.010f, 0.03f}};
    d.tank = TankDesign{{0.0f, -0.02f, 0.02f}, {0.08f, 0.06f, 0.10f}, 0.3f};
    d.guns = {{{0.10f, -0.08f, 0.20f}}, {{-0.10f, -0.08f, 0.20f}}};
    d.mountPoints = {{0.16f, -0.06f, 0.0f}, {-0.16f, -0.06f, 0.0f}};
    d.viewPointM = {0.0f, 0.08f, 0.22f};
    // The range goes below zero so that the blades can push down as well as lift, though less
    // strongly: 4 degrees against 6.
    d.flight.rotorPitchMinDeg = -4.0f;
    d.flight.rotorPitchMaxDeg = 6.0f;
    d.flight.cyclicGainDeg = 1.5f;
    d.flight.tailPitchMaxDeg = 14.0f;
    d.flight.yawDamping = 0.004f;

    PaintScheme& p = d.paint;
    p.upper = rgb(0xE8B21C);
    p.lower = rgb(0x2A2A2E);
    p.demarcationYM = -0.05f;
    // A narrow blend of 6 mm gives a crisp edge between the yellow and the dark belly, where the
    // jets fade over 3 cm.
    p.blendM = 0.006f;
    p.spinner = rgb(0x2A2A2E);
    p.blade = rgb(0x202024);
    p.bladeTip = rgb(0xE83A1C);
    p.glass = rgb(0x23384A);
    p.canopyFrame = rgb(0x2A2A2E);
    p.metal = rgb(0x8A8E92);
    p.tyre = rgb(0x1F1F1F);
    // Two rings, each 6 cm wide, on the boom. Limiting them to the fuselage role keeps them off
    // the stabiliser, whose chord from z -0.62 to -0.69 would otherwise catch the second one.
    p.bands = {{{0, 0, 1}, -0.50f, -0.44f, rgb(0x2A2A2E), false, {PartRole::Fuselage}},
               {{0, 0, 1}, -0.70f, -0.64f, rgb(0x2A2A2E), false, {PartRole::Fuselage}}};
    sideLetters(p.decals, "H-07", {0.09f, 0.02f, -0.05f}, 0.045f, rgb(0x2A2A2E));
    p.panelLinesZM = {0.22f, 0.04f, -0.20f};
    p.weathering = 0.2f;
    p.exhaustStainsM = {};
    return d;
}

// A craft without engine, propeller or tank: those parts are not set at all. The fin carries the
// tailplane, so fin height, tailplane position, rudder extent and the red tail band have to be
// changed as a group.
AircraftDesign kestrel() {
    AircraftDesign d;
    d.name = "Kestrel";
    d.info = {"Kestrel", "None: a sailplane", {30, 10, 65, 55, 95, 20}};
    d.category = kCategoryGlider;
    d.intended = {{2.4f, 2.7f}, {1.1f, 1.3f}, {0.15f, 0.35f}};
    d.fuselage.stations = {{0.42f, 0.004f, 0.005f, -0.005f, 2.0f}, {0.38f, 0.032f, 0.035f, -0.038f, 2.0f},
                           {0.28f, 0.045f, 0.050f, -0.055f, 2.0f}, {0.14f, 0.045f, 0.052f, -0.055f, 2.0f},
                           {0.02f, 0.038f, 0.045f, -0.045f, 2.0f}, {-0.12f, 0.022f, 0.028f, -0.026f, 2.0f},
                           {-0.40f, 0.014f, 0.018f, -0.014f, 2.0f}, {-0.70f, 0.011f, 0.015f, -0.010f, 2.0f},
                           {-0.76f, 0.004f, 0.012f, -0.004f, 2.0f}};
    d.fuselage.options = {24, 14};
    d.fuselage.canopies = {{{0.33f, 0.000f, 0.036f, 0.030f, 2.0f},
                            {0.26f, 0.034f, 0.072f, 0.036f, 2.0f},
                            {0.14f, 0.038f, 0.080f, 0.040f, 2.0f},
                            {0.04f, 0.028f, 0.066f, 0.040f, 2.0f},
                            {-0.01f, 0.000f, 0.048f, 0.044f, 2.0f}}};
    d.fuselage.massKg = 0.55f;

    WingDesign wing;
    wing.name = "wing";
    wing.rootM = {0.02f, 0.045f, 0.10f};
    // The span is that of one wing half, measured from its root. Twice 0.02 plus 1.27 gives 2.58
    // across, inside the intended 2.4 to 2.7.
    wing.spanM = 1.27f;
    wing.rootChordM = 0.17f;
    wing.tipChordM = 0.08f;
    wing.sweepM = 0.03f;
    // Over 1.27 of half span, 4 degrees lifts the tip by about 9 cm.
    wing.dihedralDeg = 4.0f;
    wing.thickness = 0.11f;
    wing.camber = 0.03f;
    wing.incidenceDeg = 3.0f;
    wing.shape = PlanformShape::RoundedTip;
    wing.moving = {{"aileron", SurfaceAction::Aileron, 0.5f, 0.95f, 0.22f, 18.0f, 0.02f}};
    wing.massKg = 0.22f;
    wing.spanSections = 10;
    WingDesign fin;
    fin.name = "fin";
    fin.rootM = {0.0f, 0.012f, -0.60f};
    fin.spanM = 0.17f;
    fin.rootChordM = 0.15f;
    fin.tipChordM = 0.08f;
    fin.sweepM = 0.07f;
    fin.thickness = 0.09f;
    fin.vertical = true;
    // The rudder stops at 0.95 of the fin's height, at y 0.1735, and so swings clear below the
    // tailplane at 0.185.
    fin.moving = {{"rudder", SurfaceAction::Rudder, 0.0f, 0.95f, 0.4f, 25.0f, 0.01f}};
    fin.massKg = 0.03f;
    WingDesign tail;
    tail.name = "tailplane";
    // The tailplane rests on the tip of the fin, which is at y 0.012 plus 0.17, or 0.182. Its
    // leading edge at z -0.67 is also that of the fin's tip, -0.60 less 0.07 of sweep.
    tail.rootM = {0.0f, 0.185f, -0.67f};
    tail.spanM = 0.24f;
    tail.rootChordM = 0.09f;
    tail.tipChordM = 0.05f;
    tail.sweepM = 0.02f;
    tail.thickness = 0.08f;
    tail.centred = true;
    tail.moving = {{"elevator", SurfaceAction::Elevator, 0.0f, 0.95f, 0.4f, 18.0f, 0.01f}};
    // Attaches the tailplane to the fin by name, so renaming the fin breaks the link.
    tail.parent = "fin";
    tail.massKg = 0.03f;
    d.wings = {wing, fin, tail};
    // A single wheel on the centreline, held by the fuselage and not by a leg. Its lowest point is
    // y -0.088, while the belly there is at about -0.053, so some 3.5 cm of it stands out.
    d.wheels = {{"wheel", {0.0f, -0.062f, 0.12f}, 0.026f, 0.014f, false, "fuselage", 0.02f}};
    StrutDesign skid;
    skid.name = "tailSkid";
    skid.role = PartRole::Skid;
    skid.tubes = {{{0.0f, -0.012f, -0.66f}, {0.0f, -0.026f, -0.70f}, 0.004f, 1.0f}};
    skid.massKg = 0.005f;
    d.struts = {skid};
    // One centimetre ahead of the nose at z 0.42, so that shots start outside the fuselage.
    d.guns = {{{0.0f, 0.0f, 0.43f}}};
    d.mountPoints = {};
    d.viewPointM = {0.0f, 0.07f, 0.16f};

    PaintScheme& p = d.paint;
    p.upper = rgb(0xF4F4F0);
    p.lower = rgb(0xF4F4F0);
    p.glass = rgb(0x2C4458);
    p.canopyFrame = rgb(0xF4F4F0);
    p.metal = rgb(0x8A8E92);
    p.tyre = rgb(0x1F1F1F);
    // The tail band picks its parts by name and leaves the roles empty. Its heights of 0.14 to
    // 0.20 also take in the tailplane at 0.185, which would turn red if the band were not held to
    // the fin and rudder.
    p.bands = {{{1, 0, 0}, 1.05f, 1.27f, rgb(0xD8261E), true, {PartRole::Wing, PartRole::ControlSurface}},
               {{0, 1, 0}, 0.14f, 0.20f, rgb(0xD8261E), false, {}, {"fin", "rudder"}},
               {{0, 0, 1}, 0.30f, 0.42f, rgb(0xD8261E), false, {PartRole::Fuselage}}};
    sideLetters(p.decals, "K7", {0.02f, 0.0f, -0.25f}, 0.05f, rgb(0x1F3A6B));
    p.weathering = 0.1f;
    return d;
}

}  // namespace aircraftgen::designs
