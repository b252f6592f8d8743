
/*
 * Loads meshes from ".qxx" or ".x" bytes, builds them from arrays and saves them in either format.
 * The name's extension alone picks the format, not the content. Loading reads the whole file,
 * decodes it, builds a complete Mesh and only then moves it into the caller's pointer. Saving goes
 * the other way, gathering all bytes in memory before the target file is replaced.
 */
#include "engine/mesh/mesh.h"
#include "engine/mesh/qxx_format.h"
#include "platform/base/atomic_file.h"
#include "platform/base/log.h"
#include "platform/d3dx/xfile.h"

namespace mesh {
namespace {

constexpr const char* kTag = "mesh";

// Widens the file's one-byte attributes into the container's 32-bit ones. The copy is bounded by
// the source, so there must be no more attributes than the mesh has faces.
Status setAttributes(d3dx::Mesh& mesh, std::span<const std::uint8_t> attributes) {
    std::span<std::uint32_t> a;
    const Status s = mesh.lockAttributeBuffer(d3dx::meshlock::None, a);
    if (failed(s)) return s;
    std::copy(attributes.begin(), attributes.end(), a.begin());
    return mesh.unlockAttributeBuffer();
}

Status loadQxxMesh(std::unique_ptr<Mesh>& out, gfx::Device& device, TextureSource& textures,
                   const sys::ContentFolder& folder, std::string_view name, std::span<const std::uint8_t> bytes) {
    QxxMesh file;
    std::string error;
    if (failed(decodeQxx(bytes, file, error))) {
        qxlog::write(qxlog::Level::Warning, kTag, "%.*s: %s", static_cast<int>(name.size()), name.data(), error.c_str());
        return E_FAIL;
    }
    std::unique_ptr<Mesh> built;
    Status s = buildMesh(built, device, textures, file.vertices, file.indices, file.materials, folder);
    if (failed(s)) return s;
    // buildMesh gives every face attribute 0, so the file's subsets are applied afterwards. The
    // mesh stays in `built` until this succeeds, and on failure its destructor gives the textures
    // back.
    if (failed(s = setAttributes(built->meshInterface(), file.attributes))) return s;
    out = std::move(built);
    return S_OK;
}

Status loadXMesh(std::unique_ptr<Mesh>& out, gfx::Device& device, TextureSource& textures,
                 const sys::ContentFolder& folder, std::string_view name, std::span<const std::uint8_t> bytes) {
    d3dx::XMeshFile file;
    std::string error;
    const Status s = d3dx::loadMeshFromX(bytes, file, error);
    if (failed(s)) {
        qxlog::write(qxlog::Level::Warning, kTag, "%.*s: %s", static_cast<int>(name.size()), name.data(), error.c_str());
        return s;
    }
    // The container arrives from the reader ready-made, so buildMesh is bypassed, and with it the
    // refusal of an empty material list.
    auto loaded = std::make_unique<Mesh>(device, textures, std::move(file.mesh));
    loaded->setMeshMaterials(file.materials, folder);
    out = std::move(loaded);
    return S_OK;
}

// Written beside the target and renamed over it, so a failed write leaves the old file.
Status writeReplacing(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
    constexpr unsigned kMeshFileMode = 0644;
    return files::writeFileAtomically(file, bytes, kMeshFileMode) ? S_OK : E_FAIL;
}

}  // namespace

Status buildMesh(std::unique_ptr<Mesh>& out, gfx::Device& device, TextureSource& textures,
                 std::span<const d3dx::MeshVertex> vertexArray, std::span<const std::uint16_t> indexArray,
                 std::span<const d3dx::MeshMaterial> materials, const sys::ContentFolder& folder) {
    std::unique_ptr<d3dx::Mesh> container;
    // The arrays are checked before the materials, so when both are bad the caller gets the
    // container's error. No textures have been requested at either exit.
    const Status s = d3dx::createMeshFromArrays(vertexArray, indexArray, {}, container);
    if (failed(s)) return s;
    if (materials.empty()) return E_FAIL;
    auto built = std::make_unique<Mesh>(device, textures, std::move(container));
    built->setMeshMaterials(materials, folder);
    out = std::move(built);
    return S_OK;
}

Status loadMesh(std::unique_ptr<Mesh>& out, gfx::Device& device, TextureSource& textures,
                const sys::ContentFolder& folder, std::string_view name) {
    std::vector<std::uint8_t> bytes;
    const sys::NameError e = folder.readFile(name, bytes);
    if (e != sys::NameError::None) {
        qxlog::write(qxlog::Level::Warning, kTag, "%.*s: %s", static_cast<int>(name.size()), name.data(),
                     sys::nameErrorText(e));
        return E_FAIL;
    }
    return isQxxName(name) ? loadQxxMesh(out, device, textures, folder, name, bytes)
                           : loadXMesh(out, device, textures, folder, name, bytes);
}

Status Mesh::saveMesh(const sys::ContentFolder& folder, std::string_view name) {
    // The limit holds for both formats and is tested before anything is locked or written. For
    // ".qxx" it also keeps attributes within one byte, 0 to 255.
    if (materials.size() > kMaxQxxMaterials) return E_INVALIDARG;
    std::filesystem::path target;
    if (folder.resolveForWriting(name, target) != sys::NameError::None) return E_INVALIDARG;
    std::vector<std::uint8_t> bytes;
    // The text writer takes the container itself, so none of the locks below are needed on this
    // path.
    if (!isQxxName(name)) {
        const Status s = d3dx::saveMeshToX(*d3dxMesh, materials, bytes);
        return failed(s) ? s : writeReplacing(target, bytes);
    }
    std::span<d3dx::MeshVertex> v;
    std::span<std::uint16_t> i;
    std::span<std::uint32_t> a;
    // Three locks are taken in turn, and a failure releases those already held; a buffer left
    // locked would block later use of the mesh.
    Status s = d3dxMesh->lockVertexBuffer(d3dx::meshlock::ReadOnly, v);
    if (failed(s)) return s;
    if (failed(s = d3dxMesh->lockIndexBuffer(d3dx::meshlock::ReadOnly, i))) {
        (void)d3dxMesh->unlockVertexBuffer();
        return s;
    }
    if (failed(s = d3dxMesh->lockAttributeBuffer(d3dx::meshlock::ReadOnly, a))) {
        (void)d3dxMesh->unlockIndexBuffer();
        (void)d3dxMesh->unlockVertexBuffer();
        return s;
    }
    // Copying the data lets the locks go before the slower encoding and writing. The materials are
    // the mesh's current ones, so the saved colours include the ambient and emissive changes and
    // any alpha set since loading.
    QxxMesh file{{v.begin(), v.end()}, {i.begin(), i.end()}, {}, materials};
    file.attributes.reserve(a.size());
    bool fits = true;
    // An attribute must name an existing material. Masking alone would turn 300 into 44, a
    // different subset, so the check uses the full value; with at most 256 materials, whatever
    // passes it fits a byte unchanged.
    for (const std::uint32_t attribute : a) {
        fits = fits && attribute < materials.size();
        file.attributes.push_back(static_cast<std::uint8_t>(attribute & 0xFF));
    }
    (void)d3dxMesh->unlockIndexBuffer();
    (void)d3dxMesh->unlockVertexBuffer();
    (void)d3dxMesh->unlockAttributeBuffer();
    // The result is tested only here, after the unlocks, so that a refused save leaves no buffer
    // locked and the old file untouched.
    if (!fits) return E_INVALIDARG;
    if (failed(s = encodeQxx(file, bytes))) return s;
    return writeReplacing(target, bytes);
}

}  // namespace mesh
