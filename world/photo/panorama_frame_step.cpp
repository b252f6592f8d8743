/*
 * Prepares and draws the backdrop for one frame from the Scene's stored eye and target. The
 * projection is set first, then the backdrop is turned to the camera and drawn, so the pictures
 * match this frame and not the last one. With no panorama or no usable viewport it returns before
 * changing any state.
 */
#include "world/photo/panorama_frame_step.h"

#include "platform/gfx/types.h"
#include "world/photo/panorama_backdrop.h"
#include "world/scene/scene.h"

namespace world {
namespace {

constexpr float kRadPerDeg = 0.017453292f;

}  // namespace

void panoramaFrameStep(Scene& scene, DrawLayer& layer) {
    PanoramaBackdrop* panorama = scene.panorama.get();
    if (panorama == nullptr) return;
    gfx::Viewport viewport;
    if (failed(layer.device().getViewport(viewport)) || viewport.width == 0 || viewport.height == 0) return;
    const float aspect = static_cast<float>(viewport.width) / static_cast<float>(viewport.height);
    const float fieldOfViewRad = panorama->fieldOfView() * kRadPerDeg;
    render::RenderStateLayer& states = layer.states();
    (void)states.setProjection(
        d3dx::matrixPerspectiveFovLH(fieldOfViewRad, aspect, scene.nearClip, scene.farClip));
    scene.fieldOfViewRad = fieldOfViewRad / aspect;
    scene.secondAngleRad = fieldOfViewRad;
    if (const auto heading = headingDegrees(scene.eye, scene.target)) panorama->panoramaSetHeading(*heading);
    // The setter clamps to the pitch range, so the backdrop stops at the range's end while the
    // camera may look further.
    if (const auto pitch = pitchDegrees(scene.eye, scene.target)) panorama->panoramaSetPitch(*pitch);
    (void)states.setZWrite(0);
    if (render::Renderer* renderer = panorama->panelRenderer()) (void)panorama->panoramaDraw(*renderer);
    (void)states.setZWrite(1);
    // What the objects drawn after it expect.
    (void)layer.device().setVertexShader(gfx::fvf::Xyz | gfx::fvf::Normal | gfx::fvf::Tex1);
}

}  // namespace world
