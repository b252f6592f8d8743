// The effect sounds every landscape plays at a place, as the build writes them: a Scene
// reading its standard sounds from the data folder finds each and plays it in 3-D.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/render/renderer.h"
#include "engine/sound/sound_system.h"
#include "platform/audio/null_audio_device.h"
#include "platform/gfx/recording_device.h"
#include "platform/window/window.h"
#include "world/scene/scene.h"

namespace {

// Builds a Scene directly on the data folder, without a landscape file, and has it load its
// standard sounds on a null audio device. NoTextures answers each texture request with null, so no
// picture is needed; the renderer is there because a Scene takes a device context.
struct NoTextures final : mesh::TextureSource {
    gfx::Texture* getCachedTexture(const sys::ContentFolder&, const std::string&) override { return nullptr; }
    void releaseCachedTexture(gfx::Texture*) override {}
};

TEST(LevelSounds, StandardSoundsLoadAsThreeDimensionalSounds) {
    const char* data = std::getenv("QX_DATA_DIR");
    ASSERT_NE(data, nullptr);
    window::NullWindow window{64, 64};
    render::Renderer renderer{&window};
    // The recording system has to be in place before createDevice can make a device from it.
    ASSERT_EQ(renderer.createD3D(std::make_unique<gfx::RecordingSystem>()), S_OK);
    ASSERT_EQ(renderer.createDevice(false, 0, 0, false), S_OK);
    NoTextures textures;
    sound::SoundSystem system{std::make_unique<audio::NullAudioDevice>()};
    ASSERT_EQ(system.initSoundSystem(), S_OK);

    world::Scene scene({}, world::SceneGraphics{renderer.deviceContext(), textures}, sys::ContentFolder(data));
    // Set before the sounds are loaded. The system is declared ahead of the scene and so outlives
    // it.
    scene.soundSystem = &system;
    scene.loadStandardSounds();
    for (std::size_t i = 0; i < world::kStandardSoundFiles.size(); ++i) {
        // Entry i of the index table belongs to entry i of the file names, which lets a failure
        // name its file.
        const world::SceneSound* record = scene.sceneSound(scene.standardSoundIndices[i]);
        ASSERT_NE(record, nullptr) << world::kStandardSoundFiles[i];
        ASSERT_NE(record->sound, nullptr) << record->fileName;
        EXPECT_TRUE(record->sound->audioBuffer()->is3D()) << record->fileName;
        EXPECT_GT(record->sound->bufferBytes(), 0u) << record->fileName;
    }
}

}  // namespace
