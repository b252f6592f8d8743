#pragma once
// Scene objects made by their type id, as the landscape loader builds a scene file: the
// type name gives the id (typeFromName), createObject makes an empty object of that
// kind, the object reads its record (readObjectRecord), is given its scene and is added
// (addObject). The world registers its own kinds (STANDARD, TREE, WINDMILL, DECAL, the
// skies, SUN, CLOUDS, PART_EMIT, the terrain pieces TER_SPLAT and TER_SQUARE, the waters
// WATER and WATER_REF); later subsystems register theirs with registerKind (the flight
// simulation's BODY, PICKUP and MISSILE).
// TEST, PART, BULLET and THERMAL_OBJECT are never made by type id: particles are
// spawned, bullets fired, thermal tubes made by the Scene. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/image/device_context.h"
#include "engine/mesh/mesh.h"
#include "platform/d3dx/math.h"
#include "platform/gfx/device.h"
#include "world/objects/object_types.h"
#include "world/objects/scene_object.h"
#include "world/objects/windmill.h"
#include "world/sky/cloud_layer.h"

namespace world {

class Scene;

// What the kinds take from their Scene when they are made. Everything referenced must
// outlive every object made with it.
struct ObjectContext {
    // The eye of the view being drawn: trees and the sun turn toward it.
    const d3dx::Vector3& eye;
    // Set while an environment map is drawn, which the sun stays out of.
    const bool& environmentPass;
    // What the skies, the sun, the clouds and the particle quads build their meshes on.
    gfx::Device& device;
    mesh::TextureSource& textures;
    // Read by the clouds at every draw.
    SceneFogValues fog;
    // The Scene's addObject, which a windmill hands its rotor to.
    AddObjectFn addObject;
    // The device with its system and back-buffer format, for kinds that ask what the
    // device takes (the terrain tiles' shadow textures, the water's bump texture); such
    // kinds go without those textures when it is null.
    const image::DeviceContext* deviceContext = nullptr;
};

// Makes one empty object of a kind, not yet read from a record.
using ObjectMaker = std::function<std::unique_ptr<SceneObject>(const ObjectContext&)>;

class ObjectFactory {
public:
    // With the world's own kinds registered.
    explicit ObjectFactory(ObjectContext context);

    // Registers the maker of a kind, replacing the one it had. False, changing nothing,
    // for an id outside the type table, a kind that is never made by type id or an
    // empty maker.
    bool registerKind(ObjectType type, ObjectMaker maker);
    // A new object of the kind with its type set to the id; null for an id that is
    // unknown, has no maker registered or is never made by type id.
    [[nodiscard]] std::unique_ptr<SceneObject> createObject(std::int32_t typeId) const;
    [[nodiscard]] std::unique_ptr<SceneObject> createObject(ObjectType type) const {
        return createObject(static_cast<std::int32_t>(type));
    }
    [[nodiscard]] bool hasKind(std::int32_t typeId) const;
    [[nodiscard]] const ObjectContext& context() const { return context_; }

private:
    ObjectContext context_;
    std::array<ObjectMaker, kObjectTypeCount> makers_;
};

// Kinds that never come from a record: TEST, PART, BULLET and THERMAL_OBJECT.
[[nodiscard]] bool madeByTypeId(ObjectType type);

// The context of a Scene: its eye, environment-pass flag, device, texture source, fog
// and background values and its addObject. The Scene must outlive the objects made.
[[nodiscard]] ObjectContext objectContextOf(Scene& scene);

}  // namespace world
