#pragma once
// The two page pictures of the display screen. Its buttons, tabs and boxes have no
// words: these pictures carry every label, placed under the widgets the screen puts at
// fixed fractions of the screen, over a dimmed evening landscape.

#include "tools/picgen/canvas.h"

namespace picgen {

// 1024 x 768: windowed or full screen, immediate presentation and the full-screen mode's
// size, depth and rate, the display tab shown open.
[[nodiscard]] Canvas drawResolutionScreen();
// 1024 x 768: the nine quality options with the words of each choice, the performance
// tab shown open.
[[nodiscard]] Canvas drawPerformanceScreen();

}  // namespace picgen
