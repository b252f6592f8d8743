#pragma once
// A triangle mesh on the device: the CPU mesh container with its bounding box, centre
// and radius, one material per subset and one texture per material taken from the
// texture cache; the render-state layer draws it subset by subset. Read from ".x" or ".qxx" files, built from arrays by the code that
// makes sky boxes, clouds, water and terrain pieces, and written back as either format.
// Every mesh has 32-byte vertices (position, normal, one texture coordinate) and 16-bit
// indices. A mesh must be deleted before the device and the texture cache it was made
// with. Main thread only.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/drawable_mesh.h"
#include "engine/sys/content_path.h"
#include "platform/base/status.h"
#include "platform/d3dx/mesh.h"
#include "platform/gfx/device.h"

namespace mesh {

// Where a mesh takes its material textures from and gives them back.
class TextureSource {
public:
    virtual ~TextureSource() = default;
    // Null when the file does not load; names are looked up in `folder`.
    [[nodiscard]] virtual gfx::Texture* getCachedTexture(const sys::ContentFolder& folder, const std::string& name) = 0;
    // Null, or a texture the source does not hold, changes nothing.
    virtual void releaseCachedTexture(gfx::Texture* texture) = 0;
};

class Mesh final : public render::DrawableMesh {
public:
    // Takes the container over and computes the bounds; no materials yet.
    Mesh(gfx::Device& device, TextureSource& textures, std::unique_ptr<d3dx::Mesh> d3dxMesh);
    ~Mesh() override;

    // Copies the materials, each with its ambient colour set to its diffuse colour and
    // its emissive colour to zero, and takes each named texture from the source (names
    // relative to `folder`). Textures held before are given back first.
    void setMeshMaterials(std::span<const d3dx::MeshMaterial> records, const sys::ContentFolder& folder);
    // The diffuse and ambient alpha of one material, as drawn from now on (a spinning
    // rotor fades its blades); nothing for a subset the mesh does not have.
    void setMaterialAlpha(int subset, float alpha);

    [[nodiscard]] const d3dx::Vector3& boundsMin() const { return minimum; }
    [[nodiscard]] const d3dx::Vector3& boundsMax() const { return maximum; }
    [[nodiscard]] const d3dx::Vector3& boundingCentre() const { return centre; }
    [[nodiscard]] float boundingRadius() const { return radius; }
    [[nodiscard]] std::int32_t vertexCount() const { return vertices; }
    [[nodiscard]] std::int32_t faceCount() const { return faces; }

    [[nodiscard]] d3dx::Mesh& meshInterface() { return *d3dxMesh; }
    [[nodiscard]] const d3dx::Mesh& meshInterface() const { return *d3dxMesh; }
    [[nodiscard]] int materialCount() const override { return static_cast<int>(materials.size()); }
    [[nodiscard]] std::span<const d3dx::MeshMaterial> meshMaterials() const { return materials; }
    // Material i as the device takes it.
    [[nodiscard]] const gfx::Material& material(int subset) const override {
        return deviceMaterials.at(static_cast<std::size_t>(subset));
    }
    [[nodiscard]] std::span<gfx::Texture* const> meshTextures() const { return textures; }
    [[nodiscard]] gfx::BaseTexture* texture(int subset) const override { return textures.at(static_cast<std::size_t>(subset)); }

    // The index buffer as it is now, three indices per face.
    [[nodiscard]] std::vector<std::uint16_t> copyIndices() const;

    // Draws the faces whose attribute is `subset`, in index-buffer order, uploading the
    // buffers first when they changed since the last draw.
    [[nodiscard]] Status drawSubset(int subset) override;

    // ".qxx" by the extension rule, text ".x" otherwise, to a name inside `folder`
    // (written to a temporary file there and renamed over the old one). More than 256
    // materials, a name that leaves the folder, a locked buffer or a failed write is
    // the failure returned.
    [[nodiscard]] Status saveMesh(const sys::ContentFolder& folder, std::string_view name);

private:
    void computeBounds();
    void releaseTextures();
    Status uploadBuffers();

    gfx::Device& device;
    TextureSource& textureSource;
    std::unique_ptr<d3dx::Mesh> d3dxMesh;
    d3dx::Vector3 minimum;
    d3dx::Vector3 maximum;
    d3dx::Vector3 centre;
    float radius = 0.0f;
    std::int32_t vertices = 0;
    std::int32_t faces = 0;
    std::vector<d3dx::MeshMaterial> materials;
    std::vector<gfx::Material> deviceMaterials;
    std::vector<gfx::Texture*> textures;  // not owned: given back to the source

    // The device's copy of the container's buffers and the revisions it holds.
    std::unique_ptr<gfx::VertexBuffer> vertexBuffer;
    std::unique_ptr<gfx::IndexBuffer> indexBuffer;
    std::uint64_t uploadedVertexRevision = 0;
    std::uint64_t uploadedIndexRevision = 0;
};

// Reads a ".qxx" (extension ".qxx" in any case) or a text ".x" file from `folder`; its
// texture names are relative to the same folder. E_FAIL for a file that is missing or
// fails a check; `out` is left as it was on any failure.
[[nodiscard]] Status loadMesh(std::unique_ptr<Mesh>& out, gfx::Device& device, TextureSource& textures,
                              const sys::ContentFolder& folder, std::string_view name);

// A mesh from arrays: every face gets attribute 0 until the caller writes the attribute
// buffer. E_FAIL with no materials; E_INVALIDARG for indices that are not whole
// triangles within the vertices.
[[nodiscard]] Status buildMesh(std::unique_ptr<Mesh>& out, gfx::Device& device, TextureSource& textures,
                               std::span<const d3dx::MeshVertex> vertexArray, std::span<const std::uint16_t> indexArray,
                               std::span<const d3dx::MeshMaterial> materials, const sys::ContentFolder& folder);

}  // namespace mesh
