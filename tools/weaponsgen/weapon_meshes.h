#pragma once
// The mesh every cannon round is drawn with: a short glowing tracer along +z, the
// direction a round flies, written as "bulletmesh.x" into the pictures folder.

#include <filesystem>
#include <string>

namespace weaponsgen {

inline constexpr const char* kBulletMeshName = "bulletmesh.x";
// The tracer's length along z and its width, metres.
inline constexpr float kTracerLengthM = 0.3f;
inline constexpr float kTracerWidthM = 0.04f;

[[nodiscard]] bool writeBulletMesh(const std::filesystem::path& picsFolder, std::string& error);

}  // namespace weaponsgen
