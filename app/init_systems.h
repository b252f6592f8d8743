#pragma once
// Starting and stopping the program's devices: input, sound and the graphics. The backends
// come in as factories, so the order and the failures run on fakes. Main thread only.

#include <functional>
#include <memory>

#include "app/renderer_host.h"
#include "engine/input/input_engine.h"
#include "engine/sound/sound_system.h"
#include "platform/audio/audio_device.h"
#include "platform/input/input_backend.h"

namespace app {

struct SystemParts {
    std::function<std::unique_ptr<input::InputBackend>()> inputBackend;
    std::function<std::unique_ptr<audio::AudioDevice>()> audioDevice;
    RendererHost::SystemFactory graphicsSystem;
    RendererHost::RendererReady rendererReady;
    render::DefaultFontFactory defaultFont;
};

struct Systems {
    std::unique_ptr<input::InputEngine> input;
    std::unique_ptr<sound::SoundSystem> sound;  // none when sound could not start
    std::unique_ptr<RendererHost> graphics;
};

[[nodiscard]] Systems& systems();

// Input, the joystick check, sound (a failure only warns and turns sound off), the
// windowed device and its state layer, then the capability probe. A failing step shows its
// message and its status is returned; D3DERR_NOTAVAILABLE when the user aborts at the
// joystick question or the desktop format cannot be drawn on.
[[nodiscard]] Status initSystems(window::AppWindow& window, const SystemParts& parts);
// Input, the state layer, the renderer and sound, in that order; the services forget them.
void shutdownSystems();

}  // namespace app
