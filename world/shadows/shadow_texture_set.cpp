/*
 * Checks that the adapter takes the shadow format, then makes one managed texture per level, with
 * edges from shadowLevelSize so that they match the rasters of the same requested size. The set is
 * all or nothing: one refused texture ends the whole attempt.
 */
#include "world/shadows/shadow_texture_set.h"

#include "platform/base/log.h"
#include "platform/gfx/device.h"

namespace world {

bool shadowTexturesSupported(const gfx::GraphicsSystem& system, gfx::Format backBufferFormat) {
    return succeeded(system.checkDeviceFormat(0, backBufferFormat, 0, gfx::ResourceType::Texture,
                                              gfx::Format::A8L8));
}

std::unique_ptr<ShadowTextureSet> createShadowTextures(const gfx::GraphicsSystem& system,
                                                       gfx::Format backBufferFormat, gfx::Device& device, int size) {
    if (size < 1 || !shadowTexturesSupported(system, backBufferFormat)) return nullptr;
    auto set = std::make_unique<ShadowTextureSet>();
    for (int level = 0; level < kShadowLevelCount; ++level) {
        const auto edge = static_cast<std::uint32_t>(shadowLevelSize(size, level));
        std::unique_ptr<gfx::Texture> texture;
        const Status made = device.createTexture(edge, edge, 1, 0, gfx::Format::A8L8, gfx::Pool::Managed, texture);
        if (failed(made) || !texture) {
            qxlog::write(qxlog::Level::Warning, "shadows", "shadow texture of %u texels refused (%s)", edge,
                         statusText(made));
            // Returning drops the local set and with it the levels already made, so a caller does
            // not get a set with null entries.
            return nullptr;
        }
        set->levelTextures[level] = std::make_unique<image::Texture>(std::move(texture), device);
    }
    return set;
}

}  // namespace world
