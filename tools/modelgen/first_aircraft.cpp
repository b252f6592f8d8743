/*
 * Builds model specs in memory, either one fixed aircraft or a craft of a chosen number of boxes.
 * A part starts as a live body in the given world; its record is read, changed and applied back,
 * and a mesh and colour are set beside it. The root goes into the list first, as index 0, and gets
 * its mass and inertia from its box. Once the list is complete, the joints to the root are
 * written, since they name parts by their place in it.
 */
#include "tools/modelgen/first_aircraft.h"

#include <algorithm>
#include <utility>

#include "flight/aircraft/part_kinds.h"
#include "flight/parts/part_joint.h"

namespace modelgen {
namespace {

using flight::kKindFuelTank;
using flight::kKindPlainBody;
using flight::kMaterialOrdinary;
using flight::kMaterialWheel;

d3dx::MeshMaterial coloured(float r, float g, float b) {
    d3dx::MeshMaterial m;
    m.diffuse = {r, g, b, 1.0f};
    m.ambient = {r, g, b, 1.0f};
    return m;
}

// A part of the kind with its record's identity, place and contact material. Its drag
// area is its largest face, so that the flow over it pulls as hard as it would.
PartSpec partOf(dWorldID world, std::int32_t kind, const std::string& name, std::int32_t parent, d3dx::Vector3 offset,
                std::int32_t material) {
    PartSpec spec;
    spec.part = flight::makeModelPart(kind, world, {});
    // Starting from the body's own record keeps what the kind has set in the fields not assigned
    // below; a fresh record would overwrite them with its defaults.
    flight::PartRecord record = spec.part->partRecord();
    record.name = name;
    record.parentIndex = parent;
    record.offset = offset;
    record.material = material;
    spec.part->applyPartRecord(record);
    return spec;
}

// Reads and reapplies the whole record, so it has to come after partOf has set the name, offset
// and material, which it carries over unchanged.
void setArea(flight::PhysicsBody& part, float areaM2) {
    flight::PartRecord record = part.partRecord();
    record.area = areaM2;
    record.darea = areaM2;
    part.applyPartRecord(record);
}

PartSpec boxPart(dWorldID world, const std::string& name, std::int32_t parent, d3dx::Vector3 offset,
                 d3dx::Vector3 size, d3dx::MeshMaterial material) {
    PartSpec spec = partOf(world, kKindPlainBody, name, parent, offset, kMaterialOrdinary);
    spec.mesh = meshgen::makeBox(size.x, size.y, size.z);
    spec.material = material;
    // For the wing, 1.5 x 0.03 x 0.22, the faces are 0.045, 0.0066 and 0.33, so the area is 0.33.
    setArea(*spec.part, std::max({size.x * size.y, size.y * size.z, size.x * size.z}));
    return spec;
}

// A wheel turning about x: a cylinder whose axis is laid from y onto x.
PartSpec wheelPart(dWorldID world, const std::string& name, d3dx::Vector3 offset, float radius, float width) {
    PartSpec spec = partOf(world, kKindPlainBody, name, 0, offset, kMaterialWheel);
    spec.mesh = meshgen::makeCylinder(radius, width, 12);
    // A quarter turn about z, (x, y, z) to (y, -x, z): the cap centre at y = 0.0125 lands at x =
    // 0.0125. The minus sign makes it a rotation; a bare swap of x and y would mirror the mesh and
    // turn its clockwise faces inside out. Normals take the same turn.
    for (d3dx::MeshVertex& v : spec.mesh.vertices) {
        v.position = {v.position.y, -v.position.x, v.position.z};
        v.normal = {v.normal.y, -v.normal.x, v.normal.z};
    }
    spec.material = coloured(0.1f, 0.1f, 0.1f);
    // Diameter times width, the wheel's outline seen along its rolling direction: 2 * 0.045 *
    // 0.025 = 0.00225.
    setArea(*spec.part, 2.0f * radius * width);
    return spec;
}

// Every part after the root is held rigidly to it: a fixed joint at the part's offset,
// which places the part on the root in every step.
void holdOnRoot(ModelSpec& model) {
    // Starts at 1 because the root hangs on nothing: it keeps joint type 0. The index goes into
    // the record as the second body, so inserting or reordering parts after this call would leave
    // joints pointing at the wrong ones.
    for (std::size_t i = 1; i < model.parts.size(); ++i) {
        PartSpec& spec = model.parts[i];
        // A local joint that serves to format the record; what stays in the spec is its type and
        // text.
        flight::PartJoint joint(flight::kJointFixed);
        flight::JointRecord record = joint.jointRecord();
        record.bi1 = 0;
        record.bi2 = static_cast<std::int32_t>(i);
        record.anchor = spec.part->offset;
        joint.applyJointRecord(record);
        spec.jointType = flight::kJointFixed;
        spec.jointRecord.clear();
        joint.writeJoint(spec.jointRecord);
    }
}

// The root weighs what its record says: a box of `mass` and `size`.
void weighAsBox(flight::PhysicsBody& part, float mass, d3dx::Vector3 size) {
    // Inertia of a solid box about its centre, m / 12 times the sum of the two other sides
    // squared. For the fuselage, 1.5 and 0.16 x 0.18 x 1.0, that is about 0.129, 0.128 and 0.007.
    // The def values must be set along with the current ones so that both describe the same body.
    flight::PartRecord record = part.partRecord();
    record.mass = mass;
    record.defMass = mass;
    record.inertia = {mass / 12.0f * (size.y * size.y + size.z * size.z),
                      mass / 12.0f * (size.x * size.x + size.z * size.z),
                      mass / 12.0f * (size.x * size.x + size.y * size.y)};
    record.defInertia = record.inertia;
    part.applyPartRecord(record);
}

}  // namespace

ModelSpec firstAircraft(dWorldID world) {
    ModelSpec model;
    model.name = kFirstAircraftName;
    model.header.craftKind = 1;
    model.header.category = 1;
    const d3dx::Vector3 fuselage{0.16f, 0.18f, 1.0f};
    // Must be the first part pushed: the joints and the parent index 0 of the others refer to it.
    model.parts.push_back(boxPart(world, "fuselage", 0, {}, fuselage, coloured(0.95f, 0.95f, 0.92f)));
    weighAsBox(*model.parts.back().part, 1.5f, fuselage);
    // The fuselage top is at y = 0.09 and the wing's underside at 0.11 - 0.015 = 0.095, so the
    // wing sits just above it.
    model.parts.push_back(boxPart(world, "wing", 0, {0, 0.11f, 0.12f}, {1.5f, 0.03f, 0.22f}, coloured(0.8f, 0.1f, 0.1f)));
    model.parts.push_back(
        boxPart(world, "tailplane", 0, {0, 0.03f, -0.46f}, {0.5f, 0.02f, 0.14f}, coloured(0.8f, 0.1f, 0.1f)));
    model.parts.push_back(boxPart(world, "fin", 0, {0, 0.12f, -0.46f}, {0.02f, 0.18f, 0.14f}, coloured(0.8f, 0.1f, 0.1f)));
    // The three wheels share y = -0.2, so their lowest points line up at -0.245, well under the
    // belly at -0.09.
    model.parts.push_back(wheelPart(world, "wheelLeft", {-0.14f, -0.2f, -0.08f}, 0.045f, 0.025f));
    model.parts.push_back(wheelPart(world, "wheelRight", {0.14f, -0.2f, -0.08f}, 0.045f, 0.025f));
    model.parts.push_back(wheelPart(world, "wheelNose", {0.0f, -0.2f, 0.42f}, 0.045f, 0.025f));
    PartSpec tank = partOf(world, kKindFuelTank, "tank", 0, {0.0f, 0.0f, 0.25f}, kMaterialOrdinary);
    tank.mesh = meshgen::makeBox(0.08f, 0.06f, 0.12f);
    tank.material = coloured(0.3f, 0.3f, 0.35f);
    // Inside the fuselage: no flow of its own.
    flight::PartRecord tankRecord = tank.part->partRecord();
    tankRecord.passive = true;
    tank.part->applyPartRecord(tankRecord);
    // The spec owns its body through a unique_ptr and so has to be moved; `tank` must not be used
    // after this.
    model.parts.push_back(std::move(tank));
    holdOnRoot(model);
    model.mounts.mountPoints = {{-0.4f, 0.08f, 0.12f}, {0.4f, 0.08f, 0.12f}};
    model.mounts.guns = {{{-0.25f, 0.1f, 0.3f}, {0, 0, 1}}, {{0.25f, 0.1f, 0.3f}, {0, 0, 1}}};
    model.mounts.viewPoint = {0.0f, 0.12f, 0.1f};
    return model;
}

// The core is added whatever the count, so a count of 1 or less gives a craft of one part.
ModelSpec boxCraft(dWorldID world, const std::string& name, int count) {
    ModelSpec model;
    model.name = name;
    const d3dx::Vector3 core{0.3f, 0.3f, 1.2f};
    model.parts.push_back(boxPart(world, "core", 0, {}, core, coloured(0.7f, 0.7f, 0.7f)));
    weighAsBox(*model.parts.back().part, 4.0f, core);
    for (int i = 1; i < count; ++i) {
        // Panels in a ring around the core.
        const float side = (i % 2 == 0) ? 1.0f : -1.0f;
        // For i = 7 this gives x = -(0.3 + 0.2) = -0.5, y = 0.05 and z = -0.15. x and y repeat,
        // but z grows with i, so no two panels share a place; from i = 23 their centres lie beyond
        // the core's end at z = 0.6.
        const d3dx::Vector3 at{side * (0.3f + 0.1f * static_cast<float>(i % 5)), 0.05f * static_cast<float>(i % 3),
                               -0.5f + 0.05f * static_cast<float>(i)};
        // The number keeps the names distinct, which matters because mesh files are named after
        // their parts.
        model.parts.push_back(boxPart(world, "panel" + std::to_string(i), 0, at, {0.2f, 0.05f, 0.2f},
                                      coloured(0.3f, 0.4f, 0.8f)));
    }
    model.mounts.guns = {{{0, 0, 0.7f}, {0, 0, 1}}};
    holdOnRoot(model);
    return model;
}

}  // namespace modelgen
