/*
 * Keeps a list of device states read at save time and writes them back on restore or destruction.
 * Each save function appends a tagged record, and restoreOne picks the matching setter by the tag.
 * Targets are copied from the shared FrameTargets record instead, and setTargets and applyTargets
 * update that record only when the device accepted the switch. A pass has to save a state before
 * changing it, or the changed value is what comes back.
 */
#include "world/scene/pass_state_scope.h"

#include <memory>

namespace world {
namespace {

// A pass saves a dozen or two states; one reservation serves it.
constexpr std::size_t kUsualSavedStates = 32;

}  // namespace

PassStateScope::PassStateScope(gfx::Device& passDevice, FrameTargets& targets)
    : device(passDevice), current(targets) {
    saved.reserve(kUsualSavedStates);
}

// A destructor cannot report a status; a caller that needs it calls restore itself first.
PassStateScope::~PassStateScope() { (void)restore(); }

void PassStateScope::saveRenderStates(std::initializer_list<gfx::RenderState> states) {
    for (const gfx::RenderState s : states) {
        Saved entry{Kind::RenderState};
        entry.index = static_cast<std::uint32_t>(s);
        // Listed only if the device reported a value; otherwise the entry's default 0 would be set
        // on restore.
        if (succeeded(device.getRenderState(s, entry.value))) saved.push_back(entry);
    }
}

void PassStateScope::saveStageStates(std::uint32_t stage, std::initializer_list<gfx::StageState> states) {
    for (const gfx::StageState s : states) {
        Saved entry{Kind::StageState};
        entry.index = stage;
        entry.state = static_cast<std::uint32_t>(s);
        if (succeeded(device.getTextureStageState(stage, s, entry.value))) saved.push_back(entry);
    }
}

void PassStateScope::saveTexture(std::uint32_t stage) {
    Saved entry{Kind::Texture};
    entry.index = stage;
    if (succeeded(device.getTexture(stage, entry.texture))) saved.push_back(entry);
}

void PassStateScope::saveTransform(gfx::TransformState which) {
    Saved entry{Kind::Transform};
    entry.index = static_cast<std::uint32_t>(which);
    if (succeeded(device.getTransform(which, entry.matrix))) saved.push_back(entry);
}

void PassStateScope::saveViewport() {
    Saved entry{Kind::Viewport};
    if (succeeded(device.getViewport(entry.viewport))) saved.push_back(entry);
}

void PassStateScope::saveClipPlane(std::uint32_t index) {
    Saved entry{Kind::ClipPlane};
    entry.index = index;
    if (succeeded(device.getClipPlane(index, entry.plane))) saved.push_back(entry);
}

void PassStateScope::saveTargets() {
    Saved entry{Kind::Targets};
    entry.targets = current;
    saved.push_back(entry);
}

Status PassStateScope::setTargets(gfx::Surface& colour, gfx::Surface* depth) {
    const Status s = device.setRenderTarget(&colour, depth);
    if (succeeded(s)) current = {&colour, depth};
    return s;
}

// Null targets are the device's own buffers, which it hands out as surfaces to set.
Status PassStateScope::applyTargets(FrameTargets wanted) {
    std::unique_ptr<gfx::Surface> backBuffer;
    std::unique_ptr<gfx::Surface> backDepth;
    gfx::Surface* colour = wanted.colour;
    gfx::Surface* depth = wanted.depth;
    if (colour == nullptr) {
        const Status s = device.backBuffer(backBuffer);
        if (failed(s)) return s;
        colour = backBuffer.get();
        // Without a depth buffer of its own the device draws the back buffer without depth.
        if (succeeded(device.depthStencilSurface(backDepth))) depth = backDepth.get();
    }
    const Status s = device.setRenderTarget(colour, depth);
    // The record takes the nulls of `wanted`, not the surfaces fetched above, which are released
    // on return and would leave it pointing at nothing.
    if (succeeded(s)) current = wanted;
    return s;
}

Status PassStateScope::restoreOne(const Saved& entry) {
    switch (entry.kind) {
        case Kind::RenderState:
            return device.setRenderState(static_cast<gfx::RenderState>(entry.index), entry.value);
        case Kind::StageState:
            return device.setTextureStageState(entry.index, static_cast<gfx::StageState>(entry.state), entry.value);
        case Kind::Texture:
            return device.setTexture(entry.index, entry.texture);
        case Kind::Transform:
            return device.setTransform(static_cast<gfx::TransformState>(entry.index), entry.matrix);
        case Kind::Viewport:
            return device.setViewport(entry.viewport);
        case Kind::ClipPlane:
            return device.setClipPlane(entry.index, entry.plane);
        case Kind::Targets:
            return applyTargets(entry.targets);
    }
    return E_FAIL;
}

// The targets go back first: setting them makes the device draw on the whole target,
// which the saved viewport then narrows again.
Status PassStateScope::restore() {
    Status first = S_OK;
    const auto put = [&](const Saved& entry) {
        const Status s = restoreOne(entry);
        if (failed(s) && succeeded(first)) first = s;
    };
    // Newest first, so a state saved twice ends with its oldest value: saved as 1, changed to 0
    // and saved again, it is set to 0 and then to 1.
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
        if (it->kind == Kind::Targets) put(*it);
    }
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
        if (it->kind != Kind::Targets) put(*it);
    }
    // Emptied so that a second call, such as the destructor's, does not put old values over states
    // set since.
    saved.clear();
    return first;
}

}  // namespace world
