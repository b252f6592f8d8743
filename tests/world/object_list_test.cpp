/*
 * Exercises a doubly linked list of object pointers through its free push, remove and clear
 * functions. The fixture pushes four objects before each of its tests, and the tests walk the list
 * from front to back and compare the order with a vector of expected addresses. Identity is what
 * counts, not the objects' values.
 */
#include "world/culling/object_list.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "world/objects/scene_object.h"

namespace world {
namespace {

// Walks the list forwards and checks every back link on the way.
std::vector<SceneObject*> contents(const ObjectList& list) {
    std::vector<SceneObject*> out;
    const ObjectListNode* previous = nullptr;
    for (const ObjectListNode* n = list.first(); n; n = n->next()) {
        EXPECT_EQ(n->previous(), previous);
        out.push_back(n->object());
        previous = n;
    }
    return out;
}

class ObjectListTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (SceneObject& o : objects) {
            // Pushing puts a node in front, so the list starts out as 3, 2, 1, 0. The positions in
            // the remove cases rest on this order.
            objectListPush(list, &o);
        }
    }
    // Declared before `list` and so destroyed after it, which keeps the nodes' pointers valid for
    // the list's whole life.
    std::array<SceneObject, 4> objects;
    ObjectList list;
};

TEST_F(ObjectListTest, PushPutsNewestInFront) {
    EXPECT_EQ(contents(list), (std::vector<SceneObject*>{&objects[3], &objects[2], &objects[1], &objects[0]}));
}

struct RemoveCase {
    const char* name;
    int removed;  // index into the objects; -1 for one that is not listed
    // Indices of the objects still listed afterwards, from front to back.
    std::vector<int> left;
};

class ObjectListRemoveTest : public ObjectListTest, public ::testing::WithParamInterface<RemoveCase> {};

TEST_P(ObjectListRemoveTest, UnlinksOnlyThatNode) {
    SceneObject absent;
    objectListRemove(list, GetParam().removed < 0 ? &absent : &objects[static_cast<std::size_t>(GetParam().removed)]);
    std::vector<SceneObject*> expected;
    for (int i : GetParam().left) {
        expected.push_back(&objects[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(contents(list), expected);
}

INSTANTIATE_TEST_SUITE_P(Positions, ObjectListRemoveTest,
                         ::testing::Values(RemoveCase{"first", 3, {2, 1, 0}}, RemoveCase{"middle", 2, {3, 1, 0}},
                                           RemoveCase{"last", 0, {3, 2, 1}}, RemoveCase{"absent", -1, {3, 2, 1, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ObjectListTest, RemoveTakesOnlyTheFirstOccurrence) {
    // Object 1 is now listed twice: 1, 3, 2, 1, 0. Taking out the front one restores the starting
    // order, while taking out both would leave 3, 2, 0.
    objectListPush(list, &objects[1]);
    objectListRemove(list, &objects[1]);
    EXPECT_EQ(contents(list), (std::vector<SceneObject*>{&objects[3], &objects[2], &objects[1], &objects[0]}));
}

TEST_F(ObjectListTest, ClearEmptiesAndTheListStaysUsable) {
    objectListClear(list);
    EXPECT_TRUE(list.empty());
    objectListRemove(list, &objects[0]);
    objectListPush(list, &objects[0]);
    EXPECT_EQ(contents(list), (std::vector<SceneObject*>{&objects[0]}));
}

TEST(ObjectListChain, LongChainIsDeletedWithoutRecursion) {
    // A recursive chain delete overflows the stack long before this length.
    SceneObject object;
    ObjectList list;
    for (int i = 0; i < 1'000'000; ++i) {
        // The same object is pushed each time, as the length comes from the nodes alone.
        objectListPush(list, &object);
    }
    objectListClear(list);
    EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace world
