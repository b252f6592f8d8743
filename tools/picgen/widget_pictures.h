#pragma once
// The widget pictures every screen shares. The screens tint them with their draw colour
// (black at part alpha when idle, green under the mouse), so faces are light and
// neutral and their shading carries the form. Transparent pixels carry the colour of the
// nearest edge, so filtering never darkens a rim.

#include "tools/picgen/canvas.h"

namespace picgen {

// 256 x 64: a rounded, bevelled button face with a soft gloss on its upper half.
[[nodiscard]] Canvas drawButtonFace();
// 256 x 64: the plate a hover-style button sits on: dark glass with a light rim.
[[nodiscard]] Canvas drawButtonBlank();
// 64 x 64: a bevelled box, with a tick when checked.
[[nodiscard]] Canvas drawCheckBox(bool checked);
// 64 x 64: the login's ticked box, its tick in the amber of the login's dusk.
[[nodiscard]] Canvas drawTickBox();
// 8 x 8 opaque black: the dim overlay and the message panel.
[[nodiscard]] Canvas drawBlack();

// The slider knob: a shaded disc of kMarkerRadiusPx about the centre of a 64 x 64
// picture; nothing outside the disc.
inline constexpr int kMarkerSizePx = 64;
inline constexpr float kMarkerRadiusPx = 26.0f;
[[nodiscard]] Canvas drawSliderMarker();
// 256 x 32: a recessed groove across the middle, transparent above and below.
[[nodiscard]] Canvas drawSliderRail();

}  // namespace picgen
