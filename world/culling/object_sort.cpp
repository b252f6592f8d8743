/*
 * Sorts a range of object pointers in place by distanceKey, in either direction. The public
 * functions check the range and then run one shared quicksort, whose Order type supplies the
 * comparison; the objects themselves are not moved.
 */
#include "world/culling/object_sort.h"

#include <utility>

#include "world/objects/scene_object.h"

namespace world {
namespace {

// Both orders compare strictly, so a key equal to the pivot stops the scans.
struct Ascending {
    static bool before(float a, float b) { return a < b; }
};
struct Descending {
    static bool before(float a, float b) { return a > b; }
};

// Hoare partition around the middle key. The smaller side is sorted by recursion and the
// larger one by the loop, so the stack stays logarithmic even for adversarial keys.
template <class Order>
void quicksort(std::span<SceneObject*> a, int lo, int hi) {
    while (lo < hi) {
        // The pivot key is copied because the swaps below may move the object it came from.
        const float pivot = a[static_cast<std::size_t>(lo + (hi - lo) / 2)]->distanceKey;
        int i = lo;
        int j = hi;
        while (i <= j) {
            while (i < hi && Order::before(a[static_cast<std::size_t>(i)]->distanceKey, pivot)) {
                ++i;
            }
            while (j > lo && Order::before(pivot, a[static_cast<std::size_t>(j)]->distanceKey)) {
                --j;
            }
            if (i <= j) {
                // Equal keys are swapped too, and both indices then step on, which guarantees
                // progress. Ascending keys 3, 1, 2 have pivot 1 and become 1, 3, 2 with i = 1 and
                // j = 0, leaving 3, 2 for the next round.
                std::swap(a[static_cast<std::size_t>(i)], a[static_cast<std::size_t>(j)]);
                ++i;
                --j;
            }
        }
        if (j - lo < hi - i) {
            quicksort<Order>(a, lo, j);
            lo = i;
        } else {
            quicksort<Order>(a, i, hi);
            hi = j;
        }
    }
}

// `last` is inclusive and must lie below the size. The first two tests make it positive, so the
// conversion to an unsigned type cannot wrap.
bool validRange(std::span<SceneObject*> objects, int first, int last) {
    return first >= 0 && last > first && static_cast<std::size_t>(last) < objects.size();
}

}  // namespace

void sortNearToFar(std::span<SceneObject*> objects, int first, int last) {
    if (validRange(objects, first, last)) {
        quicksort<Ascending>(objects, first, last);
    }
}

void sortFarToNear(std::span<SceneObject*> objects, int first, int last) {
    if (validRange(objects, first, last)) {
        quicksort<Descending>(objects, first, last);
    }
}

}  // namespace world
