/*
 * Builds scene objects through a table of maker functions indexed by type id. The constructor
 * fills the table with the built-in kinds and registerKind adds or replaces makers; createObject
 * checks the id, calls the maker with the stored context and sets the type on the result. The
 * context refers into the Scene it was taken from, so the factory needs that Scene to stay alive.
 */
#include "world/scene/object_factory.h"

#include "world/objects/decal.h"
#include "world/objects/tree.h"
#include "world/particles/particle_emitter.h"
#include "world/scene/scene.h"
#include "world/sky/sky_box.h"
#include "world/sky/sky_dome.h"
#include "world/sky/sun.h"
#include "world/terrain/terrain_splat.h"
#include "world/terrain/terrain_square.h"
#include "world/water/reflective_water.h"
#include "world/water/water.h"

namespace world {
namespace {

// Only for ids that inTable accepts: a negative id would turn into a huge index.
std::size_t slotOf(std::int32_t typeId) { return static_cast<std::size_t>(typeId); }

bool inTable(std::int32_t typeId) { return typeId >= 0 && typeId < kObjectTypeCount; }

SkyGraphics skyGraphics(const ObjectContext& c) { return {c.device, c.textures}; }

}  // namespace

bool madeByTypeId(ObjectType type) {
    switch (type) {
        case ObjectType::Test:
        case ObjectType::Part:
        case ObjectType::Bullet:
        case ObjectType::ThermalObject:
            return false;
        default:
            // A value cast from a plain integer can lie outside the table, so the range is still
            // checked here.
            return inTable(static_cast<std::int32_t>(type));
    }
}

ObjectFactory::ObjectFactory(ObjectContext context) : context_(std::move(context)) {
    registerKind(ObjectType::Standard, [](const ObjectContext&) { return std::make_unique<SceneObject>(); });
    registerKind(ObjectType::Tree, [](const ObjectContext& c) { return treeCreate(c.eye); });
    registerKind(ObjectType::Windmill, [](const ObjectContext& c) { return windmillCreate(c.addObject); });
    registerKind(ObjectType::Decal, [](const ObjectContext&) { return decalCreate(); });
    registerKind(ObjectType::SkyDome, [](const ObjectContext& c) { return std::make_unique<SkyDome>(skyGraphics(c)); });
    registerKind(ObjectType::SkyBox, [](const ObjectContext& c) { return std::make_unique<SkyBox>(skyGraphics(c)); });
    registerKind(ObjectType::Sun, [](const ObjectContext& c) {
        return std::make_unique<Sun>(c.eye, c.environmentPass, c.device, c.textures);
    });
    registerKind(ObjectType::Clouds,
                 [](const ObjectContext& c) { return std::make_unique<CloudLayer>(c.fog, c.device, c.textures); });
    registerKind(ObjectType::PartEmit, [](const ObjectContext& c) { return emitterCreate(c.device, c.textures); });
    registerKind(ObjectType::TerSplat, [](const ObjectContext& c) { return terrainSplatCreate(c.deviceContext); });
    registerKind(ObjectType::TerSquare, [](const ObjectContext&) { return terrainSquareCreate(); });
    registerKind(ObjectType::Water, [](const ObjectContext&) { return waterCreate(); });
    registerKind(ObjectType::WaterRef, [](const ObjectContext& c) {
        return reflectiveWaterCreate(c.device, c.textures, c.deviceContext);
    });
}

bool ObjectFactory::registerKind(ObjectType type, ObjectMaker maker) {
    if (!madeByTypeId(type) || !maker) return false;
    makers_[slotOf(static_cast<std::int32_t>(type))] = std::move(maker);
    return true;
}

bool ObjectFactory::hasKind(std::int32_t typeId) const {
    // The range test must come first: for id -1 the expression ends before makers_ is indexed.
    return inTable(typeId) && madeByTypeId(static_cast<ObjectType>(typeId)) && makers_[slotOf(typeId)] != nullptr;
}

std::unique_ptr<SceneObject> ObjectFactory::createObject(std::int32_t typeId) const {
    if (!hasKind(typeId)) return nullptr;
    std::unique_ptr<SceneObject> made = makers_[slotOf(typeId)](context_);
    // A maker may return null. Setting the type here means a maker need not do it, and the object
    // carries the very id it was asked for by.
    if (made) made->type = static_cast<ObjectType>(typeId);
    return made;
}

ObjectContext objectContextOf(Scene& scene) {
    // The eye and the pass flag are bound by reference, so objects see their later values; the
    // lambda holds the Scene by reference too.
    return ObjectContext{
        scene.eye,
        scene.targets.environmentPass,
        scene.device(),
        scene.textureSource(),
        SceneFogValues{scene.backgroundColour, scene.fogStart, scene.fogEnd, scene.fogColour},
        [&scene](std::unique_ptr<SceneObject>& object) { return scene.addObject(object); },
        &scene.deviceContext(),
    };
}

}  // namespace world
