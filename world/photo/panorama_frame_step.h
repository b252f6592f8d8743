#pragma once
// The frame's step for a photo landscape, run after the objects' animation and before
// fog and light: the projection from the backdrop's field of view and the viewport's
// aspect, the Scene's field-of-view angles, the backdrop turned to the frame's eye and
// target and drawn behind everything with depth writing off. Main thread only.

#include "world/scene/draw_layer.h"

namespace world {

class Scene;

// Nothing for a Scene without a panorama. Uses the camera renderView stored in the
// Scene (eye and target); a view straight up or down keeps the previous heading.
void panoramaFrameStep(Scene& scene, DrawLayer& layer);

}  // namespace world
