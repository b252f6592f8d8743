#pragma once
// The device states one pass of the frame changes (the reflection pass, the ground pass,
// an environment render), saved as the pass names them and put back, in the reverse
// order of saving, when the scope ends: however the pass ends, a step that failed
// included. It covers render states, texture-stage states and textures, transforms, the
// viewport, clip planes and the colour and depth targets. The device cannot be asked
// which targets it draws into, so the frame keeps that itself in a FrameTargets record
// that every target switch goes through. A state the device would not report is not put
// back. Main thread only.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/base/status.h"
#include "platform/d3dx/math.h"
#include "platform/gfx/device.h"

namespace world {

// The colour target and depth surface the frame draws into now; null means the device's
// own back buffer and depth buffer.
struct FrameTargets {
    gfx::Surface* colour = nullptr;
    gfx::Surface* depth = nullptr;
};

class PassStateScope {
public:
    PassStateScope(gfx::Device& device, FrameTargets& targets);
    // restore().
    ~PassStateScope();
    PassStateScope(const PassStateScope&) = delete;
    PassStateScope& operator=(const PassStateScope&) = delete;

    void saveRenderStates(std::initializer_list<gfx::RenderState> states);
    void saveStageStates(std::uint32_t stage, std::initializer_list<gfx::StageState> states);
    void saveTexture(std::uint32_t stage);
    void saveTransform(gfx::TransformState which);
    void saveViewport();
    void saveClipPlane(std::uint32_t index);
    // The targets of now, set again when the scope ends, before every other state.
    void saveTargets();

    // Draws into `colour` with `depth` from now on (null depth: none) and records them;
    // the device then draws on the whole target. Call saveTargets first. On failure the
    // device and the record keep the targets they had.
    [[nodiscard]] Status setTargets(gfx::Surface& colour, gfx::Surface* depth);

    // Puts every saved state back now, once, the targets first: S_OK, or the first failure
    // (every state is still tried).
    Status restore();

private:
    enum class Kind { RenderState, StageState, Texture, Transform, Viewport, ClipPlane, Targets };
    struct Saved {
        Kind kind;
        std::uint32_t index = 0;   // state, stage, transform or clip plane
        std::uint32_t state = 0;   // the stage state of a StageState
        std::uint32_t value = 0;
        gfx::BaseTexture* texture = nullptr;
        d3dx::Matrix matrix{};
        gfx::Viewport viewport{};
        d3dx::Plane plane{};
        FrameTargets targets{};
    };

    [[nodiscard]] Status restoreOne(const Saved& saved);
    [[nodiscard]] Status applyTargets(FrameTargets wanted);

    gfx::Device& device;
    FrameTargets& current;
    std::vector<Saved> saved;
};

}  // namespace world
