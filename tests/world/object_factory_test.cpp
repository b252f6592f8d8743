// Objects made by type id: the world's own kinds, ids that never give an object, kinds
// registered later, and the Scene's values handed to the kinds that need them.

#include "world/scene/object_factory.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/world/scene_rig.h"
#include "world/objects/decal.h"
#include "world/objects/tree.h"
#include "world/particles/particle_emitter.h"
#include "world/sky/sky_box.h"
#include "world/sky/sky_dome.h"
#include "world/sky/sun.h"
#include "world/terrain/terrain_splat.h"
#include "world/terrain/terrain_square.h"
#include "world/water/reflective_water.h"
#include "world/water/water.h"

namespace world {
namespace {

using testrig::SceneRig;

class ObjectFactoryTest : public ::testing::Test {
protected:
    SceneRig rig;
    std::unique_ptr<Scene> scene = rig.makeScene();
    ObjectFactory factory{objectContextOf(*scene)};
};

struct KindCase {
    const char* name;
    ObjectType type;
    std::function<bool(SceneObject&)> isItsClass;
};

class ObjectFactoryKindTest : public ObjectFactoryTest, public ::testing::WithParamInterface<KindCase> {};

template <typename Kind>
bool is(SceneObject& o) {
    return dynamic_cast<Kind*>(&o) != nullptr;
}

TEST_P(ObjectFactoryKindTest, MakesTheKindWithItsTypeId) {
    const KindCase& c = GetParam();
    const auto id = static_cast<std::int32_t>(c.type);
    EXPECT_TRUE(factory.hasKind(id));
    std::unique_ptr<SceneObject> made = factory.createObject(id);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->type, c.type);
    EXPECT_TRUE(c.isItsClass(*made));
    EXPECT_EQ(made->scene, nullptr) << "the loader gives the scene once the record is read";
    EXPECT_EQ(made->objectIndex, -1);
}

INSTANTIATE_TEST_SUITE_P(
    WorldKinds, ObjectFactoryKindTest,
    ::testing::Values(KindCase{"standard", ObjectType::Standard,
                               [](SceneObject& o) { return typeid(o) == typeid(SceneObject); }},
                      KindCase{"tree", ObjectType::Tree, is<Tree>},
                      KindCase{"windmill", ObjectType::Windmill, is<Windmill>},
                      KindCase{"decal", ObjectType::Decal, is<Decal>},
                      KindCase{"sky_dome", ObjectType::SkyDome, is<SkyDome>},
                      KindCase{"sky_box", ObjectType::SkyBox, is<SkyBox>},
                      KindCase{"sun", ObjectType::Sun, is<Sun>},
                      KindCase{"clouds", ObjectType::Clouds, is<CloudLayer>},
                      KindCase{"particle_emitter", ObjectType::PartEmit, is<ParticleEmitter>},
                      KindCase{"terrain_tile", ObjectType::TerSplat, is<TerrainSplat>},
                      KindCase{"terrain_square", ObjectType::TerSquare, is<TerrainSquare>},
                      KindCase{"water", ObjectType::Water, is<Water>},
                      KindCase{"reflective_water", ObjectType::WaterRef, is<ReflectiveWater>}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ObjectFactoryTest, IdsWithoutAnObjectGiveNone) {
    // Never made by type id, not registered yet, or not in the table at all.
    for (std::int32_t id : {12, 13, 16, 17, 15, 18, 19, -1, 20, 1000}) {
        EXPECT_FALSE(factory.hasKind(id)) << id;
        EXPECT_EQ(factory.createObject(id), nullptr) << id;
    }
    EXPECT_EQ(factory.createObject(typeFromName("no_such_type")), nullptr);
}

// A kind of a later subsystem, which sets no type of its own.
class Crate final : public SceneObject {};

TEST_F(ObjectFactoryTest, LaterSubsystemsRegisterTheirKinds) {
    int made = 0;
    const ObjectMaker crate = [&made](const ObjectContext&) {
        ++made;
        return std::make_unique<Crate>();
    };
    ASSERT_TRUE(factory.registerKind(ObjectType::Pickup, crate));
    std::unique_ptr<SceneObject> pickup = factory.createObject(typeFromName("pickup"));
    ASSERT_NE(pickup, nullptr);
    EXPECT_TRUE(is<Crate>(*pickup));
    EXPECT_EQ(pickup->type, ObjectType::Pickup);

    // A kind may be replaced, also one of the world's own.
    ASSERT_TRUE(factory.registerKind(ObjectType::Standard, crate));
    EXPECT_TRUE(is<Crate>(*factory.createObject(ObjectType::Standard)));
    EXPECT_EQ(made, 2);

    // Kinds that never come from a record, empty makers and ids beside the table are refused.
    for (ObjectType never : {ObjectType::Test, ObjectType::Part, ObjectType::Bullet, ObjectType::ThermalObject,
                             static_cast<ObjectType>(-1), static_cast<ObjectType>(kObjectTypeCount)}) {
        EXPECT_FALSE(factory.registerKind(never, crate));
        EXPECT_EQ(factory.createObject(never), nullptr);
    }
    EXPECT_FALSE(factory.registerKind(ObjectType::Missile, nullptr));
    EXPECT_EQ(factory.createObject(ObjectType::Missile), nullptr);
    EXPECT_EQ(made, 2);
}

TEST_F(ObjectFactoryTest, KindsTakeTheirScenesEyeAndAddObject) {
    std::unique_ptr<SceneObject> tree = factory.createObject(ObjectType::Tree);
    EXPECT_EQ(&static_cast<Tree&>(*tree).eye, &scene->eye);
    std::unique_ptr<SceneObject> sun = factory.createObject(ObjectType::Sun);
    EXPECT_EQ(&static_cast<Sun&>(*sun).eye, &scene->eye);

    // A windmill hands the rotor it makes while reading its record to the Scene.
    std::unique_ptr<SceneObject> windmill = factory.createObject(ObjectType::Windmill);
    sys::TokenReader in("ALPHA 0 0 0 NULL POS 1 2 3 OR 0 0 0 SC 1 1 1 TER 1 0 MISC 0 0 1 ROT 0 0 1 5");
    std::string error;
    ASSERT_EQ(windmill->readObjectRecord(in, *scene, error), S_OK) << error;
    ASSERT_EQ(scene->objectCount(), 1);
    EXPECT_EQ(scene->object(0), static_cast<Windmill&>(*windmill).rotor);
}

}  // namespace
}  // namespace world
