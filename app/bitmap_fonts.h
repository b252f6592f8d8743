#pragma once
// The three bitmap fonts in the renderer's font slots 0 to 2, from "fonts" below the start
// folder. Called again after every device rebuild: fonts belong to their device.

#include "engine/render/renderer.h"
#include "engine/sys/content_path.h"

namespace app {

// A font whose picture cannot be loaded leaves its slot empty (text in it draws nothing)
// and is logged; the start goes on.
void loadBitmapFonts(render::Renderer& renderer, const sys::ContentFolder& startFolder);

}  // namespace app
