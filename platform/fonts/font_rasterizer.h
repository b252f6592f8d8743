#pragma once
// Rasterising a named font at a pixel height into an 8-bit coverage bitmap, one
// character at a time, the way the texture font lays out its atlas: measure a
// character, then draw it with its cell's top-left corner at a pen position.
// Character codes are bytes of the program's texts; 128..255 are Windows-1252.
// Main thread only.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/base/status.h"

namespace fonts {

struct FaceRequest {
    std::string faceName;  // "Verdana" and every other name resolve to DejaVu Sans
    int emHeightPx = 12;   // the character (em) height in pixels, not the cell height
    bool bold = false;
    bool italic = false;
};

struct CharExtent {
    int width = 0;   // the pen advance in pixels
    int height = 0;  // the cell height: ascent plus descent
};

// A top-down 8-bit coverage image: 0 is background, 255 full ink.
class CoverageBitmap {
public:
    CoverageBitmap(int width, int height);
    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    [[nodiscard]] std::uint8_t at(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
    void set(int x, int y, std::uint8_t value) { pixels_[static_cast<std::size_t>(y) * width_ + x] = value; }
    // Fills the part of the rectangle that lies inside the bitmap.
    void fill(int x, int y, int w, int h, std::uint8_t value);
    [[nodiscard]] std::span<const std::uint8_t> pixels() const { return pixels_; }

private:
    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
};

class FontRasterizer {
public:
    virtual ~FontRasterizer() = default;
    [[nodiscard]] virtual CharExtent measureChar(unsigned char code) const = 0;
    // Clears the character's cell (width x height at x, y) to 0, then draws its
    // anti-aliased coverage into it. Whatever falls outside the bitmap is clipped.
    virtual void drawChar(unsigned char code, CoverageBitmap& target, int x, int y) const = 0;
    [[nodiscard]] virtual int ascentPx() const = 0;
};

// The real rasteriser on FreeType. Font files are looked up in `fontFolders` (the
// system's DejaVu folders when empty). On failure returns null and sets *status to
// STATUS_FILE_NOT_FOUND (no font file) or E_FAIL.
[[nodiscard]] std::unique_ptr<FontRasterizer> createFreeTypeRasterizer(
    const FaceRequest& request, Status* status, std::span<const std::filesystem::path> fontFolders = {});

// A rasteriser for tests: every printable character is a full-ink box of
// emHeightPx / 2 (at least 1) by emHeightPx; codes below 32 measure 0 wide.
[[nodiscard]] std::unique_ptr<FontRasterizer> createNullRasterizer(const FaceRequest& request);

// The Unicode code point of a Windows-1252 byte; 0 for the five unassigned codes.
[[nodiscard]] char32_t unicodeFromWindows1252(unsigned char code);

}  // namespace fonts
