#pragma once
// Meshes put together from the generator's primitives: each part placed by scale, a turn
// about y and a translation, with a material of its own, written as ".x" or ".qxx" with
// one subset per material.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/d3dx/mesh.h"
#include "tools/meshgen/primitives.h"

namespace landgen {

struct PartPlacement {
    d3dx::Vector3 scale{1.0f, 1.0f, 1.0f};
    // Turns about x, then y, then z, radians.
    d3dx::Vector3 rotation{};
    d3dx::Vector3 translation{};
};

class MeshBuilder {
public:
    // Adds a material and answers its index.
    int material(const d3dx::MeshMaterial& material);
    // The part's vertices transformed (normals turned and renormalised) with `materialIndex`.
    void add(const meshgen::Primitive& part, const PartPlacement& placement, int materialIndex);
    // A triangle facing `outward` (its winding made so), for hand-made geometry.
    void triangle(const d3dx::MeshVertex& a, const d3dx::MeshVertex& b, const d3dx::MeshVertex& c,
                  d3dx::Vector3 outward, int materialIndex);

    [[nodiscard]] const std::vector<d3dx::MeshVertex>& vertices() const { return vertices_; }
    [[nodiscard]] const std::vector<std::uint16_t>& indices() const { return indices_; }
    [[nodiscard]] std::size_t faceCount() const { return attributes_.size(); }
    [[nodiscard]] const std::vector<d3dx::MeshMaterial>& materials() const { return materials_; }
    // The smallest and largest corner of the vertices.
    [[nodiscard]] d3dx::Vector3 minimum() const;
    [[nodiscard]] d3dx::Vector3 maximum() const;

    // ".qxx" by the name's extension, text ".x" otherwise; atomically. False, with the
    // reason, when the mesh does not fit the format or the file cannot be written.
    [[nodiscard]] bool write(const std::filesystem::path& file, std::string& error) const;

private:
    std::vector<d3dx::MeshVertex> vertices_;
    std::vector<std::uint16_t> indices_;
    std::vector<std::uint32_t> attributes_;
    std::vector<d3dx::MeshMaterial> materials_;
};

// A plain material: diffuse and ambient `colour`, some specular, and the texture.
[[nodiscard]] d3dx::MeshMaterial makeMaterial(d3dx::Color colour, const std::string& texture = {});

}  // namespace landgen
