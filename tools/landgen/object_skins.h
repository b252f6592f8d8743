#pragma once
// The pictures the object meshes name as their material textures, painted by name.

#include <filesystem>
#include <string>

namespace landgen {

// False, with the reason, for a name no painter knows or a file that cannot be written.
[[nodiscard]] bool writeObjectSkin(const std::filesystem::path& folder, const std::string& name, std::string& error);

}  // namespace landgen
