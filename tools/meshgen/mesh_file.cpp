/*
 * Encodes a primitive in memory, as .qxx or .x by the file name, and writes the bytes only once
 * encoding has succeeded, so a mesh that cannot be encoded leaves the target untouched.
 */
#include "tools/meshgen/mesh_file.h"

#include "engine/mesh/qxx_format.h"
#include "platform/d3dx/xfile.h"
#include "tools/assets/asset_file.h"

namespace meshgen {

bool writeMeshFile(const std::filesystem::path& file, const Primitive& primitive, const d3dx::MeshMaterial& material,
                   std::string& error) {
    std::vector<std::uint8_t> bytes;
    if (mesh::isQxxName(file.filename().string())) {
        // One zero per triangle goes with a material list of one entry: a box's 36 indices give 12
        // zeros.
        mesh::QxxMesh qxx{primitive.vertices, primitive.indices,
                          std::vector<std::uint8_t>(primitive.indices.size() / 3, 0), {material}};
        if (failed(mesh::encodeQxx(qxx, bytes))) {
            error = "the mesh does not fit the .qxx format";
            return false;
        }
    } else {
        std::unique_ptr<d3dx::Mesh> mesh;
        if (failed(d3dx::createMeshFromArrays(primitive.vertices, primitive.indices, {}, mesh)) ||
            failed(d3dx::saveMeshToX(*mesh, std::span(&material, 1), bytes))) {
            error = "the mesh cannot be written as .x";
            return false;
        }
    }
    if (!assets::writeFileAtomically(file, bytes)) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace meshgen
