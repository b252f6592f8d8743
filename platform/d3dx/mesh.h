#pragma once
// The mesh container: vertex, index and attribute arrays held on the CPU. Every mesh the
// program draws has 32-byte vertices (position, normal, one texture coordinate) and
// 16-bit indices, three per triangle; a triangle's attribute is its material (subset)
// index. A drawing layer keeps its own device copy of the buffers and uploads again when
// a revision has moved, so a lock that may write bumps its buffer's revision on unlock
// and a read-only lock does not. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/base/status.h"
#include "platform/d3dx/math.h"

namespace d3dx {

struct MeshVertex {
    Vector3 position;
    Vector3 normal;
    Vector2 texCoord;
};
static_assert(sizeof(MeshVertex) == 32, "meshes are drawn and stored with 32-byte vertices");

// A subset's surface: the device material's colours and power, and the texture file
// named for it (none when the material has no texture).
struct MeshMaterial {
    Color diffuse;
    Color ambient;
    Color specular;
    Color emissive;
    float power = 0.0f;
    std::optional<std::string> textureFilename;
};

// 16-bit indices address at most this many vertices.
inline constexpr std::uint32_t kMaxMeshVertices = 65536;

// Lock flags, with the values of the device's buffer locks.
namespace meshlock {
enum : std::uint32_t { None = 0, ReadOnly = 0x10, Discard = 0x2000 };
}

// Consecutive triangles of one subset, in index-buffer order.
struct FaceRun {
    std::uint32_t attribute = 0;
    std::uint32_t firstFace = 0;
    std::uint32_t faceCount = 0;
};

class Mesh {
public:
    // Zero faces or vertices, or more vertices than 16-bit indices reach, are
    // E_INVALIDARG. Vertices, indices and attributes start at zero.
    [[nodiscard]] static Status create(std::uint32_t faceCount, std::uint32_t vertexCount, std::unique_ptr<Mesh>& out);

    // Only create() can name the key, so every mesh has passed its checks.
    class Key {
        friend class Mesh;
        Key() = default;
    };
    Mesh(Key, std::uint32_t faceCount, std::uint32_t vertexCount);

    [[nodiscard]] std::uint32_t vertexCount() const { return static_cast<std::uint32_t>(vertexData.size()); }
    [[nodiscard]] std::uint32_t faceCount() const { return static_cast<std::uint32_t>(attributeData.size()); }

    // A buffer is locked once at a time: locking a locked buffer, or unlocking one that
    // is not locked, is D3DERR_INVALIDCALL. Discard keeps the contents (a CPU copy has
    // nothing to throw away); callers still treat them as undefined.
    [[nodiscard]] Status lockVertexBuffer(std::uint32_t flags, std::span<MeshVertex>& out);
    Status unlockVertexBuffer();
    [[nodiscard]] Status lockIndexBuffer(std::uint32_t flags, std::span<std::uint16_t>& out);
    Status unlockIndexBuffer();
    [[nodiscard]] Status lockAttributeBuffer(std::uint32_t flags, std::span<std::uint32_t>& out);
    Status unlockAttributeBuffer();

    // Reading without a lock, for the drawing layer's uploads and for queries.
    [[nodiscard]] std::span<const MeshVertex> vertices() const { return vertexData; }
    [[nodiscard]] std::span<const std::uint16_t> indices() const { return indexData; }
    [[nodiscard]] std::span<const std::uint32_t> attributes() const { return attributeData; }

    [[nodiscard]] std::uint64_t vertexRevision() const { return vertexBuffer.revision; }
    [[nodiscard]] std::uint64_t indexRevision() const { return indexBuffer.revision; }
    [[nodiscard]] std::uint64_t attributeRevision() const { return attributeBuffer.revision; }

    // The triangles a subset draws: every run of consecutive faces whose attribute is
    // `subset`, in buffer order. Empty for a subset no face uses.
    [[nodiscard]] std::span<const FaceRun> subsetRuns(std::uint32_t subset) const;

private:
    struct LockState {
        bool locked = false;
        bool writing = false;
        std::uint64_t revision = 0;
    };
    static Status lockState(LockState& state, std::uint32_t flags);
    static Status unlockState(LockState& state);
    void rebuildRuns();

    std::vector<MeshVertex> vertexData;
    std::vector<std::uint16_t> indexData;
    std::vector<std::uint32_t> attributeData;
    std::vector<FaceRun> runs;  // sorted by attribute, then by first face
    LockState vertexBuffer;
    LockState indexBuffer;
    LockState attributeBuffer;
};

// A mesh from arrays: the index count must be a whole number of triangles, every index
// below the vertex count, and `attributes` either empty (all 0) or one per triangle.
[[nodiscard]] Status createMeshFromArrays(std::span<const MeshVertex> vertices, std::span<const std::uint16_t> indices,
                                          std::span<const std::uint32_t> attributes, std::unique_ptr<Mesh>& out);

// Vertex normals as the normalised sum of the normals of the faces around each vertex,
// each face weighted by its area. A vertex no face uses gets a zero normal. Fails with
// D3DERR_INVALIDCALL while a buffer is locked.
[[nodiscard]] Status computeNormals(Mesh& mesh);

// The same, on plain arrays: `normals` gets one entry per position. Triangles with an
// index outside `positions` are skipped.
void computeAreaWeightedNormals(std::span<const Vector3> positions, std::span<const std::uint32_t> triangleIndices,
                                std::span<Vector3> normals);

struct MeshHit {
    std::uint32_t faceIndex = 0;
    // Barycentric: the point is p0 + u (p1 - p0) + v (p2 - p0).
    float u = 0.0f;
    float v = 0.0f;
    // Along the ray in units of the direction's length: point = origin + distance x direction.
    float distance = 0.0f;
};

// The nearest triangle, of either facing, that the ray from `origin` along `direction`
// meets at a distance of 0 or more; empty when there is none.
[[nodiscard]] std::optional<MeshHit> intersectMesh(const Mesh& mesh, Vector3 origin, Vector3 direction);

}  // namespace d3dx
