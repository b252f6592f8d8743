#pragma once
// The backdrop of the landscape choice: a wide view over a valley in the morning, with a
// dark glass frame where the preview picture lies and a rail below it for the thumbnails.

#include "tools/picgen/canvas.h"

namespace picgen {

// 1024 x 768. The frame holds the rectangle (0.35, 0.25, 0.3, 0.35) of the screen, the
// rail the band from 0.70 to 0.80 between x 0.16 and 0.84.
[[nodiscard]] Canvas drawSelectBackdrop();

}  // namespace picgen
