#pragma once
// The design of one aircraft, as the generator's table holds it: its body stations, its
// flying surfaces with the surfaces that move on them, struts, wheels, propeller or
// rotors, engine, tank, guns, mount points, paint and the selection screen's information.
// The airframe builder turns a design into the part plan. Craft coordinates as in
// part_plan.h; a surface that comes in pairs is given for the starboard side.

#include <optional>
#include <string>
#include <vector>

#include "tools/aircraftgen/airframe_shapes.h"
#include "tools/aircraftgen/paint_scheme.h"
#include "tools/aircraftgen/part_plan.h"

namespace aircraftgen {

// A further solid merged into a part's mesh: a loft, a solid of revolution, a tube or a
// box, optionally with its mirror image across the centre line.
struct ExtraShape {
    enum class Kind { Loft, Canopy, Lathe, Tube, Box };
    Kind kind = Kind::Box;
    Surface surface = Surface::Skin;
    bool mirror = false;
    std::vector<LoftStation> stations;  // Loft, Canopy
    LoftOptions loft;
    d3dx::Vector3 origin;               // Lathe: axis origin; Tube: start; Box: centre
    d3dx::Vector3 axis{0.0f, 0.0f, 1.0f};  // Lathe: axis; Tube: end point; Box: size
    std::vector<d3dx::Vector2> profile; // Lathe: (along, radius)
    float radiusM = 0.0f;               // Tube
    float radiusToM = 0.0f;             // Tube (0: as radiusM)
    float flatness = 1.0f;              // Tube
    int segments = 12;
};

struct FuselageDesign {
    std::vector<LoftStation> stations;
    LoftOptions options;
    std::vector<std::vector<LoftStation>> canopies;  // glass, each its own bubble
    std::vector<ExtraShape> extras;
    float massKg = 1.0f;
};

// What a moving surface follows.
enum class SurfaceAction {
    Aileron,   // opposite senses on the two sides
    Flap,      // both sides down together
    Elevator,
    Rudder,
    Elevon,    // aileron and elevator mixed
    Taileron,  // an all-moving tail half: elevator and aileron mixed
    Canard,    // an all-moving foreplane half on the elevator
};

struct MovingSurface {
    std::string name;         // "aileron" gives "aileronLeft" and "aileronRight"
    SurfaceAction action = SurfaceAction::Aileron;
    float fromSpan = 0.5f;    // share of the panel's span from its root
    float toSpan = 0.95f;
    float chordShare = 0.25f; // of the local chord, from the trailing edge
    float maxAngleDeg = 20.0f;
    float massKg = 0.02f;
};

enum class PlanformShape {
    Straight,    // straight edges from root to tip
    Elliptic,    // the chord falls off as an ellipse about the quarter-chord line
    RoundedTip,  // straight, with the last share of the span rounded off
};

struct WingDesign {
    std::string name;           // "wing" gives "wingLeft" and "wingRight"
    d3dx::Vector3 rootM;        // leading edge at the root, starboard side
    float spanM = 0.5f;         // root to tip of one side
    float rootChordM = 0.2f;
    float tipChordM = 0.15f;
    float sweepM = 0.0f;        // how far the tip's leading edge lies aft of the root's
    float dihedralDeg = 0.0f;
    float thickness = 0.12f;
    float camber = 0.0f;
    // Rigging angle of the lifting surface against the fuselage's axis, nose up; its
    // moving surfaces share it. The mesh keeps the shape it is drawn in.
    float incidenceDeg = 0.0f;
    PlanformShape shape = PlanformShape::Straight;
    bool vertical = false;      // a fin, spanning upward from its root
    bool centred = false;       // one part across the centre line
    bool allMoving = false;     // the whole surface turns (its `moving` entry says how)
    float pivotShare = 0.3f;    // an all-moving surface turns about this share of its root chord
    std::vector<MovingSurface> moving;
    std::string parent = "fuselage";
    float massKg = 0.1f;
    int spanSections = 7;
};

struct TubeSegment {
    d3dx::Vector3 fromM;
    d3dx::Vector3 toM;
    float radiusM = 0.004f;
    float flatness = 1.0f;  // below 1: faired to the flow
};

struct RetractDesign {
    d3dx::Vector3 pivotM;
    d3dx::Vector3 axis;  // starboard leg; mirrored for the port one
    float angleDeg = 90.0f;
};

struct StrutDesign {
    std::string name;    // with `mirror`: "<name>Left" and "<name>Right"
    PartRole role = PartRole::Strut;
    std::vector<TubeSegment> tubes;
    std::vector<ExtraShape> extras;  // wheel spats and fairings
    bool mirror = false;
    std::string parent = "fuselage";
    std::optional<RetractDesign> retract;
    float massKg = 0.02f;
};

struct WheelDesign {
    std::string name;    // with `mirror`: "<name>Left" and "<name>Right"
    d3dx::Vector3 centreM;
    float radiusM = 0.04f;
    float widthM = 0.02f;
    bool mirror = false;
    std::string parent = "fuselage";
    float massKg = 0.03f;
};

struct PropellerDesign {
    d3dx::Vector3 hubM;
    float diameterM = 0.3f;
    int blades = 2;
    float chordM = 0.03f;
    float pitchIn = 6.0f;
    float spinnerRadiusM = 0.025f;
    float spinnerLengthM = 0.05f;
    float massKg = 0.05f;
};

struct RotorDesign {
    std::string name;
    PartRole role = PartRole::Rotor;
    d3dx::Vector3 hubM;
    d3dx::Vector3 axis{0.0f, 1.0f, 0.0f};
    float diameterM = 1.2f;
    int blades = 2;
    float chordM = 0.05f;
    bool flybar = false;
    float hubRadiusM = 0.02f;
    float massKg = 0.2f;
};

struct EngineDesign {
    EngineKind kind = EngineKind::Piston;
    d3dx::Vector3 positionM;
    d3dx::Vector3 sizeM{0.05f, 0.06f, 0.08f};
    float horsePower = 1.0f;
    float rpm = 12000.0f;
    d3dx::Vector3 exhaustM;
    d3dx::Vector3 exhaustDir{0.0f, 0.0f, -1.0f};
    float massKg = 0.4f;
};

struct TankDesign {
    d3dx::Vector3 positionM;
    d3dx::Vector3 sizeM{0.05f, 0.04f, 0.08f};
    float massKg = 0.15f;
};

// What the flight model needs beyond the parts' shapes and masses.
struct FlightTuning {
    // The centre of gravity this share of the mean chord ahead of the neutral point.
    float staticMargin = 0.12f;
    // Added to the neutral point's height: the centre of gravity's height in craft y.
    float centreOfGravityYM = 0.0f;
    // The fuselage's drag coefficient on its frontal area, and its side force factor.
    float bodyDragCo = 0.25f;
    float bodySideLiftCo = 0.15f;
    // Fuel for a match, in the tank's units (a fuel engine burns its throttle per second).
    float fuelCapacity = 400.0f;
    // A turbine's thrust at full speed (N), and the seconds it takes to spool up.
    float jetThrustN = 0.0f;
    float spoolTimeS = 2.0f;
    // Rotor-disc aircraft: collective range and cyclic gain of the main rotor, the tail
    // rotor's pitch range and the yaw damping of the model header.
    float rotorPitchMinDeg = -2.0f;
    float rotorPitchMaxDeg = 10.0f;
    float cyclicGainDeg = 3.0f;
    float tailPitchMaxDeg = 12.0f;
    float yawDamping = 1e-5f;
    // Break limits of the parts (N and N m): a craft holds together on the runway and in
    // hard manoeuvres; only a crash or a hit takes a part off.
    float breakForceN = 6000.0f;
    float breakTorqueNm = 6000.0f;
};

struct AircraftDesign {
    std::string name;
    AircraftInfo info;
    int category = kCategoryPowered;
    int craftKind = kCraftKindPropeller;
    IntendedSize intended;
    FuselageDesign fuselage;
    std::vector<WingDesign> wings;
    std::vector<StrutDesign> struts;
    std::vector<WheelDesign> wheels;
    std::optional<PropellerDesign> propeller;
    std::vector<RotorDesign> rotors;
    std::optional<EngineDesign> engine;
    std::optional<TankDesign> tank;
    std::vector<Gun> guns;
    std::vector<d3dx::Vector3> mountPoints;
    d3dx::Vector3 viewPointM;
    PaintScheme paint;
    FlightTuning flight;
};

// The twelve aircraft, in name order of their folders.
[[nodiscard]] std::vector<AircraftDesign> aircraftDesigns();

// One design by its folder name; none when there is no such aircraft.
[[nodiscard]] std::optional<AircraftDesign> aircraftDesign(const std::string& name);

}  // namespace aircraftgen
