/*
 * Fills signed du/dv textures that shift another texture's lookup. A new texture gets a fixed
 * pattern of overlapping waves in its top level, and each smaller level is then averaged from the
 * one above, so the levels must be made in order. An existing texture can instead have its top
 * level rewritten from the normals of a water grid. Rows are stepped by the locked pitch
 * throughout, because the device may pad them beyond two bytes per texel.
 */
#include "world/water/water_bump_texture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "world/water/water_grid.h"

namespace world {
namespace {

// Two signed bytes per texel: du first, then dv.
constexpr int kTexelBytes = 2;

// `row` must point at the start of a locked row; x counts texels, not bytes. The reference lets a
// signed value be stored straight into the unsigned byte.
std::int8_t& du(std::uint8_t* row, std::int32_t x) {
    return reinterpret_cast<std::int8_t&>(row[static_cast<std::ptrdiff_t>(x) * kTexelBytes]);
}
std::int8_t& dv(std::uint8_t* row, std::int32_t x) {
    return reinterpret_cast<std::int8_t&>(row[static_cast<std::ptrdiff_t>(x) * kTexelBytes + 1]);
}

// Truncated toward zero; the parts are at most 112 together, inside a signed byte.
float t(double v) { return static_cast<float>(std::trunc(v)); }

// Two stages and two simultaneous textures are needed because the bump texture in one stage bends
// the texture read in the next.
bool deviceTakesBumps(const image::DeviceContext& device) {
    if (failed(device.system.checkDeviceFormat(device.adapter, device.backBufferFormat, 0, gfx::ResourceType::Texture,
                                               gfx::Format::V8U8))) {
        return false;
    }
    const gfx::Caps& caps = device.device.deviceCaps();
    return caps.maxTextureBlendStages >= 2 && caps.maxSimultaneousTextures >= 2;
}

// Each texel of a lower level is the mean of the 2 x 2 texels above it (the last row or
// column of an odd level is taken twice).
Status filterLevel(gfx::Texture& texture, std::uint32_t level) {
    // The level must be at least 1, since the one above it is read.
    gfx::SurfaceDesc above, below;
    if (failed(texture.levelDesc(level - 1, above)) || failed(texture.levelDesc(level, below))) {
        return D3DERR_INVALIDCALL;
    }
    gfx::LockedRect from, to;
    Status s = texture.lockRect(level - 1, from, nullptr, gfx::lock::ReadOnly);
    if (failed(s)) return s;
    const std::uint32_t w = above.width, h = above.height;
    // The upper level is copied out without its row padding, so it can be unlocked before the
    // lower one is locked and the texels can be indexed by width alone.
    std::vector<std::uint8_t> source(static_cast<std::size_t>(w) * h * kTexelBytes);
    for (std::uint32_t y = 0; y < h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(from.bits) + static_cast<std::ptrdiff_t>(y) * from.pitch;
        std::copy(row, row + static_cast<std::ptrdiff_t>(w) * kTexelBytes,
                  source.begin() + static_cast<std::ptrdiff_t>(y) * w * kTexelBytes);
    }
    (void)texture.unlockRect(level - 1);
    s = texture.lockRect(level, to);
    if (failed(s)) return s;
    for (std::uint32_t y = 0; y < below.height; ++y) {
        auto* row = static_cast<std::uint8_t*>(to.bits) + static_cast<std::ptrdiff_t>(y) * to.pitch;
        for (std::uint32_t x = 0; x < below.width; ++x) {
            for (int channel = 0; channel < kTexelBytes; ++channel) {
                int sum = 0;
                for (std::uint32_t dy = 0; dy < 2; ++dy) {
                    for (std::uint32_t dx = 0; dx < 2; ++dx) {
                        // The limit matters once a side has shrunk to 1: below a 4 x 1 level, both
                        // values of dy read row 0, so the divisor stays 4.
                        const std::uint32_t sx = std::min(2 * x + dx, w - 1), sy = std::min(2 * y + dy, h - 1);
                        sum += static_cast<std::int8_t>(source[(static_cast<std::size_t>(sy) * w + sx) * kTexelBytes +
                                                               static_cast<std::size_t>(channel)]);
                    }
                }
                // The division drops the fraction toward zero: a sum of 11 gives 2 and -11 gives
                // -2. The mean of four signed bytes always fits a signed byte.
                row[static_cast<std::ptrdiff_t>(x) * kTexelBytes + channel] =
                    static_cast<std::uint8_t>(static_cast<std::int8_t>(sum / 4));
            }
        }
    }
    (void)texture.unlockRect(level);
    return S_OK;
}

}  // namespace

std::pair<std::int8_t, std::int8_t> bumpPatternTexel(std::int32_t x, std::int32_t y, std::int32_t width,
                                                     std::int32_t height) {
    // Coordinates run from -0.5 up to just under 0.5, with 0 at the middle: in a width of 16, x =
    // 8 gives 0 and x = 15 gives 0.4375.
    const double fx = static_cast<double>(x) / width - 0.5;
    const double fy = static_cast<double>(y) / height - 0.5;
    const double r = std::sqrt(fx * fx + fy * fy);
    // Fades the rings around the centre: their strength of 64 falls to about 5.3 at a distance of
    // 0.5.
    const double a = std::exp(-5.0 * r);
    const double b = 300.0 * r;
    const double c = 150.0 * (fx + fy);
    const double d = 140.0 * (0.85 * fx - fy);
    // du takes the cosines and dv the sines of the same three angles. At the centre all angles are
    // 0 and the fade is 1, so the sums are 32 + 64 + 16 = 112 for du and 0 for dv. Each term is
    // truncated before adding, so 0.9 + 0.9 counts as 0.
    return {bumpByte(t(32.0 * std::cos(c)) + t(64.0 * a * std::cos(b)) + t(16.0 * std::cos(d))),
            bumpByte(t(32.0 * std::sin(c)) + t(64.0 * a * std::sin(b)) + t(16.0 * std::sin(d)))};
}

// Returns null for a size out of range, a device that cannot use bumps, or a texture that cannot
// be created or locked; the water is then drawn without bending.
std::unique_ptr<gfx::Texture> buildBumpTexture(const image::DeviceContext& device, std::int32_t width,
                                               std::int32_t height) {
    if (width < 1 || height < 1 || width > kMaxBumpTextureSize || height > kMaxBumpTextureSize ||
        !deviceTakesBumps(device)) {
        return nullptr;
    }
    std::unique_ptr<gfx::Texture> texture;
    // A level count of 0 asks for the full chain down to 1 x 1, which the loop at the end fills.
    if (failed(device.device.createTexture(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 0,
                                           0, gfx::Format::V8U8, gfx::Pool::Managed, texture)) ||
        !texture) {
        return nullptr;
    }
    gfx::LockedRect locked;
    if (failed(texture->lockRect(0, locked))) {
        return nullptr;
    }
    for (std::int32_t y = 0; y < height; ++y) {
        auto* row = static_cast<std::uint8_t*>(locked.bits) + static_cast<std::ptrdiff_t>(y) * locked.pitch;
        for (std::int32_t x = 0; x < width; ++x) {
            const auto [u, v] = bumpPatternTexel(x, y, width, height);
            du(row, x) = u;
            dv(row, x) = v;
        }
    }
    (void)texture->unlockRect(0);
    // Each level reads the one before it, so a failure ends the loop; the texture is still
    // returned, with its top level complete.
    for (std::uint32_t level = 1; level < texture->levelCount(); ++level) {
        if (failed(filterLevel(*texture, level))) break;
    }
    return texture;
}

// Changes only the top level. The grid must hold its vertices row by row, at least columns * rows
// of them, or nothing is written.
Status writeBumpFromNormals(gfx::Texture& texture, std::span<const d3dx::MeshVertex> grid, std::int32_t columns,
                            std::int32_t rows) {
    gfx::SurfaceDesc desc;
    if (failed(texture.levelDesc(0, desc)) || columns < 0 || rows < 0 ||
        grid.size() < static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows)) {
        return D3DERR_INVALIDCALL;
    }
    gfx::LockedRect locked;
    const Status s = texture.lockRect(0, locked);
    if (failed(s)) return s;
    // Covers only the part the grid and the texture share; texels beyond the grid keep their
    // values.
    const auto w = std::min<std::int64_t>(columns, desc.width);
    const auto h = std::min<std::int64_t>(rows, desc.height);
    for (std::int64_t j = 0; j < h; ++j) {
        auto* row = static_cast<std::uint8_t*>(locked.bits) + static_cast<std::ptrdiff_t>(j) * locked.pitch;
        for (std::int64_t i = 0; i < w; ++i) {
            // Steps by the grid's columns, not by w: with 20 columns and a texture 16 wide, row 1
            // still starts at vertex 20.
            const d3dx::Vector3 n = grid[static_cast<std::size_t>(j * columns + i)].normal;
            // Only the sideways tilt counts: an upright normal gives 0 for both offsets, and an x
            // of 0.25 gives 63.75, cut to 63.
            du(row, static_cast<std::int32_t>(i)) = bumpByte(std::trunc(255.0f * n.x));
            dv(row, static_cast<std::int32_t>(i)) = bumpByte(std::trunc(255.0f * n.z));
        }
    }
    (void)texture.unlockRect(0);
    return S_OK;
}

}  // namespace world
