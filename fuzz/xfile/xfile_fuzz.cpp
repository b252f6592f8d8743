// Feeds arbitrary bytes to the text ".x" reader; whatever it accepts must write back
// out and read again.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/d3dx/xfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    d3dx::XMeshFile file;
    std::string error;
    if (failed(d3dx::loadMeshFromX(std::span<const std::uint8_t>(data, size), file, error))) return 0;
    std::vector<std::uint8_t> text;
    if (failed(d3dx::saveMeshToX(*file.mesh, file.materials, text))) return 0;
    d3dx::XMeshFile again;
    if (failed(d3dx::loadMeshFromX(text, again, error)) || again.mesh->faceCount() != file.mesh->faceCount()) {
        __builtin_trap();
    }
    return 0;
}
