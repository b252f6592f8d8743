#pragma once
// Terrain under test: tile meshes of a grid of cells whose texture coordinates span a
// chosen part of the terrain's texture space, and small textures filled texel by texel.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "engine/image/texture.h"
#include "engine/mesh/mesh.h"
#include "platform/gfx/device.h"

namespace world::testrig {

// A flat tile at y = 0 over x0..x1, z0..z1 of cells x cells squares, two triangles each,
// its texture coordinates running linearly from uvLow (at x0, z0) to uvHigh (at x1, z1).
inline std::unique_ptr<mesh::Mesh> tileMesh(gfx::Device& device, mesh::TextureSource& textures, int cells, float x0,
                                            float x1, float z0, float z1, d3dx::Vector2 uvLow, d3dx::Vector2 uvHigh) {
    std::vector<d3dx::MeshVertex> vertices;
    for (int j = 0; j <= cells; ++j) {
        for (int i = 0; i <= cells; ++i) {
            const float fi = static_cast<float>(i) / static_cast<float>(cells);
            const float fj = static_cast<float>(j) / static_cast<float>(cells);
            vertices.push_back({{x0 + (x1 - x0) * fi, 0.0f, z0 + (z1 - z0) * fj},
                                {0, 1, 0},
                                {uvLow.x + (uvHigh.x - uvLow.x) * fi, uvLow.y + (uvHigh.y - uvLow.y) * fj}});
        }
    }
    std::vector<std::uint16_t> indices;
    const auto row = static_cast<std::uint16_t>(cells + 1);
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            const auto a = static_cast<std::uint16_t>(j * row + i);
            // Wound to face up as the frame's culling sees it.
            indices.insert(indices.end(), {a, static_cast<std::uint16_t>(a + row), static_cast<std::uint16_t>(a + 1),
                                           static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + row),
                                           static_cast<std::uint16_t>(a + row + 1)});
        }
    }
    std::vector<d3dx::MeshMaterial> materials(1);
    materials[0].diffuse = {1, 1, 1, 1};
    std::unique_ptr<mesh::Mesh> out;
    EXPECT_EQ(mesh::buildMesh(out, device, textures, vertices, indices, materials, sys::ContentFolder()), S_OK);
    return out;
}

// A managed texture of `levels` levels (0: a full chain) whose texel (x, y) of every level
// holds the bytes `texel(x, y, bytes)` writes, x and y counted within that level.
using TexelFill = std::function<void(int x, int y, std::uint8_t* bytes)>;

inline std::unique_ptr<image::Texture> filledTexture(gfx::Device& device, int width, int height, gfx::Format format,
                                                     const TexelFill& texel, std::uint32_t levels = 1) {
    std::unique_ptr<gfx::Texture> made;
    if (device.createTexture(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), levels, 0, format,
                             gfx::Pool::Managed, made) != S_OK) {
        return nullptr;
    }
    const int bytes = pixel::bytesPerPixel(format);
    for (std::uint32_t level = 0; level < made->levelCount(); ++level) {
        gfx::SurfaceDesc desc;
        gfx::LockedRect locked;
        EXPECT_EQ(made->levelDesc(level, desc), S_OK);
        EXPECT_EQ(made->lockRect(level, locked), S_OK);
        for (std::uint32_t y = 0; y < desc.height; ++y) {
            auto* row = static_cast<std::uint8_t*>(locked.bits) + static_cast<std::ptrdiff_t>(y) * locked.pitch;
            for (std::uint32_t x = 0; x < desc.width; ++x) {
                texel(static_cast<int>(x), static_cast<int>(y), row + static_cast<std::ptrdiff_t>(x) * bytes);
            }
        }
        (void)made->unlockRect(level);
    }
    return std::make_unique<image::Texture>(std::move(made), device);
}

// An A8R8G8B8 texel of white with the given alpha.
inline void whiteWithAlpha(std::uint8_t* bytes, std::uint8_t alpha) {
    const std::uint8_t texel[4] = {255, 255, 255, alpha};
    std::memcpy(bytes, texel, 4);
}

}  // namespace world::testrig
