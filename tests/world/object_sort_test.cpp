/*
 * Checks two in-place sorts that order a vector of object pointers by distance key over an
 * inclusive index range. Each case supplies a function that makes keys, the fixture builds objects
 * carrying them, and std::sort on the bare keys gives the expected result. Comparing keys leaves
 * the order among equal objects open, so one test also compares the pointers to show that none is
 * lost or doubled.
 */
#include "world/culling/object_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/sys/rand15.h"
#include "world/objects/scene_object.h"

namespace world {
namespace {

struct SortCase {
    const char* name;
    std::function<std::vector<float>()> keys;
};

std::vector<float> randomKeys(int count, int range) {
    // The fixed seed gives the same keys on each run, so a failure can be repeated.
    sys::Rand15 random(7);
    std::vector<float> keys;
    for (int i = 0; i < count; ++i) {
        // A small range forces duplicates: with 3, the 2000 keys crowd onto a handful of values.
        keys.push_back(static_cast<float>(random.next() % range));
    }
    return keys;
}

class ObjectSortTest : public ::testing::TestWithParam<SortCase> {
protected:
    // Objects carrying the case's keys, as the frame's list of pointers.
    std::vector<SceneObject*> makeList() {
        std::vector<SceneObject*> list;
        for (float key : GetParam().keys()) {
            SceneObject& o = storage.emplace_back();
            o.distanceKey = key;
            list.push_back(&o);
        }
        return list;
    }
    static std::vector<float> keysOf(const std::vector<SceneObject*>& list) {
        std::vector<float> keys;
        for (const SceneObject* o : list) {
            keys.push_back(o->distanceKey);
        }
        return keys;
    }
    // The sorts take the index of the last element, not a count. For an empty list this gives -1,
    // so the range 0 to -1 has to be accepted as nothing to do.
    static int lastIndex(const std::vector<SceneObject*>& list) { return static_cast<int>(list.size()) - 1; }

    // A deque keeps its elements in place when it grows at the end. In a growing vector they would
    // move, and the pointers already in the list would dangle.
    std::deque<SceneObject> storage;
};

TEST_P(ObjectSortTest, NearToFarMatchesStdSortAndKeepsEveryObject) {
    std::vector<SceneObject*> list = makeList();
    std::vector<SceneObject*> original = list;
    std::vector<float> expected = keysOf(list);
    std::sort(expected.begin(), expected.end());

    sortNearToFar(list, 0, lastIndex(list));

    EXPECT_EQ(keysOf(list), expected);
    // With both vectors ordered by address, they are equal only if the sort kept each pointer
    // exactly as often as before.
    std::sort(original.begin(), original.end());
    std::sort(list.begin(), list.end());
    EXPECT_EQ(list, original);
}

TEST_P(ObjectSortTest, FarToNearMatchesStdSortDescending) {
    std::vector<SceneObject*> list = makeList();
    std::vector<float> expected = keysOf(list);
    std::sort(expected.begin(), expected.end(), std::greater<>());

    sortFarToNear(list, 0, lastIndex(list));

    EXPECT_EQ(keysOf(list), expected);
}

// Ordered and all-equal keys are the classic inputs on which a quicksort with a poor pivot
// degrades, so they stand beside the random ones.
INSTANTIATE_TEST_SUITE_P(
    Keys, ObjectSortTest,
    ::testing::Values(SortCase{"empty", [] { return std::vector<float>{}; }},
                      SortCase{"single", [] { return std::vector<float>{4.0f}; }},
                      SortCase{"two_reversed", [] { return std::vector<float>{9.0f, 1.0f}; }},
                      SortCase{"all_equal", [] { return std::vector<float>(500, 3.0f); }},
                      SortCase{"random", [] { return randomKeys(2000, 30000); }},
                      SortCase{"random_few_distinct", [] { return randomKeys(2000, 3); }},
                      SortCase{"ascending",
                               [] {
                                   std::vector<float> k(1000);
                                   for (std::size_t i = 0; i < k.size(); ++i) k[i] = static_cast<float>(i);
                                   return k;
                               }},
                      SortCase{"descending",
                               [] {
                                   std::vector<float> k(1000);
                                   // Runs from 0 down to -999, so this case covers negative keys
                                   // as well.
                                   for (std::size_t i = 0; i < k.size(); ++i) k[i] = -static_cast<float>(i);
                                   return k;
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ObjectSortRange, SortsOnlyTheGivenRangeAndRefusesOneBeyondTheArray) {
    std::deque<SceneObject> storage(6);
    const float keys[] = {9, 8, 7, 6, 5, 4};
    std::vector<SceneObject*> list;
    for (std::size_t i = 0; i < storage.size(); ++i) {
        storage[i].distanceKey = keys[i];
        list.push_back(&storage[i]);
    }
    const std::vector<SceneObject*> before = list;

    // The keys start in descending order, so a swap made before the range is refused would show
    // against `before`.
    sortNearToFar(list, 0, 6);  // one past the end
    EXPECT_EQ(list, before);

    // Positions 1 to 3 hold 8, 7, 6 and become 6, 7, 8. The 9 in front and the 5 and 4 behind stay
    // where they are, although they are out of order.
    sortNearToFar(list, 1, 3);
    EXPECT_EQ(list, (std::vector<SceneObject*>{before[0], before[3], before[2], before[1], before[4], before[5]}));
}

}  // namespace
}  // namespace world
