#pragma once
// The pictures of the options menu, the sound screen and the controller screen. Their
// buttons and boxes have no words: these pictures carry every label, placed under the
// widgets the screens put at fixed fractions of the screen, in the display screen's
// evening look.

#include "tools/picgen/canvas.h"

namespace picgen {

// 1024 x 768: the five choices of the options menu.
[[nodiscard]] Canvas drawOptionsScreen();
// 1024 x 768: sound on or off, the three volume rows with their grooves, Back and OK.
[[nodiscard]] Canvas drawSoundScreen();
// 1024 x 768: the device row, the captions of the axis columns and of the channel,
// invert and smoothing rows, the slots of the live bars, help and OK.
[[nodiscard]] Canvas drawControllerScreen();

}  // namespace picgen
