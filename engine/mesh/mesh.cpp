/*
 * Keeps a triangle mesh's bounds, materials and textures beside its CPU container and draws it
 * from device buffers. Construction measures the bounds, and setting materials fills three lists
 * that share one index. Drawing a subset looks up its face runs, brings the device buffers up to
 * date by comparing revisions, binds them and issues one call per run. Edits to the container
 * therefore reach the device at the next draw that has faces.
 */
#include "engine/mesh/mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mesh {
namespace {

constexpr std::uint32_t kMeshFvf = gfx::fvf::Xyz | gfx::fvf::Normal | gfx::fvf::Tex1;
// Vertices are expected within a million units of the origin on each axis; beyond that the
// starting values could win over the real extent.
constexpr float kBoundsStart = 1000000.0f;

// Copies the container's bytes into the device buffer when its revision moved.
template <typename Buffer, typename T>
Status uploadIfChanged(Buffer& buffer, std::span<const T> data, std::uint64_t revision, std::uint64_t& uploaded) {
    // The revision is recorded only after the copy, so a failed lock leaves the buffer marked
    // stale and the next draw tries again.
    if (uploaded == revision) return S_OK;
    void* bits = nullptr;
    const Status s = buffer.lock(0, 0, &bits, gfx::lock::Discard);
    if (failed(s)) return s;
    std::memcpy(bits, data.data(), data.size_bytes());
    (void)buffer.unlock();
    uploaded = revision;
    return S_OK;
}

}  // namespace

// The parameter has the same name as the member and is empty after the move, so the counts must be
// read through this->d3dxMesh. The member is also declared before the counts, which makes it ready
// when they are initialised.
Mesh::Mesh(gfx::Device& device, TextureSource& textures, std::unique_ptr<d3dx::Mesh> d3dxMesh)
    : device(device),
      textureSource(textures),
      d3dxMesh(std::move(d3dxMesh)),
      vertices(static_cast<std::int32_t>(this->d3dxMesh->vertexCount())),
      faces(static_cast<std::int32_t>(this->d3dxMesh->faceCount())) {
    computeBounds();
}

Mesh::~Mesh() { releaseTextures(); }

// Each non-null entry is given back once, matching the one request made for it, even when two
// materials hold the same texture.
void Mesh::releaseTextures() {
    for (gfx::Texture* texture : textures) {
        if (texture) textureSource.releaseCachedTexture(texture);
    }
    textures.clear();
}

// Runs only at construction, so later vertex edits do not move the bounds. The radius is measured
// from the box centre to the farthest vertex: points at x = 0 and x = 4 give centre 2 and radius
// 2. With no vertices the extremes stay inverted, while centre and radius come out as zero.
void Mesh::computeBounds() {
    std::span<d3dx::MeshVertex> v;
    if (failed(d3dxMesh->lockVertexBuffer(d3dx::meshlock::ReadOnly, v))) return;
    minimum = {kBoundsStart, kBoundsStart, kBoundsStart};
    maximum = {-kBoundsStart, -kBoundsStart, -kBoundsStart};
    for (const d3dx::MeshVertex& vertex : v) {
        minimum = d3dx::vec3Minimize(minimum, vertex.position);
        maximum = d3dx::vec3Maximize(maximum, vertex.position);
    }
    centre = (minimum + maximum) * 0.5f;
    radius = 0.0f;
    for (const d3dx::MeshVertex& vertex : v) radius = std::max(radius, d3dx::vec3Length(vertex.position - centre));
    (void)d3dxMesh->unlockVertexBuffer();
}

void Mesh::setMeshMaterials(std::span<const d3dx::MeshMaterial> records, const sys::ContentFolder& folder) {
    releaseTextures();
    materials.assign(records.begin(), records.end());
    textures.assign(materials.size(), nullptr);
    deviceMaterials.clear();
    for (std::size_t i = 0; i < materials.size(); ++i) {
        d3dx::MeshMaterial& m = materials[i];
        // Meshes light by their diffuse colour alone, whatever the file says.
        m.ambient = m.diffuse;
        m.emissive = {0.0f, 0.0f, 0.0f, 0.0f};
        if (m.textureFilename) textures[i] = textureSource.getCachedTexture(folder, *m.textureFilename);
        deviceMaterials.push_back({m.diffuse, m.ambient, m.specular, m.emissive, m.power});
    }
}

// Both lists change together: `materials` is what saving writes and `deviceMaterials` is what
// drawing uses.
void Mesh::setMaterialAlpha(int subset, float alpha) {
    if (subset < 0 || subset >= materialCount()) {
        return;
    }
    const auto i = static_cast<std::size_t>(subset);
    materials[i].diffuse.a = alpha;
    materials[i].ambient.a = alpha;
    deviceMaterials[i].diffuse.a = alpha;
    deviceMaterials[i].ambient.a = alpha;
}

std::vector<std::uint16_t> Mesh::copyIndices() const {
    const auto indices = d3dxMesh->indices();
    return {indices.begin(), indices.end()};
}

Status Mesh::uploadBuffers() {
    const auto vertexData = d3dxMesh->vertices();
    const auto indexData = d3dxMesh->indices();
    const auto vertexBytes = static_cast<std::uint32_t>(vertexData.size_bytes());
    const auto indexBytes = static_cast<std::uint32_t>(indexData.size_bytes());
    // Buffers are created once, at the size the container has then; later uploads copy into the
    // same buffers.
    if (!vertexBuffer) {
        const Status s = device.createVertexBuffer(vertexBytes, gfx::usage::WriteOnly, kMeshFvf, gfx::Pool::Managed,
                                                   vertexBuffer);
        if (failed(s)) return s;
        // A value that differs from the current revision makes the new, still empty buffer count
        // as stale, so the upload below fills it.
        uploadedVertexRevision = d3dxMesh->vertexRevision() + 1;
    }
    if (!indexBuffer) {
        const Status s = device.createIndexBuffer(indexBytes, gfx::usage::WriteOnly, gfx::IndexFormat::Index16,
                                                  gfx::Pool::Managed, indexBuffer);
        if (failed(s)) return s;
        uploadedIndexRevision = d3dxMesh->indexRevision() + 1;
    }
    Status s = uploadIfChanged(*vertexBuffer, vertexData, d3dxMesh->vertexRevision(), uploadedVertexRevision);
    if (failed(s)) return s;
    return uploadIfChanged(*indexBuffer, indexData, d3dxMesh->indexRevision(), uploadedIndexRevision);
}

Status Mesh::drawSubset(int subset) {
    if (subset < 0) return D3DERR_INVALIDCALL;
    const auto runs = d3dxMesh->subsetRuns(static_cast<std::uint32_t>(subset));
    // An unused subset succeeds before any buffer is created or any device state is changed.
    if (runs.empty()) return S_OK;
    Status s = uploadBuffers();
    if (failed(s)) return s;
    if (failed(s = device.setVertexShader(kMeshFvf))) return s;
    if (failed(s = device.setStreamSource(0, vertexBuffer.get(), sizeof(d3dx::MeshVertex)))) return s;
    if (failed(s = device.setIndices(indexBuffer.get(), 0))) return s;
    // Faces of one subset may lie in several separate stretches of the index buffer. A run
    // starting at face 4 with 2 faces begins at index 12. Material and texture are not set here,
    // so they must be in place before the call.
    for (const d3dx::FaceRun& run : runs) {
        s = device.drawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 0, d3dxMesh->vertexCount(), run.firstFace * 3,
                                        run.faceCount);
        if (failed(s)) return s;
    }
    return S_OK;
}

}  // namespace mesh
