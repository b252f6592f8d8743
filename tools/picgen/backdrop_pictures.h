#pragma once
// The full-screen backdrops behind the menus: painted landscapes in layers (sky, glow,
// clouds, hills far to near in aerial haze), each from its own noise seed.

#include "tools/picgen/canvas.h"

namespace picgen {

// 1024 x 768: the default menu background: a clear day over green hills, a soft sun.
[[nodiscard]] Canvas drawMenuBackground();
// 512 x 384: a calm, dim, out-of-focus evening behind messages.
[[nodiscard]] Canvas drawMessageBackdrop();
// 1024 x 768: dusk over dark hills, first stars, and a model aircraft trailing smoke.
[[nodiscard]] Canvas drawLoginBackdrop();
// 1024 x 768: a deep night sky, dark enough in the middle for typed white lines, with a
// crescent moon, a faint band of stars and a low ridge.
[[nodiscard]] Canvas drawCreditsBackdrop();

}  // namespace picgen
