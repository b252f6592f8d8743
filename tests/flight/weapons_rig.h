#pragma once
// The weapons on a physics scene: a landscape folder holding the missile's two meshes,
// records read as the landscape loader reads them, fake waters that count their splashes,
// and counts of the particles and bodies the scene holds.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "flight/weapons/missile.h"
#include "flight/weapons/pickup.h"
#include "tests/flight/physics_scene_rig.h"
#include "tests/support/temp_folder.h"
#include "world/objects/object_record.h"
#include "world/scene/water_surface.h"

namespace flight::testrig {

// The missile in flight is 0.36 m long and 6 cm across; lying, it rests on its rack.
inline constexpr d3dx::Vector3 kMissileLow{-0.03f, -0.03f, -0.18f};
inline constexpr d3dx::Vector3 kMissileHigh{0.03f, 0.03f, 0.18f};

// A water object of either kind that counts the splashes it is asked for.
class CountingWater final : public world::SceneObject, public world::WaterSurface {
public:
    explicit CountingWater(world::ObjectType kind) { type = kind; }
    [[nodiscard]] world::WaterRectangle waterRectangle() const override { return {-10, 10, -10, 10}; }
    [[nodiscard]] d3dx::Plane waterPlane() const override { return {0, 1, 0, 0}; }
    bool waterContacts(world::CollisionContacts&, world::CollisionModel&) override { return false; }
    void waterSplash(d3dx::Vector3 point, d3dx::Vector3 velocityMps) override {
        ++splashes;
        lastPoint = point;
        lastVelocity = velocityMps;
    }
    int splashes = 0;
    d3dx::Vector3 lastPoint{};
    d3dx::Vector3 lastVelocity{};
};

class WeaponsRig : public PhysicsSceneRig {
public:
    explicit WeaponsRig(const world::SceneSettings& settings = {}) : PhysicsSceneRig(settings) {
        sceneRig.writeBoxMesh(landscape(), "missile.x", kMissileLow, kMissileHigh);
        sceneRig.writeBoxMesh(landscape(), "missilePickup.x", {-0.4f, -0.15f, -1.1f}, {0.4f, 0.15f, 1.1f});
        sceneRig.writeBoxMesh(landscape(), "fuel.x", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
        scene->setCurrentFolder(landscape());
    }

    [[nodiscard]] sys::ContentFolder landscape() const { return sys::ContentFolder(folder.path()); }

    // The text of a record after its type name, as the object reads it: the shared
    // record of a `model` at `at`, then `extra`.
    static std::string recordText(const std::string& model, d3dx::Vector3 at, const std::string& extra) {
        world::BaseRecord base;
        base.modelName = model;
        base.position = at;
        world::RecordWriter out;
        world::writeBaseRecord(out, "ANY", base);
        const std::string text = out.text();
        const std::size_t body = text.find(world::kRecordSeparator) + world::kRecordSeparator.size();
        return text.substr(body) + extra;
    }

    // An object of kind T read from `text` into the scene's table, as the loader adds it.
    template <typename T>
    T& read(const std::string& text) {
        auto object = std::make_unique<T>(scene->world(), scene->bodyGraphics());
        sys::TokenReader in(text);
        std::string error;
        EXPECT_EQ(object->readObjectRecord(in, *scene, error), S_OK) << error;
        object->scene = scene.get();
        T& added = *object;
        std::unique_ptr<world::SceneObject> owned = std::move(object);
        EXPECT_TRUE(scene->addObject(owned));
        if (scene->dynamicGrid) scene->dynamicGrid->gridInsert(added);
        return added;
    }

    Missile& lyingMissile(d3dx::Vector3 at) {
        return read<Missile>(recordText("missile.x", at, "DIFF 4  \tWAYPOINTS 0  \t"));
    }

    [[nodiscard]] int countOf(world::ObjectType kind) const {
        int n = 0;
        for (const world::SceneObject* o : scene->sceneObjects()) n += o->type == kind ? 1 : 0;
        return n;
    }

    testsupport::TempFolder folder;
};

}  // namespace flight::testrig
