/*
 * Makes the three fonts from their pictures and hands each to its renderer slot. The scales follow
 * the screen width, so text grows with the resolution. Each font is made and placed by itself, so
 * a failed one does not keep the others from loading.
 */
#include "app/bitmap_fonts.h"

#include <string_view>

#include "engine/gui/bitmap_font.h"
#include "platform/base/log.h"

namespace app {

namespace {
void place(render::Renderer& r, int slot, std::unique_ptr<gui::BitmapFont> font, std::string_view,
           float characterSpacing, float baseScale) {
    // The font names its picture in the log when it cannot be made.
    if (font == nullptr) return;
    font->setSpacing(characterSpacing, 0.0f);
    font->setBaseScale(baseScale);
    // The renderer's slot takes over the font, so spacing and scale are set before this.
    r.setFontSlot(slot, std::move(font));
}
}  // namespace

void loadBitmapFonts(render::Renderer& r, const sys::ContentFolder& start) {
    if (r.device() == nullptr) return;
    const sys::ContentFolder fonts = start.subfolder("fonts");
    const image::DeviceContext dc = r.deviceContext();
    // A float, so the divisions below keep their fraction: 1024 pixels give scale 0.5 for slots 0
    // and 1, and 1.0 for slot 2.
    const auto width = static_cast<float>(r.screenWidth());
    static constexpr unsigned char kTime[] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', ':'};
    // The digits and the letters needed for the endings st, nd, rd and th.
    static constexpr unsigned char kPosition[] = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                  '8', '9', 'n', 'd', 'r', 's', 't', 'h'};
    // The normal font draws the language texts: every Windows-1252 character, 32 to 255.
    place(r, 0, gui::BitmapFont::createBitmapFontRange(dc, fonts, "normal.tga", 32, 255, 36, 36), "normal.tga", 0.0f,
          width / 2048.0f);
    place(r, 1, gui::BitmapFont::createBitmapFont(dc, fonts, "time.tga", kTime, 46, 64), "time.tga", 1.0f,
          width / 2048.0f);
    place(r, 2, gui::BitmapFont::createBitmapFont(dc, fonts, "position.tga", kPosition, 64, 128), "position.tga",
          1.0f, width / 1024.0f);
}

}  // namespace app
