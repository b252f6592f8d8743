// The Scene's object table, its moving-collidable list and the lists of special objects.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/world/scene_rig.h"
#include "world/scene/scene.h"

namespace world {
namespace {

using testrig::RecordingObject;
using testrig::SceneRig;
using testrig::TestWater;

// 'S' static, 'M' dynamic and collidable, 'd' dynamic but not collidable.
std::unique_ptr<SceneObject> objectOfKind(char kind) {
    // Only a dynamic object with its collidable flag set belongs on the moving list. 'S' therefore
    // keeps collidable true and must stay off the list for being static alone, while 'd' must stay
    // off it for its cleared collidable flag alone.
    return std::make_unique<RecordingObject>(kind != 'S', kind != 'd');
}

// One removal and the state expected after it. Objects are named by their place in the order of
// adding, counted from 0, because slots change when an object is removed.
struct RemoveCase {
    const char* name;
    std::string kinds;
    int removeIndex;
    // Objects by their order of adding, as the table holds them afterwards.
    std::vector<int> objectsAfter;
    // Also numbers in order of adding, not table slots: after removing object 0 from "SMSM" object
    // 3 sits in slot 0, yet is still written as 3 here.
    std::vector<int> collidablesAfter;
    bool removed;
};

class SceneRemoveTest : public ::testing::TestWithParam<RemoveCase> {};

// Adds the objects, removes one slot and compares both lists with the expected order. The table
// closes a gap by moving its last object into it, so the moved object's objectIndex has to be
// rewritten. Since callers remove by that stored index, a stale one would take out the wrong
// object.
TEST_P(SceneRemoveTest, KeepsEveryIndexEqualToItsSlot) {
    const RemoveCase& c = GetParam();
    SceneRig rig;
    auto scene = rig.makeScene();
    std::vector<SceneObject*> added;
    for (char kind : c.kinds) {
        auto object = objectOfKind(kind);
        // The raw pointer is taken first because a successful addObject leaves the caller's
        // unique_ptr empty.
        added.push_back(object.get());
        ASSERT_TRUE(scene->addObject(object));
        EXPECT_EQ(object, nullptr);
    }

    std::unique_ptr<SceneObject> removed = scene->removeObject(c.removeIndex);
    EXPECT_EQ(removed != nullptr, c.removed);
    if (removed) {
        // The unique_ptr keeps the removed object alive to the end of the test, so the pointers in
        // the added list all stay valid for the comparisons below.
        EXPECT_EQ(removed.get(), added[static_cast<std::size_t>(c.removeIndex)]);
        // An index of -1 means the object is in no list, which lets it be told apart from one in
        // slot 0.
        EXPECT_EQ(removed->objectIndex, -1);
        EXPECT_EQ(removed->movingIndex, -1);
    }

    ASSERT_EQ(scene->objectCount(), static_cast<int>(c.objectsAfter.size()));
    for (int i = 0; i < scene->objectCount(); ++i) {
        EXPECT_EQ(scene->object(i), added[static_cast<std::size_t>(c.objectsAfter[static_cast<std::size_t>(i)])]);
        EXPECT_EQ(scene->object(i)->objectIndex, i);
    }
    // Asking for the slot just past the end answers null.
    EXPECT_EQ(scene->object(scene->objectCount()), nullptr);
    ASSERT_EQ(scene->collidableCount(), static_cast<int>(c.collidablesAfter.size()));
    for (int i = 0; i < scene->collidableCount(); ++i) {
        EXPECT_EQ(scene->collidable(i),
                  added[static_cast<std::size_t>(c.collidablesAfter[static_cast<std::size_t>(i)])]);
        // Each collidable carries a second index, its slot in the moving list, which is kept apart
        // from its table slot. In "SMSM" object 3 has objectIndex 3 but movingIndex 1.
        EXPECT_EQ(scene->collidable(i)->movingIndex, i);
    }
}

// "collidable_from_the_middle" touches both lists at once: the table 0 1 2 3 4 loses slot 1 and
// object 4 fills it, giving 0 4 2 3, while the moving list 0 1 3 becomes 0 3. The two cases with
// an index out of range, -1 and 3 of 3, must change nothing and return null.
INSTANTIATE_TEST_SUITE_P(
    Removals, SceneRemoveTest,
    ::testing::Values(RemoveCase{"only_object", "S", 0, {}, {}, true},
                      RemoveCase{"only_collidable", "M", 0, {}, {}, true},
                      RemoveCase{"index_minus_one", "SMS", -1, {0, 1, 2}, {1}, false},
                      RemoveCase{"index_equal_to_count", "SMS", 3, {0, 1, 2}, {1}, false},
                      RemoveCase{"first_static", "SMSM", 0, {3, 1, 2}, {1, 3}, true},
                      RemoveCase{"collidable_from_the_middle", "MMSMS", 1, {0, 4, 2, 3}, {0, 3}, true},
                      RemoveCase{"last_collidable", "SMSM", 3, {0, 1, 2}, {1}, true},
                      RemoveCase{"dynamic_not_collidable", "dMd", 0, {2, 1}, {1}, true},
                      RemoveCase{"last_object_with_collidables", "MSMS", 3, {0, 1, 2}, {0, 2}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SceneObjects, TableHoldsAtMostItsCapacityAndTheRefusedObjectStaysWithTheCaller) {
    SceneRig rig;
    auto scene = rig.makeScene();
    for (int i = 0; i < kMaxSceneObjects; ++i) {
        auto object = std::make_unique<SceneObject>();
        ASSERT_TRUE(scene->addObject(object)) << i;
    }
    auto extra = std::make_unique<RecordingObject>(true, true);
    SceneObject* kept = extra.get();
    // addObject works on the caller's own base-class pointer: it empties the pointer on success
    // and leaves it filled on refusal, which is how the caller knows who owns the object.
    std::unique_ptr<SceneObject> asBase = std::move(extra);
    EXPECT_FALSE(scene->addObject(asBase));
    EXPECT_EQ(asBase.get(), kept);
    // The refused object is dynamic and collidable, so these checks show that a full table turns
    // it away before it reaches the moving list.
    EXPECT_EQ(kept->objectIndex, -1);
    EXPECT_EQ(kept->movingIndex, -1);
    EXPECT_EQ(scene->objectCount(), kMaxSceneObjects);
    EXPECT_EQ(scene->collidableCount(), 0);

    // A freed slot takes an object again.
    EXPECT_NE(scene->removeObject(10), nullptr);
    EXPECT_TRUE(scene->addObject(asBase));
    // New objects go at the end of the table. The gap at slot 10 was already closed by the last
    // object, so the free slot is the final one.
    EXPECT_EQ(kept->objectIndex, kMaxSceneObjects - 1);
    EXPECT_EQ(scene->collidable(0), kept);
}

TEST(SceneObjects, CollidablesFollowTheListNotFlagsChangedAfterAdding) {
    SceneRig rig;
    auto scene = rig.makeScene();
    auto first = objectOfKind('M');
    auto second = objectOfKind('M');
    auto laterMoving = objectOfKind('S');
    SceneObject* firstPtr = first.get();
    SceneObject* secondPtr = second.get();
    SceneObject* laterPtr = laterMoving.get();
    ASSERT_TRUE(scene->addObject(first));
    ASSERT_TRUE(scene->addObject(second));
    ASSERT_TRUE(scene->addObject(laterMoving));

    // Broken off and no longer colliding: it must still leave the list it is in.
    firstPtr->collidable = false;
    // The index is read from the object just before each removal, because an earlier removal may
    // have moved it. The returned pointer is a temporary, so the object is deleted at the end of
    // this statement and firstPtr must not be used again.
    EXPECT_NE(scene->removeObject(firstPtr->objectIndex), nullptr);
    ASSERT_EQ(scene->collidableCount(), 1);
    EXPECT_EQ(scene->collidable(0), secondPtr);
    // The second object moves up from slot 1 to slot 0 of the moving list, and its stored index
    // follows.
    EXPECT_EQ(secondPtr->movingIndex, 0);

    // Made to move after adding: it was never listed, so the list stays as it is.
    laterPtr->dynamic = true;
    // With dynamic now set, both flags look like those of a listed object. A removal that trusted
    // the flags instead of movingIndex would disturb the entry of the second object.
    EXPECT_NE(scene->removeObject(laterPtr->objectIndex), nullptr);
    ASSERT_EQ(scene->collidableCount(), 1);
    EXPECT_EQ(scene->collidable(0), secondPtr);
}

TEST(SceneObjects, LaterSunReplacesEarlierAndAtMostEightReflectiveWatersAreListed) {
    SceneRig rig;
    auto scene = rig.makeScene();
    std::vector<SceneObject*> waters;
    for (int i = 0; i < kMaxReflectiveWaters + 1; ++i) {
        std::unique_ptr<SceneObject> water = std::make_unique<TestWater>(WaterRectangle{}, 0.0f);
        waters.push_back(water.get());
        ASSERT_TRUE(scene->addObject(water));
    }
    // One water more than the list holds was added. The surplus one is accepted as an object and
    // has its slot in the table, but it is left out of the reflective list.
    EXPECT_EQ(scene->reflectiveWaterCount(), kMaxReflectiveWaters);
    EXPECT_EQ(scene->reflectiveWater(kMaxReflectiveWaters - 1), waters[kMaxReflectiveWaters - 1]);
    EXPECT_EQ(scene->reflectiveWater(kMaxReflectiveWaters), nullptr);
    EXPECT_EQ(waters.back()->objectIndex, kMaxReflectiveWaters);

    std::unique_ptr<SceneObject> sun1 = std::make_unique<SceneObject>();
    std::unique_ptr<SceneObject> sun2 = std::make_unique<SceneObject>();
    sun1->type = ObjectType::Sun;
    sun2->type = ObjectType::Sun;
    SceneObject* secondSun = sun2.get();
    ASSERT_TRUE(scene->addObject(sun1));
    ASSERT_TRUE(scene->addObject(sun2));
    EXPECT_EQ(scene->sun(), secondSun);
}

TEST(SceneObjects, RemovedSunAndWaterAreNoLongerListed) {
    SceneRig rig;
    auto scene = rig.makeScene();
    std::unique_ptr<SceneObject> sun = std::make_unique<SceneObject>();
    sun->type = ObjectType::Sun;
    std::unique_ptr<SceneObject> waterA = std::make_unique<TestWater>(WaterRectangle{-1, 1, -1, 1}, 3.0f);
    std::unique_ptr<SceneObject> waterB = std::make_unique<TestWater>(WaterRectangle{-1, 1, -1, 1}, 5.0f);
    SceneObject* sunPtr = sun.get();
    SceneObject* waterAPtr = waterA.get();
    SceneObject* waterBPtr = waterB.get();
    ASSERT_TRUE(scene->addObject(sun));
    ASSERT_TRUE(scene->addObject(waterA));
    ASSERT_TRUE(scene->addObject(waterB));
    // Both waters have the same rectangle round the origin, so the answer depends on which of them
    // are listed: 3 while the first is there, 5 once it is gone.
    EXPECT_FLOAT_EQ(scene->waterHeightAt({0, 0, 0}), 3.0f);

    // The object is deleted at once, so the scene must have dropped its own pointer to it by the
    // time removeObject returns.
    scene->removeObject(sunPtr->objectIndex).reset();
    EXPECT_EQ(scene->sun(), nullptr);
    scene->removeObject(waterAPtr->objectIndex).reset();
    ASSERT_EQ(scene->reflectiveWaterCount(), 1);
    EXPECT_EQ(scene->reflectiveWater(0), waterBPtr);
    EXPECT_FLOAT_EQ(scene->waterHeightAt({0, 0, 0}), 5.0f);
}

TEST(SceneObjects, AnimateAllReachesEveryObjectInTableOrder) {
    SceneRig rig;
    auto scene = rig.makeScene();
    std::vector<RecordingObject*> objects;
    for (char kind : std::string("SMd")) {
        // Built here rather than through objectOfKind because the test reads the counters of
        // RecordingObject after the base pointer is given away.
        auto object = std::make_unique<RecordingObject>(kind != 'S', kind != 'd');
        objects.push_back(object.get());
        std::unique_ptr<SceneObject> asBase = std::move(object);
        ASSERT_TRUE(scene->addObject(asBase));
    }
    scene->animateAll(0.25f);
    for (const RecordingObject* o : objects) {
        EXPECT_EQ(o->animations, 1);
        // lastDt starts at -1, so 0.25 can only have come from the call.
        EXPECT_FLOAT_EQ(o->lastDt, 0.25f);
        // Animating is separate from updating: animateAll must not run an object's update.
        EXPECT_EQ(o->updates, 0);
    }
}

TEST(SceneObjects, DestroyingTheSceneDeletesItsObjectsButNotOnesHandedBack) {
    SceneRig rig;
    auto scene = rig.makeScene();
    auto kept = std::make_shared<int>(0);
    // Each living Watched holds one share of the token, so the use count is 1 for the test's own
    // share plus the number of objects not yet deleted.
    struct Watched final : SceneObject {
        explicit Watched(std::shared_ptr<int> t) : token(std::move(t)) {}
        std::shared_ptr<int> token;
    };
    std::unique_ptr<SceneObject> a = std::make_unique<Watched>(kept);
    std::unique_ptr<SceneObject> b = std::make_unique<Watched>(kept);
    ASSERT_TRUE(scene->addObject(a));
    ASSERT_TRUE(scene->addObject(b));
    EXPECT_EQ(kept.use_count(), 3);
    std::unique_ptr<SceneObject> back = scene->removeObject(0);
    scene.reset();
    // The scene deleted the second object, while the first had been handed back and survives in
    // the caller's pointer: 1 + 1 = 2.
    EXPECT_EQ(kept.use_count(), 2);
    back.reset();
    EXPECT_EQ(kept.use_count(), 1);
}

}  // namespace
}  // namespace world
