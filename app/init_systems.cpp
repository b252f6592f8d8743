/*
 * Brings up the devices one after another into the Systems object and takes them down again. That
 * object owns them, while services() holds plain pointers to input and graphics for the rest of
 * the program. A failed start undoes nothing itself; shutdownSystems copes with parts that were
 * never made.
 */
#include "app/init_systems.h"

#include "app/language_entries.h"
#include "app/language_table.h"
#include "app/services.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/startup_rules.h"
#include "engine/sound/sound_calls.h"
#include "platform/window/message_box.h"

namespace app {

namespace {
constexpr std::uint32_t kLeastTextureEdge = 1024;

// Without message boxes in the services the text is dropped silently.
void say(const std::string& text, window::BoxIcon icon) {
    if (services().boxes != nullptr) {
        (void)services().boxes->show(languageTable().entry(lang::kTitle), text, window::BoxButtons::Ok, icon);
    }
}

// Needs both keyboard and mouse. A missing factory counts as a failed backend. The engine is
// already in the services when its devices are created, and stays there if one of them fails.
Status startInput(const SystemParts& parts) {
    Systems& sys = systems();
    std::unique_ptr<input::InputBackend> backend = parts.inputBackend ? parts.inputBackend() : nullptr;
    if (backend == nullptr) {
        showStartupError(lang::kInputFailed, E_FAIL);
        return E_FAIL;
    }
    sys.input = std::make_unique<input::InputEngine>(std::move(backend));
    services().input = sys.input.get();
    Status st = sys.input->createKeyboard();
    if (st != S_OK) {
        showStartupError(lang::kKeyboardFailed, st);
        return st;
    }
    st = sys.input->createMouse(true, false);
    if (st != S_OK) showStartupError(lang::kMouseFailed, st);
    return st;
}

void startSound(const SystemParts& parts) {
    // The status shown when there is no device at all, as startSoundSystem is then not called.
    Status st = E_FAIL;
    std::unique_ptr<audio::AudioDevice> device = parts.audioDevice ? parts.audioDevice() : nullptr;
    if (device != nullptr) systems().sound = sound::startSoundSystem(std::move(device), st);
    if (systems().sound == nullptr) {
        say(formatStartupError(languageTable().entry(lang::kSoundFailed), st), window::BoxIcon::Warning);
        globalSettings().soundOn = false;
    }
}

Status startGraphics(window::AppWindow& window, const SystemParts& parts) {
    Systems& sys = systems();
    sys.graphics = std::make_unique<RendererHost>(window, parts.graphicsSystem, parts.rendererReady, parts.defaultFont);
    services().graphics = sys.graphics.get();
    RendererHost::Step failed = RendererHost::Step::None;
    const Status st = sys.graphics->create(failed);
    // The failed step only picks the message; the status alone decides whether the start goes on.
    // The display format has a text of its own, shown without a status.
    switch (failed) {
        case RendererHost::Step::None: break;
        case RendererHost::Step::GraphicsSystem: showStartupError(lang::kGraphicsFailed, st); break;
        case RendererHost::Step::DisplayFormat: say(languageTable().entry(lang::kDisplayFormat), window::BoxIcon::Stop); break;
        case RendererHost::Step::Device: showStartupError(lang::kDeviceFailed, st); break;
    }
    return st;
}
}  // namespace

Systems& systems() {
    static Systems s;
    return s;
}

Status initSystems(window::AppWindow& window, const SystemParts& parts) {
    Status st = startInput(parts);
    if (st != S_OK) return st;
    // None attached is no failure here; the joystick check decides.
    (void)systems().input->openJoysticks();
    // Asked before sound and graphics start, so an abort here leaves neither of them running.
    if (checkJoystickPresent()) return D3DERR_NOTAVAILABLE;
    startSound(parts);
    st = startGraphics(window, parts);
    if (st != S_OK) return st;
    // The dereference relies on startGraphics having returned S_OK.
    render::Renderer& r = *systems().graphics->renderer();
    const gfx::Caps& caps = r.deviceCaps();
    // One short edge is enough: 2048 by 512 gets the message. The start goes on after it.
    if (caps.maxTextureWidth < kLeastTextureEdge || caps.maxTextureHeight < kLeastTextureEdge) {
        say(languageTable().entry(lang::kSmallTextures), window::BoxIcon::Stop);
    }
    probeGraphicsCaps(queryGraphicsCaps(*r.graphicsSystem(), caps, r.backBufferFormat()),
                      systems().input->joystickCount(), globalSettings());
    return S_OK;
}

// Each service pointer is cleared before its object goes, so nothing can reach a half-destroyed
// one through the services. A second call finds everything empty and does nothing.
void shutdownSystems() {
    Systems& sys = systems();
    services().input = nullptr;
    sys.input.reset();
    services().graphics = nullptr;
    if (sys.graphics) sys.graphics->destroy();
    sys.graphics.reset();
    sys.sound.reset();
}

}  // namespace app
