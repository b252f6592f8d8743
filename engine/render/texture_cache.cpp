/*
 * Hands out shared textures by name and frees each when its last reference goes. acquire and
 * release must be paired; both scan the filled front of one fixed array, which release keeps free
 * of gaps.
 */
#include "engine/render/texture_cache.h"

#include "engine/sys/names.h"

namespace render {

TextureCache::TextureCache(TextureLoader loader) : load(std::move(loader)) {}

gfx::Texture* TextureCache::acquire(const sys::ContentFolder& folder, const std::string& fileName,
                                    gfx::Format format) {
    if (fileName.empty()) return nullptr;
    for (int i = 0; i < entries; ++i) {
        Entry& e = slots[static_cast<std::size_t>(i)];
        if (sys::equalsNoCase(e.name, fileName)) {
            ++e.references;
            return e.holder->deviceTexture();
        }
    }
    // This comes after the search, so names already held are served even when the cache is full or
    // has no loader.
    if (entries >= kCapacity || !load) return nullptr;
    std::unique_ptr<TextureHolder> holder;
    const Status s = load(folder, fileName, format, holder);
    if (failed(s) || holder == nullptr || holder->deviceTexture() == nullptr) return nullptr;
    // An entry is made only once a texture exists, which is why release and texture() use the
    // holder unchecked.
    Entry& e = slots[static_cast<std::size_t>(entries++)];
    e.holder = std::move(holder);
    e.name = fileName;
    e.references = 1;
    return e.holder->deviceTexture();
}

void TextureCache::release(const gfx::BaseTexture* texture) {
    if (texture == nullptr) return;
    for (int i = 0; i < entries; ++i) {
        Entry& e = slots[static_cast<std::size_t>(i)];
        if (e.holder->deviceTexture() != texture) continue;
        if (--e.references <= 0) {
            // With A, B and C held, dropping A moves C to index 0, so indexes do not survive a
            // release. Clearing the last slot also frees the texture when that slot is the one
            // released.
            Entry& last = slots[static_cast<std::size_t>(entries - 1)];
            if (&last != &e) e = std::move(last);
            last = Entry{};
            --entries;
        }
        return;
    }
}

int TextureCache::referenceCount(int index) const {
    return index >= 0 && index < entries ? slots[static_cast<std::size_t>(index)].references : 0;
}

const std::string& TextureCache::name(int index) const {
    static const std::string none;
    return index >= 0 && index < entries ? slots[static_cast<std::size_t>(index)].name : none;
}

gfx::Texture* TextureCache::texture(int index) const {
    return index >= 0 && index < entries ? slots[static_cast<std::size_t>(index)].holder->deviceTexture() : nullptr;
}

}  // namespace render
