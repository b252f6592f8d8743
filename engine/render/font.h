#pragma once
// A font the renderer holds and the 2-D widgets draw with: the default font and the
// fonts of the 8 slots (the engine's gui library implements it). Owned through the
// virtual destructor; main thread only.

#include <cstdint>
#include <string_view>

#include "platform/base/status.h"

namespace render {

// Draw with filtered (bilinear) texture lookups; the same bit the gui fonts use.
inline constexpr std::uint32_t kFontFiltered = 4;

class Font {
public:
    virtual ~Font() = default;
    Font() = default;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Draws between beginScene and endScene, at pixel (x, y) of the top left corner.
    [[nodiscard]] virtual Status drawText(float x, float y, std::uint32_t colour, std::string_view text,
                                          std::uint32_t flags) = 0;
    // The size of the text in pixels.
    [[nodiscard]] virtual Status textExtent(std::string_view text, int& width, int& height) const = 0;
};

}  // namespace render
