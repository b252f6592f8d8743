// Feeds arbitrary text to the Scene's sound list reader, as the landscape loader reads it,
// against a landscape folder whose sounds folder holds a mono and a stereo sound and one
// of the standard sounds. The table must stay within its 128 records with bounded names,
// every ambient sound must start its countdown at its minimum and the standard sounds
// must sit where their indices say. Frames of the ambient update then run for listeners
// near and far with odd frame times: a sound farther than 150 m from its volume must be
// silent, a looping one within range must play. Playing every index, and the ones beside
// the table, must be harmless.

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/sound/sound_system.h"
#include "engine/sound/wave_file.h"
#include "fuzz/support/empty_scene.h"
#include "platform/audio/null_audio_device.h"
#include "platform/base/log.h"
#include "platform/gfx/recording_device.h"
#include "platform/window/window.h"
#include "world/scene/scene.h"

namespace {

void writeWave(const std::filesystem::path& file, std::uint16_t channels) {
    sound::SoundData data;
    data.format = audio::pcmFormat(channels, 16, 22050);
    data.samples.assign(static_cast<std::size_t>(channels) * 2u * 441u, 0);
    const std::vector<std::uint8_t> bytes = sound::encodeWave(data);
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// One landscape folder for the whole run, removed at exit.
class Landscape {
public:
    Landscape() {
        std::random_device seed;
        root = std::filesystem::temp_directory_path() /
               ("qx-fuzz-sound-list-" + std::to_string(seed()) + std::to_string(seed()));
        std::filesystem::create_directories(root / "sounds");
        writeWave(root / "sounds" / "mono.wav", 1);
        writeWave(root / "sounds" / "stereo.wav", 2);
        writeWave(root / "sounds" / "bulletHit.wav", 1);
    }
    ~Landscape() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::filesystem::path root;
};

struct Rig {
    Rig() {
        // Refused and missing sounds are logged; thousands of runs need not say so.
        qxlog::setSink([](qxlog::Level, std::string_view, std::string_view) {});
        if (renderer.createD3D(std::make_unique<gfx::RecordingSystem>()) != S_OK ||
            renderer.createDevice(false, 0, 0, false) != S_OK || system.initSoundSystem() != S_OK) {
            __builtin_trap();
        }
    }
    Landscape landscape;
    window::NullWindow window{64, 64};
    render::Renderer renderer{&window};
    fuzzsupport::NoTextures textures;
    sound::SoundSystem system{std::make_unique<audio::NullAudioDevice>()};
};

Rig& rig() {
    static Rig shared;
    return shared;
}

void checkTable(const world::Scene& scene) {
    if (scene.sceneSoundCount() < 0 || scene.sceneSoundCount() > world::kMaxSceneSounds) __builtin_trap();
    for (std::int32_t i = 0; i < scene.sceneSoundCount(); ++i) {
        const world::SceneSound& s = *scene.sceneSound(i);
        if (s.fileName.size() > sys::kMaxNameLength) __builtin_trap();
        if (s.active && s.countdownMs != s.minIntervalMs) __builtin_trap();
        if (s.sound && !s.sound->audioBuffer()->is3D()) __builtin_trap();
    }
    for (std::size_t k = 0; k < world::kStandardSoundFiles.size(); ++k) {
        const std::int32_t index = scene.standardSoundIndices[k];
        if (index == -1) continue;
        const world::SceneSound* s = scene.sceneSound(index);
        if (!s || s->active || s->fileName != world::kStandardSoundFiles[k]) __builtin_trap();
    }
}

bool finite(d3dx::Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void checkFrame(const world::Scene& scene, d3dx::Vector3 listener) {
    for (std::int32_t i = 0; i < scene.sceneSoundCount(); ++i) {
        const world::SceneSound& s = *scene.sceneSound(i);
        if (!s.sound || !s.active) continue;
        const d3dx::Vector3 q = world::nearestSoundPoint(listener, s);
        if (!finite(q)) continue;
        const double dx = static_cast<double>(listener.x) - q.x;
        const double dy = static_cast<double>(listener.y) - q.y;
        const double dz = static_cast<double>(listener.z) - q.z;
        const double distanceSq = dx * dx + dy * dy + dz * dz;
        // Away from the edge, where float and double rounding could disagree.
        if (distanceSq > 22600.0 && s.sound->isSoundPlaying()) __builtin_trap();
        if (distanceSq < 22400.0 && !s.repeats() && !s.sound->isSoundPlaying()) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Rig& r = rig();
    world::Scene scene({}, world::SceneGraphics{r.renderer.deviceContext(), r.textures},
                       sys::ContentFolder(r.landscape.root));
    scene.soundSystem = &r.system;
    scene.setSoundVolumes(70, 70);

    sys::TokenReader in(std::string_view(reinterpret_cast<const char*>(data), size));
    in.setSkipComments(true);
    scene.readSoundList(in);
    checkTable(scene);

    const world::SceneSound* first = scene.sceneSound(0);
    const std::array<d3dx::Vector3, 4> listeners{
        d3dx::Vector3{0, 0, 0}, first ? first->position : d3dx::Vector3{1, 2, 3}, d3dx::Vector3{0, 0, 100000},
        d3dx::Vector3{-149, 0, 0}};
    const std::array<std::int32_t, 6> frameMs{20, 0, -7, std::numeric_limits<std::int32_t>::max(), 1000,
                                              std::numeric_limits<std::int32_t>::min()};
    for (std::size_t frame = 0; frame < 12; ++frame) {
        const d3dx::Vector3 listener = listeners[frame % listeners.size()];
        scene.updateAmbientSounds(listener, frameMs[frame % frameMs.size()]);
        checkFrame(scene, listener);
    }
    for (std::int32_t i = -1; i <= scene.sceneSoundCount(); ++i) scene.playSoundAt(i, {1, 2, 3});
    scene.setSoundVolumes(-5, 500);
    if (scene.settings.effectsVolume != 0 || scene.settings.engineVolume != 100) __builtin_trap();
    return 0;
}
