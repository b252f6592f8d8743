// The Scene's fixed step without physics and its pair test.

#include <gtest/gtest.h>

#include "tests/world/scene_rig.h"
#include "world/collision/collision_model.h"
#include "world/scene/scene.h"

namespace world {
namespace {

using testrig::RecordingObject;
using testrig::SceneRig;
using testrig::TestWater;

// A unit box model around `centre`, placed at the current and previous transform.
std::unique_ptr<CollisionModel> boxAt(d3dx::Vector3 centre) {
    auto model = collisionModelFromMesh(MeshBounds::fromBox({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}));
    const d3dx::Matrix at = d3dx::matrixTranslation(centre.x, centre.y, centre.z);
    // Placing the model twice makes its previous transform equal the current one, so the box
    // counts as standing still and not as having jumped from elsewhere.
    model->setTransform(at);
    model->setTransform(at);
    return model;
}

// Adds an object with a unit box model to the scene and returns a reference to it. The scene owns
// the object, so the reference ends when the object is removed and destroyed.
RecordingObject& add(Scene& scene, bool dynamic, bool collidable, d3dx::Vector3 centre) {
    auto object = std::make_unique<RecordingObject>(dynamic, collidable);
    object->collisionModel = boxAt(centre);
    object->boundCentre = centre;
    // Slightly more than the box's half diagonal of about 0.87, so the bounding sphere encloses
    // the whole model.
    object->boundRadius = 0.9f;
    // Taken before the pointer is moved, since `object` is empty afterwards.
    RecordingObject& placed = *object;
    std::unique_ptr<SceneObject> asBase = std::move(object);
    EXPECT_TRUE(scene.addObject(asBase));
    return placed;
}

// Walks the list of each cell and adds one for every entry of the object. A leftover in an old
// cell or a double entry therefore shows up as a count above 1.
int entriesInGrid(const BroadphaseGrid& grid, const SceneObject& object) {
    int found = 0;
    for (int row = 0; row < grid.rows(); ++row) {
        for (int column = 0; column < grid.columns(); ++column) {
            for (ObjectListNode* n = grid.cellObjects(column, row); n; n = n->next()) found += n->object() == &object;
        }
    }
    return found;
}

class SceneStep : public ::testing::Test {
protected:
    void SetUp() override {
        scene = rig.makeScene();
        // Four by four cells over 40 m from -20 give cells of 10 m, so cell (0, 0) covers -20 to
        // -10 on both axes.
        scene->dynamicGrid = BroadphaseGrid::broadphaseGridCreate(4, 4, -20.0f, -20.0f, 40.0f, 40.0f);
        auto ground = GroundGrid::groundGridCreate(8, -20.0f, 20.0f, -20.0f, 20.0f);
        scene->setGroundGrid(std::move(ground));
    }

    SceneRig rig;
    std::unique_ptr<Scene> scene;
};

TEST_F(SceneStep, UpdatesEveryObjectAndTellsMovingCollidablesTheirGroundContacts) {
    // Centred at 0.2, the unit box reaches down to -0.3 and into the ground, while the one at
    // height 10 stays well clear of it.
    RecordingObject& sunk = add(*scene, true, true, {0.0f, 0.2f, 0.0f});
    RecordingObject& flying = add(*scene, true, true, {5.0f, 10.0f, 5.0f});
    RecordingObject& fixed = add(*scene, false, true, {-5.0f, 0.2f, 0.0f});
    // Set beforehand so that the check after the step proves the step clears both marks, on a
    // static object too.
    fixed.gridTested = fixed.gridDone = true;

    scene->step(0.02f);
    for (const RecordingObject* o : {&sunk, &flying, &fixed}) {
        EXPECT_EQ(o->updates, 1);
        EXPECT_FLOAT_EQ(o->lastDt, 0.02f);
    }
    EXPECT_FALSE(fixed.gridTested || fixed.gridDone);
    ASSERT_EQ(sunk.told.size(), 1u);
    // A null other object marks a contact with the ground, and its normal points up, out of the
    // ground.
    EXPECT_EQ(sunk.told[0].other, nullptr);
    EXPECT_GT(sunk.told[0].contacts.count, 0);
    EXPECT_GT(sunk.told[0].contacts.normals[0].y, 0.0f);
    EXPECT_TRUE(flying.told.empty());
    // Static objects meet the ground through the physics, not here.
    EXPECT_TRUE(fixed.told.empty());
}

TEST_F(SceneStep, MovingCollidablesAreInTheDynamicGridOnceWhateverTheSteps) {
    RecordingObject& moving = add(*scene, true, true, {1.0f, 10.0f, 1.0f});
    RecordingObject& fixed = add(*scene, false, true, {3.0f, 10.0f, 3.0f});
    // Several steps show that an object's grid entry is replaced each time and does not pile up.
    for (int i = 0; i < 3; ++i) scene->step(0.02f);
    EXPECT_EQ(entriesInGrid(*scene->dynamicGrid, moving), 1);
    EXPECT_EQ(entriesInGrid(*scene->dynamicGrid, fixed), 0);

    // Moves the object into the corner cell. A count of 1 afterwards means the entry in its former
    // cell is gone.
    moving.boundCentre = {-15.0f, 10.0f, -15.0f};
    scene->step(0.02f);
    EXPECT_EQ(entriesInGrid(*scene->dynamicGrid, moving), 1);
    EXPECT_EQ(scene->dynamicGrid->cellObjects(0, 0)->object(), &moving);

    // Handed back, it must leave no trace a later step could reach.
    std::unique_ptr<SceneObject> removed = scene->removeObject(moving.objectIndex);
    // Has to be checked while the removed object is still alive, because its address is what the
    // search compares.
    EXPECT_EQ(entriesInGrid(*scene->dynamicGrid, *removed), 0);
    // `moving` refers to nothing from here on. An entry left behind in a grid or table would make
    // the next step touch freed memory.
    removed.reset();
    scene->step(0.02f);
}

// Box a reaches up to 10.5 and box b down to 10.3, so they overlap by 0.2. One set of contacts
// serves both objects: points and depths are equal and the normals are negated for the other side.
TEST_F(SceneStep, OverlappingPairTellsBothWithOpposedNormals) {
    RecordingObject& a = add(*scene, true, true, {0.0f, 10.0f, 0.0f});
    RecordingObject& b = add(*scene, true, true, {0.0f, 10.8f, 0.0f});
    scene->collidePair(a, b);
    ASSERT_EQ(a.told.size(), 1u);
    ASSERT_EQ(b.told.size(), 1u);
    EXPECT_EQ(a.told[0].other, &b);
    EXPECT_EQ(b.told[0].other, &a);
    const CollisionContacts& toA = a.told[0].contacts;
    const CollisionContacts& toB = b.told[0].contacts;
    ASSERT_GT(toA.count, 0);
    // The contact count must stay within the soft limit even for two faces lying flat on each
    // other.
    EXPECT_LE(toA.count, kContactSoftLimit);
    ASSERT_EQ(toA.count, toB.count);
    for (int i = 0; i < toA.count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        EXPECT_EQ(toA.points[k], toB.points[k]);
        EXPECT_EQ(toA.normals[k], -toB.normals[k]);
        EXPECT_EQ(toA.depths[k], toB.depths[k]);
    }
    // a lies below b: a is pushed down, away from b.
    EXPECT_LT(toA.normals[0].y, 0.0f);
}

// Boxes a and b overlap by 0.5, so in their checks it is the flag or the missing model that keeps
// them apart and not the distance. The far object is 9 m away, well beyond the two radii of 0.9.
TEST_F(SceneStep, PairsThatMustNotMeetAreLeftAlone) {
    RecordingObject& a = add(*scene, true, true, {0.0f, 10.0f, 0.0f});
    RecordingObject& b = add(*scene, true, true, {0.0f, 10.5f, 0.0f});
    RecordingObject& far = add(*scene, true, true, {9.0f, 10.0f, 0.0f});
    scene->collidePair(a, a);
    scene->collidePair(a, far);
    b.noCollide = true;
    scene->collidePair(a, b);
    // Cleared again so that the next check depends on the missing model alone.
    b.noCollide = false;
    b.collisionModel.reset();
    scene->collidePair(a, b);
    EXPECT_TRUE(a.told.empty());
    EXPECT_TRUE(b.told.empty());
    EXPECT_TRUE(far.told.empty());
}

// The swimmer's box spans heights 0.5 to 1.5, around the 1.0 given to the water. The contacts come
// from the water itself, which the request counter shows.
TEST_F(SceneStep, WaterGivesItsSurfaceContactsToModelsOnly) {
    RecordingObject& swimmer = add(*scene, true, true, {0.0f, 1.0f, 0.0f});
    auto waterObject = std::make_unique<TestWater>(WaterRectangle{-5, 5, -5, 5}, 1.0f);
    TestWater& water = *waterObject;
    std::unique_ptr<SceneObject> asBase = std::move(waterObject);
    ASSERT_TRUE(scene->addObject(asBase));

    scene->collidePair(swimmer, water);
    EXPECT_EQ(water.contactRequests, 1);
    ASSERT_EQ(swimmer.told.size(), 1u);
    EXPECT_EQ(swimmer.told[0].other, &water);
    EXPECT_EQ(swimmer.told[0].contacts.normals[0], (d3dx::Vector3{0, 1, 0}));

    swimmer.collisionModel.reset();
    scene->collidePair(swimmer, water);
    // Without a model the water is not even asked, so both counts stay at 1.
    EXPECT_EQ(water.contactRequests, 1);
    EXPECT_EQ(swimmer.told.size(), 1u);
}

// The object in the middle is removed to show that the lists close the gap, hold no null entry and
// keep the order in which objects were added.
TEST_F(SceneStep, ShadowCodeSeesTheTablesAsTheyAre) {
    RecordingObject& a = add(*scene, false, true, {0.0f, 10.0f, 0.0f});
    RecordingObject& b = add(*scene, true, true, {0.0f, 10.0f, 5.0f});
    RecordingObject& c = add(*scene, true, true, {0.0f, 10.0f, 9.0f});
    // Destroys the object at once, so `b` must not be used after this line.
    scene->removeObject(b.objectIndex).reset();
    const auto objects = scene->sceneObjects();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0], &a);
    EXPECT_EQ(objects[1], &c);
    const auto moving = scene->movingCollidables();
    // The static object a is left out here although it is collidable.
    ASSERT_EQ(moving.size(), 1u);
    EXPECT_EQ(moving[0], &c);
}

}  // namespace
}  // namespace world
