/*
 * Tries the user's own picture first and falls back to the default one, so a missing or unreadable
 * picture alone does not fail the load.
 */
#include "game/avatar_file.h"

#include "engine/image/image_loader.h"
#include "platform/base/log.h"
#include "platform/registry/store.h"

namespace game {

std::filesystem::path avatarFolder() { return registry::userConfigFolder(); }

Status loadAvatar(std::unique_ptr<image::Texture>& out, const image::DeviceContext& context,
                  const sys::ContentFolder& pics, const std::filesystem::path& folder) {
    if (!folder.empty()) {
        const sys::ContentFolder own(folder);
        // Loaded into a local, so a failed attempt leaves out untouched.
        std::unique_ptr<image::Texture> picture;
        const Status s = image::loadTexture(picture, context, own, kAvatarFileName);
        if (s == S_OK) {
            out = std::move(picture);
            return S_OK;
        }
        // Having no picture is normal and stays silent; only a file that exists but fails to load
        // is logged.
        if (own.exists(kAvatarFileName)) {
            qxlog::write(qxlog::Level::Warning, "avatar", "%s does not load (%s); the default avatar stands in",
                         own.pathForNotice(kAvatarFileName).c_str(), statusText(s));
        }
    }
    return image::loadTexture(out, context, pics, kDefaultAvatarFileName);
}

}  // namespace game
