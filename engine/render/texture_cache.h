#pragma once
// The shared textures of the meshes' materials, by file name compared without regard
// to case, with a reference count per name. At most 1024 names; a full cache still
// serves the names it holds. A failed load is not kept, so a later request tries the
// file again. Removing an entry moves the last one into its place. Main thread only.

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/sys/content_path.h"
#include "platform/base/status.h"
#include "platform/gfx/device.h"

namespace render {

// What the cache keeps for a name: the owner of one device texture (the image
// library's Texture, through a small adapter).
class TextureHolder {
public:
    virtual ~TextureHolder() = default;
    [[nodiscard]] virtual gfx::Texture* deviceTexture() const = 0;
};

// Loads the file named inside the folder as a texture of the format with a full mip chain.
using TextureLoader = std::function<Status(const sys::ContentFolder& folder, const std::string& name,
                                           gfx::Format format, std::unique_ptr<TextureHolder>& out)>;

class TextureCache {
public:
    static constexpr int kCapacity = 1024;

    explicit TextureCache(TextureLoader loader);

    // The texture for the name, or null for an empty name, a failed load, or a new name
    // while the cache is full. Entries are known by the name alone, as requested; the
    // folder only says where a new name is loaded from.
    [[nodiscard]] gfx::Texture* acquire(const sys::ContentFolder& folder, const std::string& name, gfx::Format format);
    // A texture the cache does not hold (or null) changes nothing.
    void release(const gfx::BaseTexture* texture);

    [[nodiscard]] int count() const { return entries; }
    [[nodiscard]] int referenceCount(int index) const;
    [[nodiscard]] const std::string& name(int index) const;
    [[nodiscard]] gfx::Texture* texture(int index) const;

private:
    struct Entry {
        std::unique_ptr<TextureHolder> holder;
        std::string name;
        int references = 0;
    };
    TextureLoader load;
    std::array<Entry, kCapacity> slots;
    int entries = 0;
};

}  // namespace render
