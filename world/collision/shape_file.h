#pragma once
// The ".shp" collision shape file beside an object's mesh: one word and a shape count,
// then per shape its keyword and type number with the shape's values. Read word by word;
// keywords are skipped, not compared, so the order of the values is what counts.

#include "engine/sys/content_path.h"
#include "world/collision/collision_model.h"

#include <memory>
#include <string>
#include <string_view>

namespace world {

// Decodes a shape file. Gives no model, with the reason in `error`, for a count of 0 or
// less, an unknown shape type, a file that ends inside a shape, and values that do not
// make a usable shape (not finite, a negative radius, a box without volume). Shapes past
// kMaxCollisionShapes are ignored.
[[nodiscard]] std::unique_ptr<CollisionModel> readShapeFile(std::string_view text, const MeshBounds& bounds,
                                                            std::string& error);

// The file text for the model's shapes in model space.
[[nodiscard]] std::string writeShapeFile(const CollisionModel& model);

// The shape file of a mesh file: the extension from the last '.' replaced by ".shp"
// ("a.b.x" gives "a.b.shp"; a name without '.' gives ".shp").
[[nodiscard]] std::string shapeFileNameFor(std::string_view meshName);

// Reads `shapeFileName` from the folder; no model when it is missing or refused.
[[nodiscard]] std::unique_ptr<CollisionModel> loadShapeFile(const sys::ContentFolder& folder,
                                                            std::string_view shapeFileName, const MeshBounds& bounds,
                                                            std::string& error);

// The model an object collides with: the shape file beside the mesh, or, when that is
// missing or refused, one box of the mesh bounds. A refused file is logged.
[[nodiscard]] std::unique_ptr<CollisionModel> loadCollisionModelFor(const sys::ContentFolder& folder,
                                                                    std::string_view meshName,
                                                                    const MeshBounds& bounds);

}  // namespace world
