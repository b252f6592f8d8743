// What a Scene owns besides its objects: the bullet-smoke emitter, the places of the splat
// renderer and the panorama, and the order in which it lets go of them all.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/sys/rand15.h"
#include "tests/world/scene_rig.h"
#include "world/particles/particle.h"
#include "world/scene/scene.h"

namespace world {
namespace {

using testrig::SceneRig;

TEST(SceneBulletSmoke, HasItsValuesAndSpawnsNothingByItself) {
    SceneRig rig;
    const std::unique_ptr<Scene> scene = rig.makeScene();
    ParticleEmitter& smoke = scene->bulletSmoke();
    // The emitter holds a SceneServices pointer, so the scene is converted to that base before the
    // addresses are compared.
    EXPECT_EQ(smoke.scene, static_cast<SceneServices*>(scene.get()));
    ASSERT_NE(smoke.particleQuad(), nullptr);
    ASSERT_EQ(smoke.particleQuad()->meshMaterials().size(), 1u);
    EXPECT_EQ(smoke.particleQuad()->meshMaterials()[0].textureFilename, "bulletSmoke.qxi");
    // An interval of 0 means the emitter makes no particles on its own, however much time passes.
    // The loop below gives it 50 seconds and still expects an empty table; puffs come only from
    // direct calls to spawnParticle.
    EXPECT_FLOAT_EQ(smoke.intervalS, 0.0f);
    EXPECT_TRUE(smoke.windDrift);

    for (int i = 0; i < 5; ++i) {
        smoke.update(10.0f);
        scene->step(0.02f);
    }
    EXPECT_EQ(scene->objectCount(), 0);

    // What a bullet's puffs are drawn from.
    sys::srand15(9);
    // Puffs start at the emitter's centre, so whoever wants smoke at a place moves the emitter
    // there before spawning.
    smoke.boundCentre = {1, 2, 3};
    constexpr int kPuffs = 60;
    for (int i = 0; i < kPuffs; ++i) smoke.spawnParticle();
    ASSERT_EQ(scene->objectCount(), kPuffs);
    // The cosine of 10 degrees is about 0.9848. For a velocity, y divided by speed is the cosine
    // of its angle to straight up, so a value at or above this limit lies inside the cone. The
    // small allowance absorbs float rounding.
    const float coneLimit = std::cos(10.0f * std::numbers::pi_v<float> / 180.0f) - 1e-5f;
    for (int i = 0; i < kPuffs; ++i) {
        const auto* puff = dynamic_cast<const Particle*>(scene->object(i));
        ASSERT_NE(puff, nullptr);
        EXPECT_EQ(puff->boundCentre, (d3dx::Vector3{1, 2, 3}));
        EXPECT_GE(puff->lifeS, 0.4f);
        EXPECT_LE(puff->lifeS, 0.45f);
        // The fade start depends on the life drawn for this very puff: a life of 0.4 s starts
        // fading at 0.08 s.
        EXPECT_FLOAT_EQ(puff->fadeStartS, 0.2f * puff->lifeS);
        EXPECT_GE(puff->startScale, 0.1f);
        EXPECT_LE(puff->startScale, 0.12f);
        EXPECT_GE(puff->endScale, 0.3f);
        EXPECT_LE(puff->endScale, 0.35f);
        EXPECT_FLOAT_EQ(puff->rollRad, 0.0f);
        EXPECT_EQ(puff->gravity, (d3dx::Vector3{}));
        EXPECT_FLOAT_EQ(puff->slowing, 0.0f);
        EXPECT_TRUE(puff->windDrift);
        const float speed = d3dx::vec3Length(puff->velocity);
        // Speed is worked out again from the three velocity components, so its limits get a little
        // room for rounding.
        EXPECT_GE(speed, 4.0f - 1e-4f);
        EXPECT_LE(speed, 5.0f + 1e-4f);
        EXPECT_GE(puff->velocity.y / speed, coneLimit) << "within 10 degrees of straight up";
    }
}

// Each part tells the log when it goes, and looks at what must still be there.
struct Departures {
    std::vector<std::string> order;
};

// Its destructor runs while the scene is being torn down and looks back at the scene's members,
// which proves that objects go before the splat renderer they might still need.
class DepartingObject final : public SceneObject {
public:
    DepartingObject(Departures& log, const Scene& scene) : log(log), owner(scene) {}
    ~DepartingObject() override {
        log.order.push_back("object");
        EXPECT_NE(owner.splatRenderer, nullptr);
    }
    Departures& log;
    const Scene& owner;
};

class DepartingSplats final : public SplatRenderer {
public:
    DepartingSplats(Departures& log, const Scene& scene) : log(log), owner(scene) {}
    ~DepartingSplats() override {
        log.order.push_back("splat renderer");
        EXPECT_NE(owner.staticGrid, nullptr) << "the grids go after the splat renderer";
        EXPECT_NE(owner.panorama, nullptr);
    }
    Departures& log;
    const Scene& owner;
};

// Finding both grids null here shows that the scene cleared them before letting the panorama go.
// The texture counter, zeroed just before the teardown, shows that the meshes have not been
// released yet.
class DepartingPanorama final : public PanoramaBackdrop {
public:
    DepartingPanorama(Departures& log, const Scene& scene, const testrig::CountingTextures& textures)
        : log(log), owner(scene), textures(textures) {}
    ~DepartingPanorama() override {
        log.order.push_back("panorama");
        EXPECT_EQ(owner.staticGrid, nullptr);
        EXPECT_EQ(owner.dynamicGrid, nullptr);
        // Neither the bullet smoke's quad nor the bullet mesh has given its texture back.
        EXPECT_EQ(textures.released, 0);
    }
    Departures& log;
    const Scene& owner;
    const testrig::CountingTextures& textures;
};

TEST(SceneParts, PanoramaPlaceAnswersAndEveryPartGoesInItsOrder) {
    SceneRig rig;
    // Declared before the scene, so it outlives the scene even if a failed assertion leaves the
    // test early; the destructors of the parts write to it.
    Departures log;
    std::unique_ptr<Scene> scene = rig.makeScene();
    EXPECT_FALSE(scene->hasPanorama());

    std::unique_ptr<SceneObject> object = std::make_unique<DepartingObject>(log, *scene);
    ASSERT_TRUE(scene->addObject(object));
    scene->splatRenderer = std::make_unique<DepartingSplats>(log, *scene);
    scene->panorama = std::make_unique<DepartingPanorama>(log, *scene, rig.textures);
    // Both grids must exist before the teardown, otherwise finding them null in the panorama's
    // destructor would prove nothing.
    scene->staticGrid = BroadphaseGrid::broadphaseGridCreate(4, 4, -10, -10, 20, 20);
    scene->dynamicGrid = BroadphaseGrid::broadphaseGridCreate(4, 4, -10, -10, 20, 20);
    scene->bulletMesh = testrig::boxMesh(rig.device(), rig.textures, {0, 0, 0}, {1, 1, 1});
    std::vector<d3dx::MeshMaterial> skin(1);
    // The bullet mesh is given a named texture so that it has one to hand back when it is
    // destroyed.
    skin[0].textureFilename = "skin.bmp";
    scene->bulletMesh->setMeshMaterials(skin, sys::ContentFolder());
    EXPECT_TRUE(scene->hasPanorama());
    // A weak pointer watches the quad without owning it. A shared copy would keep the quad alive
    // and its texture unreleased past the end of the scene.
    const std::weak_ptr<mesh::Mesh> smokeQuad = scene->bulletSmoke().particleQuad();
    // Zeroed after the setup so that only releases made by the teardown are counted.
    rig.textures.released = 0;

    scene.reset();
    EXPECT_EQ(log.order, (std::vector<std::string>{"object", "splat renderer", "panorama"}));
    EXPECT_TRUE(smokeQuad.expired());
    // One texture comes from the smoke's quad and one from the bullet mesh.
    EXPECT_EQ(rig.textures.released, 2);
}

}  // namespace
}  // namespace world
