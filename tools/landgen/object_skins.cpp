/*
 * Paints the surface pictures in code and writes them one at a time, chosen by file name. A table
 * pairs each name with a painter; writeObjectSkin looks the name up, runs that painter and passes
 * the canvas to writePicture, which picks the encoder from the name's extension. Some painters
 * start from the noisy ground of weathered and then darken or overpaint pixels by position, while
 * others work out each pixel afresh. The noise seeds are fixed numbers, so a picture comes out the
 * same on each run.
 */
#include "tools/landgen/object_skins.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>

#include "tools/landgen/periodic_noise.h"
#include "tools/landgen/picture_files.h"
#include "tools/landgen/relief.h"

namespace landgen {
namespace {

using picgen::Canvas;
using picgen::Rgba;
using picgen::mix;
using picgen::rgb;
using picgen::scaled;
using picgen::withAlpha;

constexpr float kPi = std::numbers::pi_v<float>;

// A weathered surface: the colour with some noise in it.
Canvas weathered(int w, int h, Rgba colour, std::uint32_t seed, float amount) {
    const PeriodicNoise noise(seed, 8);
    Canvas c(w, h);
    c.shade([&](float x, float y) {
        // The noise runs 0..1, so the factor runs from 1 - amount to 1 + amount: an amount of 0.3
        // gives 0.7 to 1.3. Dividing by the sides maps the canvas onto one noise period, which
        // lets the ground tile.
        return scaled(colour, 1.0f - amount + 2.0f * amount * noise.fractal(x / static_cast<float>(w), y / static_cast<float>(h), 4));
    });
    return c;
}

Canvas corrugated(Rgba colour, std::uint32_t seed) {
    Canvas c = weathered(128, 128, colour, seed, 0.12f);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            // One wave takes 8 pixels, so 16 whole ridges fit in 128 and the pattern meets itself
            // at the edge. The factor swings between 0.7 and 1.0.
            const float ridge = 0.85f + 0.15f * std::sin(static_cast<float>(x) * kPi / 4.0f);
            c.at(x, y) = scaled(c.at(x, y), ridge);
        }
    }
    return c;
}

Canvas planks(Rgba colour, std::uint32_t seed) {
    Canvas c = weathered(128, 128, colour, seed, 0.15f);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            // A dark seam one pixel wide starts each board. Boards are 16 pixels wide, so eight
            // fill the picture exactly.
            if (x % 16 == 0) c.at(x, y) = scaled(c.at(x, y), 0.6f);
        }
    }
    return c;
}

Canvas roofTiles(Rgba colour, std::uint32_t seed) {
    Canvas c = weathered(128, 128, colour, seed, 0.1f);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            const int row = y / 8;
            // Odd rows shift their upright joints by half a tile: row 0 has them at x = 0, 16, 32
            // and row 1 at x = 8, 24, 40. The 16 rows are an even count, so the stagger carries on
            // when the picture repeats.
            const bool edge = y % 8 == 0 || (x + (row % 2) * 8) % 16 == 0;
            if (edge) c.at(x, y) = scaled(c.at(x, y), 0.65f);
        }
    }
    return c;
}

Canvas panels(Rgba colour, std::uint32_t seed) {
    Canvas c = weathered(128, 128, colour, seed, 0.05f);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            // Only the first row and column of each 32-pixel panel are darkened, so a repeated
            // picture shows single joints at its border, not double ones.
            if (x % 32 == 0 || y % 32 == 0) c.at(x, y) = scaled(c.at(x, y), 0.75f);
        }
    }
    return c;
}

// Grey asphalt with a dashed centre line and edge lines; v runs along the strip.
Canvas runway() {
    Canvas c = weathered(128, 256, rgb(0x4A4A4C), 0x5101u, 0.1f);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 128; ++x) {
            const bool edgeLine = x >= 6 && x < 10 ? true : x >= 118 && x < 122;
            // Bands of 32 rows alternate between paint and gap. The 256 rows hold eight bands, so
            // a dash follows a gap again where the strip repeats.
            const bool centreLine = x >= 62 && x < 66 && (y / 32) % 2 == 0;
            if (edgeLine || centreLine) c.at(x, y) = rgb(0xE8E8E0);
        }
    }
    return c;
}

// A white ring with an "H" on a transparent ground.
Canvas helipad() {
    Canvas c(128, 128);
    c.shade([](float x, float y) {
        const float u = x / 128.0f - 0.5f;
        const float v = y / 128.0f - 0.5f;
        const float d = std::hypot(u, v);
        const bool ring = d > 0.40f && d < 0.46f;
        // Two uprights and a crossbar; the bar reaches as far out as the uprights' outer sides, so
        // the three join.
        const bool h = (std::abs(u) > 0.12f && std::abs(u) < 0.18f && std::abs(v) < 0.22f) ||
                       (std::abs(u) < 0.18f && std::abs(v) < 0.03f);
        if (ring || h) return rgb(0xF0F0E8);
        // Inside the ring's outer radius the pad is dark and mostly opaque; beyond it the pixel is
        // fully clear.
        return d < 0.46f ? withAlpha(rgb(0x3A3A3C), 0.8f) : Rgba{0, 0, 0, 0};
    });
    return c;
}

// A tree's crown and trunk on a transparent ground: `pointed` draws a fir.
Canvas treePicture(Rgba leaves, Rgba trunk, bool pointed, std::uint32_t seed) {
    const PeriodicNoise noise(seed, 8);
    Canvas c(128, 256);
    c.shade([&](float x, float y) {
        const float u = x / 128.0f - 0.5f;
        const float v = y / 256.0f;  // 0 top, 1 ground
        const float n = noise.fractal(x / 128.0f, y / 256.0f, 4);
        bool crown = false;
        if (pointed) {
            // The half-width grows evenly from 0 at v = 0.04 to 0.45 at v = 0.85, and the noise
            // varies it by 0.8 to 1.1. At its widest that is 0.495, just within the picture's
            // half-width of 0.5.
            crown = v > 0.04f && v < 0.85f && std::abs(u) < 0.45f * (v - 0.04f) / 0.81f * (0.8f + 0.3f * n);
        } else {
            // An ellipse around v = 0.4 whose limit moves between 0.85 and 1.1 with the noise,
            // which makes the outline ragged.
            crown = std::hypot(u / 0.46f, (v - 0.4f) / 0.36f) < 0.85f + 0.25f * n;
        }
        if (crown) return scaled(leaves, 0.7f + 0.5f * n);
        // Tested after the crown, so leaves cover the trunk. It starts at half height, behind the
        // crown, to leave no gap below the leaves.
        if (std::abs(u) < 0.04f && v > 0.5f) return scaled(trunk, 0.8f + 0.3f * n);
        return Rgba{0, 0, 0, 0};
    });
    return c;
}

// Fleshy, upright stems with spines.
Canvas shrubPicture() {
    const PeriodicNoise noise(0x5107u, 8);
    Canvas c(128, 128);
    c.shade([&](float x, float y) {
        const float u = x / 128.0f - 0.5f;
        const float v = y / 128.0f;
        const float n = noise.fractal(x / 128.0f, y / 128.0f, 3);
        for (const float stem : {-0.25f, 0.0f, 0.22f}) {
            // The middle stem stands taller than the outer two. The exact comparison works because
            // the value comes straight from the list above.
            const float top = stem == 0.0f ? 0.08f : 0.3f;
            if (v > top && std::abs(u - stem) < 0.07f * (0.8f + 0.4f * n)) {
                return scaled(rgb(0x5E7A3A), 0.7f + 0.5f * n);
            }
        }
        return Rgba{0, 0, 0, 0};
    });
    return c;
}

// Canvas sails on a lattice.
Canvas sail() {
    Canvas c = weathered(64, 256, rgb(0xE4DCC8), 0x5108u, 0.08f);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 64; ++x) {
            if (x % 16 < 2 || y % 32 < 2) c.at(x, y) = rgb(0x5A4230);
        }
    }
    return c;
}

Canvas stripes(Rgba a, Rgba b, int period) {
    Canvas c(128, 128);
    // The bands run diagonally, since x + y is constant along each. With a period of 16, sums 0 to
    // 15 take the first colour and 16 to 31 the second.
    c.shade([&](float x, float y) { return (static_cast<int>(x + y) / period) % 2 == 0 ? a : b; });
    return c;
}

Canvas cross(Rgba ground, Rgba mark) {
    Canvas c(128, 128);
    c.shade([&](float x, float y) {
        const float u = std::abs(x / 128.0f - 0.5f);
        const float v = std::abs(y / 128.0f - 0.5f);
        return (u < 0.1f && v < 0.35f) || (v < 0.1f && u < 0.35f) ? mark : ground;
    });
    return c;
}

Canvas medal() {
    Canvas c(128, 128);
    c.shade([](float x, float y) {
        const float d = std::hypot(x / 128.0f - 0.5f, y / 128.0f - 0.5f);
        // Rings of light spread from a bright centre, with brightness between 0.5 and 1.0.
        const float shine = 0.75f + 0.25f * std::cos(d * 30.0f);
        return scaled(rgb(0xE8B830), shine);
    });
    return c;
}

using Painter = std::function<Canvas()>;

const std::map<std::string, Painter>& painters() {
    // Built on the first call and kept. The entries hold functions, so nothing is painted until
    // one is run.
    static const std::map<std::string, Painter> all{
        {"hangar.bmp", [] { return corrugated(rgb(0x8A928A), 0x5110u); }},
        {"metal.bmp", [] { return panels(rgb(0xB8BCC0), 0x5111u); }},
        {"house.bmp", [] { return weathered(128, 128, rgb(0xE6DCC4), 0x5112u, 0.08f); }},
        {"roof.bmp", [] { return roofTiles(rgb(0x9A4A34), 0x5113u); }},
        {"barn.bmp", [] { return planks(rgb(0x8E3A2C), 0x5114u); }},
        {"wood.bmp", [] { return planks(rgb(0x7A5A3A), 0x5115u); }},
        {"habitat.bmp", [] { return panels(rgb(0xE8E6E0), 0x5116u); }},
        {"rock.bmp", [] { return weathered(128, 128, rgb(0x7A4A36), 0x5117u, 0.3f); }},
        {"stone.bmp", [] { return weathered(128, 128, rgb(0xA8A090), 0x5118u, 0.2f); }},
        {"runway.tga", runway},
        {"helipad.tga", helipad},
        {"pine.tga", [] { return treePicture(rgb(0x2E5A2A), rgb(0x5A3A22), true, 0x5119u); }},
        {"oak.tga", [] { return treePicture(rgb(0x4A7A30), rgb(0x5E4028), false, 0x511Au); }},
        {"shrub.tga", shrubPicture},
        {"sail.tga", sail},
        {"fuel.bmp", [] { return stripes(rgb(0xC8281E), rgb(0xE8E0D0), 24); }},
        {"ammo.bmp", [] { return planks(rgb(0x5A6A30), 0x511Bu); }},
        {"repair.bmp", [] { return cross(rgb(0xF0F0F0), rgb(0xD02020)); }},
        {"checkpoint.bmp", [] { return stripes(rgb(0xF2D020), rgb(0x202020), 16); }},
        {"medal.bmp", medal},
        {"missile.bmp", [] { return panels(rgb(0xE0E2E4), 0x511Cu); }},
    };
    return all;
}

}  // namespace

// The name must match a table entry exactly, case included. A new painter needs sides that are
// powers of two, or writePicture refuses its canvas.
bool writeObjectSkin(const std::filesystem::path& folder, const std::string& name, std::string& error) {
    const auto it = painters().find(name);
    if (it == painters().end()) {
        error = "no picture is painted for " + name;
        return false;
    }
    return writePicture(folder / name, it->second(), error);
}

}  // namespace landgen
