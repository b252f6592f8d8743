/*
 * Answers mesh requests from a list searched by name, calling mesh::loadMesh only when no entry
 * matches. Face points are built from an entry's mesh when first asked for. Callers get plain
 * pointers, while the entries own both objects until clear runs, which the destructor also calls.
 */
#include "world/scene/mesh_cache.h"

#include "engine/sys/names.h"

namespace world {

MeshCache::MeshCache(gfx::Device& device, mesh::TextureSource& textures, std::int32_t capacity)
    : device(device), capacity(capacity < 0 ? 0 : capacity), textures(textures) {
    // getMesh adds nothing beyond this number, so the entries never have to move to larger
    // storage.
    entries.reserve(static_cast<std::size_t>(this->capacity));
}

MeshCache::~MeshCache() { clear(); }

void MeshCache::clear() {
    for (Entry& entry : entries) {
        entry.facePoints.reset();
        entry.mesh.reset();
    }
    entries.clear();
}

MeshCache::Entry* MeshCache::find(std::string_view fileName) {
    for (Entry& entry : entries) {
        // The folder is not part of the key: a name asked for from another folder gets the mesh
        // already held.
        if (sys::equalsNoCase(entry.name, fileName)) return &entry;
    }
    return nullptr;
}

const MeshCache::Entry* MeshCache::find(std::string_view fileName) const {
    return const_cast<MeshCache*>(this)->find(fileName);
}

mesh::Mesh* MeshCache::getMesh(const sys::ContentFolder& folder, std::string_view fileName) {
    if (fileName.empty()) return nullptr;
    // A full cache still shares what it holds: refusing a held mesh would leave an object
    // without its model for no gain.
    if (Entry* hit = find(fileName)) {
        ++hit->references;
        return hit->mesh.get();
    }
    if (count() >= capacity) return nullptr;
    std::unique_ptr<mesh::Mesh> loaded;
    // A failed load leaves no entry, so the next request for the name tries the file again.
    if (failed(mesh::loadMesh(loaded, device, textures, folder, fileName)) || !loaded) return nullptr;
    entries.push_back(Entry{std::string(fileName), std::move(loaded), 1, nullptr});
    return entries.back().mesh.get();
}

mesh::MeshFacePoints* MeshCache::facePointsFor(const mesh::Mesh& cached) {
    for (Entry& entry : entries) {
        if (entry.mesh.get() != &cached) continue;
        if (!entry.facePoints) entry.facePoints = std::make_unique<mesh::MeshFacePoints>(*entry.mesh);
        return entry.facePoints.get();
    }
    return nullptr;
}

std::int32_t MeshCache::referenceCount(std::string_view fileName) const {
    const Entry* entry = find(fileName);
    return entry ? entry->references : 0;
}

}  // namespace world
