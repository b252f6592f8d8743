#pragma once
// The device on OpenGL 3.3 core. It draws into its own back buffer (a texture with a
// depth-stencil buffer), stored top row first like every render target, and copies
// it to the window on present. The fixed-function pipeline is emulated by programs
// generated from the state of each draw and kept by their key. A frame that repeats the
// last one exactly is not drawn again (frame_repeat.h). Owns its GL context.

#include <array>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/gfx/gl/frame_repeat.h"
#include "platform/gfx/gl/gl_api.h"
#include "platform/gfx/gl/gl_resources.h"
#include "platform/gfx/gl/shader_gen.h"
#include "platform/gfx/state_device.h"

struct SDL_Window;
struct SDL_Cursor;

namespace gfx::gl {

struct Program;

class GlDevice final : public StateDevice, private FrameRepeat::Runner {
public:
    // Takes over the context, which must be current. Null on failure (logged).
    [[nodiscard]] static std::unique_ptr<GlDevice> create(SDL_Window* window, void* context,
                                                          const PresentParameters& params, std::uint32_t adapter);
    ~GlDevice() override;

    [[nodiscard]] Status createTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                                       std::uint32_t usage, Format format, Pool pool,
                                       std::unique_ptr<Texture>& out) override;
    [[nodiscard]] Status createCubeTexture(std::uint32_t edge, std::uint32_t levels, std::uint32_t usage,
                                           Format format, Pool pool, std::unique_ptr<CubeTexture>& out) override;
    [[nodiscard]] Status createVertexBuffer(std::uint32_t lengthBytes, std::uint32_t usage, std::uint32_t fvfFormat,
                                            Pool pool, std::unique_ptr<VertexBuffer>& out) override;
    [[nodiscard]] Status createIndexBuffer(std::uint32_t lengthBytes, std::uint32_t usage, IndexFormat format,
                                           Pool pool, std::unique_ptr<IndexBuffer>& out) override;
    [[nodiscard]] Status createImageSurface(std::uint32_t width, std::uint32_t height, Format format,
                                            std::unique_ptr<Surface>& out) override;
    [[nodiscard]] Status createRenderTarget(std::uint32_t width, std::uint32_t height, Format format, bool lockable,
                                            std::unique_ptr<Surface>& out) override;
    [[nodiscard]] Status createDepthStencilSurface(std::uint32_t width, std::uint32_t height, Format format,
                                                   std::unique_ptr<Surface>& out) override;
    [[nodiscard]] Status backBuffer(std::unique_ptr<Surface>& out) override;
    [[nodiscard]] Status depthStencilSurface(std::unique_ptr<Surface>& out) override;
    bool showCursor(bool show) override;

    // Presents that found the back buffer already holding their frame, for tests.
    [[nodiscard]] std::uint64_t repeatedFrames() const { return framesRepeated; }

    // For the back buffer's surface.
    [[nodiscard]] Status readBackBuffer(ImageLevel& into);
    void writeBackBuffer(const ImageLevel& from);

protected:
    Status submitClear(std::uint32_t rectCount, const Rect* rects, std::uint32_t flags, std::uint32_t argb, float z,
                       std::uint32_t stencil) override;
    Status submitDraw(const DrawCall& draw) override;
    Status submitPresent() override;
    Status submitReset(const PresentParameters& params) override;
    Status submitRenderTarget(Surface* colour, Surface* depth) override;
    Status submitCursor(std::uint32_t hotX, std::uint32_t hotY, const ImageLevel& image) override;
    void resourceChanging() override;

private:
    GlDevice(SDL_Window* window, void* context, const PresentParameters& params, const Caps& caps);
    [[nodiscard]] bool makeBackBuffer();
    void freeBackBuffer();
    [[nodiscard]] Program* programFor(const ShaderKey& key);
    // The work itself, as it runs when it is not held.
    Status clearNow(std::uint32_t rectCount, const Rect* rects, std::uint32_t flags, std::uint32_t argb, float z,
                    std::uint32_t stencil);
    Status drawNow(const DrawCall& d);
    void runHeld(const HeldWork& work) override;
    [[nodiscard]] ContentVersions contentVersions(const DrawCall& d) const;
    void applyRasterState();
    // `diffuse`: the draw's one vertex colour when the key says it has one.
    void applyUniforms(const Program& p, const ShaderKey& key, std::uint32_t diffuse);
    void applyTextures(const ShaderKey& key, const DrawCall& d);
    // Whether every pixel of a pre-transformed draw magnifies the stage's texture, whose
    // base level is `topLevel`, so that no mip level beyond it can be sampled.
    [[nodiscard]] bool onlyMagnified(const ShaderKey& key, const DrawCall& d, int stage, std::uint32_t topLevel) const;
    void bindVertices(const DrawCall& d);
    // `touchesDepth`: the work ahead tests or writes depth or stencil.
    void bindFramebufferForDrawing(bool touchesDepth = true);

    SDL_Window* window;
    void* context;
    Api gl;
    GlFormat backFormat;
    GLuint backColour = 0;
    GLuint backDepth = 0;  // renderbuffer, 0 without a depth buffer
    GLenum backDepthAttachment = GL_DEPTH_ATTACHMENT;
    GLuint backFbo = 0;
    GLuint backColourOnlyFbo = 0;  // the back buffer's colour alone, 0 without a depth buffer
    // The back buffer's storage has an alpha its format lacks (kept at one), and whether
    // the current colour target is that storage.
    bool backAlphaIgnored = false;
    bool targetAlphaIgnored = false;
    GLuint targetFbo = 0;
    bool drawingToBack = true;
    GLuint vertexArray = 0;
    GLuint streamVertices = 0;
    GLuint streamIndices = 0;
    std::array<GLuint, kMaxTextureStages> samplers{};
    std::unordered_map<std::string, std::unique_ptr<Program>> programs;
    SDL_Cursor* cursor = nullptr;
    bool shaderFailureLogged = false;
    FrameRepeat repeat;
    std::uint64_t framesRepeated = 0;
};

}  // namespace gfx::gl
