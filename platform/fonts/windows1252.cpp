/*
 * Passes the byte lookup straight on to the encoding namespace's function.
 */
#include "platform/fonts/font_rasterizer.h"

#include "platform/base/windows1252.h"

namespace fonts {

char32_t unicodeFromWindows1252(unsigned char code) { return encoding::unicodeFromWindows1252(code); }

}  // namespace fonts
