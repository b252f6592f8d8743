#pragma once
// In-place quicksorts of the frame's render lists by distanceKey. Not stable; they run every
// frame on up to 16384 pointers and allocate nothing. Both indices are inclusive; nothing
// happens when last <= first. Indices outside the array are refused (nothing is sorted).

#include <span>

namespace world {

class SceneObject;

// Ascending distanceKey.
void sortNearToFar(std::span<SceneObject*> objects, int first, int last);
// Descending distanceKey.
void sortFarToNear(std::span<SceneObject*> objects, int first, int last);

}  // namespace world
