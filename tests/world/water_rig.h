#pragma once
// Waters under test: a scene stand-in that keeps the particles spawned into it, counts the
// splash sounds it is asked for and carries the settings the waters read, and collision
// models of boxes and spheres at chosen places.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/sys/names.h"
#include "world/collision/collision_model.h"
#include "world/scene/scene_services.h"
#include "world/shadows/shadow_batch.h"

namespace world::testrig {

class WaterScene final : public SceneServices {
public:
    void addMesh(std::string name, mesh::Mesh& m) { meshes[name] = &m; }

    mesh::Mesh* getMesh(std::string_view fileName) override {
        for (auto& [name, m] : meshes) {
            if (sys::equalsNoCase(name, fileName)) return m;
        }
        return nullptr;
    }
    mesh::MeshFacePoints* facePointsFor(const mesh::Mesh&) override { return nullptr; }
    const sys::ContentFolder& currentFolder() const override { return folder; }
    float cullRatio() const override { return 50000.0f; }
    bool hasPanorama() const override { return false; }
    d3dx::Vector3 eyePosition() const override { return eye; }
    d3dx::Vector3 lightPosition() const override { return {5000, 10000, 5000}; }
    bool shadowsPossible() const override { return false; }
    std::span<SceneObject* const> sceneObjects() const override { return {}; }
    std::span<SceneObject* const> movingCollidables() const override { return {}; }
    ShadowBatch& shadowBatch() override { return batch; }
    bool addObject(std::unique_ptr<SceneObject>& object) override {
        added.push_back(std::move(object));
        return true;
    }
    bool particleEffects() const override { return settings.particleEffects; }
    const SceneSettings& sceneSettings() const override { return settings; }
    void playSplashSound(d3dx::Vector3 positionM) override { splashSounds.push_back(positionM); }

    SceneSettings settings;
    d3dx::Vector3 eye{};
    std::vector<std::unique_ptr<SceneObject>> added;
    std::vector<d3dx::Vector3> splashSounds;

private:
    std::map<std::string, mesh::Mesh*> meshes;
    sys::ContentFolder folder;
    ShadowBatch batch;
};

// A model of axis-aligned boxes (low, high pairs) and spheres, placed at the identity.
struct ShapePlace {
    bool sphere = false;
    d3dx::Vector3 a{};  // box low corner, or sphere centre
    d3dx::Vector3 b{};  // box high corner, or (radius, 0, 0)
};

inline std::unique_ptr<CollisionModel> modelOf(const std::vector<ShapePlace>& shapes) {
    auto model = std::make_unique<CollisionModel>(MeshBounds::fromBox({-1, -1, -1}, {1, 1, 1}));
    for (const ShapePlace& s : shapes) {
        if (s.sphere) {
            EXPECT_TRUE(model->addShape(std::make_unique<SphereShape>(s.a, s.b.x)));
        } else {
            auto box = std::make_unique<GenericShape>();
            box->setBox(s.a, s.b);
            EXPECT_TRUE(model->addShape(std::move(box)));
        }
    }
    model->setTransform(d3dx::matrixIdentity());
    return model;
}

}  // namespace world::testrig
