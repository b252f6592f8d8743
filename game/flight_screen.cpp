/*
 * Runs a flight: loading prepares pictures, view settings and transmitters, the modal loop drives
 * the frames, and release undoes the loading. Elapsed time becomes a whole number of fixed world
 * steps, so the physics advances by the same amount per step whatever the frame rate, with cameras
 * updated in each step and animation once per frame. The global settings hold the zoom and field
 * of view that the view methods change, and the controller records that readInputs fills.
 */
#include "game/flight_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "app/init_systems.h"
#include "app/language_table.h"
#include "app/process_flags.h"
#include "app/screen.h"
#include "app/services.h"
#include "app/settings.h"
#include "app/startup_data.h"
#include "engine/gui/button.h"
#include "engine/image/image_loader.h"
#include "engine/input/input_engine.h"
#include "engine/input/transmitters.h"
#include "engine/render/renderer.h"
#include "engine/sys/clock.h"
#include "game/flight_screen_landscape.h"
#include "game/physics_flight_world.h"
#include "platform/base/log.h"
#include "platform/gfx/types.h"
#include "platform/window/window_lock.h"

namespace game {

namespace {

constexpr const char* kLog = "flight";
constexpr float kPi = 3.14159265358979f;
constexpr float kQuarterTurnFieldRad = kPi / 4.0f;
// The projection's clip distances before a world says its own.
constexpr float kDefaultNearClipM = 0.25f;
constexpr float kDefaultFarClipM = 50000.0f;
// The view-name strip's alpha while it shows fully: half opaque.
constexpr float kViewTextAlpha = 127.5f;
// Alpha 0x7F is 127, the whole part of kViewTextAlpha, so the fade begins at the steady value
// without a jump.
constexpr std::uint32_t kSteadyViewTextColour = 0x7F000000u;

// The sum is formed in 64 bits, where two 32-bit values cannot overflow, so a long-running timer
// stops at the maximum instead of turning negative.
std::int32_t saturatingAdd(std::int32_t a, std::int32_t b) {
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// A stored distance brought within the view limits; one that is not a number takes the
// nearest limit to nothing.
float keptDistance(float metres) {
    // std::clamp would hand a NaN back unchanged, because every ordering comparison with it is
    // false.
    if (std::isnan(metres)) return kMinViewDistanceM;
    return std::clamp(metres, kMinViewDistanceM, kMaxViewDistanceM);
}

std::string entryText(int entry) { return app::languageTable().entry(entry); }

std::string viewName(int mode) {
    switch (mode) {
        case 0: return entryText(lang::kGroundViewName);
        case 1: return entryText(lang::kStandViewName);
        case 2: return entryText(lang::kChaseViewName);
        case 3: return entryText(lang::kCockpitViewName);
        case kViewAhead: return "View Ahead";
        default: return "Unknown View";
    }
}

// A closed interface or an absent device reads centred.
void zeroAxes(input::ControllerRecord& record) {
    for (int axis = 0; axis < input::kAxisCount; ++axis) record.setAxisValue(axis, 0.0f);
}

}  // namespace

FlightScreen::FlightScreen(ppm::PulseDeviceOpener& pulseOpener) : pulseOpener(pulseOpener) {
    input::closeTransmitters(input::transmitterPlaces());
}

FlightScreen::~FlightScreen() {
    // The class name fixes which release runs: by this time any derived part is already destroyed.
    FlightScreen::release();
    lockWindow(false);
}

Status FlightScreen::load() {
    const Status s = loadGauges();
    // The clock starts after the loading, so the time spent there does not land in the first
    // frame.
    if (s == S_OK) startFrameClock();
    return s;
}

Status FlightScreen::loadGauges() {
    app::Settings& settings = app::globalSettings();
    app::Services& services = app::services();
    if (!settings.windowed) {
        app::windowPermissions().cursorShown = false;
        if (services.graphics != nullptr) services.graphics->showDeviceCursor(false);
    }
    render::Renderer* r = app::currentRenderer();
    if (r == nullptr || r->device() == nullptr) return D3DERR_INVALIDCALL;
    const image::DeviceContext context = r->deviceContext();
    const sys::ContentFolder pics = app::screenEnvironment().startFolder.subfolder("pics");
    // The first picture that fails ends the load. The transmitters are opened at the very end, so
    // a failed load has not opened them.
    for (auto& [place, name] : {std::pair{&needleRpm, ".\\needleRPM.tga"}, {&needlePitch, ".\\needlePitch.tga"},
                                {&needleRoll, ".\\needleRoll.tga"}}) {
        if (const Status s = image::loadTexture(*place, context, pics, name); s != S_OK) {
            qxlog::write(qxlog::Level::Error, kLog, "gauge picture %s not loaded: %s", pics.pathForNotice(name).c_str(),
                         statusText(s));
            return s;
        }
    }

    // The loading text stands on both buffers while the world loads.
    {
        gui::Button loading(entryText(lang::kLoading).c_str(), 0.4f, 0.45f, 0.2f, 0.075f, r, nullptr, services.input);
        loading.setTextScale(1.3f);
        for (int buffer = 0; buffer < 2; ++buffer) {
            (void)r->clearTarget(0xFF000000u);
            app::drawButton(loading);
            (void)r->present();
        }
    }

    if (!blackPicture) {
        if (const Status s = image::loadTexture(blackPicture, context, pics, ".\\black.tga"); s != S_OK) {
            qxlog::write(qxlog::Level::Error, kLog, "picture %s not loaded: %s",
                         pics.pathForNotice(".\\black.tga").c_str(), statusText(s));
            return s;
        }
    }
    // These are plain pointers to pictures that the four members own, which is why release empties
    // the list before it frees them.
    pictures = {blackPicture.get(), needleRpm.get(), needlePitch.get(), needleRoll.get()};

    // A timer that starts at the full duration marks the text as already over, so no fade runs
    // until a view text is shown.
    viewTimerMs = kViewTextDurationMs;
    viewDurationMs = kViewTextDurationMs;
    updateViewTextColour();
    worldSteps = 0;
    const int h = r->screenHeight();
    aspect = h > 0 ? static_cast<float>(r->screenWidth()) / static_cast<float>(h) : 1.0f;
    keepViewSettingsInRange();

    input::openTransmitters(input::transmitterPlaces(), app::transmitterDevicePaths(settings), pulseOpener);
    return S_OK;
}

void FlightScreen::keepViewSettingsInRange() {
    app::Settings& s = app::globalSettings();
    s.fieldOfView = std::clamp(s.fieldOfView, kMinFieldOfView, kMaxFieldOfView);
    s.standZoomM = keptDistance(s.standZoomM);
    s.chaseViewM = keptDistance(s.chaseViewM);
}

void FlightScreen::startFrameClock() { lastStampMs = sys::timeMs(); }

void FlightScreen::release() {
    input::closeTransmitters(input::transmitterPlaces());
    world.reset();
    viewNameStrip = nullptr;
    pictures = {};
    blackPicture.reset();
    needleRpm.reset();
    needlePitch.reset();
    needleRoll.reset();
    if (!app::globalSettings().windowed) {
        app::windowPermissions().cursorShown = true;
        if (app::GraphicsHost* g = app::services().graphics; g != nullptr) g->showDeviceCursor(true);
    }
}

std::int32_t FlightScreen::run() {
    const std::int32_t r = app::runModalLoop(*this);
    if (input::InputEngine* in = app::services().input; in != nullptr) {
        for (int i = 0; i < 2; ++i) {
            in->pollKeyboard(0);
            in->pollMouse(0);
        }
    }
    const render::Renderer* renderer = app::currentRenderer();
    if (renderer != nullptr && renderer->device() != nullptr) {
        gfx::Device& d = *renderer->device();
        (void)d.setTextureStageState(0, gfx::StageState::MagFilter, gfx::filter::Linear);
        (void)d.setTextureStageState(0, gfx::StageState::MinFilter, gfx::filter::Linear);
    }
    return r;
}

// Polls the devices first, then copies their values into the controller records. The joystick
// count stays 0 without an input engine, which keeps the joystick branch from using a null
// pointer.
void FlightScreen::readInputs() {
    input::InputEngine* in = app::services().input;
    int joysticks = 0;
    if (in != nullptr) {
        const auto elapsed = static_cast<std::uint32_t>(std::max(frameMs, 0));
        in->pollKeyboard(elapsed);
        in->pollMouse(elapsed);
        joysticks = in->joystickCount();
        for (int j = 0; j < joysticks; ++j) (void)in->pollJoystick(j);
    }
    input::TransmitterPlaces& places = input::transmitterPlaces();
    for (auto& serial : places.serial) {
        if (serial) (void)serial->readSerialTransmitter();
    }
    if (places.port) (void)places.port->readTransmitterPort();

    app::Settings& settings = app::globalSettings();
    for (int c = app::kFirstSerialController; c < app::kControllerCount; ++c) {
        input::ControllerRecord& current = settings.controllers[static_cast<std::size_t>(c)];
        input::ControllerRecord& previous = settings.previousControllers[static_cast<std::size_t>(c)];
        // The old values must be saved before the new ones come in: smoothing works on the two
        // records together.
        previous = current;
        if (c < app::kTransmitterPortController) {
            const input::SerialTransmitter* serial = places.serial[static_cast<std::size_t>(c - 1)].get();
            if (serial != nullptr && serial->isOpen()) {
                for (int axis = 0; axis < input::kAxisCount; ++axis) {
                    current.setRawAxis(axis, serial->serialChannel(axis));
                }
            } else {
                zeroAxes(current);
            }
        } else if (c == app::kTransmitterPortController) {
            if (places.port && places.port->isOpen()) {
                places.port->feedControllerRecord(current);
            } else {
                zeroAxes(current);
            }
        } else if (const int j = c - app::kFirstJoystickController; j < joysticks) {
            for (int axis = 0; axis < input::kAxisCount; ++axis) current.setRawAxis(axis, in->joystickAxis(j, axis));
        } else {
            zeroAxes(current);
        }
        // The transmitter port jitters by nature, so it is always smoothed.
        if (current.smoothing != 0 || c == app::kTransmitterPortController) input::smoothChannels(previous, current);
    }
}

void FlightScreen::fixedStepUpdate() {
    const std::uint32_t raw = sys::elapsedMs(lastStampMs, sys::timeMs());
    rawFrameMs = static_cast<std::int32_t>(std::min<std::uint32_t>(raw, std::numeric_limits<std::int32_t>::max()));
    frameMs = rawFrameMs;
    zoomTimerMs = saturatingAdd(zoomTimerMs, rawFrameMs);
    lastStampMs = sys::timeMs();

    // The cap limits how many steps one slow frame can demand; the time beyond it is dropped, so
    // the flight falls behind the clock rather than stalling. The zoom timer has already taken the
    // uncapped time.
    frameMs = std::min(frameMs, kMaxFrameMs);
    zoomTimerMs = std::min(zoomTimerMs, zoomPeriodMs);

    // runStep takes each step's time back out of the accumulator, so the remainder counts toward
    // the next frame. If a step were 10 ms, 27 ms would give 2 steps and leave 7.
    accumulatorMs = saturatingAdd(accumulatorMs, frameMs);
    flightMs = saturatingAdd(flightMs, frameMs);
    frameSteps = accumulatorMs / kWorldStepMs;
    simulatedMs = frameSteps * kWorldStepMs;

    if (worldRunning && world) {
        const std::uint32_t started = sys::timeMs();
        // Testing the world before each step lets a step that drops it end the loop; the animation
        // below tests again for the same reason.
        for (int i = 0; i < frameSteps && world; ++i) runStep();
        if (app::loopFlags().debugOverlay) {
            physicsMs = static_cast<std::int32_t>(std::min<std::uint32_t>(sys::elapsedMs(started, sys::timeMs()),
                                                                          std::numeric_limits<std::int32_t>::max()));
        }
        if (world) world->animateAll(static_cast<float>(frameSteps) * kWorldStepS);
    }

    viewTimerMs = saturatingAdd(viewTimerMs, frameMs);
    updateViewTextColour();
    frames = frames == std::numeric_limits<std::int32_t>::max() ? 0 : frames + 1;
}

// beforeStep and preStep must leave the world in place, as it is used right after them without a
// check; afterStep may drop it. Cameras update after the physics so that they see its result.
// recordStep runs before the count goes up: the first step after a load is recorded while
// worldSteps is 0, and afterStep then sees 1.
void FlightScreen::runStep() {
    beforeStep();
    preStep(kWorldStepS);
    world->physicsStep(kWorldStepS);
    world->updateCameras();
    accumulatorMs -= kWorldStepMs;
    recordStep();
    ++worldSteps;
    afterStep();
}

void FlightScreen::updateViewTextColour() {
    viewColour = kSteadyViewTextColour;
    if (viewTimerMs > kViewTextSteadyMs && viewTimerMs < kViewTextDurationMs) {
        // The share falls by 0.001 per millisecond: 250 ms into the fade it is 0.75, and 95.625 is
        // cut to alpha 95. The fade may last at most 1000 ms, since beyond that the share turns
        // negative and its conversion to an unsigned value is undefined.
        const float left = 1.0f - static_cast<float>(viewTimerMs - kViewTextSteadyMs) * 0.001f;
        viewColour = static_cast<std::uint32_t>(left * kViewTextAlpha) << 24;
    }
}

Status FlightScreen::loadFlightWorld() {
    // The old world goes first: only one physics world may exist at a time.
    world.reset();
    const sys::ContentFolder& startFolder = app::screenEnvironment().startFolder;
    // A maker already set on the screen takes precedence. Otherwise one is made only when both the
    // device and the state layer exist; failing that, an empty maker is passed on.
    FlightWorldMaker maker = worldMaker;
    if (!maker) {
        // Without a maker of its own the flight flies in a physics scene of the program's device.
        const render::Renderer* r = app::currentRenderer();
        const app::RendererHost* host = app::systems().graphics.get();
        if (r != nullptr && r->device() != nullptr && host != nullptr && host->stateLayer() != nullptr) {
            maker = physicsWorldMaker(r->deviceContext(), *host->stateLayer(), startFolder);
        }
    }
    const LandscapeWorldContext context{startFolder, app::startupData().landscapeNames, app::globalSettings(),
                                        app::screenEnvironment().sounds.system, maker};
    return loadLandscapeWorld(world, landscapeIndex, context) ? S_OK : D3DERR_NOTAVAILABLE;
}

void FlightScreen::applyWindSettings() {
    if (!world) return;
    const app::Settings::Wind& w = app::globalSettings().wind;
    world::WindModel& wind = world->windModel();
    wind.windReset();
    wind.setWindStrength(static_cast<float>(w.strength));
    wind.setWindDirection(static_cast<float>(w.direction));
    wind.setWindVariability(static_cast<float>(w.variability));
    wind.setWindTurbulence(static_cast<float>(w.turbulence));
    wind.setWindGradient(static_cast<float>(w.gradient));
    wind.falloff = static_cast<float>(w.falloff);
    wind.setWindPressure(static_cast<float>(w.pressure));
    wind.thermalStrength = w.thermalStrength;
}

void FlightScreen::applySoundVolumes() {
    if (!world) return;
    const app::Settings& s = app::globalSettings();
    // Sound turned off sends volumes of 0 and leaves the stored ones alone, so turning it on again
    // brings them back at the next call.
    world->applySoundVolumes(s.soundOn ? s.soundFxVolume : 0, s.soundOn ? s.engineVolume : 0);
}

// Builds the projection for a view and hands it to the device. A changed field setting or a new
// world's clip distances need another call to take effect. zoom passes false for showText because
// it shows a text of its own.
void FlightScreen::setCameraView(int mode, bool showText) {
    const app::Settings& s = app::globalSettings();
    float field = kQuarterTurnFieldRad;
    if (mode == 0 || mode == kViewAhead) {
        // A larger setting narrows the field: 40 gives pi / 4, or 45 degrees, and 80 would give
        // half of that. The lower limit must stay above 0, as the setting is a divisor.
        field = kPi / (static_cast<float>(std::clamp(s.fieldOfView, kMinFieldOfView, kMaxFieldOfView)) * 0.1f);
    }
    const float nearM = world ? world->nearClipM() : kDefaultNearClipM;
    const float farM = world ? world->farClipM() : kDefaultFarClipM;
    const float aspectRatio = aspect > 0.0f ? aspect : 1.0f;
    projectionMatrix = d3dx::matrixPerspectiveFovLH(field, aspectRatio, nearM, farM);
    if (const render::Renderer* r = app::currentRenderer(); r != nullptr && r->device() != nullptr) {
        (void)r->device()->setTransform(gfx::TransformState::Projection, projectionMatrix);
    }
    if (world) world->setFieldOfView(kQuarterTurnFieldRad, field * aspectRatio);
    if (showText) {
        showViewText(viewName(mode));
        viewTimerMs = 0;
        updateViewTextColour();
    }
}

void FlightScreen::zoomIn() { zoom(+1); }
void FlightScreen::zoomOut() { zoom(-1); }

// Works while the action is held: a step is taken when the zoom timer reaches the repeat time, and
// the timer then restarts. fixedStepUpdate caps that timer at zoomPeriodMs, so zoomPeriodMs must
// not be below either repeat time, or the steps would never come.
void FlightScreen::zoom(int direction) {
    const input::InputEngine* in = app::services().input;
    if (in == nullptr || !world) return;
    if (!actionQueries().actionHeld(direction > 0 ? kActionZoomIn : kActionZoomOut)) return;
    app::Settings& s = app::globalSettings();
    const int mode = world->cameraMode(localCameraSlot());
    char text[256] = "";
    bool stepped = false;
    if (mode == 0 || mode == kViewAhead) {
        if (zoomTimerMs >= kFieldOfViewRepeatMs) {
            s.fieldOfView = std::clamp(s.fieldOfView + direction, kMinFieldOfView, kMaxFieldOfView);
            zoomTimerMs = 0;
            stepped = true;
            setCameraView(mode, false);
            // A setting of 40 reads as 100 %, the field that equals the 45 degrees of the fixed
            // views.
            std::snprintf(text, sizeof text, "%s %d %%", entryText(lang::kFieldOfViewStep).c_str(),
                          static_cast<int>(static_cast<float>(s.fieldOfView) * 2.5f));
        }
    } else if (mode == 1 || mode == 2) {
        if (zoomTimerMs >= kZoomRepeatMs) {
            float& metres = mode == 1 ? s.standZoomM : s.chaseViewM;
            metres = keptDistance(metres + static_cast<float>(direction));
            zoomTimerMs = 0;
            stepped = true;
            std::snprintf(text, sizeof text, "%s %.0f metres",
                          entryText(mode == 1 ? lang::kStandZoomStep : lang::kChaseDistanceStep).c_str(),
                          static_cast<double>(metres));
        }
    } else if (mode != 3) {
        std::snprintf(text, sizeof text, "Unknown View");
        stepped = zoomTimerMs == 0;
    }
    // Passed on at every held call, stepped or not. The chase distance goes in squared: 10 m is
    // handed over as 100.
    world->setCameraDistances(s.standZoomM, s.chaseViewM * s.chaseViewM);
    if (stepped) {
        showViewText(text);
        viewTimerMs = 0;
        updateViewTextColour();
    }
}

// The text is kept as well as shown, so a strip attached later by setViewNameStrip starts with the
// current one.
void FlightScreen::showViewText(const std::string& text) {
    shownViewText = text;
    if (viewNameStrip != nullptr) viewNameStrip->setText(shownViewText.c_str());
}

// The strip is borrowed, not owned: pass null before it is destroyed, or a later showViewText
// would use a dangling pointer. release detaches it too.
void FlightScreen::setViewNameStrip(gui::ScreenElement* strip) {
    viewNameStrip = strip;
    if (viewNameStrip != nullptr) viewNameStrip->setText(shownViewText.c_str());
}

// Needs an input engine: the pointer is dereferenced unchecked, so callers must test it first, as
// zoom does.
ActionQueries FlightScreen::actionQueries() const {
    return ActionQueries(*app::services().input, app::globalSettings(), input::transmitterPlaces());
}

// A lock asked for in full screen leaves windowLocked false, so the matching unlock returns at the
// first line. Unlocking does not look at the windowed setting, so a lock made in a window is
// undone even if the setting has changed since.
void FlightScreen::lockWindow(bool locked) {
    if (locked == windowLocked) return;
    window::AppWindow* w = app::services().window;
    if (w == nullptr) return;
    if (locked) {
        // A full-screen program has no frame to resize and no close box to refuse.
        if (!app::globalSettings().windowed) return;
        window::lockWindow(*w, app::windowPermissions(), app::windowedStyle());
    } else {
        window::unlockWindow(*w, app::windowPermissions(), app::windowedStyle());
    }
    windowLocked = locked;
}

}  // namespace game
