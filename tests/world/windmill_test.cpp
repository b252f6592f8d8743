// The windmill: the rotor's model name, the record with its "ROT" group (the rotor made
// from the second model with its own shape file and handed to the Scene, written and
// read back, refused when hostile), the rotor's turn over time, and the body's draws.

#include "world/objects/windmill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/world/draw_watch.h"
#include "tests/world/scene_object_rig.h"

namespace world {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

void expectNear(d3dx::Vector3 actual, d3dx::Vector3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

d3dx::Vector3 placed(d3dx::Vector3 p, const d3dx::Matrix& m) { return d3dx::vec3TransformCoord(p, m); }

struct RotorNameCase {
    const char* name;
    const char* windmill;
    const char* rotor;
};

class RotorNameTest : public ::testing::TestWithParam<RotorNameCase> {};

// Just the last point counts, so "a.b.x" becomes "a.b2.x"; without a point the 2 goes at the end.
// "NULL" gets no special treatment and becomes "NULL2".
TEST_P(RotorNameTest, PutsATwoBeforeTheLastPoint) {
    EXPECT_EQ(rotorModelName(GetParam().windmill), GetParam().rotor);
}

INSTANTIATE_TEST_SUITE_P(Names, RotorNameTest,
                         ::testing::Values(RotorNameCase{"extension", "mill.x", "mill2.x"},
                                           RotorNameCase{"no_point", "tower", "tower2"},
                                           RotorNameCase{"two_points", "a.b.x", "a.b2.x"},
                                           RotorNameCase{"in_a_subfolder", "mills\\Old.qxx", "mills\\Old2.qxx"},
                                           RotorNameCase{"none", "NULL", "NULL2"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Windmill, StartsWithTheDefaultRotor) {
    // No function for adding objects is given; that is enough as long as no record is read, since
    // reading is what makes a rotor.
    const std::unique_ptr<Windmill> w = windmillCreate(nullptr);
    EXPECT_EQ(w->type, ObjectType::Windmill);
    EXPECT_EQ(w->rotorAxis, (d3dx::Vector3{0, 0, 1}));
    // Radians per second, so the default is five full turns a second.
    EXPECT_FLOAT_EQ(w->rotorSpeed, 10 * kPi);
    EXPECT_EQ(w->rotorAngle, 0.0f);
    EXPECT_EQ(w->rotor, nullptr);
    EXPECT_TRUE(d3dx::matrixIsIdentity(w->spinMatrix));
    w->animate(0.1f);  // no record read yet: nothing to turn, nothing to fail
    EXPECT_EQ(w->rotor, nullptr);
}

// A Scene with "tower.x" (the body) and "tower2.x" (the rotor), and an addObject that
// keeps what it is given unless told to refuse.
class WindmillTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.folder = sys::ContentFolder(temp.path());
        scene.addMesh("tower.x", body);
        scene.addMesh("tower2.x", blades);
        // The same two meshes again under names without an extension, for the record whose model
        // has no point.
        scene.addMesh("tower", body);
        scene.addMesh("tower2", blades);
    }
    // Plays the Scene's part in the ownership contract: on true the object has been moved out and
    // the caller keeps only a raw pointer; on false it is left untouched and still belongs to the
    // caller. The lambda captures the fixture, so a test can set refuse after the windmill is
    // built.
    AddObjectFn adder() {
        return [this](std::unique_ptr<SceneObject>& o) {
            if (refuse) return false;
            added.push_back(std::move(o));
            return true;
        };
    }
    // Returns the status without asserting it, so that accepted and refused records go through the
    // same path. The error is cleared first, so its text belongs to this read alone.
    Status read(Windmill& w, const std::string& text) {
        sys::TokenReader in(text);
        error.clear();
        return w.readObjectRecord(in, scene, error);
    }

    testsupport::TempFolder temp;
    testrig::MeshShelf shelf;
    // Refers to a mesh kept by the shelf, so the shelf has to be declared first.
    mesh::Mesh& body = shelf.box({-1, 0, -1}, {1, 10, 1});
    mesh::Mesh& blades = shelf.box({-4, -4, -0.1f}, {4, 4, 0.1f});
    testrig::FakeScene scene;
    // Owns the accepted rotors, to which windmill.rotor only points. Declared before the windmill,
    // it is destroyed after it, so the pointer stays valid for the windmill's whole life.
    std::vector<std::unique_ptr<SceneObject>> added;
    bool refuse = false;
    std::string error;
    Windmill windmill{adder()};
};

TEST_F(WindmillTest, MakesItsRotorFromTheSecondModelAndHandsItToTheScene) {
    // Must be written before the record is read, because the rotor and its shapes are made during
    // the read. The sphere tells the file's shape apart from a box made around the mesh.
    temp.write("tower2.shp", "SHAPES 1\nSPHERE 0\n    CENTER_POSITION: 0 0 0\n    RADIUS: 4\n");
    ASSERT_EQ(read(windmill, "ALPHA 1 1 0 tower.x POS 5 0 7 OR 0.5 0.25 0 SC 1 1 1 TER 1 0 MISC 0 0 1 "
                             "ROT 0 1 0 2.5"),
              S_OK)
        << error;
    EXPECT_EQ(windmill.rotorAxis, (d3dx::Vector3{0, 1, 0}));
    EXPECT_EQ(windmill.rotorSpeed, 2.5f);
    // The body's mesh is asked for first and the rotor's second, each once.
    EXPECT_EQ(scene.requests, (std::vector<std::string>{"tower.x", "tower2.x"}));

    ASSERT_EQ(added.size(), 1u);
    SceneObject& rotor = *added[0];
    // The windmill keeps pointing at the same object after giving it away, which is what lets
    // animate() turn it later.
    EXPECT_EQ(windmill.rotor, &rotor);
    EXPECT_EQ(rotor.type, ObjectType::Standard);
    EXPECT_EQ(rotor.mesh, &blades);
    EXPECT_EQ(rotor.scene, &scene);
    // Without a model name and with writesRecord off, the rotor leaves no record of its own.
    // Written out as well, it would come back twice on the next load.
    EXPECT_TRUE(rotor.modelName.empty());
    EXPECT_FALSE(rotor.writesRecord);
    // Both switches come from the windmill's "ALPHA 1 1 0", as do the place and the rotation
    // below.
    EXPECT_TRUE(rotor.alphaBlend && rotor.alphaTest);
    EXPECT_EQ(rotor.position, windmill.position);
    EXPECT_EQ(rotor.rotation, windmill.rotation);
    EXPECT_EQ(rotor.worldMatrix, windmill.worldMatrix);
    ASSERT_TRUE(rotor.collisionModel);
    ASSERT_EQ(rotor.collisionModel->shapeCount(), 1);
    EXPECT_EQ(rotor.collisionModel->localShape(0).type(), ShapeType::Sphere) << "read from tower2.shp";
    RecordWriter out;
    rotor.writeObjectRecord(out);
    EXPECT_TRUE(out.text().empty()) << "the windmill's record makes the rotor again";

    // The rotor's angle is still 0, so its world matrix is the body's, with nothing turned yet.
    EXPECT_EQ(windmill.rotorWorld, windmill.worldMatrix);
    EXPECT_EQ(windmill.rigidMatrix, windmill.rotationMatrix());
}

TEST_F(WindmillTest, AModelWithoutAPointTakesTheNameWithATwoAppended) {
    // The scale differs between the axes, so a rotor that copied just one factor would be noticed.
    ASSERT_EQ(read(windmill, "ALPHA 0 0 0 tower POS 0 0 0 OR 0 0 0 SC 2 3 2 TER 1 0 MISC 0 0 1 ROT 0 0 1 1"), S_OK)
        << error;
    EXPECT_EQ(scene.requests, (std::vector<std::string>{"tower", "tower2"}));
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0]->mesh, &blades);
    EXPECT_EQ(added[0]->scale, (d3dx::Vector3{2, 3, 2}));
    EXPECT_TRUE(added[0]->scaled);
    ASSERT_TRUE(added[0]->collisionModel);
    EXPECT_EQ(added[0]->collisionModel->currentTransform(), windmill.rigidMatrix) << "scaled: the rigid placement";
}

TEST_F(WindmillTest, AWrittenRecordReadsBackTheSameRotor) {
    ASSERT_EQ(read(windmill, "ALPHA 0 1 0 tower.x POS 1 2 3 OR 0 0 0 SC 1 1 1 TER 0 1.5 MISC 1 0 1 "
                             "ROT 0 1 0 2.5"),
              S_OK)
        << error;
    RecordWriter out;
    windmill.writeObjectRecord(out);
    const std::string& text = out.text();
    // 14 is the length of "TYPE WINDMILL " with its closing space.
    EXPECT_EQ(text.substr(0, 14), "TYPE WINDMILL ");
    const std::string tail = "ROT 0 1 0  2.5  \t";
    // Guards the subtraction below: the sizes are unsigned, so a text shorter than the tail would
    // wrap round to a huge start position.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;

    sys::TokenReader in(text);
    // Steps over TYPE and WINDMILL, since readObjectRecord() starts at ALPHA.
    ASSERT_TRUE(in.skip() && in.skip());
    Windmill copy(adder());
    ASSERT_EQ(copy.readObjectRecord(in, scene, error), S_OK) << error;
    EXPECT_EQ(copy.rotorAxis, windmill.rotorAxis);
    EXPECT_EQ(copy.rotorSpeed, windmill.rotorSpeed);
    EXPECT_EQ(copy.worldMatrix, windmill.worldMatrix);
    EXPECT_EQ(copy.alphaTest, windmill.alphaTest);
    // One rotor for each windmill: the copy built its own from the record, although the rotor
    // itself was never written.
    EXPECT_EQ(added.size(), 2u);
}

struct HostileWindmillCase {
    const char* name;
    const char* rot;  // what follows the shared record
    const char* errorMentions;
};

class WindmillHostileRecordTest : public WindmillTest, public ::testing::WithParamInterface<HostileWindmillCase> {};

TEST_P(WindmillHostileRecordTest, IsRefusedWithoutMeshOrRotor) {
    // A place the record does not contain. If the POS 1 2 3 in front of the bad ROT group were
    // stored before the rest was checked, it would replace these nines.
    windmill.position = {9, 9, 9};
    const std::string base = "ALPHA 0 0 0 tower.x POS 1 2 3 OR 0 0 0 SC 1 1 1 TER 1 0 MISC 0 0 1";
    // The shared part is complete and valid in every case, so the refusal can come from the ROT
    // group alone.
    EXPECT_EQ(read(windmill, base + GetParam().rot), E_FAIL);
    EXPECT_NE(error.find(GetParam().errorMentions), std::string::npos) << error;
    EXPECT_EQ(windmill.position, (d3dx::Vector3{9, 9, 9}));
    EXPECT_EQ(windmill.mesh, nullptr);
    EXPECT_EQ(windmill.rotor, nullptr);
    EXPECT_EQ(windmill.rotorSpeed, kDefaultRotorSpeed);
    // Nothing was even looked up: the whole record, ROT included, is checked before the first mesh
    // is asked for.
    EXPECT_TRUE(scene.requests.empty());
    EXPECT_TRUE(added.empty());
}

// Too few values, a word, and inf and nan. The last two can pass as numbers when text is
// converted, yet one infinite or undefined value would spoil the rotor's matrix, so they must be
// refused as well.
INSTANTIATE_TEST_SUITE_P(
    Records, WindmillHostileRecordTest,
    ::testing::Values(HostileWindmillCase{"ends_before_rot", "", "ROT"},
                      HostileWindmillCase{"three_values", " ROT 0 0 1", "ROT"},
                      HostileWindmillCase{"a_word_for_a_number", " ROT 0 0 one 3", "ROT"},
                      HostileWindmillCase{"infinite_speed", " ROT 0 0 1 inf", "ROT"},
                      HostileWindmillCase{"axis_not_a_number", " ROT nan 0 1 3", "ROT"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindmillTest, ARefusedRecordOfTheSharedPartMakesNoRotor) {
    // Here the ROT group is valid and the model name is at fault: it climbs out of the content
    // folder with "../". The error has to name the part that failed.
    EXPECT_EQ(read(windmill, "ALPHA 0 0 0 ../tower.x POS 1 2 3 OR 0 0 0 SC 1 1 1 TER 1 0 MISC 0 0 1 ROT 0 0 1 1"),
              E_FAIL);
    EXPECT_NE(error.find("model name"), std::string::npos) << error;
    EXPECT_TRUE(added.empty());
    EXPECT_TRUE(scene.requests.empty());
}

TEST_F(WindmillTest, TheRotorTurnsAboutTheAxisAtItsSpeedWhileTheBodyStays) {
    ASSERT_EQ(read(windmill, "ALPHA 0 0 0 tower.x POS 5 0 7 OR 0 0 0 SC 1 1 1 TER 1 0 MISC 0 0 1 "
                             "ROT 0 0 1 31.415928"),
              S_OK)
        << error;
    SceneObject& rotor = *windmill.rotor;
    // Copies, not references, so the comparisons after the loop are with the state before the
    // first turn.
    const d3dx::Matrix body = windmill.worldMatrix;
    const d3dx::Vector3 centre = rotor.boundCentre;
    const float radius = rotor.boundRadius;

    // The frames build on each other: the angle after them is 90, 135, 180 and 360 degrees. At 135
    // degrees the tip is (-0.7071, 0.7071) from the hub at (5, 0, 7), which gives (4.2929, 0.7071,
    // 7).
    struct Frame {
        float dtSeconds;
        d3dx::Vector3 tip;  // where the rotor's local (1, 0, 0) is afterwards
    };
    // 10 pi radians a second: a quarter turn in 0.05 s, about the local z axis.
    const Frame frames[] = {{0.05f, {5, 1, 7}}, {0.025f, {4.2928932f, 0.7071068f, 7}}, {0.025f, {4, 0, 7}},
                            {0.1f, {6, 0, 7}}};
    for (const Frame& f : frames) {
        windmill.animate(f.dtSeconds);
        expectNear(placed({1, 0, 0}, rotor.worldMatrix), f.tip);
        // The rotor's collision shapes must follow the blades in the same frame, so the same tip
        // is expected from their transform.
        expectNear(placed({1, 0, 0}, rotor.collisionModel->currentTransform()), f.tip);
        EXPECT_EQ(rotor.worldMatrix, windmill.rotorWorld);
    }
    EXPECT_EQ(windmill.worldMatrix, body);
    // Turning leaves the bounds exactly as they were, so they need no update per frame.
    EXPECT_EQ(rotor.boundCentre, centre);
    EXPECT_EQ(rotor.boundRadius, radius);
}

TEST_F(WindmillTest, TheAxisIsInTheWindmillsOwnSpace) {
    // Yawed a quarter turn: local +x points to world -z, local +z to world +x.
    ASSERT_EQ(read(windmill, "ALPHA 0 0 0 tower.x POS 0 0 0 OR 1.5707964 0 0 SC 1 1 1 TER 1 0 MISC 0 0 1 "
                             "ROT 0 0 1 31.415928"),
              S_OK)
        << error;
    // The spin is applied before the windmill's own placement. If the axis were taken in world
    // space, the point (0, 1, 0) would end at (-1, 0, 0) instead, because the yaw leaves it where
    // it is.
    windmill.animate(0.05f);
    // Local (0, 1, 0) turns a quarter about local z to local (-1, 0, 0), which is world +z.
    expectNear(placed({0, 1, 0}, windmill.rotor->worldMatrix), {0, 0, 1});
}

TEST_F(WindmillTest, AZeroAxisLeavesTheRotorUnturned) {
    ASSERT_EQ(read(windmill, "ALPHA 0 0 0 tower.x POS 1 2 3 OR 0 0 0 SC 1 1 1 TER 1 0 MISC 0 0 1 ROT 0 0 0 5"), S_OK)
        << error;
    // An axis of length 0 cannot be normalised. The record is still accepted, and the exact
    // comparison shows that no NaN and no partial turn got into the matrix.
    windmill.animate(0.3f);
    EXPECT_EQ(windmill.rotor->worldMatrix, windmill.worldMatrix);
}

TEST_F(WindmillTest, AfterAnHourEachFrameStillTurnsTheRotorByItsFullStep) {
    ASSERT_EQ(read(windmill, "ALPHA 0 0 0 tower.x POS 0 0 0 OR 0 0 0 SC 1 1 1 TER 1 0 MISC 0 0 1 "
                             "ROT 0 0 1 31.415928"),
              S_OK)
        << error;
    // 3600 seconds at 31.415928 radians a second come to about 113097 radians, or 18000 turns.
    for (int second = 0; second < 3600; ++second) windmill.animate(1.0f);
    const float dt = 0.02f;
    const d3dx::Vector3 before = placed({1, 0, 0}, windmill.rotor->worldMatrix);
    windmill.animate(dt);
    const d3dx::Vector3 after = placed({1, 0, 0}, windmill.rotor->worldMatrix);
    // A float angle grown past 100000 radians would step by a multiple of its coarse
    // spacing (about 0.008) instead of the frame's 0.6283.
    const float step = std::atan2(before.x * after.y - before.y * after.x, before.x * after.x + before.y * after.y);
    EXPECT_NEAR(step, dt * windmill.rotorSpeed, 1e-4f);
    // The angle is brought back to within one turn as it grows, which keeps its spacing fine
    // enough for the small step above.
    EXPECT_LT(std::abs(windmill.rotorAngle), 2 * kPi);
}

TEST_F(WindmillTest, ARotorTheSceneRefusesStaysWithTheWindmillAndStillTurns) {
    // Set before the read, since the rotor is offered to the Scene while the record is being read.
    refuse = true;
    ASSERT_EQ(read(windmill, "ALPHA 0 0 0 tower.x POS 0 0 0 OR 0 0 0 SC 1 1 1 TER 1 0 MISC 0 0 1 "
                             "ROT 0 0 1 31.415928"),
              S_OK)
        << error;
    EXPECT_TRUE(added.empty());
    // A refusal does not fail the read. The windmill goes on owning the rotor, so the pointer must
    // still lead to a live object that animate() can turn.
    ASSERT_NE(windmill.rotor, nullptr);
    EXPECT_EQ(windmill.rotor->mesh, &blades);
    windmill.animate(0.05f);
    // A twentieth of a second is a quarter turn, which takes (1, 0, 0) to (0, 1, 0).
    expectNear(placed({1, 0, 0}, windmill.rotor->worldMatrix), {0, 1, 0});
}

struct WindmillDrawCase {
    const char* name;
    bool alphaBlend, alphaTest;
};

class WindmillDrawTest : public ::testing::TestWithParam<WindmillDrawCase> {
protected:
    void SetUp() override {
        windmill.setModel(&rig.box({-1, 0, -1}, {1, 10, 1}));
        windmill.position = {3, 0, 4};
        // The position was assigned directly, so the matrix has to be rebuilt by hand before
        // drawing.
        windmill.updateWorldMatrix();
        windmill.alphaBlend = GetParam().alphaBlend;
        windmill.alphaTest = GetParam().alphaTest;
        // Switches the body does not follow.
        windmill.lit = false;
        windmill.twoSided = true;
        windmill.specular = true;
        windmill.faceSorted = true;
    }
    // Shared by the direct and the reflected draw, so both are held to the same states: the alpha
    // switches on only for the draw and off again once it is done.
    void expectOneDrawWithTheAlphaSwitchesOnly(const testrig::DrawWatch& watch) const {
        const auto draws = watch.draws();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].rs(gfx::RenderState::AlphaBlendEnable), GetParam().alphaBlend ? 1u : 0u);
        EXPECT_EQ(draws[0].rs(gfx::RenderState::AlphaTestEnable), GetParam().alphaTest ? 1u : 0u);
        if (GetParam().alphaTest) {
            // Reference 1 with greater-or-equal drops just the pixels whose alpha is 0. Both
            // values are checked only with the test on, as they have no effect otherwise.
            EXPECT_EQ(draws[0].rs(gfx::RenderState::AlphaRef), 1u);
            EXPECT_EQ(draws[0].rs(gfx::RenderState::AlphaFunc), gfx::cmp::GreaterEqual);
        }
        EXPECT_EQ(draws[0].rs(gfx::RenderState::Lighting), 1u);
        EXPECT_EQ(draws[0].rs(gfx::RenderState::SpecularEnable), 0u);
        EXPECT_EQ(draws[0].rs(gfx::RenderState::CullMode), gfx::cull::Ccw);
        EXPECT_EQ(rig.renderState(gfx::RenderState::AlphaBlendEnable), 0u);
        EXPECT_EQ(rig.renderState(gfx::RenderState::AlphaTestEnable), 0u);
    }
    // Asks the device for the matrix the last draw left set, so it has to be called after drawing.
    d3dx::Matrix world() const {
        d3dx::Matrix m{};
        EXPECT_EQ(rig.device->getTransform(gfx::TransformState::World, m), S_OK);
        return m;
    }

    testrig::DrawRig rig;
    Windmill windmill{nullptr};
};

TEST_P(WindmillDrawTest, DrawsTheBodyOnceWithItsAlphaSwitches) {
    const testrig::DrawWatch watch(*rig.device);
    windmill.drawGeometry(*rig.layer);
    expectOneDrawWithTheAlphaSwitchesOnly(watch);
    EXPECT_EQ(world(), windmill.worldMatrix);
}

TEST_P(WindmillDrawTest, DrawsTheBodyMirroredInTheReflection) {
    // The plane y + 0.5 = 0, a water level of -0.5. Reflection takes y to -1 - y, so the body's
    // top at 10 goes to -11.
    const d3dx::Plane water{0, 1, 0, 0.5f};
    const testrig::DrawWatch watch(*rig.device);
    windmill.drawReflected(*rig.layer, water);
    expectOneDrawWithTheAlphaSwitchesOnly(watch);
    EXPECT_EQ(world(), windmill.worldMatrix * d3dx::matrixReflect(water));
}

INSTANTIATE_TEST_SUITE_P(Alpha, WindmillDrawTest,
                         ::testing::Values(WindmillDrawCase{"opaque", false, false},
                                           WindmillDrawCase{"blended", true, false},
                                           WindmillDrawCase{"tested_and_blended", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Windmill, WithoutAMeshDrawsNothing) {
    testrig::DrawRig rig;
    Windmill windmill(nullptr);
    windmill.alphaBlend = windmill.alphaTest = true;
    // Drops the calls made while the rig was set up. An empty list afterwards then means that
    // neither draw touched the device at all, not even to switch alpha on and off.
    rig.device->clearCalls();
    windmill.drawGeometry(*rig.layer);
    windmill.drawReflected(*rig.layer, d3dx::Plane{0, 1, 0, 0});
    EXPECT_TRUE(rig.device->calls().empty());
}

}  // namespace
}  // namespace world
