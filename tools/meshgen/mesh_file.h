#pragma once
// Writing a generated primitive as a mesh file of one material.

#include <filesystem>
#include <string>

#include "platform/d3dx/mesh.h"
#include "tools/meshgen/primitives.h"

namespace meshgen {

// The own ".qxx" format when the file name says so, text ".x" otherwise; written to a
// temporary file and renamed over the target.
[[nodiscard]] bool writeMeshFile(const std::filesystem::path& file, const Primitive& primitive,
                                 const d3dx::MeshMaterial& material, std::string& error);

}  // namespace meshgen
