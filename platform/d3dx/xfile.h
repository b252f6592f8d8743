#pragma once
// Text ".x" mesh files. The reader takes a file's bytes and gives one mesh of 32-byte
// vertices: every Mesh of the frame hierarchy is put through the product of its frames'
// transforms and merged, in file order, with its materials appended after those of the
// meshes before it. A file with no normals gets area-weighted ones; one without texture
// coordinates gets (0, 0). Where normals are indexed apart from the positions, a position
// used with several normals becomes several vertices. Binary and compressed ".x" files
// are refused.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/base/status.h"
#include "platform/d3dx/mesh.h"

namespace d3dx {

struct XMeshFile {
    std::unique_ptr<Mesh> mesh;
    // One per subset; a mesh of the file without a material list adds one white material.
    std::vector<MeshMaterial> materials;
};

// D3DXERR_INVALIDDATA for a file that is not a well-formed text ".x" mesh, with the reason
// in `error`; `out` is replaced only on success.
[[nodiscard]] Status loadMeshFromX(std::span<const std::uint8_t> bytes, XMeshFile& out, std::string& error);

// Writes the mesh, its normals, texture coordinates and material list as a text ".x"
// file. E_INVALIDARG when an attribute has no material, or a texture name cannot be
// written inside a quoted string.
[[nodiscard]] Status saveMeshToX(const Mesh& mesh, std::span<const MeshMaterial> materials,
                                 std::vector<std::uint8_t>& out);

}  // namespace d3dx
