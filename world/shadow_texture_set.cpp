/*
 * Makes one A8L8 texture for each shadow level, once the adapter has confirmed the format. The
 * result is a complete set or null, so a caller must be ready for null.
 */
#include "world/shadow_texture_set.h"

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
        // Managed textures keep a system-memory copy, so they survive a device reset without being
        // made again.
        const Status made = device.createTexture(edge, edge, 1, 0, gfx::Format::A8L8, gfx::Pool::Managed,
                                                 set->levelTextures[level]);
        // A success status without a texture counts as a refusal too. Returning destroys the set
        // along with the levels already made.
        if (failed(made) || !set->levelTextures[level]) {
            qxlog::write(qxlog::Level::Warning, "shadows", "shadow texture of %u texels refused (%s)", edge,
                         statusText(made));
            return nullptr;
        }
    }
    return set;
}

}  // namespace world
