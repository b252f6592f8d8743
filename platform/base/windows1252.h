#pragma once
// The program's texts are bytes in Windows-1252 (the language files are written so);
// what the desktop shows takes UTF-8.

#include <string>
#include <string_view>

namespace encoding {

// The Unicode code point of a Windows-1252 byte; 0 for the five unassigned codes.
[[nodiscard]] char32_t unicodeFromWindows1252(unsigned char code);

// The text in UTF-8; an unassigned code becomes U+FFFD, so the box shows that something
// was there.
[[nodiscard]] std::string utf8FromWindows1252(std::string_view text);

}  // namespace encoding
