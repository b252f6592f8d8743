// Feeds arbitrary bytes to the ".qxx" decoder; whatever it accepts must encode and
// decode again to the same triangles.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/mesh/qxx_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mesh::QxxMesh decoded;
    std::string error;
    if (failed(mesh::decodeQxx(std::span<const std::uint8_t>(data, size), decoded, error))) return 0;
    std::vector<std::uint8_t> bytes;
    if (failed(mesh::encodeQxx(decoded, bytes))) {
        if (decoded.materials.size() <= mesh::kMaxQxxMaterials) __builtin_trap();
        return 0;
    }
    mesh::QxxMesh again;
    if (failed(mesh::decodeQxx(bytes, again, error)) || again.indices != decoded.indices ||
        again.attributes != decoded.attributes) {
        __builtin_trap();
    }
    return 0;
}
