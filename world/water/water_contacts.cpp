/*
 * Turns each submerged box corner or sphere bottom into one upward contact in world space, and
 * gives shapes of other types none.
 */
#include "world/water/water_contacts.h"

#include "world/collision/collision_model.h"

namespace world {

bool waterShapeContacts(CollisionContacts& out, CollisionModel& model, float levelM, const WaterRectangle& rectangle) {
    const d3dx::Vector3 up{0.0f, 1.0f, 0.0f};
    bool any = false;
    for (int i = 0; i < model.shapeCount() && !out.pastSoftLimit(); ++i) {
        const CollisionShape& shape = model.currentWorldShape(i);
        if (shape.type() == ShapeType::Generic) {
            for (const d3dx::Vector3& corner : static_cast<const GenericShape&>(shape).corners()) {
                if (levelM > corner.y && rectangle.holds(corner.x, corner.z)) {
                    // The add stands left of the || so that it runs for every corner; the other
                    // way round, the first success would short-circuit all later ones.
                    any = out.add(corner, up, levelM - corner.y) || any;
                }
            }
        } else if (shape.type() == ShapeType::Sphere) {
            const d3dx::Vector3 centre = shape.centre();
            const float bottom = centre.y - shape.radius();
            if (levelM > bottom && rectangle.holds(centre.x, centre.z)) {
                any = out.add({centre.x, bottom, centre.z}, up, levelM - bottom) || any;
            }
        }
    }
    return any;
}

}  // namespace world
