#pragma once
// Landscapes under test: a scene file put together from a header whose groups a test can
// replace, written into a landscape folder of a temporary folder and loaded into a plain
// Scene, and stub objects that read a one-group record ("V" and an integer) and count
// what the loader does with them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/world/scene_rig.h"
#include "world/landscape/landscape_loader.h"

namespace world::testrig {

// Reads "V <integer>"; refuses a missing or negative value.
class StubObject final : public SceneObject {
public:
    Status readObjectRecord(sys::TokenReader& in, SceneServices&, std::string& error) override {
        int read = 0;
        if (!in.skip() || !in.value(read)) {
            error = "no value";
            return E_FAIL;
        }
        if (read < 0) {
            error = "negative value";
            return E_FAIL;
        }
        value = read;
        return S_OK;
    }
    void afterLoad() override { ++afterLoads; }

    int value = -1;
    int afterLoads = 0;
};

// Every kind that records may name becomes a stub.
inline void registerStubKinds(ObjectFactory& factory, Scene&) {
    for (std::int32_t id = 0; id < kObjectTypeCount; ++id) {
        (void)factory.registerKind(static_cast<ObjectType>(id),
                                   [](const ObjectContext&) { return std::make_unique<StubObject>(); });
    }
}

// The groups of a scene file up to the object records, each replaceable.
struct SceneHeader {
    std::string objectCount = "OBJECTS 3\n";
    std::string bounds =
        "BOX -1000 BOX -50 BOX -1000 SIZE 2000 SIZE 1000 SIZE 2000\n"
        "GRID -1000 GRID -1000 GRIDSIZE 2000 GRIDSIZE 2000 COLUMNS 20 ROWS 20\n"
        "NEAR 0.5 FAR 8000 VIEW 3000\n";
    std::string starts = "START 0\nSTART 0\nSTART 0\nSTART 0\n";
    std::string thermals = "THERMALS 0\n";
    std::string light = "AMBIENT FF606060\nLIGHTPOS 1000 2000 3000\nDIFFUSE 1 0.9 0.8\nSPECULAR 0.5 0.5 0.5\n";
    std::string shadows = "SHADOWSIZE 256 DARKNESS 90 BIAS 1\n";
    std::string fog = "FOG FFCCCCEE\nFOGSTART 1000 FOGEND 5000\n";
    std::string colours = "BACKGROUND FF112233\nSECOND 0\n";
    std::string splats = "LAYERS 0\nDISTANCE 1000 MARGIN 100 REPEAT 32 DETAILREPEAT 256 FADE 1\n";
    std::string sounds = "SOUNDS 0\n";

    [[nodiscard]] std::string text() const {
        return objectCount + bounds + starts + thermals + light + shadows + fog + colours + splats + sounds;
    }
};

class LandscapeRig {
public:
    static constexpr const char* kName = "Test";

    LandscapeRig() { temp.mkdir(kName); }

    [[nodiscard]] sys::ContentFolder folder() const { return sys::ContentFolder(temp.path() / kName); }
    // Writes a file into the landscape folder ("terrain/x" into its terrain folder).
    void write(const std::string& relative, const std::string& contents) const {
        temp.write(std::string(kName) + "/" + relative, contents);
    }
    void writeScene(const SceneHeader& header, const std::string& records) const {
        write(std::string(kName) + ".scn", header.text() + records);
    }

    [[nodiscard]] LandscapeMakers makers(std::function<void(ObjectFactory&, Scene&)> kinds) {
        return {[this](const SceneSettings& s, const sys::ContentFolder& landscape) {
                    std::unique_ptr<Scene> scene = scenes.makeScene(s);
                    scene->setCurrentFolder(landscape);
                    return scene;
                },
                std::move(kinds)};
    }

    // Loads the written scene file; null (with `error` and `status` set) when it fails.
    std::unique_ptr<Scene> load(const SceneSettings& settings = {},
                                std::function<void(ObjectFactory&, Scene&)> kinds = registerStubKinds) {
        std::unique_ptr<Scene> scene;
        error.clear();
        status = loadLandscape(scene, folder(), std::string(kName) + ".scn", settings, nullptr,
                               makers(std::move(kinds)), error);
        return scene;
    }

    // The stub values of the Scene's objects in table order; -2 for an object that is no stub.
    static std::vector<int> stubValues(const Scene& scene) {
        std::vector<int> values;
        for (SceneObject* o : scene.sceneObjects()) {
            auto* stub = dynamic_cast<StubObject*>(o);
            values.push_back(stub ? stub->value : -2);
        }
        return values;
    }

    testsupport::TempFolder temp;
    SceneRig scenes;
    std::string error;
    Status status = S_OK;
};

}  // namespace world::testrig
