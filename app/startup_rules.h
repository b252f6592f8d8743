#pragma once
// The start-up decisions that depend only on numbers: where the window opens, what the
// graphics device allows of the quality settings, and which controllers exist.

#include <cstdint>

#include "app/settings.h"
#include "platform/gfx/device.h"
#include "platform/window/app_window.h"

namespace app {

// The saved windowed rectangle when it fits the screen and is at least 480 x 360; else
// 5/6 of the screen at 1/12 from its top left, written back into the settings.
window::Rect chooseWindowRect(Settings& settings, std::int32_t screenWidth, std::int32_t screenHeight);

// What the capability probe asks of the device, gathered once so the rules stay testable.
struct GraphicsCaps {
    bool renderTarget = false;       // the back-buffer format as a render-target surface
    bool depth24Stencil8 = false;    // D24S8 as a depth-stencil surface
    bool depth16 = false;            // D16 as a depth-stencil surface
    bool cubeRenderTarget = false;   // the back-buffer format as a render-target cube texture
    bool v8u8Texture = false;
    bool a8l8Texture = false;
    bool projectedTextures = false;
    bool linearMipFilter = false;
    std::uint32_t blendStages = 0;
    std::uint32_t simultaneousTextures = 0;
    std::uint32_t maxTextureWidth = 0;
    std::uint32_t maxTextureHeight = 0;
};

// Asks the graphics system about adapter 0 with the back buffer's format.
[[nodiscard]] GraphicsCaps queryGraphicsCaps(const gfx::GraphicsSystem& system, const gfx::Caps& caps,
                                             gfx::Format backBufferFormat);

// Sets the quality maxima from the caps and lowers every quality level above its maximum.
void clampQualityToCaps(const GraphicsCaps& caps, Settings& settings);
// Controllers 0..5 always exist, 6 and up only while that many joysticks are attached.
void clampControllers(std::int32_t joystickCount, Settings& settings);
// Both of the above: the capability probe of the start-up.
void probeGraphicsCaps(const GraphicsCaps& caps, std::int32_t joystickCount, Settings& settings);

// True when the selected single-pilot controller is a joystick that is not attached (and
// this is not the first use, whose set-up skips the check).
[[nodiscard]] bool selectedJoystickMissing(const Settings& settings, std::int32_t joystickCount);

// Saved selections that do not address an entry (negative or past the end) become 0.
void clampSelections(std::int32_t aircraftCount, std::int32_t landscapeCount, Settings& settings);

}  // namespace app
