/*
 * Decides from plain numbers what the saved settings may keep, changing the Settings object passed
 * in. Device answers are first gathered into a GraphicsCaps, from which the quality maxima and
 * then the levels follow. Controllers and selections are checked against counts in the same way.
 * selectedJoystickMissing has to be asked before clampControllers: once the single-pilot
 * controller is clamped for the same joystick count, it can no longer report a missing one.
 */
#include "app/startup_rules.h"

#include <algorithm>

namespace app {

namespace {
constexpr std::int32_t kMinWindowWidth = 480;
constexpr std::int32_t kMinWindowHeight = 360;

// A position must lie below the screen size, while a size may equal it: on a 1920 wide screen, x
// 1919 passes and 1920 does not, but a width of 1920 does.
bool savedRectFits(const Settings& s, std::int32_t screenW, std::int32_t screenH) {
    return s.windowX >= 0 && s.windowX < screenW && s.windowY >= 0 && s.windowY < screenH &&
           s.windowWidth >= kMinWindowWidth && s.windowWidth <= screenW && s.windowHeight >= kMinWindowHeight &&
           s.windowHeight <= screenH;
}

// Truncation toward zero, as the window rectangle has always been computed in floats.
std::int32_t part(std::int32_t extent, float factor) {
    // For example, a twelfth of 1024 is 85.33 and gives 85.
    return static_cast<std::int32_t>(static_cast<float>(extent) * factor);
}

bool usable(const gfx::GraphicsSystem& system, gfx::Format adapterFormat, std::uint32_t usage,
            gfx::ResourceType type, gfx::Format format) {
    // Only S_OK counts as usable; any other code, even another success code, reads as unsupported.
    return system.checkDeviceFormat(0, adapterFormat, usage, type, format) == S_OK;
}

void lowerTo(std::int32_t& value, std::int32_t maximum) { value = std::min(value, maximum); }
}  // namespace

window::Rect chooseWindowRect(Settings& s, std::int32_t screenW, std::int32_t screenH) {
    if (!savedRectFits(s, screenW, screenH)) {
        // One bad value replaces all four, so old and new numbers never mix. A 1024 x 768 screen
        // gives x 85, y 64, width 853 and height 640.
        s.windowX = part(screenW, 0.083333336f);
        s.windowY = part(screenH, 0.083333336f);
        s.windowWidth = part(screenW, 0.8333333f);
        s.windowHeight = part(screenH, 0.8333333f);
    }
    return window::Rect{s.windowX, s.windowY, s.windowWidth, s.windowHeight};
}

// Format support is asked of the graphics system, one query per use, while limits and texture
// abilities are read from the caps already fetched. The format `f` serves both as the adapter
// format of each query and as the render-target format tested.
GraphicsCaps queryGraphicsCaps(const gfx::GraphicsSystem& system, const gfx::Caps& caps, gfx::Format f) {
    using gfx::Format;
    using gfx::ResourceType;
    GraphicsCaps c;
    c.renderTarget = usable(system, f, gfx::usage::RenderTarget, ResourceType::Surface, f);
    c.depth24Stencil8 = usable(system, f, gfx::usage::DepthStencil, ResourceType::Surface, Format::D24S8);
    c.depth16 = usable(system, f, gfx::usage::DepthStencil, ResourceType::Surface, Format::D16);
    c.cubeRenderTarget = usable(system, f, gfx::usage::RenderTarget, ResourceType::CubeTexture, f);
    c.v8u8Texture = usable(system, f, 0, ResourceType::Texture, Format::V8U8);
    c.a8l8Texture = usable(system, f, 0, ResourceType::Texture, Format::A8L8);
    c.projectedTextures = (caps.textureCaps & gfx::texturecaps::Projected) != 0;
    // The device reports mip chains, not filter modes; a device with mip maps filters
    // between their levels.
    c.linearMipFilter = (caps.textureCaps & gfx::texturecaps::MipMap) != 0;
    c.blendStages = caps.maxTextureBlendStages;
    c.simultaneousTextures = caps.maxSimultaneousTextures;
    c.maxTextureWidth = caps.maxTextureWidth;
    c.maxTextureHeight = caps.maxTextureHeight;
    return c;
}

void clampQualityToCaps(const GraphicsCaps& c, Settings& s) {
    const bool twoStages = c.blendStages >= 2 && c.simultaneousTextures >= 2;
    // Without a render target or a 16-bit depth buffer the maximum is 0; with both it is 1, and 2
    // when a cube texture can be rendered to as well.
    s.envMappingMax = !(c.renderTarget && c.depth16) ? 0 : (c.cubeRenderTarget ? 2 : 1);
    s.reflectionsMax = c.renderTarget && c.depth24Stencil8 && c.projectedTextures ? 4 : 0;
    s.wavyReflectionsMax = c.v8u8Texture && twoStages && c.projectedTextures ? 1 : 0;
    s.terrainDetailMax = c.a8l8Texture && twoStages ? 1 : 0;
    // This maximum and the next are only ever taken down to 0 here. On a capable device they keep
    // the value the settings came with, unlike the four above, which are set on each call.
    if (!c.linearMipFilter) s.bumpMappingMax = 0;
    if (c.maxTextureWidth < 2048 || c.maxTextureHeight < 2048) s.largeTexturesMax = 0;
    // The levels come after the maxima because they are compared with them. A level is never
    // raised: with a maximum of 1, a saved 2 becomes 1 and a saved 0 stays 0.
    lowerTo(s.envMapping, s.envMappingMax);
    lowerTo(s.reflections, s.reflectionsMax);
    lowerTo(s.wavyReflections, s.wavyReflectionsMax);
    lowerTo(s.terrainDetail, s.terrainDetailMax);
    lowerTo(s.terrainBumpmapping, s.bumpMappingMax);
    lowerTo(s.largeTextures, s.largeTexturesMax);
}

void clampControllers(std::int32_t joysticks, Settings& s) {
    // The first controller number that does not exist: with one joystick attached it is 7, so 6 is
    // the last valid one.
    const std::int32_t limit = joysticks + kFirstJoystickController;
    // The single pilot falls back to the keyboard, whereas a two-pilot controller that is too high
    // drops to the last one that exists. With one joystick, a saved 8 becomes the keyboard here
    // but 6 below.
    if (s.singlePilot.controller < 0 || s.singlePilot.controller >= limit) s.singlePilot.controller = kKeyboardController;
    for (std::int32_t* c : {&s.twoPilot.controller1, &s.twoPilot.controller2}) {
        if (*c >= limit) *c = limit - 1;
        if (*c < 0) *c = kKeyboardController;
    }
}

void probeGraphicsCaps(const GraphicsCaps& caps, std::int32_t joysticks, Settings& s) {
    clampQualityToCaps(caps, s);
    clampControllers(joysticks, s);
}

bool selectedJoystickMissing(const Settings& s, std::int32_t joysticks) {
    // The same bound as in clampControllers, but nothing is changed: with one joystick attached,
    // controller 6 is present and 7 is missing.
    return !s.firstUse && s.singlePilot.controller >= joysticks + kFirstJoystickController;
}

void clampSelections(std::int32_t aircraft, std::int32_t landscapes, Settings& s) {
    for (std::int32_t* a : {&s.singlePilot.aircraft, &s.twoPilot.aircraft1, &s.twoPilot.aircraft2}) {
        // With a count of 0 the index still becomes 0, which addresses nothing, so the caller has
        // to rule out empty lists first.
        if (*a < 0 || *a >= aircraft) *a = 0;
    }
    for (std::int32_t* l : {&s.singlePilot.landscape, &s.twoPilot.landscape}) {
        if (*l < 0 || *l >= landscapes) *l = 0;
    }
}

}  // namespace app
