/*
 * Each switch becomes a device render-state call whose status goes back to the caller.
 */
#include "world/scene/draw_layer.h"

namespace world {

using gfx::RenderState;

// Stops at the first failure, so the test can be left enabled with the old reference or comparison
// still in force.
Status DrawLayer::alphaTestOn() {
    Status s = device_.setRenderState(RenderState::AlphaTestEnable, 1);
    if (failed(s)) return s;
    s = device_.setRenderState(RenderState::AlphaRef, 1);
    if (failed(s)) return s;
    return device_.setRenderState(RenderState::AlphaFunc, gfx::cmp::GreaterEqual);
}

Status DrawLayer::alphaTestOff() { return device_.setRenderState(RenderState::AlphaTestEnable, 0); }

Status DrawLayer::specularOn() { return device_.setRenderState(RenderState::SpecularEnable, 1); }

Status DrawLayer::specularOff() { return device_.setRenderState(RenderState::SpecularEnable, 0); }

Status DrawLayer::setNormalizeNormals(bool on) {
    return device_.setRenderState(RenderState::NormalizeNormals, on ? 1 : 0);
}

}  // namespace world
