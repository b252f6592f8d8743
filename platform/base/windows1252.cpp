/*
 * Converts Windows-1252 bytes to Unicode code points by a table for 0x80 to 0x9F, and whole texts
 * to UTF-8 on top of that.
 */
#include "platform/base/windows1252.h"

namespace encoding {

char32_t unicodeFromWindows1252(unsigned char code) {
    // 0x80..0x9F differ from Latin-1; everything else maps to itself.
    static constexpr char32_t kHigh[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
    };
    // For example, 0x80 takes entry 0 and gives 0x20AC, the euro sign.
    if (code >= 0x80 && code <= 0x9F) return kHigh[code - 0x80];
    return code;
}

std::string utf8FromWindows1252(std::string_view in) {
    std::string out;
    out.reserve(in.size() + in.size() / 4);
    for (const char c : in) {
        char32_t u = unicodeFromWindows1252(static_cast<unsigned char>(c));
        // A real 0 byte also maps to 0 and must stay one, hence the test of the input character.
        if (u == 0 && c != '\0') u = 0xFFFD;
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            // Two bytes: 0xE9 becomes C3 A9.
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            // Three bytes: 0x20AC becomes E2 82 AC. No longer form is needed, as the table and
            // U+FFFD stay below 0x10000.
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

}  // namespace encoding
