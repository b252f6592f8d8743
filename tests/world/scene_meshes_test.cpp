// The Scene's mesh cache: shared by name without regard to case, loaded from the folder
// the Scene reads from, counted, and given back only when the Scene ends.

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"
#include "tests/world/scene_rig.h"
#include "world/scene/mesh_cache.h"
#include "world/scene/scene.h"

namespace world {
namespace {

using testrig::SceneRig;

class SceneMeshes : public ::testing::Test {
protected:
    // The two meshes differ in height, 2 against 8, so a test can tell which was loaded. The
    // texture count is cleared after the Scene is made, because making it takes one too.
    void SetUp() override {
        rig.writeBoxMesh(landscape, "Hangar.qxx", {-1, 0, -1}, {1, 2, 1});
        rig.writeBoxMesh(landscape, "Tower.qxx", {0, 0, 0}, {1, 8, 1});
        scene = rig.makeScene();
        scene->setCurrentFolder(landscape);
        // Only the meshes' textures count from here; the bullet smoke's quad took its own.
        rig.textures.taken = 0;
    }

    // The order of these members matters: `landscape` is built from the path of `temp`, and the
    // scene, declared last, is destroyed before the rig whose textures it gives back.
    testsupport::TempFolder temp;
    sys::ContentFolder landscape{temp.path()};
    SceneRig rig;
    std::unique_ptr<Scene> scene;
};

TEST_F(SceneMeshes, NamesDifferingOnlyInCaseShareOneMeshAndCountTheirRequests) {
    mesh::Mesh* first = scene->getMesh("Hangar.qxx");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(scene->getMesh("HANGAR.QXX"), first);
    EXPECT_EQ(scene->getMesh("hangar.qxx"), first);
    EXPECT_EQ(scene->meshCache().count(), 1);
    // Three requests under three spellings make one entry with a count of 3. One texture taken
    // shows that the mesh was built once.
    EXPECT_EQ(scene->meshCache().referenceCount("hangar.QXX"), 3);
    EXPECT_EQ(rig.textures.taken, 1);

    mesh::Mesh* tower = scene->getMesh("tower.qxx");
    ASSERT_NE(tower, nullptr);
    EXPECT_NE(tower, first);
    EXPECT_FLOAT_EQ(tower->boundsMax().y, 8.0f);
    EXPECT_EQ(scene->meshCache().count(), 2);
}

TEST_F(SceneMeshes, NamesThatLoadNothingLeaveTheCacheAsItWas) {
    EXPECT_EQ(scene->getMesh(""), nullptr);
    EXPECT_EQ(scene->getMesh("NULL"), nullptr);
    EXPECT_EQ(scene->getMesh("missing.x"), nullptr);
    EXPECT_EQ(scene->getMesh("../Hangar.qxx"), nullptr);
    // This full path names a file that exists, so the null must come from the form of the name and
    // not from a missing file.
    EXPECT_EQ(scene->getMesh((temp.path() / "Hangar.qxx").string()), nullptr);
    EXPECT_EQ(scene->meshCache().count(), 0);
    EXPECT_EQ(scene->meshCache().referenceCount("missing.x"), 0);
}

TEST_F(SceneMeshes, MeshesAreReadFromTheCurrentFolderOnly) {
    testsupport::TempFolder other;
    rig.writeBoxMesh(sys::ContentFolder(other.path()), "Shed.qxx", {0, 0, 0}, {1, 1, 1});
    // The failed request must not be remembered: after the folder changes, the same name in
    // another case has to load.
    EXPECT_EQ(scene->getMesh("Shed.qxx"), nullptr);
    scene->setCurrentFolder(sys::ContentFolder(other.path()));
    EXPECT_NE(scene->getMesh("shed.QXX"), nullptr);
}

TEST_F(SceneMeshes, NothingIsGivenBackBeforeTheSceneEnds) {
    mesh::Mesh* hangar = scene->getMesh("Hangar.qxx");
    ASSERT_NE(hangar, nullptr);
    ASSERT_NE(scene->getMesh("Tower.qxx"), nullptr);
    std::unique_ptr<SceneObject> user = std::make_unique<SceneObject>(hangar);
    ASSERT_TRUE(scene->addObject(user));
    // removeObject hands back ownership and reset deletes the object at once. The mesh it used
    // must stay cached at the same address, with no texture released.
    scene->removeObject(0).reset();
    EXPECT_EQ(scene->getMesh("Hangar.qxx"), hangar);
    EXPECT_EQ(rig.textures.released, 0);

    scene.reset();
    // SetUp cleared `taken` but not `released`, so the smoke quad's texture is missing from the
    // first count and present in the second: 2 against 3.
    EXPECT_EQ(rig.textures.taken, 2);
    // The two meshes' textures and the bullet smoke quad's.
    EXPECT_EQ(rig.textures.released, 3);
}

TEST_F(SceneMeshes, FacePointsAreMadeOnceForCachedMeshesOnly) {
    mesh::Mesh* hangar = scene->getMesh("Hangar.qxx");
    ASSERT_NE(hangar, nullptr);
    mesh::MeshFacePoints* points = scene->facePointsFor(*hangar);
    ASSERT_NE(points, nullptr);
    // Six sides of two triangles each.
    EXPECT_EQ(points->faceCount(), 12u);
    EXPECT_EQ(scene->facePointsFor(*hangar), points);

    testrig::NoTextures none;
    // Built without going through getMesh, so the cache does not know it and must refuse it.
    std::unique_ptr<mesh::Mesh> foreign = testrig::boxMesh(rig.device(), none, {0, 0, 0}, {1, 1, 1});
    ASSERT_NE(foreign, nullptr);
    EXPECT_EQ(scene->facePointsFor(*foreign), nullptr);
}

TEST_F(SceneMeshes, FullCacheRefusesNewNamesButStillSharesWhatItHolds) {
    // A cache apart from the Scene's, with room for one mesh. The refused name leaves its count at
    // 1, while the other spelling of the held name raises that mesh's reference count to 2.
    MeshCache cache(rig.device(), rig.textures, 1);
    mesh::Mesh* hangar = cache.getMesh(landscape, "Hangar.qxx");
    ASSERT_NE(hangar, nullptr);
    EXPECT_EQ(cache.getMesh(landscape, "Tower.qxx"), nullptr);
    EXPECT_EQ(cache.getMesh(landscape, "HANGAR.qxx"), hangar);
    EXPECT_EQ(cache.count(), 1);
    EXPECT_EQ(cache.referenceCount("Hangar.qxx"), 2);
}

}  // namespace
}  // namespace world
