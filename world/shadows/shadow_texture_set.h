#pragma once
// The textures a caster's four shadow levels are uploaded to: A8L8, one mip level each,
// managed so that they survive on the CPU side. Owned by its caster, which the device
// outlives; main thread only.

#include "engine/image/texture.h"
#include "world/shadows/shadow_raster_set.h"

#include <array>
#include <memory>

namespace gfx {
class Device;
class GraphicsSystem;
}  // namespace gfx

namespace world {

class ShadowTextureSet {
public:
    ShadowTextureSet() = default;
    virtual ~ShadowTextureSet() = default;
    ShadowTextureSet(const ShadowTextureSet&) = delete;
    ShadowTextureSet& operator=(const ShadowTextureSet&) = delete;

    // All four are non-null in a set made by createShadowTextures; level i has the edge of
    // raster level i of a raster set made with the same size.
    std::array<std::unique_ptr<image::Texture>, kShadowLevelCount> levelTextures;
};

// Whether shadow textures can be made at all: the adapter takes A8L8 textures on the
// back-buffer format. The scene's shadows are possible exactly when this holds.
[[nodiscard]] bool shadowTexturesSupported(const gfx::GraphicsSystem& system, gfx::Format backBufferFormat);

// No set (the caster then has no shadow) when the size is below 1, the adapter has no
// A8L8 textures, or the device refuses one of the four.
[[nodiscard]] std::unique_ptr<ShadowTextureSet> createShadowTextures(const gfx::GraphicsSystem& system,
                                                                     gfx::Format backBufferFormat, gfx::Device& device,
                                                                     int size);

}  // namespace world
