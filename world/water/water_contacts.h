#pragma once
// The contacts of a collision model that dips below a water surface, shared by both kinds
// of water: every box corner strictly below the level and strictly inside the rectangle,
// and the lowest point of every sphere whose centre lies strictly inside the rectangle
// and whose bottom is below the level, each with the normal straight up and its depth
// below the level. No further shape is taken once more than kContactSoftLimit contacts
// are held.

#include "world/collision/collision_contacts.h"
#include "world/scene/water_surface.h"

namespace world {

class CollisionModel;

// Appends to `out`; true when any contact was added.
bool waterShapeContacts(CollisionContacts& out, CollisionModel& model, float levelM, const WaterRectangle& rectangle);

}  // namespace world
