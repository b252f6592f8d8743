#pragma once
// The pictures of the login and the main menu. Neither screen writes a word of its own:
// the pictures carry the labels of its fields and buttons, placed under the widgets the
// screens put at fixed fractions of the screen.

#include "tools/picgen/canvas.h"

namespace picgen {

// 1024 x 768: the login's dusk with a glass panel holding the labels of the user name and
// password fields, the login button, the remember box and the quit button.
[[nodiscard]] Canvas drawLoginScreen();
// 1024 x 768: a bright day with the eight places of the main menu's buttons, each a gold
// ringed plaque with its sign and its name beneath.
[[nodiscard]] Canvas drawMainScreen();

}  // namespace picgen
