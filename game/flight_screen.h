#pragma once
// The base of every in-flight screen (the match is its one subclass): what any flight
// needs whatever its rules. Once per frame it reads every input device into the
// controller records; it runs the world in fixed 20 ms steps with four per-step hooks and
// animates it once per frame; it loads a landscape into its world and applies the wind
// and sound settings to it; it keeps the projection and shows the name of the camera view
// and of each zoom step. It opens the transmitter interfaces in its load and closes them
// in its release.
//
// It runs inside the modal loop on the program's services: the current renderer, the
// start folder and sounds of the screen environment, the input engine, the global
// settings, the transmitter places and the sorted landscape names. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "app/modal_loop.h"
#include "engine/image/texture.h"
#include "game/action_bindings.h"
#include "game/flight_screen_world.h"
#include "game/head_up_display.h"
#include "platform/d3dx/math.h"
#include "platform/ppm/pulse_device.h"

namespace gui {
class ScreenElement;
}

namespace game {

// The local camera's modes besides the four of a rig: the view ahead, zoomed like the
// ground view.
inline constexpr int kViewAhead = 8;

// The view settings' limits. A field of view of 0 would divide by zero in the projection
// and a distance of 0 in the chase camera, so load keeps the stored values within them.
inline constexpr std::int32_t kMinFieldOfView = 20;
inline constexpr std::int32_t kMaxFieldOfView = 150;
inline constexpr float kMinViewDistanceM = 5.0f;
inline constexpr float kMaxViewDistanceM = 100.0f;

inline constexpr std::int32_t kMaxFrameMs = 100;
inline constexpr std::int32_t kZoomRepeatMs = 40;
// The ground view's field of view changes twice as fast as the distances.
inline constexpr std::int32_t kFieldOfViewRepeatMs = 20;
inline constexpr std::int32_t kViewTextDurationMs = 3000;
// The view-name strip shows fully for this long, then fades out over the rest.
inline constexpr std::int32_t kViewTextSteadyMs = 2000;

namespace lang {
inline constexpr int kLoading = 234;
inline constexpr int kGroundViewName = 345;
inline constexpr int kStandViewName = 346;
inline constexpr int kChaseViewName = 347;
inline constexpr int kCockpitViewName = 348;
inline constexpr int kFieldOfViewStep = 350;
inline constexpr int kStandZoomStep = 351;
inline constexpr int kChaseDistanceStep = 352;
inline constexpr std::array kUsed{kLoading,          kGroundViewName, kStandViewName,     kChaseViewName,
                                  kCockpitViewName,  kFieldOfViewStep, kStandZoomStep,    kChaseDistanceStep};
}  // namespace lang

class FlightScreen : public app::ModalLoop {
public:
    // Closes any transmitter interface that is still open and empties the places, so the
    // load opens them afresh (a handle left open would keep COM1 from opening again).
    // `pulseOpener` opens the transmitter port's device; it must outlive the screen.
    explicit FlightScreen(ppm::PulseDeviceOpener& pulseOpener = ppm::deviceFileOpener());
    ~FlightScreen() override;

    // ---- the modal loop's slots ----
    // loadGauges, and the frame clock started at its end.
    [[nodiscard]] Status load() override;
    // The transmitters closed, the world and the pictures deleted, the system cursor back
    // in full screen. Harmless to run again.
    void release() override;
    // The modal loop, two more polls so the key that ended it is not seen by the parent,
    // and texture stage 0 back to linear filtering.
    [[nodiscard]] std::int32_t run() override;
    void poll() override { readInputs(); }
    void update() override { fixedStepUpdate(); }

    // The gauges' pictures, the loading text on both buffers, the box tables, the view
    // timers and the aspect ratio, the view settings kept within their limits, and the
    // transmitters opened. 0, or the status of the first picture that does not load.
    [[nodiscard]] Status loadGauges();
    // Keyboard, mouse and joysticks polled with the frame time; the transmitters read;
    // controllers 1 to 13 moved into their previous-frame records and given the new
    // calibrated readings (a closed interface or absent device reads 0); the transmitter
    // port and every record with its smoothing flag smoothed. The keyboard's record is
    // written by keyboard flying instead.
    void readInputs();
    // The frame time (raw, and cut to kMaxFrameMs), the pending 20 ms steps run while the
    // world runs, each between the hooks, then the frame's animation; the view-name
    // strip's timer and colour; the frame counter. A stopped world keeps the time in the
    // accumulator until a subclass clears it.
    void fixedStepUpdate();

    // ---- the world ----
    // loadLandscapeWorld for the landscape index; 0, or D3DERR_NOTAVAILABLE when it fails.
    [[nodiscard]] virtual Status loadWorld() { return loadFlightWorld(); }
    [[nodiscard]] Status loadFlightWorld();
    // A subclass's own load calls it after the world.
    [[nodiscard]] virtual Status loadPlayers() { return S_OK; }
    // The "Wind" settings into a fresh wind model; nothing without a world.
    virtual void applyWindSettings();
    // The "Sound FX Volume" and "Engine FX Volume" settings (0 and 0 while sound is off)
    // to every sound of the world; nothing without a world.
    virtual void applySoundVolumes();

    // ---- the view ----
    // The projection for the mode (modes 0 and 8 zoomed by the "FOV" setting), set on the
    // device and told to the world; with showText the view-name strip shows the view's
    // name and its timer starts again.
    virtual void setCameraView(int mode, bool showText);
    // While "Zoom In" ("Zoom Out") is held, one zoom step of the local camera's mode each
    // time the repeat timer allows: the field of view in modes 0 and 8, the stand distance
    // in mode 1, the chase distance in mode 2, nothing in the cockpit.
    virtual void zoomIn();
    virtual void zoomOut();
    // The rig of the camera the zoom and the view text follow: slot 0 here, the viewed
    // player's in a match.
    [[nodiscard]] virtual int localCameraSlot() const { return 0; }

    // ---- the window during a match ----
    // Windowed only: on, the window can no longer be resized, minimised, maximised or
    // closed by the window manager (signals still quit and save; minimising cannot be
    // forbidden on X11 and makes the program inactive as a focus loss does); off gives it
    // all back.
    void lockWindow(bool locked);

    // ---- what the match and the display use ----
    // How loadFlightWorld makes the world; without one, physicsWorldMaker on the program's
    // device and state layer.
    void setWorldMaker(FlightWorldMaker maker) { worldMaker = std::move(maker); }
    void setLandscapeIndex(std::int32_t index) { landscapeIndex = index; }
    // Where the view names appear (the display's strip, not owned); it takes the text shown
    // last at once. Null when the display goes.
    void setViewNameStrip(gui::ScreenElement* strip);
    [[nodiscard]] const FlightPictures& flightPictures() const { return pictures; }
    [[nodiscard]] ActionQueries actionQueries() const;

    [[nodiscard]] FlightWorld* flightWorld() const { return world.get(); }
    [[nodiscard]] const std::string& viewText() const { return shownViewText; }
    [[nodiscard]] const d3dx::Matrix& projection() const { return projectionMatrix; }
    [[nodiscard]] float aspectRatio() const { return aspect; }
    [[nodiscard]] std::int32_t frameTimeMs() const { return frameMs; }
    [[nodiscard]] std::int32_t rawFrameTimeMs() const { return rawFrameMs; }
    [[nodiscard]] std::int32_t stepAccumulatorMs() const { return accumulatorMs; }
    [[nodiscard]] std::int32_t stepsThisFrame() const { return frameSteps; }
    [[nodiscard]] std::int32_t simulatedTimeMs() const { return simulatedMs; }
    [[nodiscard]] std::int32_t flightTimeMs() const { return flightMs; }
    [[nodiscard]] std::int32_t zoomRepeatTimerMs() const { return zoomTimerMs; }
    [[nodiscard]] std::int32_t viewTextTimerMs() const { return viewTimerMs; }
    [[nodiscard]] std::int32_t viewTextDurationMs() const { return viewDurationMs; }
    [[nodiscard]] std::uint32_t viewTextColour() const { return viewColour; }
    [[nodiscard]] std::int32_t frameCounter() const { return frames; }
    [[nodiscard]] std::int32_t worldStepCount() const { return worldSteps; }
    [[nodiscard]] std::int32_t physicsTimeMs() const { return physicsMs; }
    [[nodiscard]] bool isWorldRunning() const { return worldRunning; }
    [[nodiscard]] bool isWindowLocked() const { return windowLocked; }

protected:
    // The per-step hooks, in the order each step calls them: beforeStep, preStep with the
    // step's seconds, the world's step and cameras, recordStep, afterStep.
    virtual void beforeStep() {}
    virtual void preStep(float /*dtSeconds*/) {}
    virtual void recordStep() {}
    virtual void afterStep() {}

    // The next frame's time is measured from now: a subclass whose load goes on after
    // loadGauges calls it at the end, so its first frame is not charged with the load.
    void startFrameClock();
    // The display holds the strip at its duration once it has shown out.
    void setViewTextTimer(std::int32_t timerMs) { viewTimerMs = timerMs; }

    std::unique_ptr<FlightWorld> world;
    std::int32_t landscapeIndex = 0;
    std::int32_t accumulatorMs = 0;
    bool worldRunning = true;
    KeyboardChannels keyboardChannels;
    std::int32_t viewTimerMs = 0;

private:
    void showViewText(const std::string& text);
    void runStep();
    void updateViewTextColour();
    void zoom(int direction);
    void keepViewSettingsInRange();

    ppm::PulseDeviceOpener& pulseOpener;
    FlightWorldMaker worldMaker;
    gui::ScreenElement* viewNameStrip = nullptr;
    std::string shownViewText;

    std::unique_ptr<image::Texture> blackPicture;
    std::unique_ptr<image::Texture> needleRpm;
    std::unique_ptr<image::Texture> needlePitch;
    std::unique_ptr<image::Texture> needleRoll;
    FlightPictures pictures;

    float aspect = 0.0f;
    d3dx::Matrix projectionMatrix = d3dx::matrixIdentity();
    std::int32_t zoomTimerMs = 0;
    std::int32_t zoomPeriodMs = kZoomRepeatMs;
    std::int32_t frameMs = 0;
    std::uint32_t lastStampMs = 0;
    std::int32_t frameSteps = 0;
    std::int32_t rawFrameMs = 0;
    std::int32_t flightMs = 0;
    std::int32_t viewDurationMs = 0;
    std::uint32_t viewColour = 0;
    std::int32_t frames = 0;
    std::int32_t worldSteps = 0;
    std::int32_t physicsMs = 0;
    std::int32_t simulatedMs = 0;
    bool windowLocked = false;
};

}  // namespace game
