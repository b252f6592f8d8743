/*
 * Runs the start screen's frame steps: poll the input, leave on Escape, and draw one line of text
 * while a device exists.
 */
#include "app/start_screen.h"

#include "app/init_systems.h"
#include "app/language_table.h"
#include "app/services.h"
#include "engine/sys/clock.h"

namespace app {

namespace {
constexpr int kEscape = 1;
}

void StartScreen::poll() {
    input::InputEngine* in = services().input;
    const std::uint32_t now = sys::timeMs();
    // The first frame steps 0 ms, so a key held into the screen does not repeat at once.
    const std::uint32_t stepMs = lastMs == 0 ? 0 : now - lastMs;
    // Stored even without an input engine, so one that appears later is not handed the whole wait
    // as a single step.
    lastMs = now;
    if (in == nullptr) return;
    in->pollKeyboard(stepMs);
    in->pollMouse(stepMs);
}

void StartScreen::keys() {
    ModalLoop::keys();
    const input::InputEngine* in = services().input;
    // Only ever sets done, so whatever the base class decided stands.
    if (in != nullptr && in->isKeyPressed(kEscape)) done = true;
}

void StartScreen::render() {
    RendererHost* host = systems().graphics.get();
    render::Renderer* r = host != nullptr ? host->renderer() : nullptr;
    if (r == nullptr || r->device() == nullptr) return;
    (void)r->clearTargetDepth(0xFF000000u, 1.0f);
    // Returning here keeps endScene paired with a beginScene that succeeded.
    if (r->device()->beginScene() != S_OK) return;
    r->drawDefaultText(languageTable().entry(0), r->screenWidth() / 20, r->screenHeight() / 2, 0xFF00FF00u);
    (void)r->device()->endScene();
}

}  // namespace app
