#pragma once
// The meshes a Scene's objects share, keyed by file name compared without regard to
// case, each with the face points its blended objects sort by. A name is loaded once, on
// its first request, from the folder the request names; later requests only count.
// Nothing is given back before the cache ends, so an object's mesh outlives the object.
// The device and the texture source must outlive the cache. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/mesh/face_sorter.h"
#include "engine/mesh/mesh.h"
#include "engine/sys/content_path.h"
#include "platform/gfx/device.h"

namespace world {

class MeshCache {
public:
    static constexpr std::int32_t kCapacity = 4096;

    // `capacity` is kCapacity for every Scene; tests pass a smaller one.
    MeshCache(gfx::Device& device, mesh::TextureSource& textures, std::int32_t capacity = kCapacity);
    ~MeshCache();
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;

    // The cached mesh of that name, or the mesh loaded from `folder` on the first request.
    // Null for an empty name, a name that loads no mesh (the cache stays as it was) and any
    // new name once the capacity is reached; names already held are still answered.
    [[nodiscard]] mesh::Mesh* getMesh(const sys::ContentFolder& folder, std::string_view fileName);
    // The face points of a cached mesh, made on its first request; null for a mesh the
    // cache does not hold.
    [[nodiscard]] mesh::MeshFacePoints* facePointsFor(const mesh::Mesh& cached);

    [[nodiscard]] std::int32_t count() const { return static_cast<std::int32_t>(entries.size()); }
    // Requests answered with the mesh of that name so far; 0 for a name not held.
    [[nodiscard]] std::int32_t referenceCount(std::string_view fileName) const;
    // Deletes every face point set and mesh; objects using them must be gone.
    void clear();

private:
    struct Entry {
        std::string name;
        std::unique_ptr<mesh::Mesh> mesh;
        std::int32_t references = 0;
        // Declared after the mesh it reads, so it is deleted first.
        std::unique_ptr<mesh::MeshFacePoints> facePoints;
    };

    [[nodiscard]] Entry* find(std::string_view fileName);
    [[nodiscard]] const Entry* find(std::string_view fileName) const;

    gfx::Device& device;
    std::int32_t capacity;
    mesh::TextureSource& textures;
    std::vector<Entry> entries;
};

}  // namespace world
