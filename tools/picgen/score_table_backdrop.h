#pragma once
// The backdrop of the world table of pilots: a bright afternoon over the hills behind a
// dark glass panel with one stripe per table row, a cup above it, and the marks of the
// buttons that carry no text (the arrows, the jump to the own place, the way back),
// which show through those buttons' tinted faces. Marks, not words, so every language
// reads them.

#include "tools/picgen/canvas.h"

namespace picgen {

// 1024 x 768; the panel and the marks sit where the screen lays out its rows and buttons.
[[nodiscard]] Canvas drawScoreTableBackdrop();

}  // namespace picgen
