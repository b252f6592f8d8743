/*
 * Checks how a body is filled from part and BODY records, posed, weighed, mirrored, heard and
 * prepared for drawing, without ever stepping the world. The fixture opens an ODE world, owns the
 * bodies and offers a temporary folder for meshes, shapes and sounds, while a fake craft lists
 * parts by index without owning them. Part records take the real path: a record is written as
 * text, its header is read, and the part reads the rest. Reading a part while the craft is still
 * empty makes it the root, so tests that need a later part must add a root to the craft first.
 * Many checks compare the body's fields with what ODE holds, since the two can differ.
 */
#include "flight/body/physics_body.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "engine/sound/sound_system.h"
#include "engine/sound/wave_file.h"
#include "flight/pilot/pilot_base.h"
#include "platform/audio/null_audio_device.h"
#include "platform/gfx/recording_device.h"
#include "tests/engine/sound/sound_fixtures.h"
#include "tests/support/temp_folder.h"
#include "tests/world/scene_object_rig.h"
#include "world/objects/object_record.h"

namespace {

using flight::PhysicsBody;

// The tolerance applies to each component separately, not to the length of the difference.
void expectNear(d3dx::Vector3 actual, d3dx::Vector3 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// dReal is float or double depending on how ODE is built, hence the explicit casts.
d3dx::Vector3 odeVector(const dReal* v) {
    return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

// A craft as its parts see it: parts by index, no joints.
class FakeCraft final : public flight::PilotBase {
public:
    // An index outside the list gives null, and so does index 0 while the craft is empty. That is
    // how the code under test can tell that there is no root yet.
    PhysicsBody* getPart(int index) override {
        return index >= 0 && index < static_cast<int>(parts.size()) ? parts[static_cast<std::size_t>(index)] : nullptr;
    }
    // Not owned: the fixture's list of bodies keeps these alive.
    std::vector<PhysicsBody*> parts;
};

class PhysicsBodyTest : public ::testing::Test {
protected:
    // ODE has to be initialised before a world can be created in it.
    PhysicsBodyTest() {
        dInitODE2(0);
        world = dWorldCreate();
    }
    // The bodies are cleared by hand because members are destroyed after this destructor's own
    // code, by which time the world would be gone and ODE closed.
    ~PhysicsBodyTest() override {
        // Parts go before the world, as the physics scene deletes them.
        bodies.clear();
        dWorldDestroy(world);
        dCloseODE();
    }

    // Each body lives in its own allocation, so references returned earlier stay valid when the
    // list grows.
    PhysicsBody& newBody() {
        bodies.push_back(std::make_unique<PhysicsBody>(world));
        return *bodies.back();
    }

    // The assertion needs a void function and ends just this helper. The calling test carries on,
    // with a recorded failure, if the mesh cannot be saved.
    void saveBox(const std::string& file, d3dx::Vector3 low, d3dx::Vector3 high) {
        auto box = world::testrig::boxMesh(device, textures, low, high);
        ASSERT_EQ(box->saveMesh(folder, file), S_OK);
    }

    flight::PartAssets assets() { return {&device, &textures, folder}; }

    // Reads `record` as the model loader does: the header first, then the part.
    Status readPart(PhysicsBody& part, const flight::PartRecord& record, std::string& error) {
        std::string text;
        flight::writePartRecordText(text, 1, record);
        sys::TokenReader in(text);
        std::int32_t kind = 0;
        // readPartRecord starts after the header, so the header must be consumed from the same
        // reader first.
        EXPECT_TRUE(flight::readPartHeader(in, kind, error));
        return part.readPartRecord(in, assets(), craft, error);
    }
    // For records that must be accepted; tests of refusal call the other overload and look at the
    // status and the error text themselves.
    void readPart(PhysicsBody& part, const flight::PartRecord& record) {
        std::string error;
        ASSERT_EQ(readPart(part, record, error), S_OK) << error;
    }

    dWorldID world = nullptr;
    testsupport::TempFolder temp;
    // Built from temp's path, so temp has to stay declared above it.
    sys::ContentFolder folder{temp.path()};
    gfx::RecordingDevice device{gfx::PresentParameters{}};
    world::testrig::NoTextures textures;
    FakeCraft craft;
    std::vector<std::unique_ptr<PhysicsBody>> bodies;
};

// A new body points back to its object through ODE's data pointer, and its ODE body starts
// disabled even though wasEnabled is true.
TEST_F(PhysicsBodyTest, NewBodyIsADisabledBodyObjectWithTheTableDefaults) {
    PhysicsBody& b = newBody();
    ASSERT_NE(b.body, nullptr);
    EXPECT_EQ(dBodyGetData(b.body), &b);
    EXPECT_FALSE(dBodyIsEnabled(b.body));
    EXPECT_EQ(b.type, world::ObjectType::Body);
    EXPECT_TRUE(b.dynamic && b.collidable && b.specular && b.wasEnabled);
    EXPECT_FALSE(b.alphaBlend || b.twoSided || b.writesRecord || b.mesh || b.collisionModel);
    EXPECT_EQ(b.name, "body");
    EXPECT_EQ(b.kind, flight::kKindPlainBody);
    EXPECT_EQ(b.partCode, 1);
    EXPECT_EQ(b.ownerId, -1);
    EXPECT_EQ(b.mirrorIndex, -1);
    EXPECT_EQ(b.owner, nullptr);
    EXPECT_EQ(b.soundName, "noSound");
    EXPECT_EQ(b.soundPitch, 1000.0f);
    EXPECT_EQ(b.soundFreqLow, 10000);
    EXPECT_EQ(b.soundFreqHigh, 25000);
    EXPECT_EQ(b.material, flight::kMaterialOrdinary);
    EXPECT_EQ(b.floatVal, 20.0f);
    EXPECT_EQ(b.waterDepth, -1.0f);
    EXPECT_EQ(b.inertia, (d3dx::Vector3{0.1f, 0.1f, 0.1f}));
    EXPECT_EQ(b.defInertia, (d3dx::Vector3{0, 0, 0}));
    EXPECT_EQ(b.inputWeight[3], 1);
    EXPECT_EQ(b.jitter.baseSteps, 30);
    EXPECT_EQ(b.jitter.range, 60.0f);
    EXPECT_EQ(b.jitter.jitterNext(), 1.0f);
    EXPECT_EQ(b.sideAxis, (d3dx::Vector3{1, 0, 0}));
    EXPECT_TRUE(d3dx::matrixIsIdentity(b.partRotation) && d3dx::matrixIsIdentity(b.bodyMatrix));
    // What a new part writes is the record of a new part.
    std::string out;
    // This ties the defaults of the class to those of the record: a written value changed in one
    // place and not in the other makes the two texts differ.
    ASSERT_EQ(b.writePartRecord(out, false), S_OK);
    std::string expected;
    flight::writePartRecordText(expected, 1, flight::PartRecord{});
    EXPECT_EQ(out, expected);
}

// The root trusts the mass in its record. A later part with a mesh ignores its record's mass and
// takes that of a solid sphere of density 1 whose radius is half the longest side of the mesh box.
TEST_F(PhysicsBodyTest, RootKeepsItsRecordMassWhileLaterPartsWeighAsTheSphereOfTheirMesh) {
    saveBox("wing.x", {0, 0, 0}, {1.2f, 0.1f, 0.5f});
    flight::PartRecord rootRecord;
    rootRecord.name = "fuselage";
    rootRecord.mass = 3.0f;
    rootRecord.inertia = {1, 2, 3};
    PhysicsBody& root = newBody();
    readPart(root, rootRecord);
    EXPECT_EQ(root.mesh, nullptr) << "no mesh file: no mesh, and reading still succeeds";
    EXPECT_FLOAT_EQ(root.mass, 3.0f);
    expectNear(root.inertia, {1, 2, 3});
    dMass dm;
    dBodyGetMass(root.body, &dm);
    EXPECT_DOUBLE_EQ(dm.mass, 3.0);
    // Added between the two reads on purpose: the craft is empty while the fuselage is read, which
    // makes it the root, and has a root when the wing is read, which makes the wing a later part.
    craft.parts.push_back(&root);

    flight::PartRecord wingRecord;
    wingRecord.name = "wing";
    wingRecord.mass = 9.0f;
    wingRecord.inertia = {5, 5, 5};
    PhysicsBody& wing = newBody();
    readPart(wing, wingRecord);
    ASSERT_NE(wing.mesh, nullptr);
    // Half of the 1.2 side is 0.6, so the mass is 4.18879 x 0.216, about 0.905, in place of the 9
    // in the record. Half the box's diagonal would be about 0.65 and is not what is used.
    const float sphereMass = 4.0f / 3.0f * std::numbers::pi_v<float> * 0.6f * 0.6f * 0.6f;
    EXPECT_NEAR(wing.mass, sphereMass, 1e-5f);
    expectNear(wing.inertia, d3dx::Vector3{1, 1, 1} * (0.4f * sphereMass * 0.36f));
    EXPECT_EQ(wing.owner, &craft);

    std::string out;
    ASSERT_EQ(wing.writePartRecord(out, false), S_OK);
    sys::TokenReader in(out);
    std::int32_t kind = 0;
    flight::PartRecord written;
    std::string error;
    ASSERT_TRUE(flight::readPartHeader(in, kind, error) && flight::readPartRecordText(in, written, error)) << error;
    EXPECT_EQ(written.mass, wing.mass) << "the sphere's mass is what is written back";
    EXPECT_EQ(written.inertia, wing.inertia);
}

struct RecordMassCase {
    const char* name;
    // Whether the part is read into an empty craft, and so becomes its root.
    bool root;
    const char* mesh;  // "" for none
    float mass;
    d3dx::Vector3 inertia;
    // When this is false the two expected values below are not looked at.
    bool accepted;
    float expectedMass;
    d3dx::Vector3 expectedInertia;
};

void PrintTo(const RecordMassCase& c, std::ostream* os) { *os << c.name; }

class RecordMassTest : public PhysicsBodyTest, public ::testing::WithParamInterface<RecordMassCase> {};

// The sphere of a 1.2 x 0.1 x 0.5 box: radius 0.6, density 1.
const float kWingSphereMass = 4.0f / 3.0f * std::numbers::pi_v<float> * 0.216f;
// A solid sphere has two fifths of mass times radius squared about every axis: 0.4 x 0.905 x 0.36,
// about 0.130.
const float kWingSphereInertia = 0.4f * kWingSphereMass * 0.36f;

// A root without a usable mass or inertia is refused, because nothing replaces its record's
// values. Later parts are never refused for their weight: the mesh sphere, the record or a minimum
// supplies it.
TEST_P(RecordMassTest, OnlyTheRootNeedsAMassOfItsOwnAndOtherPartsAlwaysGetOne) {
    const RecordMassCase& c = GetParam();
    saveBox("wing.x", {0, 0, 0}, {1.2f, 0.1f, 0.5f});
    // All corners of this box coincide, so its sphere has radius 0 and weighs nothing.
    saveBox("dot.x", {1, 1, 1}, {1, 1, 1});
    PhysicsBody& root = newBody();
    // A valid root goes in first, so that the part under test is not taken for the root itself.
    if (!c.root) {
        readPart(root, flight::PartRecord{});
        craft.parts.push_back(&root);
    }
    flight::PartRecord record;
    // No file of the name nomesh is saved, so such a part ends up without a mesh.
    record.name = *c.mesh ? c.mesh : "nomesh";
    record.mass = c.mass;
    record.inertia = c.inertia;
    PhysicsBody& part = c.root ? root : newBody();
    std::string error;
    const Status read = readPart(part, record, error);
    if (!c.accepted) {
        EXPECT_EQ(read, E_FAIL);
        EXPECT_NE(error.find("mass or an inertia"), std::string::npos) << error;
        EXPECT_EQ(part.owner, nullptr) << "a refused record changes nothing";
        EXPECT_FLOAT_EQ(part.mass, 1.0f);
        return;
    }
    ASSERT_EQ(read, S_OK) << error;
    EXPECT_NEAR(part.mass, c.expectedMass, 1e-5f);
    expectNear(part.inertia, c.expectedInertia);
    dMass dm;
    dBodyGetMass(part.body, &dm);
    EXPECT_NEAR(dm.mass, c.expectedMass, 1e-5);
}

// The minimum is 0.01 for the mass and 1e-5 for each axis of the inertia, applied value by value:
// {0, -3, 0.2} becomes {1e-5, 1e-5, 0.2}, keeping the usable 0.2. The flat mesh shows that a
// sphere of no size is raised in the same way.
INSTANTIATE_TEST_SUITE_P(
    Masses, RecordMassTest,
    ::testing::Values(
        RecordMassCase{"root_keeps_its_record", true, "wing", 3, {1, 2, 3}, true, 3, {1, 2, 3}},
        RecordMassCase{"root_of_mass_0_is_refused", true, "wing", 0, {1, 1, 1}, false, 0, {}},
        RecordMassCase{"root_of_negative_inertia_is_refused", true, "", 1, {1, -1, 1}, false, 0, {}},
        RecordMassCase{"part_of_mass_0_weighs_as_its_sphere", false, "wing", 0, {0, 0, 0}, true, kWingSphereMass,
                       {kWingSphereInertia, kWingSphereInertia, kWingSphereInertia}},
        RecordMassCase{"part_without_mesh_keeps_a_usable_record", false, "", 2, {0.5f, 0.5f, 0.5f}, true, 2,
                       {0.5f, 0.5f, 0.5f}},
        RecordMassCase{"part_without_mesh_gets_the_minimum", false, "", 0, {0, -3, 0.2f}, true, 0.01f,
                       {1e-5f, 1e-5f, 0.2f}},
        RecordMassCase{"part_of_a_flat_mesh_gets_the_minimum", false, "dot", -1, {0, 0, 0}, true, 0.01f,
                       {1e-5f, 1e-5f, 1e-5f}}),
    [](const auto& info) { return std::string(info.param.name); });

// The tank has no tank.x, so its mesh comes from tank.qxx, and a shape file of the same base name
// replaces the box it would otherwise collide as.
TEST_F(PhysicsBodyTest, OwnMeshFormatServesWhenTheTextMeshIsMissingAndItsShapeFileIsUsed) {
    saveBox("tank.qxx", {-1, -1, -1}, {1, 1, 1});
    // The radius of 0.25 is far from the mesh's half side of 1, so finding it later proves that
    // the shape came from this file.
    temp.write("tank.shp", "SHAPES 1\nSPHERE 0\n    CENTER_POSITION: 0 0 0\n    RADIUS: 0.25\n");
    saveBox("spar.x", {0, 0, 0}, {2, 0.2f, 0.2f});
    flight::PartRecord record;
    record.name = "tank";
    PhysicsBody& tank = newBody();
    readPart(tank, record);
    ASSERT_NE(tank.mesh, nullptr);
    EXPECT_FLOAT_EQ(tank.boundRadius, tank.mesh->boundingRadius());
    // The squared radius is stored beside the radius and must follow it, since the distance cull
    // compares squares.
    EXPECT_FLOAT_EQ(tank.boundRadiusSq, tank.boundRadius * tank.boundRadius);
    ASSERT_TRUE(tank.collisionModel);
    ASSERT_EQ(tank.collisionModel->shapeCount(), 1);
    EXPECT_EQ(tank.collisionModel->localShape(0).type(), world::ShapeType::Sphere);
    EXPECT_FLOAT_EQ(tank.collisionModel->localShape(0).radius(), 0.25f);

    record.name = "spar";
    PhysicsBody& spar = newBody();
    readPart(spar, record);
    ASSERT_TRUE(spar.collisionModel);
    EXPECT_EQ(spar.collisionModel->localShape(0).type(), world::ShapeType::Generic)
        << "without a shape file the part collides as its mesh box";
}

// The one alpha flag drives blending, alpha testing and two-sided drawing together. useColl is
// dropped on reading, even when the record sets it, and is therefore written back as 0.
TEST_F(PhysicsBodyTest, RecordFlagsAlphaSetsThreeSwitchesAndUseCollIsAlwaysCleared) {
    flight::PartRecord record;
    record.alpha = true;
    record.useColl = true;
    record.hide = true;
    PhysicsBody& part = newBody();
    readPart(part, record);
    EXPECT_TRUE(part.alphaBlend && part.alphaTest && part.twoSided && part.hide);
    EXPECT_FALSE(part.useColl);
    std::string out;
    ASSERT_EQ(part.writePartRecord(out, false), S_OK);
    EXPECT_NE(out.find("alpha 1 hide 1 useColl 0 "), std::string::npos) << out;

    // Reading again into the same part shows that a cleared flag switches the three off and does
    // not just leave them as they were.
    record.alpha = false;
    readPart(part, record);
    EXPECT_FALSE(part.alphaBlend || part.alphaTest || part.twoSided);
}

TEST_F(PhysicsBodyTest, ReadPartIsPosedAtItsModelPositionInItsOrientation) {
    flight::PartRecord record;
    record.di = 0.3f;
    record.inc = -0.2f;
    record.sweep = 0.1f;
    record.centreOffset = {0.5f, 0, 0};
    PhysicsBody& part = newBody();
    // Set before reading, because the read itself poses the ODE body. With the centre offset
    // added, x becomes 1 + 0.5 = 1.5.
    part.modelPosition = {1, 2, 3};
    readPart(part, record);
    expectNear(part.bodyPosition(), {1.5f, 2, 3});
    const d3dx::Matrix expected =
        d3dx::matrixRotationY(0.1f) * d3dx::matrixRotationZ(0.3f) * d3dx::matrixRotationX(-0.2f);
    const d3dx::Matrix pose = part.bodyRotationMatrix();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(pose.m[i][j], expected.m[i][j], 1e-5f) << i << "," << j;
        }
    }
}

// The first line of the record is well formed and names a wing; the second breaks off at a word
// where a number belongs. The part must still be called body afterwards, so values may reach it
// only once the whole record has been read.
TEST_F(PhysicsBodyTest, RefusedRecordLeavesThePartAsItWas) {
    PhysicsBody& part = newBody();
    // No header comes first, as readPartRecord expects to start at the part's name.
    std::string text = "wing 0 1 0 noSound\ninc 0 di oops\n";
    sys::TokenReader in(text);
    std::string error;
    EXPECT_EQ(part.readPartRecord(in, assets(), craft, error), E_FAIL);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(part.owner, nullptr);
    EXPECT_EQ(part.name, "body");
}

TEST_F(PhysicsBodyTest, SavesItsMeshBesideTheRecordWhenAsked) {
    saveBox("rudder.qxx", {0, 0, 0}, {0.1f, 1, 1});
    flight::PartRecord record;
    record.name = "rudder";
    PhysicsBody& part = newBody();
    readPart(part, record);
    ASSERT_NE(part.mesh, nullptr);
    std::string out;
    ASSERT_EQ(part.writePartRecord(out, true), S_OK);
    std::unique_ptr<mesh::Mesh> saved;
    ASSERT_EQ(mesh::loadMesh(saved, device, textures, folder, "rudder.x"), S_OK);
    expectNear(saved->boundsMax(), {0.1f, 1, 1});
}

// ---- the BODY record ----

class BodyRecordTest : public PhysicsBodyTest {
protected:
    // Builds a valid base record and appends the extras as raw text, so a test can break the
    // extras while everything before them stays readable.
    std::string bodyRecord(std::string_view extras, d3dx::Vector3 scale = {1, 1, 1}) {
        world::BaseRecord base;
        base.modelName = "crate.x";
        base.position = {10, 20, 30};
        // The first component is the yaw, which takes the forward axis +z onto +x.
        base.rotation = {std::numbers::pi_v<float> / 2, 0, 0};
        base.scale = scale;
        world::RecordWriter out;
        world::writeBaseRecord(out, "BODY", base);
        return out.text() + std::string(extras);
    }
    // Past "TYPE BODY", as the landscape loader hands the record over.
    Status read(PhysicsBody& b, const std::string& text, std::string& error) {
        sys::TokenReader in(text);
        // Two skips, one for each word of the type line.
        in.skip();
        in.skip();
        return b.readObjectRecord(in, scene, error);
    }

    // Holds the boxes that tests register in the scene under a name.
    world::testrig::MeshShelf shelf;
    world::testrig::FakeScene scene;
};

// The record's mass and inertia are stored in the body's fields and written back, but with a mesh
// the ODE body weighs as its box. Here the field says 7 while ODE moves a mass of 2, so code that
// needs the moving mass has to ask ODE.
TEST_F(BodyRecordTest, PoseAndRecordValuesComeFromTheRecordAndTheDynamicsFromTheMeshBox) {
    scene.addMesh("crate.x", shelf.box({0, 0, 0}, {2, 1, 0.5f}));
    PhysicsBody& b = newBody();
    std::string error;
    ASSERT_EQ(read(b, bodyRecord("MASS 7 \tMOI 1 2 3 \tMAT 3 \t"), error), S_OK) << error;
    EXPECT_TRUE(b.writesRecord && b.useColl);
    EXPECT_EQ(b.scene, &scene);
    EXPECT_EQ(b.material, flight::kMaterialOrdinary) << "MAT has no effect";
    EXPECT_FLOAT_EQ(b.floatVal, 0.3f);
    EXPECT_FLOAT_EQ(b.mass, 7.0f);
    EXPECT_EQ(b.inertia, (d3dx::Vector3{1, 2, 3}));
    expectNear(b.bodyPosition(), {10, 20, 30});
    dMass dm;
    dBodyGetMass(b.body, &dm);
    EXPECT_NEAR(dm.mass, 2.0 * 2 * 1 * 0.5, 1e-9) << "a box of density 2";
    // A box's moment about x uses its other two sides: 2 / 12 x (1 x 1 + 0.5 x 0.5), about 0.208.
    EXPECT_NEAR(dm.I[0], dm.mass / 12 * (1 + 0.25), 1e-9);
    // A quarter turn of yaw takes the body's forward axis onto world +x.
    dVector3 nose;
    dBodyVectorToWorld(b.body, 0, 0, 1, nose);
    expectNear(odeVector(nose), {1, 0, 0});

    world::RecordWriter out;
    b.writeObjectRecord(out);
    EXPECT_NE(out.text().find("TYPE BODY"), std::string::npos);
    EXPECT_NE(out.text().find("MASS 7 \tMOI 1 2 3 \tMAT 2 \t"), std::string::npos) << out.text();
}

// The object's matrix holds scale as well as rotation, and ODE expects a pure rotation. The scale
// differs on each axis, so any of it that leaked through would bend or stretch the forward axis
// away from (1, 0, 0).
TEST_F(BodyRecordTest, ScaledObjectHandsOnlyItsRotationToTheBody) {
    scene.addMesh("crate.x", shelf.box({0, 0, 0}, {2, 1, 0.5f}));
    PhysicsBody& b = newBody();
    std::string error;
    ASSERT_EQ(read(b, bodyRecord("MASS 7 \tMOI 1 2 3 \tMAT 2 \t", {3, 1, 2}), error), S_OK) << error;
    dVector3 nose;
    dBodyVectorToWorld(b.body, 0, 0, 1, nose);
    expectNear(odeVector(nose), {1, 0, 0});
}

// The scene has no mesh named crate.x. The record is still accepted, and its mass and inertia now
// go to ODE because there is no box to compute them from.
TEST_F(BodyRecordTest, WithoutAMeshTheRecordMassMovesTheBody) {
    PhysicsBody& b = newBody();
    std::string error;
    ASSERT_EQ(read(b, bodyRecord("MASS 7 \tMOI 1 2 3 \tMAT 2 \t"), error), S_OK) << error;
    dMass dm;
    dBodyGetMass(b.body, &dm);
    EXPECT_DOUBLE_EQ(dm.mass, 7.0);
    // ODE stores the matrix as three rows of four, so index 5 is the y entry of the diagonal.
    EXPECT_DOUBLE_EQ(dm.I[5], 2.0);
}

struct BodyExtrasCase {
    const char* name;
    const char* extras;
};

void PrintTo(const BodyExtrasCase& c, std::ostream* os) { *os << c.name; }

class BodyRecordRefusalTest : public BodyRecordTest, public ::testing::WithParamInterface<BodyExtrasCase> {};

// The mesh is in the scene and the base record is valid, so the refusal can only come from the
// extras. Neither the mesh nor the position may have been taken over by then, which means the
// extras must be checked before anything is applied.
TEST_P(BodyRecordRefusalTest, LeavesTheBodyAsItWas) {
    scene.addMesh("crate.x", shelf.box({0, 0, 0}, {2, 1, 0.5f}));
    PhysicsBody& b = newBody();
    std::string error;
    EXPECT_EQ(read(b, bodyRecord(GetParam().extras), error), E_FAIL);
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(b.writesRecord);
    EXPECT_EQ(b.mesh, nullptr);
    EXPECT_EQ(b.position, (d3dx::Vector3{0, 0, 0}));
    EXPECT_FLOAT_EQ(b.mass, 1.0f);
    expectNear(b.bodyPosition(), {0, 0, 0});
}

// The material's value has no effect, yet a record that ends at the keyword without one is still
// refused. An infinite mass is refused as well as text that is no number.
INSTANTIATE_TEST_SUITE_P(Records, BodyRecordRefusalTest,
                         ::testing::Values(BodyExtrasCase{"no_extras", ""},
                                           BodyExtrasCase{"mass_not_a_number", "MASS heavy \tMOI 1 2 3 \tMAT 2 \t"},
                                           BodyExtrasCase{"inertia_cut_short", "MASS 7 \tMOI 1 2"},
                                           BodyExtrasCase{"wrong_keyword", "MASS 7 \tINERTIA 1 2 3 \tMAT 2 \t"},
                                           BodyExtrasCase{"infinite_mass", "MASS inf \tMOI 1 2 3 \tMAT 2 \t"},
                                           BodyExtrasCase{"no_material", "MASS 7 \tMOI 1 2 3 \tMAT"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- current and default values ----

TEST_F(PhysicsBodyTest, RestoringDefaultsBringsBackEveryPairedValueAndNothingElse) {
    PhysicsBody& b = newBody();
    b.di = 0.1f;
    b.inc = 0.2f;
    b.area = 3;
    b.density = 4;
    b.densityDist = 5;
    b.mass = 6;
    b.inertia = {7, 8, 9};
    b.linDamp = 0.3f;
    b.angDamp = 0.4f;
    b.maxForce = 100;
    b.maxTorque = 200;
    b.dragCo = 0.01f;
    b.maxDragCo = 0.02f;
    b.liftCo = 0.03f;
    b.centreOffset = {1, 2, 3};
    b.engEffect = 0.5f;
    b.storeBodyDefaults();
    // Taken while the current and the default values are equal, so it describes the state that
    // restoring has to bring back.
    const flight::PartRecord stored = b.partRecord();

    // From here the paired values are all -1, and one that the restore forgot would show up as -1
    // in the compared text.
    b.di = b.inc = b.area = b.density = b.densityDist = b.mass = -1;
    b.linDamp = b.angDamp = b.maxForce = b.maxTorque = b.dragCo = b.maxDragCo = b.liftCo = b.engEffect = -1;
    b.inertia = b.centreOffset = {-1, -1, -1};
    // These three have no stored default. They are changed after storing and must survive the
    // restore.
    b.sweep = 0.7f;
    b.offset = {4, 5, 6};
    b.floatVal = 2;
    b.restoreBodyDefaults();

    flight::PartRecord expected = stored;
    expected.sweep = 0.7f;
    expected.offset = {4, 5, 6};
    expected.floatVal = 2;
    std::string restoredText, expectedText;
    flight::writePartRecordText(restoredText, 1, b.partRecord());
    flight::writePartRecordText(expectedText, 1, expected);
    EXPECT_EQ(restoredText, expectedText);
    EXPECT_FLOAT_EQ(b.ddi, 0.1f);
    EXPECT_EQ(b.defCentreOffset, (d3dx::Vector3{1, 2, 3}));
}

// ---- parent chain and assembly ----

struct AssemblyCase {
    const char* name;
    bool rootBroken, middleBroken, leafBroken;
    // A part with useColl set carries itself, as one that has broken off does.
    bool middleUseColl, leafUseColl;
    int leafAssembly;  // index of the part that carries the leaf
    int middleAssembly;
};

void PrintTo(const AssemblyCase& c, std::ostream* os) { *os << c.name; }

class AssemblyTest : public PhysicsBodyTest, public ::testing::WithParamInterface<AssemblyCase> {};

// The walk starts at the part itself and climbs until it meets a part that is broken off or
// carries itself, or the root. A broken middle part therefore takes the leaf with it, while a
// broken leaf leaves the middle part on the root.
TEST_P(AssemblyTest, ForcesGoToTheNearestBrokenOffOrSelfCarriedPartOfTheChain) {
    const AssemblyCase& c = GetParam();
    // root (0) <- middle (1) <- leaf (2)
    for (int i = 0; i < 3; ++i) {
        PhysicsBody& p = newBody();
        p.owner = &craft;
        p.index = i;
        // The root names itself as its parent; resolving must turn that into null, or the walk up
        // the chain would circle on it.
        p.parentIndex = i == 0 ? 0 : i - 1;
        craft.parts.push_back(&p);
    }
    // Parents are looked up in the craft by index, so resolving waits until every part has been
    // added.
    for (PhysicsBody* p : craft.parts) p->resolveParentPart();
    EXPECT_EQ(craft.parts[0]->parent, nullptr) << "the root has no parent";
    EXPECT_EQ(craft.parts[2]->parent, craft.parts[1]);

    // Set after the parents are resolved: the carrier is worked out on each call, so breaking off
    // needs no new resolving.
    craft.parts[0]->brokenOff = c.rootBroken;
    craft.parts[1]->brokenOff = c.middleBroken;
    craft.parts[2]->brokenOff = c.leafBroken;
    craft.parts[1]->useColl = c.middleUseColl;
    craft.parts[2]->useColl = c.leafUseColl;
    EXPECT_EQ(craft.parts[2]->assemblyPart(), craft.parts[static_cast<std::size_t>(c.leafAssembly)]);
    EXPECT_EQ(craft.parts[1]->assemblyPart(), craft.parts[static_cast<std::size_t>(c.middleAssembly)]);
    EXPECT_EQ(craft.parts[2]->assemblyBody(), craft.parts[static_cast<std::size_t>(c.leafAssembly)]->body);
}

INSTANTIATE_TEST_SUITE_P(Chains, AssemblyTest,
                         ::testing::Values(AssemblyCase{"whole_craft", false, false, false, false, false, 0, 0},
                                           AssemblyCase{"middle_broken_off", false, true, false, false, false, 1, 1},
                                           AssemblyCase{"leaf_broken_off", false, false, true, false, false, 2, 0},
                                           AssemblyCase{"root_broken_off", true, false, false, false, false, 0, 0},
                                           AssemblyCase{"leaf_self_carried", false, false, false, false, true, 2, 0},
                                           AssemblyCase{"middle_self_carried", false, false, false, true, false, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Such a loop has no top and no part that carries itself. Which of the two is returned does not
// matter, but the walk has to end and give one of them.
TEST_F(PhysicsBodyTest, ParentsThatNameEachOtherStillEndTheWalk) {
    PhysicsBody& a = newBody();
    PhysicsBody& b = newBody();
    a.parent = &b;
    b.parent = &a;
    PhysicsBody* carrier = a.assemblyPart();
    EXPECT_TRUE(carrier == &a || carrier == &b);
}

TEST_F(PhysicsBodyTest, ModelPositionIsTheOffsetLessTheRootCentreOnceThereIsARoot) {
    PhysicsBody& part = newBody();
    part.offset = {1, 2, 3};
    // The nines are a marker: while there is no owner or no root, the position must be left
    // untouched and not be computed from a centre of zero.
    part.modelPosition = {9, 9, 9};
    part.placeFromOffset();
    EXPECT_EQ(part.modelPosition, (d3dx::Vector3{9, 9, 9})) << "no owner";
    part.owner = &craft;
    part.placeFromOffset();
    EXPECT_EQ(part.modelPosition, (d3dx::Vector3{9, 9, 9})) << "no root part";
    PhysicsBody& root = newBody();
    root.centreOffset = {0.5f, 0.5f, 0.5f};
    craft.parts.push_back(&root);
    part.placeFromOffset();
    EXPECT_EQ(part.modelPosition, (d3dx::Vector3{0.5f, 1.5f, 2.5f}));
}

// ---- pose and mass on a real body ----

TEST_F(PhysicsBodyTest, OrientationFromNoAnglesIsTheIdentity) {
    PhysicsBody& b = newBody();
    // Turned away first, so that the identity checked below is the result of a new computation and
    // not the starting state. The comparisons are exact, so zero angles may leave no rounding
    // behind.
    b.orientPart(0.4f, 0.5f, 0.6f);
    b.orientPart(0, 0, 0);
    EXPECT_TRUE(d3dx::matrixIsIdentity(b.partRotation));
    EXPECT_TRUE(d3dx::matrixIsIdentity(b.partRotationInverse));
    EXPECT_EQ(b.upAxis, (d3dx::Vector3{0, 1, 0}));
    EXPECT_EQ(b.forwardAxis, (d3dx::Vector3{0, 0, 1}));
    EXPECT_EQ(b.sideAxis, (d3dx::Vector3{1, 0, 0}));
}

TEST_F(PhysicsBodyTest, OrientationTurnsBySweepThenDihedralThenIncidence) {
    PhysicsBody& b = newBody();
    // The arguments are dihedral, incidence and sweep, but the turns are applied in the order
    // sweep, dihedral, incidence. Side is up x forward, which after the quarter turn is (0, 1, 0)
    // x (1, 0, 0) = (0, 0, -1).
    const float quarter = std::numbers::pi_v<float> / 2;
    // A quarter turn of sweep alone takes forward (+z) onto +x.
    b.orientPart(0, 0, quarter);
    expectNear(b.forwardAxis, {1, 0, 0});
    expectNear(b.upAxis, {0, 1, 0});
    expectNear(b.sideAxis, {0, 0, -1});
    // Three different angles that are not zero make the order count; with a single angle every
    // order gives the same matrix.
    b.orientPart(0.3f, -0.2f, 0.1f);
    const d3dx::Matrix product = b.partRotation * b.partRotationInverse;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(product.m[i][j], i == j ? 1.0f : 0.0f, 1e-5f) << i << "," << j;
        }
    }
    expectNear(d3dx::vec3TransformNormal({0, 0, 1}, b.partRotation),
               d3dx::vec3TransformNormal(
                   d3dx::vec3TransformNormal(d3dx::vec3TransformNormal({0, 0, 1}, d3dx::matrixRotationY(0.1f)),
                                             d3dx::matrixRotationZ(0.3f)),
                   d3dx::matrixRotationX(-0.2f)));
    expectNear(b.sideAxis, d3dx::vec3Cross(b.upAxis, b.forwardAxis));
}

// The renderer multiplies row vectors from the left and ODE multiplies column vectors from the
// right, so the matrix has to be transposed on its way in and again on its way out. Without that
// the body would turn the opposite way.
TEST_F(PhysicsBodyTest, RotationReachesTheBodyAsTheRendererTurnsPoints) {
    PhysicsBody& b = newBody();
    const d3dx::Matrix m = d3dx::matrixRotationYawPitchRoll(0.7f, -0.4f, 1.1f);
    b.setBodyRotation(m);
    for (const d3dx::Vector3 v : {d3dx::Vector3{1, 0, 0}, d3dx::Vector3{0, 1, 0}, d3dx::Vector3{0, 0, 1}}) {
        dVector3 world;
        dBodyVectorToWorld(b.body, v.x, v.y, v.z, world);
        expectNear(odeVector(world), d3dx::vec3TransformNormal(v, m));
    }
    const d3dx::Matrix back = b.bodyRotationMatrix();
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // The last row and column come back as those of an identity, since a rotation carries
            // no translation.
            const float expected = i < 3 && j < 3 ? m.m[i][j] : (i == j ? 1.0f : 0.0f);
            EXPECT_NEAR(back.m[i][j], expected, 1e-6f) << i << "," << j;
        }
    }
}

// ODE places a body by its centre of mass, so the centre offset is added to the given point: 2 -
// 0.2 = 1.8. Setting the position also restarts the count of steps since breaking off and brings
// both matrices up to date at once.
TEST_F(PhysicsBodyTest, PositionIsThePointPlusTheCentreOffsetEverywhere) {
    PhysicsBody& b = newBody();
    b.centreOffset = {0.1f, -0.2f, 0.3f};
    b.brokenOffSteps = 12;
    b.setBodyPosition({1, 2, 3});
    expectNear(b.bodyPosition(), {1.1f, 1.8f, 3.3f});
    EXPECT_FLOAT_EQ(b.worldMatrix.m[3][0], 1.1f);
    EXPECT_FLOAT_EQ(b.worldMatrix.m[3][1], 1.8f);
    EXPECT_FLOAT_EQ(b.worldMatrix.m[3][2], 3.3f);
    EXPECT_EQ(b.bodyMatrix, b.worldMatrix);
    EXPECT_EQ(b.brokenOffSteps, 0);

    b.setBodyLinearVelocity({4, 5, 6});
    b.setBodyAngularVelocity({-1, 0, 1});
    EXPECT_EQ(b.bodyLinearVelocity(), (d3dx::Vector3{4, 5, 6}));
    EXPECT_EQ(b.bodyAngularVelocity(), (d3dx::Vector3{-1, 0, 1}));
}

TEST_F(PhysicsBodyTest, MassIsSetOnTheBodyAndReadBackAndAMassOdeCannotHoldIsRefused) {
    PhysicsBody& b = newBody();
    ASSERT_TRUE(b.setBodyMass(2.5f, {0.3f, 0.4f, 0.5f}));
    dMass dm;
    dBodyGetMass(b.body, &dm);
    EXPECT_DOUBLE_EQ(dm.mass, 2.5);
    EXPECT_NEAR(dm.I[5], 0.4, 1e-7);
    EXPECT_DOUBLE_EQ(dm.I[1], 0.0);
    // ODE requires the centre of mass to lie at the body's own origin.
    EXPECT_DOUBLE_EQ(dm.c[0], 0.0);

    // Each refusal returns false and leaves the earlier mass of 2.5 in place, both in the fields
    // and in ODE.
    EXPECT_FALSE(b.setBodyMass(0.0f, {1, 1, 1}));
    EXPECT_FALSE(b.setBodyMass(std::nanf(""), {1, 1, 1}));
    EXPECT_FALSE(b.setBodyMass(1.0f, {1, -1, 1}));
    EXPECT_FLOAT_EQ(b.mass, 2.5f);
    // The fields are spoiled on purpose, so that reading back has to fetch the values from the ODE
    // body.
    b.mass = 99;
    b.inertia = {};
    b.readBackMass();
    EXPECT_FLOAT_EQ(b.mass, 2.5f);
    expectNear(b.inertia, {0.3f, 0.4f, 0.5f});
}

TEST_F(PhysicsBodyTest, ResetPutsThePartBackStillAndWholeAtItsModelPose) {
    PhysicsBody& b = newBody();
    b.modelPosition = {1, 2, 3};
    b.orientPart(0.2f, 0, 0);
    b.brokenOff = true;
    b.inputCount = 2;
    // The part has two inputs, so the third flag lies outside its range and must keep its value.
    b.inputFailed = {true, true, true, false};
    b.contactCount = 5;
    b.forceSum = {1, 1, 1};
    b.waterDepth = 0.4f;
    b.setBodyPosition({50, 50, 50});
    b.setBodyLinearVelocity({10, 0, 0});
    b.setBodyAngularVelocity({0, 3, 0});
    // ODE keeps added force and torque until the next world step, so a reset that left them would
    // kick the part as soon as the world moves on.
    dBodyAddForce(b.body, 5, 5, 5);
    dBodyAddTorque(b.body, 1, 1, 1);

    b.resetBodyState();
    EXPECT_FALSE(b.brokenOff);
    expectNear(b.bodyPosition(), {1, 2, 3});
    expectNear(odeVector(dBodyGetLinearVel(b.body)), {0, 0, 0});
    expectNear(odeVector(dBodyGetAngularVel(b.body)), {0, 0, 0});
    expectNear(odeVector(dBodyGetForce(b.body)), {0, 0, 0});
    expectNear(odeVector(dBodyGetTorque(b.body)), {0, 0, 0});
    EXPECT_FALSE(b.inputFailed[0] || b.inputFailed[1]);
    EXPECT_TRUE(b.inputFailed[2]) << "only the part's own inputs are reset";
    EXPECT_EQ(b.contactCount, 0);
    EXPECT_EQ(b.forceSum, (d3dx::Vector3{0, 0, 0}));
    EXPECT_EQ(b.waterDepth, -1.0f);
    // The dihedral of 0.2 turns about z, so the first diagonal entry is its cosine: the part goes
    // back to its built orientation, not to the identity.
    EXPECT_NEAR(b.bodyRotationMatrix().m[0][0], std::cos(0.2f), 1e-6f);
}

// ---- mirror partners ----

TEST_F(PhysicsBodyTest, MirrorImageNegatesTheSideAndCopiesTuningButNotWeights) {
    PhysicsBody& left = newBody();
    left.index = 3;
    left.parentIndex = 1;
    left.offset = {1, 2, 3};
    left.orientPart(5, 3, 10);
    left.area = 2.5f;
    left.mass = 4;
    left.material = flight::kMaterialWheel;
    left.inputCount = 2;
    left.inputChannel = {0, 3, 0, 0};
    left.inputWeight = {-1, 2, 1, 1};
    // Set to a value that cannot be the clone's own, to show that it is not copied.
    left.density = 99;

    std::unique_ptr<PhysicsBody> right = left.cloneMirrored();
    ASSERT_TRUE(right);
    EXPECT_EQ(right->offset, (d3dx::Vector3{-1, 2, 3}));
    EXPECT_FLOAT_EQ(right->di, -5);
    EXPECT_FLOAT_EQ(right->inc, 3);
    EXPECT_FLOAT_EQ(right->sweep, -10);
    EXPECT_EQ(right->partRotation, d3dx::matrixRotationY(-10) * d3dx::matrixRotationZ(-5) * d3dx::matrixRotationX(3));
    EXPECT_EQ(right->parentIndex, 1);
    EXPECT_FLOAT_EQ(right->area, 2.5f);
    EXPECT_FLOAT_EQ(right->mass, 4);
    EXPECT_EQ(right->material, flight::kMaterialWheel);
    EXPECT_EQ(right->inputCount, 2);
    EXPECT_EQ(right->inputChannel[1], 3);
    EXPECT_EQ(right->inputWeight[0], 1) << "weights stay the mirror's own";
    EXPECT_FLOAT_EQ(right->density, 20) << "density is not among the mirrored values";
    EXPECT_EQ(right->mirrorIndex, 3);
    EXPECT_EQ(left.mirrorIndex, right->index);
    EXPECT_NE(right->body, left.body);
    EXPECT_EQ(dBodyGetWorld(right->body), world);
}

// ---- part sound ----

class PartSoundBodyTest : public PhysicsBodyTest {
protected:
    void SetUp() override {
        // The sound system has to be running before a body can load a sound with it.
        ASSERT_EQ(system.initSoundSystem(), S_OK);
        temp.write("engine.wav", soundtest::asText(sound::encodeWave(soundtest::sine(1, 16, 2205))));
    }
    // Skips the record and sets the folder and the name directly; both must be in place before
    // setBodySound looks for the file.
    PhysicsBody& bodyWithSound(const char* soundName) {
        PhysicsBody& b = newBody();
        b.partFolder = folder;
        b.soundName = soundName;
        b.setBodySound(&system);
        return b;
    }

    sound::SoundSystem system{std::make_unique<audio::NullAudioDevice>()};
};

// The name noSound means that no sound is wanted, and it is matched with its exact capitals. Any
// other spelling is taken as a file name and ends in an error. A null sound system gives no sound
// either.
TEST_F(PartSoundBodyTest, NoSoundMakesNoneButANameDifferingInCaseIsLookedFor) {
    PhysicsBody& none = bodyWithSound("noSound");
    EXPECT_FALSE(none.partSound);
    EXPECT_EQ(none.soundError, S_OK);

    PhysicsBody& other = bodyWithSound("NoSound");
    EXPECT_FALSE(other.partSound);
    EXPECT_NE(other.soundError, S_OK) << "the file was looked for and not found";

    PhysicsBody& silent = newBody();
    silent.soundName = "engine.wav";
    silent.setBodySound(nullptr);
    EXPECT_FALSE(silent.partSound);
}

TEST_F(PartSoundBodyTest, ReadingAPartLoadsItsSoundFromItsFolderWithTheOwnersSoundSystem) {
    // The part gets its sound system from its owner while it is being read, so the craft must have
    // one by then.
    craft.soundSystem = &system;
    flight::PartRecord record;
    record.soundName = "engine.wav";
    PhysicsBody& part = newBody();
    readPart(part, record);
    ASSERT_TRUE(part.partSound);
    EXPECT_EQ(part.soundError, S_OK);
    EXPECT_TRUE(part.partSound->hasBuffer());
}

TEST_F(PartSoundBodyTest, AfterAFailedLoadEverySoundOperationDoesNothing) {
    PhysicsBody& b = bodyWithSound("missing.wav");
    ASSERT_NE(b.soundError, S_OK);
    b.startSound();
    EXPECT_FALSE(b.soundPlaying);
    // Forced on by hand: if stopSound ran its normal course it would clear this flag, so finding
    // it still set shows that the call did nothing.
    b.soundPlaying = true;
    b.pauseSound();
    EXPECT_FALSE(b.soundPaused);
    b.updateSound();
    b.setSoundVolume(50);
    b.stopSound();
    EXPECT_TRUE(b.soundPlaying) << "stop did nothing either";
    EXPECT_FALSE(b.partSound);
}

TEST_F(PartSoundBodyTest, PlaysLoopedPausesAndResumesAndStops) {
    PhysicsBody& b = bodyWithSound("engine.wav");
    ASSERT_TRUE(b.partSound);
    b.pauseSound();
    EXPECT_FALSE(b.soundPaused) << "a stopped sound is not paused";

    // Half of a span of 17800 above a base of 200 gives 200 + 8900 = 9100.
    b.soundPitch = 0.5f;
    b.startSound();
    EXPECT_TRUE(b.soundPlaying && b.partSound->isSoundPlaying());
    EXPECT_EQ(b.partSound->frequency(), 200 + 8900) << "the pitch is the share of the sound's range";

    // pauseSound is a toggle: the second call resumes. A paused sound still counts as playing in
    // soundPlaying, and soundPaused is what tells the two states apart.
    b.pauseSound();
    EXPECT_TRUE(b.soundPaused && b.soundPlaying);
    EXPECT_FALSE(b.partSound->isSoundPlaying());
    b.updateSound();
    EXPECT_FALSE(b.partSound->isSoundPlaying()) << "the frame's update leaves a paused sound silent";
    b.pauseSound();
    EXPECT_FALSE(b.soundPaused);
    EXPECT_TRUE(b.partSound->isSoundPlaying());

    b.setBodyPosition({4, 5, 6});
    b.setBodyLinearVelocity({1, 0, 0});
    // The pose and velocity reach the audio buffer through this call, so it has to follow the two
    // setters above.
    b.updateSound();
    // The cast is valid because the system was built on a NullAudioDevice.
    auto& buffer = static_cast<audio::NullAudioBuffer&>(*b.partSound->audioBuffer());
    EXPECT_EQ(buffer.position(), (audio::Vec3{4, 5, 6}));
    EXPECT_EQ(buffer.velocity(), (audio::Vec3{1, 0, 0}));

    b.setSoundVolume(80);
    EXPECT_EQ(b.partSound->partSoundVolume(), 80);
    b.stopSound();
    EXPECT_FALSE(b.soundPlaying || b.soundPaused || b.partSound->isSoundPlaying());
}

// ---- drawing decisions ----

TEST_F(PhysicsBodyTest, DistanceCullHidesABodyPastFiftyThousandSquaredRadii) {
    PhysicsBody& b = newBody();
    b.boundCentre = {0, 0, 0};
    b.boundRadius = 1;
    b.boundRadiusSq = 1;
    b.visible = true;
    b.updateDistanceKey({0, 0, 500});
    EXPECT_TRUE(b.visible) << "without distanceCull a body is never distance-culled";
    EXPECT_FLOAT_EQ(b.distanceKey, 250000);

    b.distanceCull = true;
    b.updateDistanceKey({223, 0, 0});
    EXPECT_TRUE(b.visible);
    b.updateDistanceKey({224, 0, 0});
    EXPECT_FALSE(b.visible);

    // With a radius of 0 the limit would be 0 as well and the body would vanish at any distance,
    // so bodies without size are left out of the cull.
    b.visible = true;
    b.boundRadius = 0;
    b.boundRadiusSq = 0;
    b.updateDistanceKey({5000, 0, 0});
    EXPECT_TRUE(b.visible) << "a body without size is never too far";

    b.visible = true;
    b.hidden = true;
    // A marker: a hidden body returns before the key is computed, or it would be 0 here.
    b.distanceKey = 7;
    b.updateDistanceKey({0, 0, 0});
    EXPECT_FALSE(b.visible);
    EXPECT_EQ(b.distanceKey, 7) << "a hidden body keeps its key";
}

// The pivot is given in the body's own frame and is carried by its pose: (0, 1, 0) moved by (5, 0,
// 0) is (5, 1, 0). The centre is read after animate, which brings it up to date.
TEST_F(PhysicsBodyTest, ShadowCentreFollowsTheBody) {
    PhysicsBody& b = newBody();
    b.localPivot = {0, 1, 0};
    b.setBodyPosition({5, 0, 0});
    b.animate(0.02f);
    expectNear(b.shadowCentre, {5, 1, 0});
}

// setModel borrows the mesh and builds a collision model of one shape from its box. Passing null
// drops that model but must not delete the mesh, which other objects may share.
TEST_F(PhysicsBodyTest, AGivenMeshStaysItsGiversAndCollidesAsItsBox) {
    world::testrig::MeshShelf shelf;
    mesh::Mesh& shared = shelf.box({0, 0, 0}, {1, 2, 3});
    PhysicsBody& b = newBody();
    b.setModel(&shared);
    EXPECT_EQ(b.mesh, &shared);
    ASSERT_TRUE(b.collisionModel);
    EXPECT_EQ(b.collisionModel->shapeCount(), 1);
    b.setModel(nullptr);
    EXPECT_FALSE(b.collisionModel);
    EXPECT_EQ(shared.vertexCount(), 8) << "the shelf's mesh is still alive";
}

}  // namespace
