#pragma once
// GL objects behind the CPU-side resources: a texture uploads a level when it is
// unlocked and reads a render target's level back before it is locked; buffers
// upload the range that was locked. GL objects are freed with the resource, or when
// the device goes first (while its context is still current).

#include <cstdint>
#include <vector>

#include "platform/gfx/gl/gl_api.h"
#include "platform/gfx/memory_resources.h"

namespace gfx::gl {

struct GlFormat {
    GLenum internalFormat = 0;
    GLenum format = 0;
    GLenum type = 0;
    bool compressed = false;
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
};
// False for a format the backend cannot store.
[[nodiscard]] bool glFormat(Format f, bool hasS3tc, GlFormat& out);
// The storage of a back buffer of format `f`. `alphaIgnored`: the format has no alpha
// but the storage has, which the device must then keep at one (draws leave it alone,
// clears and uploads write one) so that it reads and blends as the format's one.
[[nodiscard]] bool backBufferFormat(Format f, GlFormat& out, bool& alphaIgnored);
[[nodiscard]] bool glDepthFormat(Format f, GLenum& internalFormat);
// Whether GL can draw into textures of the format.
[[nodiscard]] bool renderable(Format f);

// A number that no content of any resource had before: textures and buffers take a new
// one whenever their GL copy changes, so that equal numbers mean equal contents.
[[nodiscard]] std::uint64_t nextContentVersion();

class GlTexture final : public MemoryTexture {
public:
    GlTexture(ResourceTracker* tracker, const Api& api, std::uint32_t width, std::uint32_t height,
              std::uint32_t levels, std::uint32_t usage, Format format, Pool pool, const GlFormat& glf);
    ~GlTexture() override;
    void detach() override;
    [[nodiscard]] GLuint name() const { return texture; }
    [[nodiscard]] std::uint64_t contentVersion() const { return version; }

protected:
    void beforeLock(int face, std::uint32_t level) override;
    void levelWritten(int face, std::uint32_t level) override;

private:
    void upload(std::uint32_t level);
    const Api& gl;
    GlFormat glf;
    GLuint texture = 0;
    std::uint64_t version = nextContentVersion();
};

class GlCubeTexture final : public MemoryCubeTexture {
public:
    GlCubeTexture(ResourceTracker* tracker, const Api& api, std::uint32_t edge, std::uint32_t levels,
                  std::uint32_t usage, Format format, Pool pool, const GlFormat& glf);
    ~GlCubeTexture() override;
    void detach() override;
    [[nodiscard]] GLuint name() const { return texture; }
    [[nodiscard]] std::uint64_t contentVersion() const { return version; }

protected:
    void beforeLock(int face, std::uint32_t level) override;
    void levelWritten(int face, std::uint32_t level) override;

private:
    void upload(int face, std::uint32_t level);
    const Api& gl;
    GlFormat glf;
    GLuint texture = 0;
    std::uint64_t version = nextContentVersion();
};

// A render target of its own (a texture nobody samples) or a depth-stencil buffer.
class GlSurface final : public MemorySurface {
public:
    GlSurface(ResourceTracker* tracker, const Api& api, std::uint32_t width, std::uint32_t height, Format format,
              std::uint32_t usage);
    ~GlSurface() override;
    void detach() override;
    [[nodiscard]] bool valid() const { return name != 0; }
    [[nodiscard]] bool isDepth() const { return depth; }
    [[nodiscard]] GLuint glName() const { return name; }

protected:
    void beforeLock() override;
    void written() override;

private:
    void release();
    const Api& gl;
    GlFormat glf;
    bool depth = false;
    GLuint name = 0;  // a texture for colour, a renderbuffer for depth
};

// One GL buffer object holding a copy of a CPU byte store. Uploaded through the array
// target, so that no vertex array's index binding changes.
class GlBufferObject {
public:
    GlBufferObject(const Api& api, const std::vector<std::uint8_t>& bytes);
    void upload(std::uint32_t offset, std::uint32_t size, const std::vector<std::uint8_t>& bytes) const;
    void release();
    [[nodiscard]] GLuint name() const { return buffer; }

private:
    const Api& gl;
    GLuint buffer = 0;
};

// A vertex or index buffer whose unlocked ranges go up to its GL buffer object.
template <typename Memory, typename Layout>
class GlBuffer final : public Memory {
public:
    GlBuffer(ResourceTracker* tracker, const Api& api, std::uint32_t length, Layout layout)
        : Memory(tracker, length, layout), object(api, this->bytes()) {}
    ~GlBuffer() override {
        if (this->tracker() != nullptr) {
            this->tracker()->resourceChanging();
            object.release();
        }
    }
    void detach() override {
        object.release();
        Memory::detach();
    }
    [[nodiscard]] GLuint name() const { return object.name(); }
    [[nodiscard]] std::uint64_t contentVersion() const { return version; }

protected:
    void written(std::uint32_t offset, std::uint32_t size, std::uint32_t) override {
        version = nextContentVersion();
        if (this->tracker() != nullptr) object.upload(offset, size, this->bytes());
    }

private:
    GlBufferObject object;
    std::uint64_t version = nextContentVersion();
};

using GlVertexBuffer = GlBuffer<MemoryVertexBuffer, std::uint32_t>;
using GlIndexBuffer = GlBuffer<MemoryIndexBuffer, IndexFormat>;

}  // namespace gfx::gl
