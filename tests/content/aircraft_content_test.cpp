// The aircraft of the data folder, as the build writes them: every model folder loads
// through the aircraft loader into a physics scene with its meshes, its gun sound from the
// sounds folder and its gun smoke's picture, and the smoke pictures load as textures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/image/image_loader.h"
#include "engine/render/renderer.h"
#include "engine/sound/sound_system.h"
#include "engine/sys/dir_listing.h"
#include "flight/aircraft/aircraft_loader.h"
#include "flight/scene/physics_scene.h"
#include "platform/audio/null_audio_device.h"
#include "platform/gfx/recording_device.h"
#include "platform/window/window.h"

namespace {

struct NoTextures final : mesh::TextureSource {
    gfx::Texture* getCachedTexture(const sys::ContentFolder&, const std::string&) override { return nullptr; }
    void releaseCachedTexture(gfx::Texture*) override {}
};

TEST(AircraftContent, EveryModelFolderLoadsWithItsMeshesGunSoundAndSmoke) {
    const char* data = std::getenv("QX_DATA_DIR");
    ASSERT_NE(data, nullptr);
    const sys::ContentFolder dataFolder(data);
    window::NullWindow window{64, 64};
    render::Renderer renderer{&window};
    ASSERT_EQ(renderer.createD3D(std::make_unique<gfx::RecordingSystem>()), S_OK);
    ASSERT_EQ(renderer.createDevice(false, 0, 0, false), S_OK);
    NoTextures textures;
    sound::SoundSystem system{std::make_unique<audio::NullAudioDevice>()};
    ASSERT_EQ(system.initSoundSystem(), S_OK);
    std::string error;
    auto scene = flight::PhysicsScene::physicsSceneCreate({}, {renderer.deviceContext(), textures}, {}, error);
    ASSERT_TRUE(scene) << error;

    std::vector<std::string> names = sys::listSubfolders(dataFolder.subfolder("models").path());
    std::sort(names.begin(), names.end());
    // The ten types the opponent choice names, the helicopter and the glider.
    const std::vector<std::string> expected{"Camel",  "Cap232", "Cessna",  "EuroFighter",  "Extra330", "F-16",
                                            "Fokker", "Hornet", "Kestrel", "Me109", "SpitfireVIII", "Wildcat"};
    EXPECT_EQ(names, expected);
    const flight::AircraftAssets assets{dataFolder.subfolder("models"), renderer.device(), &textures, &system};
    for (const std::string& name : names) {
        flight::Aircraft* craft = scene->addAircraft();
        ASSERT_NE(craft, nullptr);
        ASSERT_EQ(flight::loadAircraft(*craft, name, assets, error), 0) << name << ": " << error;
        for (int i = 0; i < craft->partCount(); ++i) {
            EXPECT_NE(craft->getPart(i)->mesh, nullptr) << name << " part " << i;
        }
        // Every part that names a sound plays it in 3-D: the file is mono.
        for (int i = 0; i < craft->partCount(); ++i) {
            flight::PhysicsBody& part = *craft->getPart(i);
            if (part.soundName == "noSound") continue;
            EXPECT_EQ(part.soundError, S_OK) << name << " " << part.soundName;
            ASSERT_NE(part.partSound, nullptr) << name << " " << part.soundName;
            EXPECT_TRUE(part.partSound->audioBuffer()->is3D()) << name << " " << part.soundName;
        }
        ASSERT_NE(craft->gunSound, nullptr) << name;
        EXPECT_TRUE(craft->gunSound->audioBuffer()->is3D());
        ASSERT_NE(craft->gunSmoke, nullptr);
        EXPECT_NE(craft->gunSmoke->particleQuad(), nullptr) << "the gun smoke's picture is there";
        EXPECT_NE(craft->getPart(0)->fireSmoke, nullptr);
    }
    // The selection screens' files: the thumbnail and the information text.
    for (const std::string& name : names) {
        std::unique_ptr<image::Texture> thumbnail;
        EXPECT_EQ(image::loadTexture(thumbnail, renderer.deviceContext(), dataFolder.subfolder("models").subfolder(name),
                                     name + "Thumb.tga"),
                  S_OK)
            << name;
        std::ifstream info(dataFolder.subfolder("models").subfolder(name).path() / "info.txt");
        std::string displayName;
        std::getline(info, displayName);
        EXPECT_FALSE(displayName.empty()) << name << " has its display name";
    }
    for (const char* picture : {"blackSmoke.qxi", "fireSmoke.qxi", "gunFireSmoke.tga"}) {
        std::unique_ptr<image::Texture> texture;
        EXPECT_EQ(image::loadTexture(texture, renderer.deviceContext(), dataFolder.subfolder("pics"), picture), S_OK)
            << picture;
    }
}

}  // namespace
