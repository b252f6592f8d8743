#pragma once
// The part plan of a generated aircraft: every part the flight model will assemble it
// from, each with its mesh in its own part frame, its collision shapes, its role and what
// the physics needs to know of it, plus the guns, mount points and the information the
// selection screen shows. The model-folder writer turns a plan into part records.
//
// Craft coordinates: metres, x to starboard, y up, z toward the nose; the origin is the
// root part's origin, near the centre of gravity. A part's frame has its origin at the
// part's `offset` and is turned by the three record angles, the way the flight model turns
// a part: the sweep about y first, then the dihedral about z, then the incidence about x
// (row vectors: craft = part x partRotation + offset). In its own frame a part's x runs
// along its span, y is its lift (or spin) axis and z its forward axis. Every part's body
// sits at its offset (centre offset 0), so a mesh's origin is its body's position.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/d3dx/math.h"
#include "platform/d3dx/mesh.h"
#include "tools/meshgen/primitives.h"

namespace aircraftgen {

// The control block's channels, as parts and joints name them.
inline constexpr int kChannelAileron = 0;
inline constexpr int kChannelElevator = 1;
inline constexpr int kChannelThrottle = 2;
inline constexpr int kChannelRudder = 3;
inline constexpr int kChannelGear = 4;   // a switch: its output starts at -1, gear down
inline constexpr int kChannelFlaps = 5;  // a switch: 0 up at full travel one way, 1 down

// Craft categories: they choose the landscape's start-point list, and only category 1 is
// offered on the aircraft selection screen.
inline constexpr int kCategoryPowered = 1;   // fixed-wing aircraft with an engine
inline constexpr int kCategoryGlider = 2;    // starts in the air
inline constexpr int kCategoryRotorcraft = 3;

// Craft kinds of the model header: 3 selects the rotor-disc model, 1 the propeller model.
inline constexpr int kCraftKindPropeller = 1;
inline constexpr int kCraftKindRotor = 3;

enum class PartRole {
    Fuselage,        // the root part: fuselage, cowling, canopy, nozzle
    Wing,            // a fixed lifting surface: wing panel, tailplane, fin, canard root
    ControlSurface,  // a moving surface on a hinge (`hinge` says which and how)
    Propeller,       // turns about its y axis (`rotor`)
    Rotor,           // a helicopter's main rotor, about its y axis (`rotor`)
    TailRotor,       // about its y axis, across the tail boom (`rotor`)
    Wheel,           // turns about its x axis
    Skid,            // a skid or tail skid resting on the ground
    Strut,           // struts and undercarriage legs
    Engine,          // `engine` says which kind
    Tank,            // the fuel tank inside the fuselage
};

[[nodiscard]] const char* roleName(PartRole role);

// A channel a moving part follows: its output times `weight` (+1 or -1 for the sense).
struct ControlInput {
    int channel = 0;
    int weight = 1;
};

// The line a part turns about, for a joint between it and its parent.
struct Hinge {
    d3dx::Vector3 anchorM;  // a point on the hinge line, craft coordinates
    d3dx::Vector3 axis;     // unit, craft coordinates; positive deflection by the right hand about it
    std::vector<ControlInput> inputs;
    float maxAngleDeg = 20.0f;     // travel to either side (for a gear leg: to the stowed position)
    bool retractingGear = false;   // a gear leg that folds away on the gear channel
};

// A lifting surface's planform, as a wing part's record takes it.
struct WingPlanform {
    float spanM = 0.0f;
    float rootChordM = 0.0f;
    float tipChordM = 0.0f;
};

struct RotorSpec {
    d3dx::Vector3 spinAxis;  // unit, craft coordinates: the part's y axis
    float diameterM = 0.0f;
    int bladeCount = 2;      // as drawn
    // A propeller's diameter and pitch in inches, for the blade-element geometry.
    float propDiameterIn = 0.0f;
    float propPitchIn = 0.0f;
    int drivingEngine = -1;  // part index of the engine that turns it
    // The mesh drawn while it spins fast: the part's name followed by "2".
    std::string spinningMeshName;
};

enum class EngineKind { Piston, Rotary, Jet, Turbine };

[[nodiscard]] const char* engineKindName(EngineKind kind);

struct EngineSpec {
    EngineKind kind = EngineKind::Piston;
    // The engine part's type (1 fuel engine driving a propeller or rotor, 5 turbine that
    // pushes along its own y axis), rated power and speed.
    int engineType = 1;
    float horsePower = 1.0f;
    float rpm = 12000.0f;
    d3dx::Vector3 thrustAxis;  // unit, craft coordinates: a turbine pushes along its y axis
    d3dx::Vector3 exhaustM;    // where the smoke leaves, craft coordinates
    d3dx::Vector3 exhaustDir;  // unit, craft coordinates
};

// A collision shape in the part frame: a sphere, or a box of eight corners in the shape
// file's corner order (corner 0 at max x, max y, min z; see world/collision).
struct ShapeSpec {
    bool sphere = true;
    d3dx::Vector3 centre;
    float radiusM = 0.0f;
    std::array<d3dx::Vector3, 8> corners{};
};

struct PlanPart {
    std::string name;  // its mesh is "<name>.x", its shape file "<name>.shp"
    PartRole role = PartRole::Fuselage;
    int parent = 0;    // index of the part it hangs on; the root part names itself
    d3dx::Vector3 offset;  // the part frame's origin, craft coordinates
    float diRad = 0.0f;
    float incRad = 0.0f;
    float sweepRad = 0.0f;
    // The part frame's axes in craft coordinates (from the three angles).
    d3dx::Vector3 sideAxis{1.0f, 0.0f, 0.0f};
    d3dx::Vector3 upAxis{0.0f, 1.0f, 0.0f};
    d3dx::Vector3 forwardAxis{0.0f, 0.0f, 1.0f};
    d3dx::Vector3 sizeM;  // extent of the mesh along the part frame's axes
    // What the part would weigh as built; the loader gives parts after the root the mass
    // of a sphere from their mesh box, so this matters for the root and for tuning.
    float suggestedMassKg = 0.0f;
    bool hidden = false;    // inside the airframe: not drawn (record "hide")
    // The looping sound the part plays, a mono file in the aircraft's folder: an engine's
    // running sound, a glider's wind; "noSound" for none.
    std::string soundFile = "noSound";
    int material = 2;       // contact material: 1 hard, 2 ordinary, 3 wheel
    std::optional<WingPlanform> planform;
    std::optional<Hinge> hinge;
    std::optional<RotorSpec> rotor;
    std::optional<EngineSpec> engine;
    meshgen::Primitive mesh;                    // resting mesh, part frame
    std::optional<meshgen::Primitive> spinningMesh;  // propellers and rotors
    std::vector<ShapeSpec> shapes;              // part frame
    std::vector<ShapeSpec> spinningShapes;
};

struct Gun {
    d3dx::Vector3 muzzleM;
    d3dx::Vector3 direction{0.0f, 0.0f, 1.0f};
};

// "info.txt": the display name, the power-plant text and six ratings 0..100.
struct AircraftInfo {
    std::string displayName;
    std::string powerPlant;
    // Speed, acceleration, handling, difficulty, wing span, fire power.
    std::array<int, 6> ratings{};
};

struct SizeRange {
    float minM = 0.0f;
    float maxM = 0.0f;
};

// What the assembled aircraft should measure: span (x), length (z), height (y).
struct IntendedSize {
    SizeRange span;
    SizeRange length;
    SizeRange height;
};

struct AircraftPlan {
    std::string name;  // the model folder's and the model file's name
    int category = kCategoryPowered;
    int craftKind = kCraftKindPropeller;
    AircraftInfo info;
    IntendedSize intended;
    std::vector<PlanPart> parts;  // part 0 is the root
    std::vector<Gun> guns;        // 1 to 5
    std::vector<d3dx::Vector3> mountPoints;  // up to 16, for missiles
    d3dx::Vector3 viewPointM;     // the pilot's eye, for an onboard camera
    // Every mesh of the aircraft has this one material, textured with its skin.
    d3dx::MeshMaterial material;
    std::string skinFile;       // "<name>Skin.tga"
    std::string thumbnailFile;  // "<name>Thumb.tga"
    std::vector<std::string> soundFiles;  // the sounds the parts name, in the aircraft's folder
};

inline constexpr int kMaxGuns = 5;
inline constexpr int kMaxMountPoints = 16;
inline constexpr int kMaxParts = 50;

// The part frame's rotation as the flight model builds it from the record angles.
[[nodiscard]] d3dx::Matrix partRotation(float diRad, float incRad, float sweepRad);
// A point of the part's frame in craft coordinates, and a direction.
[[nodiscard]] d3dx::Vector3 partToCraft(const PlanPart& part, d3dx::Vector3 point);
[[nodiscard]] d3dx::Vector3 partDirectionToCraft(const PlanPart& part, d3dx::Vector3 direction);

struct Box3 {
    d3dx::Vector3 minimum{1e9f, 1e9f, 1e9f};
    d3dx::Vector3 maximum{-1e9f, -1e9f, -1e9f};
    void add(d3dx::Vector3 p);
    [[nodiscard]] d3dx::Vector3 size() const { return maximum - minimum; }
};

// The bounds of every visible part's resting mesh, placed in the craft.
[[nodiscard]] Box3 assembledBounds(const AircraftPlan& plan);

[[nodiscard]] int findPart(const AircraftPlan& plan, const std::string& name);

}  // namespace aircraftgen
