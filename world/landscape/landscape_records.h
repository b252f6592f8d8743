#pragma once
// The object records of a scene file: one line each, a leading word, a type name and the
// record of that type, with "//" (to the end of the line) and "/*" ... "*/" comments,
// each standing as a word of its own, where a record would begin.

#include <functional>
#include <string_view>

#include "engine/sys/content_path.h"
#include "world/landscape/scene_text.h"
#include "world/scene/object_factory.h"
#include "world/scene/scene.h"

namespace world {

struct RecordFolders {
    const sys::ContentFolder& landscape;
    // Current while a TER_SPLAT or TER_SQUARE record is read.
    const sys::ContentFolder& terrain;
};

// Whether a record of that type id is read at all: every kind but TEST, PART, BULLET,
// THERMAL_OBJECT and unknown names, and without scenery objects only terrain, skies, sun,
// clouds, waters, decals, pickups and missiles.
[[nodiscard]] bool recordIsRead(std::int32_t typeId, bool sceneryObjects);

// Reads records to the end of the text: each object is made by the factory, reads its
// record with the Scene, is given the Scene and added (a TER_SPLAT is also handed to
// `onTerrainTile` once added). A type the factory makes nothing for is skipped to the
// end of its line. A record its object refuses, or one the text cuts off, costs the
// object and the rest of its line, and is logged with `fileName` and the line number.
void readObjectRecords(SceneText& text, Scene& scene, const ObjectFactory& factory, const RecordFolders& folders,
                       std::string_view fileName, const std::function<void(SceneObject&)>& onTerrainTile);

}  // namespace world
