/*
 * Supplies what front-end screens have in common on top of the modal loop. load reads the pictures
 * and builds the widgets that point at them; during the frames poll feeds the input engine, keys
 * turns Escape into done, update measures time and render draws. The frame length that update
 * stores is what the following poll passes on. The drawing code looks the renderer up on each
 * call, since a device rebuild replaces it, and release drops what was made on the old one so that
 * load can make it again.
 */
#include "app/screen.h"

#include <cstdio>

#include "app/frame_pacer.h"
#include "app/init_systems.h"
#include "app/language_entries.h"
#include "app/language_table.h"
#include "app/process_flags.h"
#include "app/services.h"
#include "app/settings.h"
#include "app/startup_data.h"
#include "engine/image/image_loader.h"
#include "engine/input/input_engine.h"
#include "engine/render/renderer.h"
#include "engine/sys/clock.h"
#include "platform/base/log.h"

namespace app {

namespace {
constexpr int kEscape = 1;
// Longest step a frame may report: after a stall of 200 ms, input and the music fade still advance
// by 50.
constexpr int kMaxFrameMs = 50;

void loadPicture(std::unique_ptr<image::Texture>& place, const image::DeviceContext& context,
                 const sys::ContentFolder& pics, const std::string& name) {
    // A picture already in place is kept, so a repeated load without release reads no file twice.
    if (place) return;
    // A missing picture costs the look, not the screen: the element is drawn untextured.
    // Every screen asks for the same pictures on every load, so each is named once.
    if (const Status s = image::loadTexture(place, context, pics, name); s != S_OK) {
        qxlog::writeOnce(qxlog::Level::Warning, "screen", "picture %s not loaded: %s",
                         pics.pathForNotice(name).c_str(), statusText(s));
    }
}

// Gives 0 both when the mode cannot be read and when the display names no rate.
std::uint32_t displayRefreshHz(const render::Renderer& r) {
    int w = 0;
    int h = 0;
    gfx::Format format = gfx::Format::Unknown;
    int rate = 0;
    if (r.adapterDisplayMode(r.adapterIndex(), w, h, format, rate) != S_OK || rate <= 0) return 0;
    return static_cast<std::uint32_t>(rate);
}
}  // namespace

ScreenEnvironment& screenEnvironment() {
    static ScreenEnvironment environment;
    return environment;
}

// The environment's own source wins when set, even if it returns null; otherwise the graphics host
// is asked, and the result is null before it exists.
render::Renderer* currentRenderer() {
    const ScreenEnvironment& env = screenEnvironment();
    if (env.renderer) return env.renderer();
    const RendererHost* host = systems().graphics.get();
    return host != nullptr ? host->renderer() : nullptr;
}

void playClickSound() {
    // The sound switch is read now: the options change it while screens run.
    sound::SoundContext sounds = screenEnvironment().sounds;
    // Set on a local copy, so the shared context stays as it was.
    sounds.soundOn = globalSettings().soundOn;
    sound::playSound(sounds, startupData().clickSound.get());
}

// Member order alone would destroy extraElement after the pictures; release drops the widgets
// first. Overrides in subclasses are not reached from here, so a subclass must free its own
// resources.
Screen::~Screen() { Screen::release(); }

Status Screen::load() {
    if (const Status s = ModalLoop::load(); s != S_OK) return s;
    render::Renderer* r = currentRenderer();
    if (r == nullptr || r->device() == nullptr) return D3DERR_INVALIDCALL;
    input::InputEngine* in = services().input;
    // Pictures come before widgets, which take raw pointers to them.
    loadPictures(screenEnvironment().startFolder.subfolder("pics"));
    if (!background) background = std::make_unique<gui::ScreenElement>(0.0f, 0.0f, 1.0f, 1.0f, r, backgroundPicture.get(), in);
    if (!title) {
        title = std::make_unique<gui::TextLabel>("", 0.2f, 0.1f, 0.6f, 0.05f, r, in);
        title->setTextColours(0xFF00FF00u, 0xFF003300u);
    }
    if (!dim) dim = std::make_unique<gui::ScreenElement>(0.0f, 0.0f, 1.0f, 1.0f, r, blackPicture.get(), in);
    refreshHz = displayRefreshHz(*r);
    // The first frame steps 0 ms, so a key held into the screen does not repeat at once.
    frameMs = 0;
    // Stamped after the pictures are read, so their loading time does not count in the first step.
    lastStampMs = sys::timeMs();
    accumulatedMs = 0;
    capMs = 40;
    const LanguageTable& texts = languageTable();
    // The flags are read here to build the buttons: one switched on after load has no button to
    // draw until the next load.
    if (showOk && !ok) {
        ok = std::make_unique<gui::Button>(texts.entry(lang::kOk).c_str(), 0.52f, 0.85f, 0.16f, 0.06f, r,
                                           buttonPicture.get(), in);
    }
    if (showBack && !back) {
        back = std::make_unique<gui::Button>(texts.entry(lang::kBack).c_str(), 0.32f, 0.85f, 0.16f, 0.06f, r,
                                             buttonPicture.get(), in);
    }
    return S_OK;
}

void Screen::loadPictures(const sys::ContentFolder& pics) {
    // Needs a current renderer; load has checked that before calling.
    const image::DeviceContext context = currentRenderer()->deviceContext();
    loadPicture(backgroundPicture, context, pics, backgroundName);
    loadPicture(buttonPicture, context, pics, ".\\button.tga");
    loadPicture(blankButtonPicture, context, pics, ".\\buttonBlank.tga");
    loadPicture(checkedPicture, context, pics, ".\\checked.tga");
    loadPicture(uncheckedPicture, context, pics, ".\\unchecked.tga");
    loadPicture(blackPicture, context, pics, ".\\black.tga");
    loadPicture(sliderMarkerPicture, context, pics, ".\\sliderMarker.tga");
    loadPicture(sliderRailPicture, context, pics, ".\\sliderRail.tga");
}

void Screen::release() {
    // Widgets first: they point at the pictures.
    ok.reset();
    back.reset();
    extraElement.reset();
    title.reset();
    dim.reset();
    background.reset();
    backgroundPicture.reset();
    buttonPicture.reset();
    blankButtonPicture.reset();
    checkedPicture.reset();
    uncheckedPicture.reset();
    blackPicture.reset();
    sliderMarkerPicture.reset();
    sliderRailPicture.reset();
}

// On a first run the opening polls pass 0 ms; the closing ones pass the last frame's length.
std::int32_t Screen::run() {
    poll();
    poll();
    const std::int32_t r = runModalLoop(*this);
    poll();
    poll();
    return r;
}

// Only the elapsed time restarts with a run; the frame count carries on.
void Screen::begin() { elapsedMs = 0; }

void Screen::poll() {
    input::InputEngine* in = services().input;
    if (in == nullptr) return;
    in->pollKeyboard(frameMs);
    in->pollMouse(frameMs);
}

void Screen::keys() {
    ModalLoop::keys();
    const input::InputEngine* in = services().input;
    if (in != nullptr && in->isKeyPressed(kEscape)) {
        playClickSound();
        // The result code is left alone, so Escape ends the run with whatever it already holds, 0
        // by default.
        done = true;
    }
}

void Screen::update() {
    // Before the frame time is taken, so that the wait counts in it.
    if (FramePacer* pacer = screenEnvironment().pacer; pacer != nullptr) pacer->waitForNextFrame(refreshHz);
    // Unsigned subtraction stays right when the stamp wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
    const std::uint32_t stepMs = sys::timeMs() - lastStampMs;
    accumulatedMs += stepMs;
    lastStampMs = sys::timeMs();
    frameMs = stepMs > static_cast<std::uint32_t>(kMaxFrameMs) ? kMaxFrameMs : static_cast<int>(stepMs);
    // Takes the unclamped step but stops at 40: steps of 16 ms read 16, 32, 40, while a single
    // step of 120 gives 40 here and 50 in frameMs.
    if (accumulatedMs > capMs) accumulatedMs = capMs;
    elapsedMs += frameMs;
    ++frames;
    if (const input::InputEngine* in = services().input; in != nullptr) {
        mouseXPx = in->mouseX();
        mouseYPx = in->mouseY();
    }
    if (sound::Sound* music = startupData().menuMusic.get(); music != nullptr) music->updateVolumeFade(frameMs);
}

void Screen::render() {
    render::Renderer* r = currentRenderer();
    if (r == nullptr || r->device() == nullptr) return;
    // A background picture that did not load leaves the clear colour, not a white quad.
    if (background && background->texture() != nullptr) {
        (void)background->draw(r, 0xFFFFFFFFu);
    } else {
        (void)r->clearTargetDepth(0xFF000000u, 1.0f);
    }
    if (title) (void)title->draw(r, 0xFFFFFFFFu);
    for (gui::Button* b : {ok.get(), back.get()}) {
        const bool shown = b == ok.get() ? showOk : showBack;
        // With neither button built, both entries are null and match ok; the null test drops them.
        if (b == nullptr || !shown) continue;
        if (hoverStyle) {
            drawButtonState(*this, *b);
        } else {
            drawButton(*b);
        }
    }
    if (loopFlags().debugOverlay) drawDebugOverlay(*r);
}

void Screen::drawDebugOverlay(render::Renderer& r) const {
    // Opens its own scene and leaves if that is refused, so endScene only follows a begun scene.
    if (r.device()->beginScene() != S_OK) return;
    char line[64];
    std::snprintf(line, sizeof line, "Frametime: %d ms", frameMs);
    r.drawDefaultText(line, 5, 5, 0xFF00FF00u);
    // At least 1, to keep the division defined. The mouse is shown as a fraction: 320 on a width
    // of 640 prints 0.500.
    const double w = r.screenWidth() > 0 ? r.screenWidth() : 1;
    const double h = r.screenHeight() > 0 ? r.screenHeight() : 1;
    std::snprintf(line, sizeof line, "X: %.3f Y: %.3f", mouseXPx / w, mouseYPx / h);
    r.drawDefaultText(line, 5, 20, 0xFFFF0000u);
    (void)r.device()->endScene();
}

void Screen::drawOverlay() {
    // Alpha 0x77 is 119 of 255, a little under half. Before load there is no overlay and nothing
    // is drawn.
    if (dim) (void)dim->draw(currentRenderer(), 0x77FFFFFFu);
}

// Sets the text colours on every draw, so colours a caller gave the button do not last.
void drawButton(gui::Button& button) {
    render::Renderer* r = currentRenderer();
    if (r == nullptr) return;
    if (button.isVisible()) {
        button.setTextColours(0xFFFFFFFFu, 0x00000000u);
        (void)button.draw(r, button.isMouseOver() ? 0xFF00FF00u : 0x77000000u);
    } else {
        button.setTextColours(0xEE555555u, 0xEE222222u);
        (void)button.draw(r, 0xEE555555u);
    }
}

// Draws the button twice, swapping its texture in between. It ends on the screen's button picture,
// whatever it held before.
void drawButtonState(const Screen& screen, gui::Button& button) {
    if (render::Renderer* r = currentRenderer(); r != nullptr) {
        button.setTexture(screen.blankButtonTexture());
        (void)button.draw(r, 0xFFFFFFFFu);
        button.setTexture(screen.buttonTexture());
    }
    drawButton(button);
}

}  // namespace app
