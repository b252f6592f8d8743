#pragma once
// The lobby's picture. Its buttons have no words: the picture carries them, on dark
// plates under the buttons, with the captions of the chat, the game list's columns and
// the fields of a new game, in the option screens' evening look.

#include "tools/picgen/canvas.h"

namespace picgen {

// 1024 x 768: the chat panel on the left, the game list on the right, the new game's
// row below them, and Leave.
[[nodiscard]] Canvas drawLobbyScreen();

}  // namespace picgen
