#pragma once
// Resources whose pixels and bytes live in CPU memory: the recording backend uses
// them as they are, the GL backend derives from them and uploads what an unlock
// hands over. Every lock checks its level, rectangle and range first.

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/gfx/resources.h"

namespace gfx {

class TrackedResource;

// The device side of the link between a device and the resources it made. The
// device is told when a resource goes (to unbind it); a resource is told when the
// device goes first (so it never calls back into a dead device).
class ResourceTracker {
public:
    virtual ~ResourceTracker() = default;
    void track(TrackedResource* r) { live.insert(r); }
    void forget(TrackedResource* r);
    // Detaches every live resource; a device calls this first in its destructor.
    void detachAll();
    // A resource of this device is about to be locked for writing or to be destroyed: a
    // device that holds back work which may read it runs that work first.
    virtual void resourceChanging() {}

protected:
    virtual void resourceGone(TrackedResource* r) = 0;

private:
    std::unordered_set<TrackedResource*> live;
};

class TrackedResource {
public:
    explicit TrackedResource(ResourceTracker* tracker);
    virtual ~TrackedResource();
    TrackedResource(const TrackedResource&) = delete;
    TrackedResource& operator=(const TrackedResource&) = delete;
    // The device is going; a backend frees its device objects here.
    virtual void detach() { owner = nullptr; }
    [[nodiscard]] ResourceTracker* tracker() const { return owner; }

protected:
    ResourceTracker* owner;
};

// One image in CPU memory, top row first.
struct ImageLevel {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t pitch = 0;
    std::vector<std::uint8_t> bytes;
    bool locked = false;
};
[[nodiscard]] ImageLevel makeImageLevel(Format format, std::uint32_t width, std::uint32_t height);
// Levels of a full chain (down to 1 x 1) when requested is 0, else at most that.
[[nodiscard]] std::uint32_t mipLevelCount(std::uint32_t width, std::uint32_t height, std::uint32_t requested);
[[nodiscard]] Status lockImageLevel(ImageLevel& level, Format format, const Rect* rect, LockedRect& out);
[[nodiscard]] Status unlockImageLevel(ImageLevel& level);
[[nodiscard]] bool formatUsable(Format format);

// Anything with lockable levels that a LevelSurface can stand for.
class LevelSource {
public:
    virtual ~LevelSource() = default;
    [[nodiscard]] virtual SurfaceDesc faceLevelDesc(std::uint32_t level) const = 0;
    [[nodiscard]] virtual Status lockFaceLevel(CubeFace face, std::uint32_t level, LockedRect& out, const Rect* rect,
                                               std::uint32_t flags) = 0;
    virtual Status unlockFaceLevel(CubeFace face, std::uint32_t level) = 0;
};

// A surface over one level of a texture (or of one cube face).
class LevelSurface final : public Surface {
public:
    LevelSurface(LevelSource& source, CubeFace face, std::uint32_t level) : src(source), cubeFace(face), lvl(level) {}
    [[nodiscard]] SurfaceDesc desc() const override { return src.faceLevelDesc(lvl); }
    [[nodiscard]] Status lockRect(LockedRect& out, const Rect* rect, std::uint32_t flags) override {
        return src.lockFaceLevel(cubeFace, lvl, out, rect, flags);
    }
    Status unlockRect() override { return src.unlockFaceLevel(cubeFace, lvl); }
    [[nodiscard]] LevelSource& source() const { return src; }
    [[nodiscard]] CubeFace face() const { return cubeFace; }
    [[nodiscard]] std::uint32_t level() const { return lvl; }

private:
    LevelSource& src;
    CubeFace cubeFace;
    std::uint32_t lvl;
};

// Faces x levels of images; a 2-D texture has one face.
class ImageChain {
public:
    ImageChain(int faceCount, std::uint32_t width, std::uint32_t height, std::uint32_t levels, Format format);
    [[nodiscard]] std::uint32_t levelCount() const { return levels; }
    [[nodiscard]] Format format() const { return fmt; }
    [[nodiscard]] ImageLevel* find(int face, std::uint32_t level);
    [[nodiscard]] const ImageLevel* find(int face, std::uint32_t level) const;

private:
    std::vector<std::vector<ImageLevel>> faces;
    std::uint32_t levels;
    Format fmt;
};

class MemoryTexture : public Texture, public LevelSource, public TrackedResource {
public:
    MemoryTexture(ResourceTracker* tracker, std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                  std::uint32_t usage, Format format, Pool pool);
    [[nodiscard]] std::uint32_t levelCount() const override { return chain.levelCount(); }
    [[nodiscard]] Format format() const override { return chain.format(); }
    [[nodiscard]] Status levelDesc(std::uint32_t level, SurfaceDesc& out) const override;
    [[nodiscard]] Status lockRect(std::uint32_t level, LockedRect& out, const Rect* rect, std::uint32_t flags) override;
    Status unlockRect(std::uint32_t level) override;
    [[nodiscard]] Status surfaceLevel(std::uint32_t level, std::unique_ptr<Surface>& out) override;

    [[nodiscard]] SurfaceDesc faceLevelDesc(std::uint32_t level) const override;
    [[nodiscard]] Status lockFaceLevel(CubeFace face, std::uint32_t level, LockedRect& out, const Rect* rect,
                                       std::uint32_t flags) override;
    Status unlockFaceLevel(CubeFace face, std::uint32_t level) override;

    [[nodiscard]] const ImageLevel& image(std::uint32_t level) const { return *chain.find(0, level); }
    [[nodiscard]] std::uint32_t usageFlags() const { return usageBits; }

protected:
    // Called before a lock hands out the level (a backend reads drawn pixels back) and
    // after an unlock that may have written it (a backend uploads).
    virtual void beforeLock(int /*face*/, std::uint32_t /*level*/) {}
    virtual void levelWritten(int /*face*/, std::uint32_t /*level*/) {}
    ImageChain chain;

private:
    std::uint32_t usageBits;
    Pool pool;
};

class MemoryCubeTexture : public CubeTexture, public LevelSource, public TrackedResource {
public:
    MemoryCubeTexture(ResourceTracker* tracker, std::uint32_t edge, std::uint32_t levels, std::uint32_t usage,
                      Format format, Pool pool);
    [[nodiscard]] std::uint32_t levelCount() const override { return chain.levelCount(); }
    [[nodiscard]] Format format() const override { return chain.format(); }
    [[nodiscard]] Status levelDesc(std::uint32_t level, SurfaceDesc& out) const override;
    [[nodiscard]] Status lockRect(CubeFace face, std::uint32_t level, LockedRect& out, const Rect* rect,
                                  std::uint32_t flags) override;
    Status unlockRect(CubeFace face, std::uint32_t level) override;
    [[nodiscard]] Status cubeMapSurface(CubeFace face, std::uint32_t level, std::unique_ptr<Surface>& out) override;

    [[nodiscard]] SurfaceDesc faceLevelDesc(std::uint32_t level) const override;
    [[nodiscard]] Status lockFaceLevel(CubeFace face, std::uint32_t level, LockedRect& out, const Rect* rect,
                                       std::uint32_t flags) override;
    Status unlockFaceLevel(CubeFace face, std::uint32_t level) override;

    [[nodiscard]] const ImageLevel& image(CubeFace face, std::uint32_t level) const {
        return *chain.find(static_cast<int>(face), level);
    }
    [[nodiscard]] std::uint32_t usageFlags() const { return usageBits; }

protected:
    virtual void beforeLock(int /*face*/, std::uint32_t /*level*/) {}
    virtual void levelWritten(int /*face*/, std::uint32_t /*level*/) {}
    ImageChain chain;

private:
    std::uint32_t usageBits;
    Pool pool;
};

// A stand-alone surface: an image surface, a render target or a depth-stencil buffer.
class MemorySurface : public Surface, public TrackedResource {
public:
    MemorySurface(ResourceTracker* tracker, std::uint32_t width, std::uint32_t height, Format format,
                  std::uint32_t usage);
    [[nodiscard]] SurfaceDesc desc() const override;
    [[nodiscard]] Status lockRect(LockedRect& out, const Rect* rect, std::uint32_t flags) override;
    Status unlockRect() override;
    [[nodiscard]] const ImageLevel& image() const { return pixels; }
    [[nodiscard]] ImageLevel& image() { return pixels; }

protected:
    virtual void beforeLock() {}
    virtual void written() {}
    ImageLevel pixels;

private:
    Format fmt;
    std::uint32_t usageBits;
};

// Bytes of a vertex or index buffer.
class ByteStore {
public:
    explicit ByteStore(std::uint32_t length) : data(length) {}
    [[nodiscard]] Status lock(std::uint32_t offset, std::uint32_t size, void** out);
    [[nodiscard]] Status unlock();
    [[nodiscard]] const std::vector<std::uint8_t>& bytes() const { return data; }
    // The range of the last lock, for the upload on unlock.
    [[nodiscard]] std::uint32_t lockedOffset() const { return offset; }
    [[nodiscard]] std::uint32_t lockedSize() const { return size; }

private:
    std::vector<std::uint8_t> data;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    bool locked = false;
};

class MemoryVertexBuffer : public VertexBuffer, public TrackedResource {
public:
    MemoryVertexBuffer(ResourceTracker* tracker, std::uint32_t length, std::uint32_t fvfFormat)
        : TrackedResource(tracker), store(length), fvfBits(fvfFormat) {}
    [[nodiscard]] std::uint32_t length() const override { return static_cast<std::uint32_t>(store.bytes().size()); }
    [[nodiscard]] std::uint32_t fvfFormat() const override { return fvfBits; }
    [[nodiscard]] Status lock(std::uint32_t offset, std::uint32_t size, void** out, std::uint32_t flags) override;
    Status unlock() override;
    [[nodiscard]] const std::vector<std::uint8_t>& bytes() const { return store.bytes(); }

protected:
    virtual void written(std::uint32_t /*offset*/, std::uint32_t /*size*/, std::uint32_t /*flags*/) {}

private:
    ByteStore store;
    std::uint32_t fvfBits;
    std::uint32_t lockFlags = 0;
};

class MemoryIndexBuffer : public IndexBuffer, public TrackedResource {
public:
    MemoryIndexBuffer(ResourceTracker* tracker, std::uint32_t length, IndexFormat format)
        : TrackedResource(tracker), store(length), fmt(format) {}
    [[nodiscard]] std::uint32_t length() const override { return static_cast<std::uint32_t>(store.bytes().size()); }
    [[nodiscard]] IndexFormat indexFormat() const override { return fmt; }
    [[nodiscard]] Status lock(std::uint32_t offset, std::uint32_t size, void** out, std::uint32_t flags) override;
    Status unlock() override;
    [[nodiscard]] const std::vector<std::uint8_t>& bytes() const { return store.bytes(); }

protected:
    virtual void written(std::uint32_t /*offset*/, std::uint32_t /*size*/, std::uint32_t /*flags*/) {}

private:
    ByteStore store;
    IndexFormat fmt;
    std::uint32_t lockFlags = 0;
};

}  // namespace gfx
