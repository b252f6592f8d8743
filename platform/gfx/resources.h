#pragma once
// Device resources: textures (2-D and cube) with full mip chains, surfaces, vertex and
// index buffers. Every level and buffer is lockable through a CPU copy; an unlock
// hands the written bytes to the device. The device that made a resource must
// outlive it; a resource destroyed while bound is unbound first, so the device never
// draws from freed memory. Main thread only.

#include <cstdint>
#include <memory>

#include "platform/base/status.h"
#include "platform/gfx/types.h"

namespace gfx {

class Surface;

// A texture of either kind, as the device binds it to a stage.
class BaseTexture {
public:
    virtual ~BaseTexture() = default;
    BaseTexture() = default;
    BaseTexture(const BaseTexture&) = delete;
    BaseTexture& operator=(const BaseTexture&) = delete;

    [[nodiscard]] virtual ResourceType type() const = 0;
    [[nodiscard]] virtual std::uint32_t levelCount() const = 0;
    [[nodiscard]] virtual Format format() const = 0;
};

class Texture : public BaseTexture {
public:
    [[nodiscard]] ResourceType type() const override { return ResourceType::Texture; }
    [[nodiscard]] virtual Status levelDesc(std::uint32_t level, SurfaceDesc& out) const = 0;
    // The whole level, or the rectangle when one is given. Locking a locked level, or a
    // level that does not exist, is D3DERR_INVALIDCALL and changes nothing.
    [[nodiscard]] virtual Status lockRect(std::uint32_t level, LockedRect& out, const Rect* rect = nullptr,
                                          std::uint32_t flags = 0) = 0;
    virtual Status unlockRect(std::uint32_t level) = 0;
    // A surface over one level; it must not outlive the texture.
    [[nodiscard]] virtual Status surfaceLevel(std::uint32_t level, std::unique_ptr<Surface>& out) = 0;
};

class CubeTexture : public BaseTexture {
public:
    [[nodiscard]] ResourceType type() const override { return ResourceType::CubeTexture; }
    [[nodiscard]] virtual Status levelDesc(std::uint32_t level, SurfaceDesc& out) const = 0;
    [[nodiscard]] virtual Status lockRect(CubeFace face, std::uint32_t level, LockedRect& out,
                                          const Rect* rect = nullptr, std::uint32_t flags = 0) = 0;
    virtual Status unlockRect(CubeFace face, std::uint32_t level) = 0;
    [[nodiscard]] virtual Status cubeMapSurface(CubeFace face, std::uint32_t level,
                                                std::unique_ptr<Surface>& out) = 0;
};

// An image: a texture level, a cube face level, the back buffer, a render target, a
// depth-stencil buffer or a stand-alone image surface.
class Surface {
public:
    virtual ~Surface() = default;
    Surface() = default;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    [[nodiscard]] virtual SurfaceDesc desc() const = 0;
    [[nodiscard]] virtual Status lockRect(LockedRect& out, const Rect* rect = nullptr, std::uint32_t flags = 0) = 0;
    virtual Status unlockRect() = 0;
};

class VertexBuffer {
public:
    virtual ~VertexBuffer() = default;
    VertexBuffer() = default;
    VertexBuffer(const VertexBuffer&) = delete;
    VertexBuffer& operator=(const VertexBuffer&) = delete;

    [[nodiscard]] virtual std::uint32_t length() const = 0;  // bytes
    [[nodiscard]] virtual std::uint32_t fvfFormat() const = 0;
    // sizeBytes 0 locks to the end. lock::Discard gives fresh contents; NoOverwrite
    // promises not to touch bytes a pending draw uses.
    [[nodiscard]] virtual Status lock(std::uint32_t offsetBytes, std::uint32_t sizeBytes, void** out,
                                      std::uint32_t flags = 0) = 0;
    virtual Status unlock() = 0;
};

class IndexBuffer {
public:
    virtual ~IndexBuffer() = default;
    IndexBuffer() = default;
    IndexBuffer(const IndexBuffer&) = delete;
    IndexBuffer& operator=(const IndexBuffer&) = delete;

    [[nodiscard]] virtual std::uint32_t length() const = 0;  // bytes
    [[nodiscard]] virtual IndexFormat indexFormat() const = 0;
    [[nodiscard]] virtual Status lock(std::uint32_t offsetBytes, std::uint32_t sizeBytes, void** out,
                                      std::uint32_t flags = 0) = 0;
    virtual Status unlock() = 0;
};

}  // namespace gfx
