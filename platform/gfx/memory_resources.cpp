/*
 * Keeps the pixels of textures and surfaces and the bytes of buffers in CPU memory, and hands out
 * pointers into them between a lock and its unlock. A lock first tells the tracker through
 * resourceChanging, and for images the subclass through beforeLock, before the storage is opened.
 * A successful unlock ends in a hook that tells the subclass what may have changed. Surfaces taken
 * from a texture level call back into that texture, so both routes share one locked flag.
 * Resources join their tracker when built and leave it when destroyed, unless the tracker detached
 * them first.
 */
#include "platform/gfx/memory_resources.h"

#include <algorithm>

namespace gfx {

// The result of erase tells whether the resource was still listed, so resourceGone is not repeated
// for one that detachAll has already dealt with.
void ResourceTracker::forget(TrackedResource* r) {
    if (live.erase(r) != 0) {
        resourceGone(r);
    }
}

// Must run while the derived tracker still exists, because resourceGone is pure virtual here.
void ResourceTracker::detachAll() {
    // detach() may not call back into forget, so work on a copy.
    const auto resources = live;
    live.clear();
    for (TrackedResource* r : resources) {
        resourceGone(r);
        r->detach();
    }
}

// A null tracker is allowed and gives a free-standing resource; that is why each use of owner is
// guarded.
TrackedResource::TrackedResource(ResourceTracker* tracker) : owner(tracker) {
    if (owner != nullptr) {
        owner->track(this);
    }
}

// The derived parts are already destroyed at this point, so the tracker may use the pointer as an
// identity but must not call into the derived class.
TrackedResource::~TrackedResource() {
    if (owner != nullptr) {
        owner->forget(this);
    }
}

namespace {

// Bytes of one 4 x 4 block. Anything but DXT1 gets 16, so ask only for compressed formats.
int blockBytes(Format f) { return f == Format::DXT1 ? 8 : 16; }

// Right and bottom are exclusive, and an empty rectangle fails: in a 64 x 64 image {0, 0, 64, 64}
// passes but {10, 10, 10, 20} does not. The signed tests come first, so right and bottom are known
// to be positive before the casts.
bool validRect(const Rect& r, std::uint32_t width, std::uint32_t height) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
           static_cast<std::uint32_t>(r.right) <= width && static_cast<std::uint32_t>(r.bottom) <= height;
}

}  // namespace

bool formatUsable(Format format) { return pixel::bytesPerPixel(format) != 0 || pixel::isCompressed(format); }

// Allocates zeroed storage. Compressed sizes round up to whole blocks: DXT1 at 10 x 6 has 3 blocks
// across and 2 down, so the pitch is 24 and the buffer 48 bytes.
ImageLevel makeImageLevel(Format format, std::uint32_t width, std::uint32_t height) {
    ImageLevel level;
    level.width = width;
    level.height = height;
    std::size_t rows = height;
    if (pixel::isCompressed(format)) {
        // For compressed formats the pitch spans one row of blocks, which is four pixel rows.
        level.pitch = static_cast<std::int32_t>(std::max(1u, (width + 3) / 4) * blockBytes(format));
        rows = std::max(1u, (height + 3) / 4);
    } else {
        level.pitch = static_cast<std::int32_t>(width) * pixel::bytesPerPixel(format);
    }
    level.bytes.assign(rows * static_cast<std::size_t>(level.pitch), 0);
    return level;
}

// Halves the longer side until it reaches 1: 64 x 16 has 7 levels, so a request for 3 gives 3 and
// a request for 20 gives 7.
std::uint32_t mipLevelCount(std::uint32_t width, std::uint32_t height, std::uint32_t requested) {
    std::uint32_t full = 1;
    for (std::uint32_t side = std::max(width, height); side > 1; side /= 2) {
        ++full;
    }
    return requested == 0 ? full : std::min(full, requested);
}

// All checks come before any change, so a failed lock leaves the level and out as they were. The
// flag covers the whole level, even when only a rectangle is asked for.
Status lockImageLevel(ImageLevel& level, Format format, const Rect* rect, LockedRect& out) {
    if (level.locked) {
        return D3DERR_INVALIDCALL;
    }
    std::size_t offset = 0;
    if (rect != nullptr) {
        if (!validRect(*rect, level.width, level.height)) {
            return D3DERR_INVALIDCALL;
        }
        if (pixel::isCompressed(format)) {
            // A pointer can only address the start of a block, so the top left corner must lie on
            // a multiple of 4.
            if (rect->left % 4 != 0 || rect->top % 4 != 0) {
                return D3DERR_INVALIDCALL;
            }
            // In a DXT1 level 64 pixels wide the pitch is 128, so left 8, top 4 gives 1 * 128 + 2
            // * 8 = 144.
            offset = static_cast<std::size_t>(rect->top / 4) * level.pitch +
                     static_cast<std::size_t>(rect->left / 4) * blockBytes(format);
        } else {
            offset = static_cast<std::size_t>(rect->top) * level.pitch +
                     static_cast<std::size_t>(rect->left) * pixel::bytesPerPixel(format);
        }
    }
    level.locked = true;
    // This is the pitch of the full level, so a caller with a partial lock must step rows by it
    // and not by the rectangle's width.
    out.pitch = level.pitch;
    out.bits = level.bytes.data() + offset;
    return S_OK;
}

Status unlockImageLevel(ImageLevel& level) {
    if (!level.locked) {
        return D3DERR_INVALIDCALL;
    }
    level.locked = false;
    return S_OK;
}

// Each side halves on its own and stops at 1, so 8 x 2 is followed by 4 x 1, 2 x 1 and 1 x 1.
// Every face gets the same sizes.
ImageChain::ImageChain(int faceCount, std::uint32_t width, std::uint32_t height, std::uint32_t levelsWanted,
                       Format format)
    : levels(mipLevelCount(width, height, levelsWanted)), fmt(format) {
    faces.resize(static_cast<std::size_t>(faceCount));
    for (auto& face : faces) {
        std::uint32_t w = width;
        std::uint32_t h = height;
        for (std::uint32_t i = 0; i < levels; ++i) {
            face.push_back(makeImageLevel(format, w, h));
            w = std::max(1u, w / 2);
            h = std::max(1u, h / 2);
        }
    }
}

// Does the range check for the texture methods, which test for null instead of checking face and
// level themselves.
ImageLevel* ImageChain::find(int face, std::uint32_t level) {
    if (face < 0 || static_cast<std::size_t>(face) >= faces.size() || level >= levels) {
        return nullptr;
    }
    return &faces[static_cast<std::size_t>(face)][level];
}

const ImageLevel* ImageChain::find(int face, std::uint32_t level) const {
    return const_cast<ImageChain*>(this)->find(face, level);
}

namespace {

SurfaceDesc describe(const ImageLevel& image, Format format, std::uint32_t usage, Pool pool, ResourceType type) {
    SurfaceDesc d;
    d.format = format;
    d.type = type;
    d.usage = usage;
    d.pool = pool;
    d.size = static_cast<std::uint32_t>(image.bytes.size());
    d.width = image.width;
    d.height = image.height;
    return d;
}

}  // namespace

// ---- MemoryTexture -----------------------------------------------------------------

MemoryTexture::MemoryTexture(ResourceTracker* tracker, std::uint32_t width, std::uint32_t height,
                             std::uint32_t levels, std::uint32_t usage, Format format, Pool p)
    : TrackedResource(tracker), chain(1, width, height, levels, format), usageBits(usage), pool(p) {}

Status MemoryTexture::levelDesc(std::uint32_t level, SurfaceDesc& out) const {
    const ImageLevel* image = chain.find(0, level);
    if (image == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    out = describe(*image, chain.format(), usageBits, pool, ResourceType::Surface);
    return S_OK;
}

// Cannot report failure: a level that does not exist yields a default-constructed description.
SurfaceDesc MemoryTexture::faceLevelDesc(std::uint32_t level) const {
    SurfaceDesc d;
    (void)levelDesc(level, d);
    return d;
}

Status MemoryTexture::lockRect(std::uint32_t level, LockedRect& out, const Rect* rect, std::uint32_t flags) {
    return lockFaceLevel(CubeFace::PositiveX, level, out, rect, flags);
}

Status MemoryTexture::unlockRect(std::uint32_t level) { return unlockFaceLevel(CubeFace::PositiveX, level); }

// The face is ignored, as there is only one. The locked test is repeated here so that a second
// lock fails before either hook runs; the rectangle is checked after them, in lockImageLevel.
Status MemoryTexture::lockFaceLevel(CubeFace, std::uint32_t level, LockedRect& out, const Rect* rect,
                                    std::uint32_t) {
    ImageLevel* image = chain.find(0, level);
    if (image == nullptr || image->locked) {
        return D3DERR_INVALIDCALL;
    }
    // Work that was held back has to read the old pixels, so it must run before the caller gets a
    // pointer to change them.
    if (owner != nullptr) owner->resourceChanging();
    beforeLock(0, level);
    return lockImageLevel(*image, chain.format(), rect, out);
}

Status MemoryTexture::unlockFaceLevel(CubeFace, std::uint32_t level) {
    ImageLevel* image = chain.find(0, level);
    if (image == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    const Status s = unlockImageLevel(*image);
    if (s == S_OK) {
        // Runs with the level already unlocked. Images do not keep the lock flags, so every
        // successful unlock counts as a write.
        levelWritten(0, level);
    }
    return s;
}

Status MemoryTexture::surfaceLevel(std::uint32_t level, std::unique_ptr<Surface>& out) {
    if (chain.find(0, level) == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // The surface holds a reference to this texture and no pixels of its own, so it must not
    // outlive the texture.
    out = std::make_unique<LevelSurface>(*this, CubeFace::PositiveX, level);
    return S_OK;
}

// ---- MemoryCubeTexture -------------------------------------------------------------

MemoryCubeTexture::MemoryCubeTexture(ResourceTracker* tracker, std::uint32_t edge, std::uint32_t levels,
                                     std::uint32_t usage, Format format, Pool p)
    : TrackedResource(tracker), chain(6, edge, edge, levels, format), usageBits(usage), pool(p) {}

Status MemoryCubeTexture::levelDesc(std::uint32_t level, SurfaceDesc& out) const {
    // Face 0 can answer for all six, since they have the same size at each level.
    const ImageLevel* image = chain.find(0, level);
    if (image == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    out = describe(*image, chain.format(), usageBits, pool, ResourceType::Surface);
    return S_OK;
}

SurfaceDesc MemoryCubeTexture::faceLevelDesc(std::uint32_t level) const {
    SurfaceDesc d;
    (void)levelDesc(level, d);
    return d;
}

Status MemoryCubeTexture::lockRect(CubeFace face, std::uint32_t level, LockedRect& out, const Rect* rect,
                                   std::uint32_t flags) {
    return lockFaceLevel(face, level, out, rect, flags);
}

Status MemoryCubeTexture::unlockRect(CubeFace face, std::uint32_t level) { return unlockFaceLevel(face, level); }

// Every face and level has its own locked flag, so different faces may be locked at the same time.
Status MemoryCubeTexture::lockFaceLevel(CubeFace face, std::uint32_t level, LockedRect& out, const Rect* rect,
                                        std::uint32_t) {
    ImageLevel* image = chain.find(static_cast<int>(face), level);
    if (image == nullptr || image->locked) {
        return D3DERR_INVALIDCALL;
    }
    if (owner != nullptr) owner->resourceChanging();
    beforeLock(static_cast<int>(face), level);
    return lockImageLevel(*image, chain.format(), rect, out);
}

Status MemoryCubeTexture::unlockFaceLevel(CubeFace face, std::uint32_t level) {
    ImageLevel* image = chain.find(static_cast<int>(face), level);
    if (image == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    const Status s = unlockImageLevel(*image);
    if (s == S_OK) {
        levelWritten(static_cast<int>(face), level);
    }
    return s;
}

Status MemoryCubeTexture::cubeMapSurface(CubeFace face, std::uint32_t level, std::unique_ptr<Surface>& out) {
    if (chain.find(static_cast<int>(face), level) == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    out = std::make_unique<LevelSurface>(*this, face, level);
    return S_OK;
}

// ---- MemorySurface -------------------------------------------------------------------

MemorySurface::MemorySurface(ResourceTracker* tracker, std::uint32_t width, std::uint32_t height, Format format,
                             std::uint32_t usage)
    : TrackedResource(tracker), pixels(makeImageLevel(format, width, height)), fmt(format), usageBits(usage) {}

SurfaceDesc MemorySurface::desc() const {
    return describe(pixels, fmt, usageBits, Pool::Default, ResourceType::Surface);
}

Status MemorySurface::lockRect(LockedRect& out, const Rect* rect, std::uint32_t) {
    if (pixels.locked) {
        return D3DERR_INVALIDCALL;
    }
    if (owner != nullptr) owner->resourceChanging();
    beforeLock();
    return lockImageLevel(pixels, fmt, rect, out);
}

Status MemorySurface::unlockRect() {
    const Status s = unlockImageLevel(pixels);
    if (s == S_OK) {
        written();
    }
    return s;
}

// ---- buffers -------------------------------------------------------------------------

Status ByteStore::lock(std::uint32_t lockOffset, std::uint32_t lockSize, void** out) {
    // An offset equal to the size is accepted and leaves an empty range. A larger one must be
    // refused first, or the unsigned subtraction below would wrap.
    if (locked || out == nullptr || lockOffset > data.size()) {
        return D3DERR_INVALIDCALL;
    }
    const auto rest = static_cast<std::uint32_t>(data.size()) - lockOffset;
    // Size 0 means up to the end: offset 40 in a 100-byte buffer locks 60 bytes.
    if (lockSize == 0) {
        lockSize = rest;
    }
    if (lockSize > rest) {
        return D3DERR_INVALIDCALL;
    }
    locked = true;
    offset = lockOffset;
    size = lockSize;
    *out = data.data() + lockOffset;
    return S_OK;
}

// Leaves offset and size in place, because the buffers read them after this call to report the
// written range.
Status ByteStore::unlock() {
    if (!locked) {
        return D3DERR_INVALIDCALL;
    }
    locked = false;
    return S_OK;
}

// Read-only locks do not disturb held-back work. The flags are stored only on success, so a
// refused second lock cannot replace those the open lock's unlock will read.
Status MemoryVertexBuffer::lock(std::uint32_t offset, std::uint32_t size, void** out, std::uint32_t flags) {
    if (owner != nullptr && (flags & lock::ReadOnly) == 0) owner->resourceChanging();
    const Status s = store.lock(offset, size, out);
    if (s == S_OK) {
        lockFlags = flags;
    }
    return s;
}

Status MemoryVertexBuffer::unlock() {
    const Status s = store.unlock();
    if (s == S_OK && (lockFlags & lock::ReadOnly) == 0) {
        written(store.lockedOffset(), store.lockedSize(), lockFlags);
    }
    return s;
}

// Offset and size count bytes, not indices: index 10 of a 16-bit buffer starts at offset 20.
Status MemoryIndexBuffer::lock(std::uint32_t offset, std::uint32_t size, void** out, std::uint32_t flags) {
    if (owner != nullptr && (flags & lock::ReadOnly) == 0) owner->resourceChanging();
    const Status s = store.lock(offset, size, out);
    if (s == S_OK) {
        lockFlags = flags;
    }
    return s;
}

Status MemoryIndexBuffer::unlock() {
    const Status s = store.unlock();
    if (s == S_OK && (lockFlags & lock::ReadOnly) == 0) {
        // A lock made with size 0 arrives here with the real byte count, as the store keeps the
        // adjusted size.
        written(store.lockedOffset(), store.lockedSize(), lockFlags);
    }
    return s;
}

}  // namespace gfx
