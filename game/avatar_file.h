#pragma once
// Where the pilot's own avatar picture is kept and how it is read: "avatar.qxi", a 64 x 64
// picture, in the user's settings folder (each user has their own, and the program's
// folder may be shared or read-only), else the program's "avatarDefault.tga" from the
// pictures folder. The pilot statistics screen writes the file; the statistics screen and
// the head-up display read it. Main thread only.

#include <filesystem>
#include <memory>
#include <string_view>

#include "engine/image/device_context.h"
#include "engine/image/texture.h"
#include "engine/sys/content_path.h"
#include "game/avatar_picture.h"

namespace game {

inline constexpr std::string_view kAvatarFileName = "avatar.qxi";
inline constexpr std::string_view kDefaultAvatarFileName = "avatarDefault.tga";

// The user's settings folder, beside the settings file; empty when the environment names
// none (then no avatar of the user's own is read or kept).
[[nodiscard]] std::filesystem::path avatarFolder();

// "avatar.qxi" from `folder` (none when the folder is empty), else "avatarDefault.tga"
// from `pics`: S_OK, or the status of the last load tried, with nothing handed out.
[[nodiscard]] Status loadAvatar(std::unique_ptr<image::Texture>& out, const image::DeviceContext& context,
                                const sys::ContentFolder& pics, const std::filesystem::path& folder);

}  // namespace game
