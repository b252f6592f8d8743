#pragma once
// The program's own ".qxx" mesh file, little-endian:
//   header      u32 0, u32 vertex count V, u32 triangle count F, u32 material count M
//   vertices    V x 8 floats in the order u, ny, nx, y, nz, v, z, x, each through the
//               format's byte transform
//   indices     3F u16
//   attributes  F bytes, each triangle's material
//   the byte 10
//   M lines     each material's texture name, or "NULL" when it has none, ended by 10
//   materials   M x 17 plain floats: ambient, diffuse, specular, emissive (r, g, b, a
//               each), power
// Decoding takes bytes and checks every count against them before it sizes anything.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/status.h"
#include "platform/d3dx/mesh.h"

namespace mesh {

// Name lines longer than this are refused.
inline constexpr std::size_t kMaxQxxLineLength = 511;
// Attributes are single bytes.
inline constexpr std::size_t kMaxQxxMaterials = 256;

struct QxxMesh {
    std::vector<d3dx::MeshVertex> vertices;
    std::vector<std::uint16_t> indices;  // three per triangle
    std::vector<std::uint8_t> attributes;  // one per triangle
    std::vector<d3dx::MeshMaterial> materials;
};

// Whether a file name is one of the own format: its extension, from the last '.', has
// exactly four characters and is ".qxx" in any case. Other names are ".x" files.
[[nodiscard]] bool isQxxName(std::string_view name);

// The fixed rearrangement of a vertex float's four bytes, and its undoing.
[[nodiscard]] std::uint32_t writeQxxFloat(float value);
[[nodiscard]] float readQxxFloat(std::uint32_t stored);

// Bytes up to the name lines for V vertices and F triangles.
[[nodiscard]] constexpr std::uint64_t qxxSizeBeforeNames(std::uint64_t vertices, std::uint64_t triangles) {
    return 16 + 32 * vertices + 6 * triangles + triangles + 1;
}

// E_FAIL for a file that fails a check, with the reason in `error`; `out` is replaced
// only on success. A texture line "NULL" is kept as the name "NULL" (no file of that
// name is found, so the subset draws untextured); an empty line gives no name.
[[nodiscard]] Status decodeQxx(std::span<const std::uint8_t> bytes, QxxMesh& out, std::string& error);

// E_INVALIDARG for more than kMaxQxxMaterials materials, an attribute with no material,
// an index past the vertices, or a texture name that cannot be one line.
[[nodiscard]] Status encodeQxx(const QxxMesh& mesh, std::vector<std::uint8_t>& out);

}  // namespace mesh
