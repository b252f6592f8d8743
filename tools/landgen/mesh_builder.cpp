/*
 * Gathers primitives and single triangles into one list of vertices, indices and per-face material
 * numbers, then encodes it as a mesh file. Materials are registered first, since material()
 * answers the number that add() and triangle() store with each face. Each part appends its own
 * vertices and shifts its indices by the count already there, so parts share no vertices. The
 * 16-bit limit is checked only in write(), so a mesh that grew too large is refused there and not
 * while it is being built.
 */
#include "tools/landgen/mesh_builder.h"

#include <algorithm>
#include <limits>

#include "engine/mesh/qxx_format.h"
#include "platform/d3dx/xfile.h"
#include "tools/assets/asset_file.h"

namespace landgen {
namespace {

// Vectors are multiplied from the left, so the leftmost matrix acts first: scale, turns about x, y
// and z, then the move. With scale 2 and a move of 5, a point at 1 lands at 7, not at 12.
d3dx::Matrix placementMatrix(const PartPlacement& p) {
    return d3dx::matrixScaling(p.scale.x, p.scale.y, p.scale.z) * d3dx::matrixRotationX(p.rotation.x) *
           d3dx::matrixRotationY(p.rotation.y) * d3dx::matrixRotationZ(p.rotation.z) *
           d3dx::matrixTranslation(p.translation.x, p.translation.y, p.translation.z);
}

}  // namespace

// Equal materials are not merged; every call makes a new entry. The first gets 0, on which callers
// that pass a literal index rely.
int MeshBuilder::material(const d3dx::MeshMaterial& m) {
    materials_.push_back(m);
    return static_cast<int>(materials_.size()) - 1;
}

// No scale component may be 0, because the normals divide by it. The material index is stored
// unchecked.
void MeshBuilder::add(const meshgen::Primitive& part, const PartPlacement& placement, int materialIndex) {
    const d3dx::Matrix m = placementMatrix(placement);
    // Normals go through the inverse transpose, which for a scale and turns is the turns
    // with the scale inverted.
    PartPlacement normalPlacement = placement;
    // For a sphere flattened by 0.8 in y the normals are stretched by 1.25 in y, which keeps them
    // square to the flattened surface; add() then brings them back to unit length.
    normalPlacement.scale = {1.0f / placement.scale.x, 1.0f / placement.scale.y, 1.0f / placement.scale.z};
    normalPlacement.translation = {};
    const d3dx::Matrix n = placementMatrix(normalPlacement);
    // Taken before the part's vertices are appended, so that the part's index 0 meets its own
    // first vertex.
    const auto base = static_cast<std::uint16_t>(vertices_.size());
    for (const d3dx::MeshVertex& v : part.vertices) {
        d3dx::MeshVertex out = v;
        out.position = d3dx::vec3TransformCoord(v.position, m);
        out.normal = d3dx::vec3Normalize(d3dx::vec3TransformNormal(v.normal, n));
        vertices_.push_back(out);
    }
    // A mirroring scale turns the winding over; put it back.
    const bool mirrored = placement.scale.x * placement.scale.y * placement.scale.z < 0.0f;
    // Whole triangles only: one or two indices left over at the end are ignored.
    for (std::size_t i = 0; i + 2 < part.indices.size(); i += 3) {
        const std::uint16_t a = part.indices[i];
        const std::uint16_t b = part.indices[i + 1];
        const std::uint16_t c = part.indices[i + 2];
        indices_.push_back(static_cast<std::uint16_t>(base + a));
        indices_.push_back(static_cast<std::uint16_t>(base + (mirrored ? c : b)));
        indices_.push_back(static_cast<std::uint16_t>(base + (mirrored ? b : c)));
        attributes_.push_back(static_cast<std::uint32_t>(materialIndex));
    }
}

void MeshBuilder::triangle(const d3dx::MeshVertex& a, const d3dx::MeshVertex& b, const d3dx::MeshVertex& c,
                           d3dx::Vector3 outward, int materialIndex) {
    const auto base = static_cast<std::uint16_t>(vertices_.size());
    vertices_.insert(vertices_.end(), {a, b, c});
    const d3dx::Vector3 n = d3dx::vec3Cross(b.position - a.position, c.position - a.position);
    // For a at the origin, b at +x and c at +z the cross product points to -y; with outward +y the
    // dot product is negative, so the order becomes a, c, b. Only the sign counts, so outward need
    // not have unit length.
    const bool swap = d3dx::vec3Dot(n, outward) < 0.0f;
    indices_.insert(indices_.end(), {base, static_cast<std::uint16_t>(base + (swap ? 2 : 1)),
                                     static_cast<std::uint16_t>(base + (swap ? 1 : 2))});
    attributes_.push_back(static_cast<std::uint32_t>(materialIndex));
}

d3dx::Vector3 MeshBuilder::minimum() const {
    // Starts at the largest float so that any vertex lowers it. Without vertices these start
    // values come back, and the minimum is then above the maximum.
    d3dx::Vector3 low{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                      std::numeric_limits<float>::max()};
    for (const auto& v : vertices_) {
        low = {std::min(low.x, v.position.x), std::min(low.y, v.position.y), std::min(low.z, v.position.z)};
    }
    return low;
}

d3dx::Vector3 MeshBuilder::maximum() const {
    d3dx::Vector3 high{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(),
                       std::numeric_limits<float>::lowest()};
    for (const auto& v : vertices_) {
        high = {std::max(high.x, v.position.x), std::max(high.y, v.position.y), std::max(high.z, v.position.z)};
    }
    return high;
}

bool MeshBuilder::write(const std::filesystem::path& file, std::string& error) const {
    // 65536 vertices still fit, as the highest index is then 65535.
    if (vertices_.size() > std::numeric_limits<std::uint16_t>::max() + 1u || materials_.empty()) {
        error = file.filename().string() + ": too many vertices for 16-bit indices, or no material";
        return false;
    }
    std::vector<std::uint8_t> bytes;
    if (mesh::isQxxName(file.filename().string())) {
        // The .qxx attributes are one byte per face, so only material numbers up to 255 pass
        // unchanged.
        std::vector<std::uint8_t> attributes(attributes_.begin(), attributes_.end());
        mesh::QxxMesh qxx{vertices_, indices_, std::move(attributes), materials_};
        if (failed(mesh::encodeQxx(qxx, bytes))) {
            error = file.filename().string() + " does not fit the .qxx format";
            return false;
        }
    } else {
        std::unique_ptr<d3dx::Mesh> built;
        if (failed(d3dx::createMeshFromArrays(vertices_, indices_, attributes_, built)) ||
            failed(d3dx::saveMeshToX(*built, materials_, bytes))) {
            error = file.filename().string() + " cannot be written as .x";
            return false;
        }
    }
    // The file is touched only once the whole mesh is encoded, so a failed encoding leaves an
    // existing file as it was.
    if (!assets::writeFileAtomically(file, bytes)) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

d3dx::MeshMaterial makeMaterial(d3dx::Color colour, const std::string& texture) {
    d3dx::MeshMaterial m;
    m.diffuse = colour;
    m.ambient = colour;
    m.specular = {0.2f, 0.2f, 0.2f, 1.0f};
    m.emissive = {0.0f, 0.0f, 0.0f, 1.0f};
    m.power = 20.0f;
    // Without a texture the name stays unset, and writeCatalogueMeshes() then has no skin to ask
    // for.
    if (!texture.empty()) m.textureFilename = texture;
    return m;
}

}  // namespace landgen
