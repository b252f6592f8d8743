/*
 * Works out where an aircraft balances and turns its plan into a model of physics parts, joints
 * and mounts. pitchBalance() finds the neutral point from the level surfaces, centreOfGravity()
 * derives the balance point from it and the tuning, and balanceOnOrigin() shifts the plan so that
 * this point becomes the origin. flightModel() then measures inertia about the origin and takes
 * positions as they stand, so balanceOnOrigin() has to run before it, and once: a second run would
 * take the tuning's height off again.
 */
#include "tools/aircraftgen/flight_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "flight/aircraft/part_kinds.h"
#include "flight/parts/airfoil_part.h"
#include "flight/parts/engine_part.h"
#include "flight/parts/fuel_tank_part.h"
#include "flight/parts/part_joint.h"
#include "flight/parts/rotor_part.h"

namespace aircraftgen {
namespace {

using d3dx::Vector3;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDegToRad = kPi / 180.0f;
// A surface behind the main wing flies in its downwash and sees this share of the
// angle changes the wing sees.
constexpr float kDownwashShare = 0.6f;
// A tail rotor turns this many times slower than the engine's driven side: 4.5 times
// faster than the main rotor.
constexpr float kTailRotorGearRatio = 1.0f / 4.5f;
// Gear legs swing up and down at this rate (rad/s).
constexpr float kGearSpeedRadPerS = 1.5f;

// Accepts a surface tilted up to about 45 degrees (cos 45 is 0.707), with its up side either way.
// A wing with dihedral passes; an upright fin, whose up axis lies sideways, doesn't.
bool isLevel(const PlanPart& p) { return std::abs(p.upAxis.y) > 0.7f; }

// Lift per radian of a wing of finite span, 2 pi AR / (AR + 2). A panel of 0.66 m span with chords
// 0.27 and 0.13 has an area of 0.132, an AR of 3.3 and a slope of about 3.9. The negated test
// sends a NaN area to 0 as well as an empty one, before the division.
float liftSlope(const WingPlanform& w) {
    const float area = w.spanM * 0.5f * (w.rootChordM + w.tipChordM);
    if (!(area > 0.0f)) return 0.0f;
    const float ar = w.spanM * w.spanM / area;
    return 2.0f * kPi * ar / (ar + 2.0f);
}

float planformArea(const WingPlanform& w) { return w.spanM * 0.5f * (w.rootChordM + w.tipChordM); }

// The main wing: the largest level fixed surface; its panels share its name's start.
int mainWing(const AircraftPlan& plan) {
    // Stays -1 when there is no level wing, which pitchBalance() checks before it indexes. The
    // strict comparison below keeps the first of equal panels, so of a matching left and right
    // pair the one earlier in the plan wins.
    int best = -1;
    float bestArea = 0.0f;
    for (std::size_t i = 0; i < plan.parts.size(); ++i) {
        const PlanPart& p = plan.parts[i];
        if (p.role != PartRole::Wing || !p.planform || !isLevel(p)) continue;
        const float a = planformArea(*p.planform);
        if (a > bestArea) {
            bestArea = a;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// Live values and their d or def counterparts are written in pairs with the same value, here and
// in the code below. The root, index 0, is its own parent. The break limits start out the same for
// each part; flightModel() raises them for wheels.
flight::PartRecord baseRecord(const PlanPart& p, int index, const FlightTuning& tuning) {
    flight::PartRecord r;
    r.name = p.name;
    r.parentIndex = index == 0 ? 0 : p.parent;
    r.soundName = p.soundFile;
    r.inc = r.dinc = p.incRad;
    r.di = r.ddi = p.diRad;
    r.sweep = p.sweepRad;
    r.offset = p.offset;
    r.material = p.material;
    r.hide = p.hidden;
    r.maxForce = r.dmaxForce = tuning.breakForceN;
    r.maxTorque = r.dmaxTorque = tuning.breakTorqueNm;
    return r;
}

// Drag of a plain part: its frontal area, its side force small.
void plainAero(flight::PartRecord& r, const PlanPart& p, float dragCo, float sideLiftCo) {
    const float frontal = std::max(p.sizeM.x * p.sizeM.y, 1e-4f);
    r.area = r.darea = frontal;
    r.dragCo = r.defDragCo = dragCo;
    r.liftCo = r.defLiftCo = sideLiftCo;
    r.maxDragCo = r.defMaxDragCo = std::max(1.0f, dragCo);
}

// Takes rotors as well as wings. The curves aren't computed here: the ones the part already holds
// are recorded as its defaults.
void setPlanform(flight::AirfoilPart& wing, const WingPlanform& w) {
    wing.span = wing.defSpan = w.spanM;
    wing.rootChord = wing.defRootChord = w.rootChordM;
    wing.tipChord = wing.defTipChord = w.tipChordM;
    wing.defCurveAngles = wing.curveAngles;
    wing.defLiftCurve = wing.liftCurve;
    wing.defDragCurve = wing.dragCurve;
    wing.defThirdCurve = wing.thirdCurve;
}

std::string jointText(flight::PartJoint& joint, const flight::JointRecord& record) {
    joint.applyJointRecord(record);
    std::string out;
    joint.writeJoint(out);
    return out;
}

}  // namespace

// The neutral point is the mean z of the level surfaces, each weighted by lift slope times area. A
// wing weight of 0.50 at z 0.10 and a tail weight of 0.05 at z -0.60 give (0.05 - 0.03) / 0.55 =
// 0.036 m. Without a main wing the result stays as default-constructed.
PitchBalance pitchBalance(const AircraftPlan& plan) {
    PitchBalance out;
    const int main = mainWing(plan);
    if (main < 0) return out;
    const float mainZ = plan.parts[static_cast<std::size_t>(main)].offset.z;
    double moment = 0.0;
    double weight = 0.0;
    double area = 0.0;
    double span = 0.0;
    for (const PlanPart& p : plan.parts) {
        // Fixed surfaces and the all-moving ones on the fuselage; a surface hinged on a
        // wing or tail counts with the panel it is cut from (whose planform holds it).
        const bool allMoving = p.role == PartRole::ControlSurface && p.parent == 0;
        if (!p.planform || !isLevel(p) || (p.role != PartRole::Wing && !allMoving)) {
            continue;
        }
        float w = liftSlope(*p.planform) * planformArea(*p.planform);
        // The 0.15 m margin keeps the main wing's other panel, and surfaces close to it, at full
        // weight. A tail further back is cut to 0.6 of its weight; a foreplane lies ahead of the
        // wing and isn't.
        if (p.offset.z < mainZ - 0.15f) w *= kDownwashShare;
        moment += static_cast<double>(w) * p.offset.z;
        weight += w;
        // A prefix test on the first four letters: if the main panel's name starts with "wing", so
        // must the others. The mean chord is taken from these panels alone, so the small chord of
        // a tail doesn't pull it down.
        if (p.role == PartRole::Wing && p.name.rfind(plan.parts[static_cast<std::size_t>(main)].name.substr(0, 4), 0) == 0) {
            area += planformArea(*p.planform);
            span += p.planform->spanM;
        }
    }
    if (weight > 0.0) out.neutralPointZM = static_cast<float>(moment / weight);
    out.meanChordM = span > 0.0 ? static_cast<float>(area / span) : 0.0f;
    return out;
}

// A rotor craft hangs from its rotor: the first one in the plan gives x and z. If it has none, the
// wing calculation below is used. The height comes straight from the tuning either way, and part
// masses have no say in where the balance point lies.
d3dx::Vector3 centreOfGravity(const AircraftPlan& plan, const FlightTuning& tuning) {
    if (plan.craftKind == kCraftKindRotor) {
        for (const PlanPart& p : plan.parts) {
            if (p.role == PartRole::Rotor) return {p.offset.x, tuning.centreOfGravityYM, p.offset.z};
        }
    }
    const PitchBalance balance = pitchBalance(plan);
    return {0.0f, tuning.centreOfGravityYM, balance.neutralPointZM - tuning.staticMargin * balance.meanChordM};
}

// The centre is worked out once, before anything moves, because it depends on the offsets that the
// loop changes. Hinge anchors and exhaust points are in craft coordinates, not relative to their
// part, so they are shifted as well.
void balanceOnOrigin(AircraftPlan& plan, const FlightTuning& tuning) {
    const Vector3 cg = centreOfGravity(plan, tuning);
    for (std::size_t i = 0; i < plan.parts.size(); ++i) {
        PlanPart& p = plan.parts[i];
        if (p.hinge) p.hinge->anchorM = p.hinge->anchorM - cg;
        if (p.engine) p.engine->exhaustM = p.engine->exhaustM - cg;
        if (i != 0) {
            p.offset = p.offset - cg;
            continue;
        }
        // The root's frame is the craft's, at the origin: its mesh and shapes move instead.
        for (d3dx::MeshVertex& v : p.mesh.vertices) v.position = v.position - cg;
        for (ShapeSpec& shape : p.shapes) {
            shape.centre = shape.centre - cg;
            for (Vector3& corner : shape.corners) corner = corner - cg;
        }
    }
    for (Gun& g : plan.guns) g.muzzleM = g.muzzleM - cg;
    for (Vector3& m : plan.mountPoints) m = m - cg;
    plan.viewPointM = plan.viewPointM - cg;
}

modelgen::ModelSpec flightModel(const AircraftPlan& plan, const FlightTuning& tuning, dWorldID world) {
    modelgen::ModelSpec model;
    model.name = plan.name;
    model.header.craftKind = plan.craftKind;
    model.header.category = plan.category;
    model.header.yawDamping = tuning.yawDamping;

    // Both stay 0, the root, if the plan has no tank or engine; with several, the last one is
    // used. Engines draw on tankIndex, and rotors that name no engine fall back on engineIndex.
    int tankIndex = 0;
    int engineIndex = 0;
    for (std::size_t i = 0; i < plan.parts.size(); ++i) {
        if (plan.parts[i].role == PartRole::Tank) tankIndex = static_cast<int>(i);
        if (plan.parts[i].role == PartRole::Engine) engineIndex = static_cast<int>(i);
    }

    // The craft's mass and inertia about its origin, where balanceOnOrigin put the centre
    // of gravity.
    float mass = 0.0f;
    Vector3 inertia{};
    for (const PlanPart& p : plan.parts) {
        const float m = std::max(p.suggestedMassKg, 0.001f);
        const Vector3 d = p.offset;
        mass += m;
        // Each part as a slab of its own size at its place.
        const Vector3 s = p.sizeM;
        // Parallel axis theorem plus the slab's own inertia. A 0.2 kg part at y 0, z 0.5, sized
        // 0.1 by 0.3 in y and z, adds 0.2 x (0.25 + 0.1 / 12) = 0.052 to inertia.x. Part rotation
        // is left out: sizes count along the craft's axes.
        inertia.x += m * (d.y * d.y + d.z * d.z + (s.y * s.y + s.z * s.z) / 12.0f);
        inertia.y += m * (d.x * d.x + d.z * d.z + (s.x * s.x + s.z * s.z) / 12.0f);
        inertia.z += m * (d.x * d.x + d.y * d.y + (s.x * s.x + s.y * s.y) / 12.0f);
    }
    if (plan.parts.empty()) return model;

    // One spec is added per part, in the plan's order, so that parent, tank and engine indices
    // taken from the plan still hold in the model.
    for (std::size_t i = 0; i < plan.parts.size(); ++i) {
        const PlanPart& p = plan.parts[i];
        const int index = static_cast<int>(i);
        modelgen::PartSpec spec;
        flight::PartRecord record = baseRecord(p, index, tuning);
        std::int32_t kind = flight::kKindPlainBody;
        if (p.role == PartRole::Wing || p.role == PartRole::ControlSurface) kind = flight::kKindAirfoil;
        if (p.role == PartRole::Engine) kind = flight::kKindEngine;
        if (p.role == PartRole::Propeller || p.role == PartRole::Rotor || p.role == PartRole::TailRotor) {
            kind = flight::kKindRotor;
        }
        if (p.role == PartRole::Tank) kind = flight::kKindFuelTank;
        spec.part = flight::makeModelPart(kind, world, {});
        {
            // The kind's own record fields (codes, inputs) as the part was made with them.
            const flight::PartRecord made = spec.part->partRecord();
            // baseRecord() knows nothing of the kind's codes, so they are read back from the new
            // part before the record is applied to it. The switch comes afterwards and overrides
            // inputs or lift where a role needs it.
            record.partCode = made.partCode;
            record.subCode = made.subCode;
            record.inputCount = made.inputCount;
            record.inputs = made.inputs;
            record.liftCo = made.liftCo;
            record.defLiftCo = made.defLiftCo;
        }
        switch (p.role) {
            case PartRole::Fuselage:
                plainAero(record, p, tuning.bodyDragCo, tuning.bodySideLiftCo);
                // The body's front: the fuselage's cross-section, not its plan view.
                record.area = record.darea = std::max(0.6f * p.sizeM.x * p.sizeM.y, 1e-3f);
                // The root carries the mass and inertia of the whole craft, summed above. The
                // other roles set no mass here; giving them their share as well would count it
                // twice.
                record.mass = record.defMass = mass;
                record.inertia = record.defInertia = inertia;
                break;
            case PartRole::Strut:
            case PartRole::Skid:
                plainAero(record, p, 0.6f, 0.0f);
                break;
            case PartRole::Wheel:
                plainAero(record, p, 0.5f, 0.0f);
                record.area = record.darea = std::max(p.sizeM.x * p.sizeM.y, 1e-4f);
                // Bumps on landing and rolling over ruts reach many times the weight.
                record.maxForce = record.dmaxForce = 4.0f * tuning.breakForceN;
                record.maxTorque = record.dmaxTorque = 4.0f * tuning.breakTorqueNm;
                break;
            case PartRole::Tank:
                // Inside the fuselage: no flow of its own. (A passive engine would not run.)
                record.passive = true;
                record.inputCount = 0;
                break;
            case PartRole::Engine: break;
            case PartRole::Wing:
            case PartRole::ControlSurface:
                // Flaps are moving surfaces of their own: the panel takes no flap inputs.
                record.inputCount = 0;
                break;
            case PartRole::Propeller:
            case PartRole::Rotor:
            case PartRole::TailRotor: record.inputCount = 0; break;
        }
        spec.part->applyPartRecord(record);

        if (auto* wing = dynamic_cast<flight::AirfoilPart*>(spec.part.get()); wing && p.planform) {
            setPlanform(*wing, *p.planform);
        }
        if (auto* engine = dynamic_cast<flight::EnginePart*>(spec.part.get()); engine && p.engine) {
            const EngineSpec& e = *p.engine;
            engine->engineType = e.engineType;
            engine->rpm = engine->defRpm = e.rpm;
            engine->horsePower = engine->defHorsePower = e.horsePower;
            engine->tankIndex = tankIndex;
            // A helicopter's engine runs at its governed speed: the throttle channel
            // works the collective.
            if (plan.craftKind == kCraftKindRotor) engine->engineType = flight::kEngineFixedThrottle;
            // Tests the plan's engine type, not engine->engineType, which the line above may have
            // changed. A helicopter's turbine thus still gets its turbine values.
            if (e.engineType == flight::kEngineTurbine) {
                engine->jetThrust = engine->defJetThrust = tuning.jetThrustN / 5.0f;
                engine->spoolTime = engine->defSpoolTime = tuning.spoolTimeS;
                engine->fuelUse = engine->defFuelUse = 1.0f;
                engine->smokeScale = 0.15f;
                engine->smokeRate = 0.8f;
            }
            engine->smokePos = e.exhaustM;
            engine->smokeDir = e.exhaustDir;
            engine->smokeVel = 6.0f;
            engine->smokeAge = 0.6f;
        }
        if (auto* rotor = dynamic_cast<flight::RotorPart*>(spec.part.get()); rotor && p.rotor) {
            const RotorSpec& r = *p.rotor;
            rotor->drivingEngineIndex = r.drivingEngine >= 0 ? r.drivingEngine : engineIndex;
            // Read back after the first applyPartRecord(), which gave the rotor no inputs. The
            // main and tail rotor branches fill in theirs, and the record is applied again at the
            // end; without that their controls would stay unconnected.
            flight::PartRecord rr = rotor->partRecord();
            if (p.role == PartRole::Propeller) {
                rotor->pitchMode = flight::kPitchFixed;
                rotor->propDiameter = rotor->defPropDiameter = r.propDiameterIn;
                rotor->propPitch = rotor->defPropPitch = r.propPitchIn;
                // The blade planform comes from the propeller's size when it loads.
                setPlanform(*rotor, {0.5f * r.diameterM, 0.1f * r.diameterM, 0.08f * r.diameterM});
            } else {
                const float radius = 0.5f * r.diameterM;
                // A rotor of 1.2 m gets a chord of 0.054 m; the 0.01 m floor takes over below a
                // diameter of about 0.22 m.
                const float chord = std::max(0.045f * r.diameterM, 0.01f);
                setPlanform(*rotor, {radius, chord, chord});
                rotor->propDiameter = rotor->defPropDiameter = r.diameterM / 0.0254f;
                rotor->propPitch = rotor->defPropPitch = 0.0f;
                if (p.role == PartRole::Rotor) {
                    rotor->pitchMode = flight::kPitchCollectiveCyclic;
                    rotor->pitchMin = rotor->defPitchMin = tuning.rotorPitchMinDeg;
                    rotor->pitchMax = rotor->defPitchMax = tuning.rotorPitchMaxDeg;
                    rotor->cyclicGain = rotor->defCyclicGain = {tuning.cyclicGainDeg, tuning.cyclicGainDeg};
                    // Collective on the throttle, cyclic on aileron and elevator.
                    rr.inputCount = 3;
                    rr.inputs[0] = {kChannelThrottle, 1};
                    rr.inputs[1] = {kChannelAileron, 1};
                    rr.inputs[2] = {kChannelElevator, -1};
                } else {
                    // Geared up from the main rotor's speed.
                    rotor->gearRatio = kTailRotorGearRatio;
                    rotor->pitchMode = flight::kPitchInputScaled;
                    rotor->pitchMax = rotor->defPitchMax = tuning.tailPitchMaxDeg;
                    rotor->pitchMin = rotor->defPitchMin = -tuning.tailPitchMaxDeg;
                    rr.subCode = flight::kTailRotorSubKind;
                    rr.inputCount = 1;
                    rr.inputs[0] = {kChannelRudder, -1};
                }
            }
            rotor->applyPartRecord(rr);
        }
        if (auto* tank = dynamic_cast<flight::FuelTankPart*>(spec.part.get())) {
            tank->capacity = tank->defCapacity = tuning.fuelCapacity;
            tank->contents = tuning.fuelCapacity;
        }

        // The root has no parent to be joined to. A fixed part is anchored at its own offset; a
        // hinge replaces that with its own anchor.
        if (index > 0) {
            flight::JointRecord j;
            j.bi1 = p.parent;
            j.bi2 = index;
            j.anchor = p.offset;
            std::int32_t type = flight::kJointFixed;
            if (p.hinge) {
                const Hinge& h = *p.hinge;
                type = flight::kJointHinge;
                j.anchor = h.anchorM;
                j.axis1 = h.axis;
                // Inputs beyond kMaxJointInputs are dropped. With two inputs and a throw of 20
                // degrees maxAngle becomes 40, and one input at full travel, halved by the mean,
                // moves the surface 20. A hinge without inputs counts as one, so its angle isn't
                // multiplied to zero.
                j.inputCount = static_cast<std::int32_t>(std::min<std::size_t>(h.inputs.size(), flight::kMaxJointInputs));
                // The joint turns by the mean of its inputs: a mixing surface (elevon,
                // taileron) gets the travel that gives each input its own full throw.
                j.maxAngle = h.maxAngleDeg * static_cast<float>(std::max(j.inputCount, 1));
                for (int k = 0; k < j.inputCount; ++k) {
                    j.inputs[static_cast<std::size_t>(k)] = {h.inputs[static_cast<std::size_t>(k)].channel,
                                                             h.inputs[static_cast<std::size_t>(k)].weight};
                }
                if (h.retractingGear) {
                    j.gear = true;
                    j.gearSpeed = kGearSpeedRadPerS;
                    j.hideWhenRetracted = false;
                }
            }
            flight::PartJoint joint(type);
            spec.jointType = type;
            spec.jointRecord = jointText(joint, j);
        }
        spec.mesh = p.mesh;
        spec.material = plan.material;
        model.parts.push_back(std::move(spec));
    }
    // Mounts and view point are copied unchanged, since balanceOnOrigin() moves them to the same
    // origin as the parts.
    model.mounts.mountPoints = plan.mountPoints;
    for (const Gun& g : plan.guns) model.mounts.guns.push_back({g.muzzleM, g.direction});
    model.mounts.viewPoint = plan.viewPointM;
    return model;
}

}  // namespace aircraftgen
