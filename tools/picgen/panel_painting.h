#pragma once
// What the option screens' pictures are painted from: a dimmed evening landscape under a
// dark glass panel, and the words, plates and arrows placed under widgets that stand at
// fixed fractions of the screen. Places are fractions of the canvas.

#include <string_view>

#include "tools/picgen/canvas.h"
#include "tools/picgen/picture_text.h"

namespace picgen {

// A place on the screen as the widgets give it: top-left corner and size, in fractions.
struct ScreenBox {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

[[nodiscard]] Rgba labelInk();      // words
[[nodiscard]] Rgba softLabelInk();  // row captions and headings
// A label style with the soft shadow every label carries.
[[nodiscard]] TextStyle labelStyle(int sizePx, Rgba colour, TextAlign align, bool bold = false);

void paintPlate(Canvas& canvas, const ScreenBox& box, float radiusPx, Rgba fill);
void paintPlateRim(Canvas& canvas, const ScreenBox& box, float radiusPx, Rgba colour);

// 1024 x 768 evening hills with the glass panel at `panel` and the title centred at `titleY`.
[[nodiscard]] Canvas paintEveningPanel(const ScreenBox& panel, std::string_view title, float titleY);

// The word a wordless button shows, on a dark plate under the button.
void paintButtonWord(Canvas& canvas, const ScreenBox& button, std::string_view word, int sizePx = 19);
// A word just right of a check box.
void paintBoxWord(Canvas& canvas, const ScreenBox& box, std::string_view word);
// Words ending at rightX, centred on centreY.
void paintRowLabel(Canvas& canvas, float rightX, float centreY, std::string_view words);
// A small plate with a triangle pointing left or right.
void paintArrow(Canvas& canvas, const ScreenBox& button, bool pointsRight);

}  // namespace picgen
