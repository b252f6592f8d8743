#include "platform/gfx/gl/gl_device.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/base/log.h"
#include "platform/gfx/gl/draw_analysis.h"

namespace gfx::gl {

struct Program {
    GLuint id = 0;
    GLint world = -1, worldView = -1, proj = -1, normalMat = -1, viewport = -1, clipPlane = -1, texMat = -1;
    GLint matDiffuse = -1, matAmbient = -1, matSpecular = -1, matEmissive = -1, matPower = -1, ambient = -1;
    GLint lightDiffuse = -1, lightSpecular = -1, lightAmbient = -1, lightPos = -1, lightDir = -1, lightAtt = -1,
          lightSpot = -1;
    GLint tfactor = -1, bumpMat = -1, fog = -1, fogColor = -1, alphaRef = -1, diffuse = -1;
    std::array<GLint, kMaxTextureStages> textures{};
};

namespace {

std::array<float, 4> argbToFloats(std::uint32_t c) {
    return {static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
            static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>((c >> 24) & 0xFF) / 255.0f};
}

GLenum blendFactor(std::uint32_t b) {
    switch (b) {
    case blend::Zero: return GL_ZERO;
    case blend::One: return GL_ONE;
    case blend::SrcColor: return GL_SRC_COLOR;
    case blend::InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case blend::SrcAlpha: return GL_SRC_ALPHA;
    case blend::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case blend::DestAlpha: return GL_DST_ALPHA;
    case blend::InvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case blend::DestColor: return GL_DST_COLOR;
    case blend::InvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case blend::SrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
    }
}

GLenum blendEquation(std::uint32_t op) {
    switch (op) {
    case blendop::Subtract: return GL_FUNC_SUBTRACT;
    case blendop::RevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case blendop::Min: return GL_MIN;
    case blendop::Max: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

GLenum compareFunc(std::uint32_t f) {
    return f >= cmp::Never && f <= cmp::Always ? GL_NEVER + (f - cmp::Never) : GL_ALWAYS;
}

GLenum stencilOp(std::uint32_t op) {
    switch (op) {
    case stencilop::Zero: return GL_ZERO;
    case stencilop::Replace: return GL_REPLACE;
    case stencilop::IncrSat: return GL_INCR;
    case stencilop::DecrSat: return GL_DECR;
    case stencilop::Invert: return GL_INVERT;
    case stencilop::Incr: return GL_INCR_WRAP;
    case stencilop::Decr: return GL_DECR_WRAP;
    default: return GL_KEEP;
    }
}

GLenum addressMode(std::uint32_t a) {
    switch (a) {
    case address::Mirror: return GL_MIRRORED_REPEAT;
    case address::Clamp: return GL_CLAMP_TO_EDGE;
    case address::Border: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
    }
}

GLenum minFilter(std::uint32_t minF, std::uint32_t mipF) {
    const bool linear = minF == filter::Linear || minF == filter::Anisotropic;
    if (mipF == filter::Point) return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    if (mipF == filter::Linear) return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    return linear ? GL_LINEAR : GL_NEAREST;
}

GLenum primitiveMode(PrimitiveType t) {
    switch (t) {
    case PrimitiveType::PointList: return GL_POINTS;
    case PrimitiveType::LineList: return GL_LINES;
    case PrimitiveType::LineStrip: return GL_LINE_STRIP;
    case PrimitiveType::TriangleStrip: return GL_TRIANGLE_STRIP;
    case PrimitiveType::TriangleFan: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
    }
}

GLuint compileShader(const Api& gl, GLenum type, const std::string& source) {
    const GLuint shader = gl.CreateShader(type);
    const char* text = source.c_str();
    gl.ShaderSource(shader, 1, &text, nullptr);
    gl.CompileShader(shader);
    GLint ok = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        char info[1024] = {};
        gl.GetShaderInfoLog(shader, sizeof info, nullptr, info);
        qxlog::write(qxlog::Level::Error, "gfx", "generated shader does not compile: %s", info);
        gl.DeleteShader(shader);
        return 0;
    }
    return shader;
}

// The back buffer's or a render target's view that a surface of the device stands for.
class GlBufferSurface final : public DeviceBufferSurface {
public:
    GlBufferSurface(GlDevice& d, bool isDepth, Format f, std::uint32_t w, std::uint32_t h)
        : device(d), depth(isDepth), fmt(f), pixels(makeImageLevel(isDepth ? Format::Unknown : f, w, h)) {}
    [[nodiscard]] SurfaceDesc desc() const override {
        SurfaceDesc d;
        d.format = fmt;
        d.usage = depth ? usage::DepthStencil : usage::RenderTarget;
        d.pool = Pool::Default;
        d.width = pixels.width;
        d.height = pixels.height;
        d.size = static_cast<std::uint32_t>(pixels.bytes.size());
        return d;
    }
    [[nodiscard]] Status lockRect(LockedRect& out, const Rect* rect, std::uint32_t) override {
        if (depth || pixels.locked) return D3DERR_INVALIDCALL;
        const Status s = device.readBackBuffer(pixels);
        return failed(s) ? s : lockImageLevel(pixels, fmt, rect, out);
    }
    Status unlockRect() override {
        const Status s = unlockImageLevel(pixels);
        if (s == S_OK) device.writeBackBuffer(pixels);
        return s;
    }

private:
    GlDevice& device;
    bool depth;
    Format fmt;
    ImageLevel pixels;
};

}  // namespace

// ---- creation ------------------------------------------------------------------------

GlDevice::GlDevice(SDL_Window* w, void* ctx, const PresentParameters& p, const Caps& caps)
    : StateDevice(p, caps), window(w), context(ctx), repeat(p.swapEffect == SwapEffect::Discard) {}

std::unique_ptr<GlDevice> GlDevice::create(SDL_Window* window, void* context, const PresentParameters& params,
                                           std::uint32_t adapter) {
    Api api;
    if (!loadApi(api)) {
        SDL_GL_DeleteContext(context);
        return nullptr;
    }
    Caps caps = standardCaps();
    caps.adapterOrdinal = adapter;
    GLint maxSize = 0;
    api.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    caps.maxTextureWidth = caps.maxTextureHeight = static_cast<std::uint32_t>(std::max(maxSize, 64));
    auto device = std::unique_ptr<GlDevice>(new GlDevice(window, context, params, caps));
    device->gl = api;
    if (!backBufferFormat(params.backBufferFormat, device->backFormat, device->backAlphaIgnored) ||
        !device->makeBackBuffer()) {
        qxlog::write(qxlog::Level::Error, "gfx", "cannot make a back buffer of format %u",
                     static_cast<unsigned>(params.backBufferFormat));
        return nullptr;
    }
    device->targetAlphaIgnored = device->backAlphaIgnored;
    auto& gl = device->gl;
    gl.GenFramebuffers(1, &device->targetFbo);
    gl.GenVertexArrays(1, &device->vertexArray);
    gl.GenBuffers(1, &device->streamVertices);
    gl.GenBuffers(1, &device->streamIndices);
    gl.GenSamplers(kMaxTextureStages, device->samplers.data());
    gl.BindVertexArray(device->vertexArray);
    gl.ProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    gl.FrontFace(GL_CCW);
    device->bindFramebufferForDrawing();
    return device;
}

GlDevice::~GlDevice() {
    detachAll();
    programs.clear();
    if (cursor != nullptr) SDL_FreeCursor(cursor);
    SDL_GL_DeleteContext(context);
}

bool GlDevice::makeBackBuffer() {
    gl.GenTextures(1, &backColour);
    gl.BindTexture(GL_TEXTURE_2D, backColour);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gl.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(backFormat.internalFormat),
                  static_cast<GLsizei>(params.backBufferWidth), static_cast<GLsizei>(params.backBufferHeight), 0,
                  backFormat.format, backFormat.type, nullptr);
    gl.GenFramebuffers(1, &backFbo);
    gl.BindFramebuffer(GL_FRAMEBUFFER, backFbo);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backColour, 0);
    GLenum depthFormat = 0;
    if (params.enableAutoDepthStencil && glDepthFormat(params.autoDepthStencilFormat, depthFormat)) {
        backDepthAttachment =
            params.autoDepthStencilFormat == Format::D24S8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
        gl.GenRenderbuffers(1, &backDepth);
        gl.BindRenderbuffer(GL_RENDERBUFFER, backDepth);
        gl.RenderbufferStorage(GL_RENDERBUFFER, depthFormat, static_cast<GLsizei>(params.backBufferWidth),
                               static_cast<GLsizei>(params.backBufferHeight));
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, backDepthAttachment, GL_RENDERBUFFER, backDepth);
    }
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    if (backDepth != 0) {
        gl.GenFramebuffers(1, &backColourOnlyFbo);
        gl.BindFramebuffer(GL_FRAMEBUFFER, backColourOnlyFbo);
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backColour, 0);
        if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
        gl.BindFramebuffer(GL_FRAMEBUFFER, backFbo);
    }
    // A stored alpha that the format does not have starts at one, as every clear leaves it.
    if (backAlphaIgnored) {
        gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT);
    }
    return true;
}

void GlDevice::freeBackBuffer() {
    gl.DeleteFramebuffers(1, &backFbo);
    if (backColourOnlyFbo != 0) gl.DeleteFramebuffers(1, &backColourOnlyFbo);
    gl.DeleteTextures(1, &backColour);
    if (backDepth != 0) gl.DeleteRenderbuffers(1, &backDepth);
    backFbo = backColourOnlyFbo = backColour = backDepth = 0;
}

// ---- resources -----------------------------------------------------------------------------

Status GlDevice::createTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usageBits,
                               Format format, Pool pool, std::unique_ptr<Texture>& out) {
    GlFormat glf;
    Status s = checkTextureArgs(width, height, format, capabilities);
    if (failed(s)) return s;
    if (!glFormat(format, gl.hasS3tc, glf) || ((usageBits & usage::RenderTarget) != 0 && !renderable(format))) {
        return D3DERR_NOTAVAILABLE;
    }
    out = std::make_unique<GlTexture>(this, gl, width, height, levels, usageBits, format, pool, glf);
    return S_OK;
}

Status GlDevice::createCubeTexture(std::uint32_t edge, std::uint32_t levels, std::uint32_t usageBits, Format format,
                                   Pool pool, std::unique_ptr<CubeTexture>& out) {
    GlFormat glf;
    Status s = checkTextureArgs(edge, edge, format, capabilities);
    if (failed(s)) return s;
    if (!glFormat(format, gl.hasS3tc, glf) || ((usageBits & usage::RenderTarget) != 0 && !renderable(format))) {
        return D3DERR_NOTAVAILABLE;
    }
    out = std::make_unique<GlCubeTexture>(this, gl, edge, levels, usageBits, format, pool, glf);
    return S_OK;
}

Status GlDevice::createVertexBuffer(std::uint32_t lengthBytes, std::uint32_t, std::uint32_t fvfFormat, Pool,
                                    std::unique_ptr<VertexBuffer>& out) {
    if (lengthBytes == 0 || lengthBytes > (256u << 20)) return D3DERR_INVALIDCALL;
    out = std::make_unique<GlVertexBuffer>(this, gl, lengthBytes, fvfFormat);
    return S_OK;
}

Status GlDevice::createIndexBuffer(std::uint32_t lengthBytes, std::uint32_t, IndexFormat format, Pool,
                                   std::unique_ptr<IndexBuffer>& out) {
    if (lengthBytes == 0 || lengthBytes > (256u << 20) ||
        (format != IndexFormat::Index16 && format != IndexFormat::Index32)) {
        return D3DERR_INVALIDCALL;
    }
    out = std::make_unique<GlIndexBuffer>(this, gl, lengthBytes, format);
    return S_OK;
}

Status GlDevice::createImageSurface(std::uint32_t width, std::uint32_t height, Format format,
                                    std::unique_ptr<Surface>& out) {
    const Status s = checkTextureArgs(width, height, format, capabilities);
    if (failed(s)) return s;
    out = std::make_unique<MemorySurface>(this, width, height, format, 0);
    return S_OK;
}

Status GlDevice::createRenderTarget(std::uint32_t width, std::uint32_t height, Format format, bool,
                                    std::unique_ptr<Surface>& out) {
    const Status s = checkTextureArgs(width, height, format, capabilities);
    if (failed(s)) return s;
    if (!renderable(format)) return D3DERR_NOTAVAILABLE;
    auto surface = std::make_unique<GlSurface>(this, gl, width, height, format, usage::RenderTarget);
    if (!surface->valid()) return D3DERR_NOTAVAILABLE;
    out = std::move(surface);
    return S_OK;
}

Status GlDevice::createDepthStencilSurface(std::uint32_t width, std::uint32_t height, Format format,
                                           std::unique_ptr<Surface>& out) {
    if (width == 0 || height == 0 || width > capabilities.maxTextureWidth || height > capabilities.maxTextureHeight) {
        return D3DERR_INVALIDCALL;
    }
    auto surface = std::make_unique<GlSurface>(this, gl, width, height, format, usage::DepthStencil);
    if (!surface->valid()) return D3DERR_NOTAVAILABLE;
    out = std::move(surface);
    return S_OK;
}

Status GlDevice::backBuffer(std::unique_ptr<Surface>& out) {
    out = std::make_unique<GlBufferSurface>(*this, false, params.backBufferFormat, params.backBufferWidth,
                                            params.backBufferHeight);
    return S_OK;
}

Status GlDevice::depthStencilSurface(std::unique_ptr<Surface>& out) {
    if (backDepth == 0) return D3DERR_NOTAVAILABLE;
    out = std::make_unique<GlBufferSurface>(*this, true, params.autoDepthStencilFormat, params.backBufferWidth,
                                            params.backBufferHeight);
    return S_OK;
}

Status GlDevice::readBackBuffer(ImageLevel& into) {
    repeat.release(*this);
    if (into.width != params.backBufferWidth || into.height != params.backBufferHeight) {
        into = makeImageLevel(params.backBufferFormat, params.backBufferWidth, params.backBufferHeight);
    }
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, backFbo);
    gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, static_cast<GLsizei>(into.width), static_cast<GLsizei>(into.height), backFormat.format,
                  backFormat.type, into.bytes.data());
    return S_OK;
}

void GlDevice::writeBackBuffer(const ImageLevel& from) {
    repeat.drawWhole(*this);
    gl.BindTexture(GL_TEXTURE_2D, backColour);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const std::uint8_t* bytes = from.bytes.data();
    std::vector<std::uint8_t> opaque;
    if (backAlphaIgnored) {
        // The caller's padding bytes are anything; the stored alpha stays one.
        opaque = from.bytes;
        for (std::size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 0xFF;
        bytes = opaque.data();
    }
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(from.width), static_cast<GLsizei>(from.height),
                     backFormat.format, backFormat.type, bytes);
}

// ---- targets, clears, present ------------------------------------------------------------------

void GlDevice::bindFramebufferForDrawing(bool touchesDepth) {
    if (!drawingToBack) {
        gl.BindFramebuffer(GL_FRAMEBUFFER, targetFbo);
        return;
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, touchesDepth || backColourOnlyFbo == 0 ? backFbo : backColourOnlyFbo);
}

Status GlDevice::submitRenderTarget(Surface* colour, Surface* depth) {
    const bool backAgain = colour == nullptr && (st.depthIsAuto || backDepth == 0) && depth == nullptr;
    // Held work draws into the back buffer, and must before the binding moves away from it.
    if (!backAgain) repeat.drawWhole(*this);
    if (backAgain) {
        drawingToBack = true;
        targetAlphaIgnored = backAlphaIgnored;
        bindFramebufferForDrawing();
        return S_OK;
    }
    drawingToBack = false;
    targetAlphaIgnored = false;
    gl.BindFramebuffer(GL_FRAMEBUFFER, targetFbo);
    // Colour: a texture level, a cube face level, a surface of its own, or the back buffer.
    GLenum target = GL_TEXTURE_2D;
    GLuint name = backColour;
    GLint level = 0;
    if (auto* ls = dynamic_cast<LevelSurface*>(colour)) {
        level = static_cast<GLint>(ls->level());
        if (auto* t = dynamic_cast<GlTexture*>(&ls->source())) {
            name = t->name();
        } else if (auto* c = dynamic_cast<GlCubeTexture*>(&ls->source())) {
            name = c->name();
            target = GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(ls->face());
        } else {
            return D3DERR_INVALIDCALL;
        }
    } else if (auto* gs = dynamic_cast<GlSurface*>(colour)) {
        name = gs->glName();
    } else {
        targetAlphaIgnored = backAlphaIgnored;
    }
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, name, level);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    GLuint depthName = 0;
    GLenum attachment = GL_DEPTH_ATTACHMENT;
    if (auto* ds = dynamic_cast<GlSurface*>(depth)) {
        depthName = ds->glName();
        attachment = ds->desc().format == Format::D24S8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
    } else if (st.depthIsAuto) {
        depthName = backDepth;
        attachment = backDepthAttachment;
    }
    if (depthName != 0) {
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, depthName);
    }
    return gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE ? S_OK : D3DERR_INVALIDCALL;
}

Status GlDevice::submitClear(std::uint32_t rectCount, const Rect* rects, std::uint32_t flags, std::uint32_t argb,
                             float z, std::uint32_t stencil) {
    if (!drawingToBack) {
        repeat.drawWhole(*this);
        return clearNow(rectCount, rects, flags, argb, z, stencil);
    }
    ClearWork work;
    work.rects.assign(rects, rects + rectCount);
    work.flags = flags;
    work.argb = argb;
    work.z = z;
    work.stencil = stencil;
    const Viewport& vp = st.viewport;
    const bool whole = rectCount == 0 && vp.x == 0 && vp.y == 0 && vp.width >= params.backBufferWidth &&
                       vp.height >= params.backBufferHeight;
    if (repeat.clear(st, work, whole, *this)) return S_OK;
    return clearNow(rectCount, rects, flags, argb, z, stencil);
}

Status GlDevice::clearNow(std::uint32_t rectCount, const Rect* rects, std::uint32_t flags, std::uint32_t argb, float z,
                          std::uint32_t stencil) {
    bindFramebufferForDrawing((flags & (clearflag::ZBuffer | clearflag::Stencil)) != 0);
    const auto c = argbToFloats(argb);
    gl.ClearColor(c[0], c[1], c[2], targetAlphaIgnored ? 1.0f : c[3]);
    gl.ClearDepth(z);
    gl.ClearStencil(static_cast<GLint>(stencil & 0xFF));
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.DepthMask(GL_TRUE);
    gl.StencilMask(0xFF);
    GLbitfield bits = 0;
    if ((flags & clearflag::Target) != 0) bits |= GL_COLOR_BUFFER_BIT;
    if ((flags & clearflag::ZBuffer) != 0) bits |= GL_DEPTH_BUFFER_BIT;
    if ((flags & clearflag::Stencil) != 0) bits |= GL_STENCIL_BUFFER_BIT;
    const Viewport& vp = st.viewport;
    const Rect view{static_cast<std::int32_t>(vp.x), static_cast<std::int32_t>(vp.y),
                    static_cast<std::int32_t>(vp.x + vp.width), static_cast<std::int32_t>(vp.y + vp.height)};
    gl.Enable(GL_SCISSOR_TEST);
    const std::uint32_t count = rectCount == 0 ? 1 : rectCount;
    for (std::uint32_t i = 0; i < count; ++i) {
        const Rect r = rectCount == 0 ? view : rects[i];
        const std::int32_t left = std::max(r.left, view.left);
        const std::int32_t top = std::max(r.top, view.top);
        const std::int32_t right = std::min(r.right, view.right);
        const std::int32_t bottom = std::min(r.bottom, view.bottom);
        if (left >= right || top >= bottom) continue;
        // Rows are stored top first, so a screen row is the GL row of the same number.
        gl.Scissor(left, top, right - left, bottom - top);
        gl.Clear(bits);
    }
    gl.Disable(GL_SCISSOR_TEST);
    return S_OK;
}

Status GlDevice::submitPresent() {
    // A frame that repeats the last exactly is already in the back buffer.
    if (repeat.endFrame(*this)) ++framesRepeated;
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, backFbo);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    const auto bw = static_cast<GLint>(params.backBufferWidth);
    const auto bh = static_cast<GLint>(params.backBufferHeight);
    // The back buffer's first row is the top of the picture: turn it over into the window.
    gl.BlitFramebuffer(0, 0, bw, bh, 0, h, w, 0, GL_COLOR_BUFFER_BIT, (w == bw && h == bh) ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(window);
    bindFramebufferForDrawing();
    return S_OK;
}

Status GlDevice::submitReset(const PresentParameters& p) {
    repeat = FrameRepeat(p.swapEffect == SwapEffect::Discard);
    GlFormat f;
    bool alphaIgnored = false;
    if (!backBufferFormat(p.backBufferFormat, f, alphaIgnored)) return D3DERR_INVALIDCALL;
    freeBackBuffer();
    const PresentParameters old = params;
    const GlFormat oldFormat = backFormat;
    const bool oldAlphaIgnored = backAlphaIgnored;
    params = p;
    backFormat = f;
    backAlphaIgnored = alphaIgnored;
    if (!makeBackBuffer()) {
        params = old;
        backFormat = oldFormat;
        backAlphaIgnored = oldAlphaIgnored;
        return D3DERR_NOTAVAILABLE;
    }
    drawingToBack = true;
    targetAlphaIgnored = backAlphaIgnored;
    SDL_GL_SetSwapInterval(p.fullScreenPresentationInterval == presentinterval::Immediate ? 0 : 1);
    bindFramebufferForDrawing();
    return S_OK;
}

Status GlDevice::submitCursor(std::uint32_t hotX, std::uint32_t hotY, const ImageLevel& image) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(image.bytes.data()), static_cast<int>(image.width), static_cast<int>(image.height),
        32, image.pitch, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) return E_FAIL;
    SDL_Cursor* made = SDL_CreateColorCursor(surface, static_cast<int>(hotX), static_cast<int>(hotY));
    SDL_FreeSurface(surface);
    if (made == nullptr) return E_FAIL;
    SDL_SetCursor(made);
    if (cursor != nullptr) SDL_FreeCursor(cursor);
    cursor = made;
    return S_OK;
}

bool GlDevice::showCursor(bool show) {
    const bool before = StateDevice::showCursor(show);
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    return before;
}

// ---- draws -------------------------------------------------------------------------------------

Program* GlDevice::programFor(const ShaderKey& key) {
    const std::string k = key.bytes();
    if (auto it = programs.find(k); it != programs.end()) {
        return it->second.get();
    }
    const GLuint vs = compileShader(gl, GL_VERTEX_SHADER, vertexShaderSource(key));
    const GLuint fs = compileShader(gl, GL_FRAGMENT_SHADER, fragmentShaderSource(key));
    if (vs == 0 || fs == 0) {
        if (vs != 0) gl.DeleteShader(vs);
        if (fs != 0) gl.DeleteShader(fs);
        return nullptr;
    }
    auto p = std::make_unique<Program>();
    p->id = gl.CreateProgram();
    gl.AttachShader(p->id, vs);
    gl.AttachShader(p->id, fs);
    gl.BindFragDataLocation(p->id, 0, "fragColor");
    gl.LinkProgram(p->id);
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint ok = 0;
    gl.GetProgramiv(p->id, GL_LINK_STATUS, &ok);
    if (ok == 0) {
        char info[1024] = {};
        gl.GetProgramInfoLog(p->id, sizeof info, nullptr, info);
        qxlog::write(qxlog::Level::Error, "gfx", "generated program does not link: %s", info);
        gl.DeleteProgram(p->id);
        return nullptr;
    }
    auto u = [&](const char* name) { return gl.GetUniformLocation(p->id, name); };
    p->world = u("uWorld");
    p->worldView = u("uWorldView");
    p->proj = u("uProj");
    p->normalMat = u("uNormalMat");
    p->viewport = u("uViewport");
    p->clipPlane = u("uClipPlane");
    p->texMat = u("uTexMat");
    p->matDiffuse = u("uMatDiffuse");
    p->matAmbient = u("uMatAmbient");
    p->matSpecular = u("uMatSpecular");
    p->matEmissive = u("uMatEmissive");
    p->matPower = u("uMatPower");
    p->ambient = u("uAmbient");
    p->lightDiffuse = u("uLightDiffuse");
    p->lightSpecular = u("uLightSpecular");
    p->lightAmbient = u("uLightAmbient");
    p->lightPos = u("uLightPos");
    p->lightDir = u("uLightDir");
    p->lightAtt = u("uLightAtt");
    p->lightSpot = u("uLightSpot");
    p->tfactor = u("uTFactor");
    p->bumpMat = u("uBumpMat");
    p->fog = u("uFog");
    p->fogColor = u("uFogColor");
    p->alphaRef = u("uAlphaRef");
    p->diffuse = u("uDiffuse");
    for (int i = 0; i < kMaxTextureStages; ++i) {
        p->textures[static_cast<std::size_t>(i)] = u(("uTex" + std::to_string(i)).c_str());
    }
    Program* raw = p.get();
    programs.emplace(k, std::move(p));
    return raw;
}

void GlDevice::applyRasterState() {
    // Without a depth or stencil test a draw neither reads nor writes the depth buffer;
    // leaving it unbound lets Mesa's software rasteriser take its fast path for
    // screen-aligned quads, which it never takes with a depth buffer bound.
    bindFramebufferForDrawing(st.rs(RenderState::ZEnable) != 0 || st.rs(RenderState::StencilEnable) != 0);
    const Viewport& vp = st.viewport;
    gl.Viewport(static_cast<GLint>(vp.x), static_cast<GLint>(vp.y), static_cast<GLsizei>(vp.width),
                static_cast<GLsizei>(vp.height));
    gl.DepthRange(vp.minZ, vp.maxZ);

    const bool depthTest = st.rs(RenderState::ZEnable) != 0 && hasDepth();
    if (depthTest) {
        gl.Enable(GL_DEPTH_TEST);
        gl.DepthFunc(compareFunc(st.rs(RenderState::ZFunc)));
    } else {
        gl.Disable(GL_DEPTH_TEST);
    }
    gl.DepthMask(st.rs(RenderState::ZWriteEnable) != 0 ? GL_TRUE : GL_FALSE);

    if (st.rs(RenderState::AlphaBlendEnable) != 0) {
        gl.Enable(GL_BLEND);
        gl.BlendFunc(blendFactor(st.rs(RenderState::SrcBlend)), blendFactor(st.rs(RenderState::DestBlend)));
        gl.BlendEquation(blendEquation(st.rs(RenderState::BlendOp)));
    } else {
        gl.Disable(GL_BLEND);
    }
    const std::uint32_t mask = st.rs(RenderState::ColorWriteEnable);
    gl.ColorMask((mask & colorwrite::Red) != 0, (mask & colorwrite::Green) != 0, (mask & colorwrite::Blue) != 0,
                 (mask & colorwrite::Alpha) != 0 && !targetAlphaIgnored);

    // A triangle turning counter-clockwise on the y-down screen turns clockwise in GL's
    // window coordinates, which are the screen's rows unchanged.
    switch (st.rs(RenderState::CullMode)) {
    case cull::Ccw: gl.Enable(GL_CULL_FACE); gl.CullFace(GL_BACK); break;
    case cull::Cw: gl.Enable(GL_CULL_FACE); gl.CullFace(GL_FRONT); break;
    default: gl.Disable(GL_CULL_FACE); break;
    }
    const std::uint32_t fillMode = st.rs(RenderState::FillMode);
    gl.PolygonMode(GL_FRONT_AND_BACK, fillMode == fill::Point ? GL_POINT : fillMode == fill::Wireframe ? GL_LINE : GL_FILL);

    const std::uint32_t bias = std::min<std::uint32_t>(st.rs(RenderState::ZBias), 16);
    if (bias != 0) {
        gl.Enable(GL_POLYGON_OFFSET_FILL);
        gl.PolygonOffset(-static_cast<float>(bias), -static_cast<float>(bias));
    } else {
        gl.Disable(GL_POLYGON_OFFSET_FILL);
    }

    if (st.rs(RenderState::StencilEnable) != 0) {
        gl.Enable(GL_STENCIL_TEST);
        gl.StencilFunc(compareFunc(st.rs(RenderState::StencilFunc)), static_cast<GLint>(st.rs(RenderState::StencilRef)),
                       st.rs(RenderState::StencilMask));
        gl.StencilOp(stencilOp(st.rs(RenderState::StencilFail)), stencilOp(st.rs(RenderState::StencilZFail)),
                     stencilOp(st.rs(RenderState::StencilPass)));
        gl.StencilMask(st.rs(RenderState::StencilWriteMask));
    } else {
        gl.Disable(GL_STENCIL_TEST);
    }
    if ((st.rs(RenderState::ClipPlaneEnable) & 1u) != 0) {
        gl.Enable(GL_CLIP_DISTANCE0);
    } else {
        gl.Disable(GL_CLIP_DISTANCE0);
    }
}

void GlDevice::applyUniforms(const Program& p, const ShaderKey& key, std::uint32_t diffuse) {
    gl.UseProgram(p.id);
    const d3dx::Matrix& world = st.transform(TransformState::World);
    const d3dx::Matrix& view = st.transform(TransformState::View);
    const d3dx::Matrix worldView = world * view;
    // Matrices go up as stored: GL reads each stored row as a column, so M * v in the
    // shader is the row vector v times the stored matrix.
    gl.UniformMatrix4fv(p.world, 1, GL_FALSE, &world.m[0][0]);
    gl.UniformMatrix4fv(p.worldView, 1, GL_FALSE, &worldView.m[0][0]);
    gl.UniformMatrix4fv(p.proj, 1, GL_FALSE, &st.transform(TransformState::Projection).m[0][0]);
    const auto inverse = d3dx::matrixInverse(worldView);
    const d3dx::Matrix normalMat = inverse ? d3dx::matrixTranspose(*inverse) : worldView;
    gl.UniformMatrix4fv(p.normalMat, 1, GL_FALSE, &normalMat.m[0][0]);
    std::array<float, 16 * kMaxTextureStages> texMats{};
    for (int i = 0; i < kMaxTextureStages; ++i) {
        std::copy(&st.transform(textureTransform(i)).m[0][0], &st.transform(textureTransform(i)).m[0][0] + 16,
                  texMats.begin() + 16 * i);
    }
    gl.UniformMatrix4fv(p.texMat, kMaxTextureStages, GL_FALSE, texMats.data());
    const Viewport& vp = st.viewport;
    const float viewport[4] = {static_cast<float>(vp.x), static_cast<float>(vp.y), static_cast<float>(vp.width),
                               static_cast<float>(vp.height)};
    gl.Uniform4fv(p.viewport, 1, viewport);
    const d3dx::Plane& plane = st.clipPlanes[0];
    const float clip[4] = {plane.a, plane.b, plane.c, plane.d};
    gl.Uniform4fv(p.clipPlane, 1, clip);

    const Material& m = st.material;
    gl.Uniform4fv(p.matDiffuse, 1, &m.diffuse.r);
    gl.Uniform4fv(p.matAmbient, 1, &m.ambient.r);
    gl.Uniform4fv(p.matSpecular, 1, &m.specular.r);
    gl.Uniform4fv(p.matEmissive, 1, &m.emissive.r);
    gl.Uniform1f(p.matPower, m.power);
    gl.Uniform4fv(p.ambient, 1, argbToFloats(st.rs(RenderState::Ambient)).data());

    if (key.lighting) {
        std::array<const Light*, kMaxActiveLights> lights{};
        const int count = activeLights(st, lights);
        std::array<float, 4 * kMaxActiveLights> diffuse{}, specular{}, ambient{}, pos{}, dir{}, att{}, spot{};
        for (int i = 0; i < count; ++i) {
            const Light& l = *lights[static_cast<std::size_t>(i)];
            const std::size_t o = 4 * static_cast<std::size_t>(i);
            std::copy(&l.diffuse.r, &l.diffuse.r + 4, diffuse.begin() + static_cast<std::ptrdiff_t>(o));
            std::copy(&l.specular.r, &l.specular.r + 4, specular.begin() + static_cast<std::ptrdiff_t>(o));
            std::copy(&l.ambient.r, &l.ambient.r + 4, ambient.begin() + static_cast<std::ptrdiff_t>(o));
            const d3dx::Vector3 p3 = d3dx::vec3TransformCoord(l.position, view);
            const d3dx::Vector3 d3 = d3dx::vec3Normalize(d3dx::vec3TransformNormal(l.direction, view));
            pos[o] = p3.x, pos[o + 1] = p3.y, pos[o + 2] = p3.z, pos[o + 3] = 1.0f;
            dir[o] = d3.x, dir[o + 1] = d3.y, dir[o + 2] = d3.z;
            att[o] = l.attenuation0, att[o + 1] = l.attenuation1, att[o + 2] = l.attenuation2, att[o + 3] = l.range;
            spot[o] = std::cos(l.theta * 0.5f), spot[o + 1] = std::cos(l.phi * 0.5f), spot[o + 2] = l.falloff;
        }
        gl.Uniform4fv(p.lightDiffuse, kMaxActiveLights, diffuse.data());
        gl.Uniform4fv(p.lightSpecular, kMaxActiveLights, specular.data());
        gl.Uniform4fv(p.lightAmbient, kMaxActiveLights, ambient.data());
        gl.Uniform4fv(p.lightPos, kMaxActiveLights, pos.data());
        gl.Uniform4fv(p.lightDir, kMaxActiveLights, dir.data());
        gl.Uniform4fv(p.lightAtt, kMaxActiveLights, att.data());
        gl.Uniform4fv(p.lightSpot, kMaxActiveLights, spot.data());
    }

    gl.Uniform4fv(p.tfactor, 1, argbToFloats(st.rs(RenderState::TextureFactor)).data());
    std::array<float, 4 * kMaxTextureStages> bump{};
    for (int i = 0; i < kMaxTextureStages; ++i) {
        bump[4 * static_cast<std::size_t>(i)] = bitsFloat(st.ts(i, StageState::BumpEnvMat00));
        bump[4 * static_cast<std::size_t>(i) + 1] = bitsFloat(st.ts(i, StageState::BumpEnvMat01));
        bump[4 * static_cast<std::size_t>(i) + 2] = bitsFloat(st.ts(i, StageState::BumpEnvMat10));
        bump[4 * static_cast<std::size_t>(i) + 3] = bitsFloat(st.ts(i, StageState::BumpEnvMat11));
    }
    gl.Uniform4fv(p.bumpMat, kMaxTextureStages, bump.data());
    const float fogValues[4] = {bitsFloat(st.rs(RenderState::FogStart)), bitsFloat(st.rs(RenderState::FogEnd)),
                                bitsFloat(st.rs(RenderState::FogDensity)), 0.0f};
    gl.Uniform4fv(p.fog, 1, fogValues);
    gl.Uniform4fv(p.fogColor, 1, argbToFloats(st.rs(RenderState::FogColor)).data());
    gl.Uniform1f(p.alphaRef, static_cast<float>(st.rs(RenderState::AlphaRef) & 0xFF));
    for (int i = 0; i < kMaxTextureStages; ++i) {
        gl.Uniform1i(p.textures[static_cast<std::size_t>(i)], i);
    }
    if (key.constantDiffuse) gl.Uniform4fv(p.diffuse, 1, argbToFloats(diffuse).data());
}

void GlDevice::applyTextures(const ShaderKey& key, const DrawCall& d) {
    for (int i = 0; i < key.stageCount; ++i) {
        const StageKey& sk = key.stages[static_cast<std::size_t>(i)];
        if (sk.texture == TextureKind::None) continue;
        BaseTexture* t = st.textures[static_cast<std::size_t>(i)].object;
        const GLenum target = sk.texture == TextureKind::Cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        const GLuint name = sk.texture == TextureKind::Cube ? static_cast<GlCubeTexture*>(t)->name()
                                                            : static_cast<GlTexture*>(t)->name();
        gl.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        gl.BindTexture(target, name);
        // The stage's highest mip level to use becomes the texture's base level.
        const std::uint32_t top = std::min(st.ts(i, StageState::MaxMipLevel), t->levelCount() - 1);
        gl.TexParameteri(target, GL_TEXTURE_BASE_LEVEL, static_cast<GLint>(top));
        const GLuint s = samplers[static_cast<std::size_t>(i)];
        gl.BindSampler(static_cast<GLuint>(i), s);
        std::uint32_t mip = t->levelCount() > 1 ? st.ts(i, StageState::MipFilter) : filter::None;
        if (mip != filter::None && onlyMagnified(key, d, i, top)) mip = filter::None;
        gl.SamplerParameteri(s, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter(st.ts(i, StageState::MinFilter), mip)));
        gl.SamplerParameteri(s, GL_TEXTURE_MAG_FILTER,
                             st.ts(i, StageState::MagFilter) == filter::Point ? GL_NEAREST : GL_LINEAR);
        gl.SamplerParameteri(s, GL_TEXTURE_WRAP_S, static_cast<GLint>(addressMode(st.ts(i, StageState::AddressU))));
        gl.SamplerParameteri(s, GL_TEXTURE_WRAP_T, static_cast<GLint>(addressMode(st.ts(i, StageState::AddressV))));
        gl.SamplerParameteri(s, GL_TEXTURE_WRAP_R, static_cast<GLint>(addressMode(st.ts(i, StageState::AddressW))));
        gl.SamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, argbToFloats(st.ts(i, StageState::BorderColor)).data());
        gl.SamplerParameterf(s, GL_TEXTURE_LOD_BIAS, bitsFloat(st.ts(i, StageState::MipMapLodBias)));
    }
    gl.ActiveTexture(GL_TEXTURE0);
}

bool GlDevice::onlyMagnified(const ShaderKey& key, const DrawCall& d, int stage, std::uint32_t topLevel) const {
    const StageKey& sk = key.stages[static_cast<std::size_t>(stage)];
    const bool bumped = stage > 0 && (key.stages[static_cast<std::size_t>(stage) - 1].colorOp == top::BumpEnvMap ||
                                      key.stages[static_cast<std::size_t>(stage) - 1].colorOp == top::BumpEnvMapLuminance);
    // The vertices' own coordinates, unmoved: anything else is not known from them. With
    // one filter for both, where GL puts the switch between them does not matter either.
    const std::uint32_t minF = st.ts(stage, StageState::MinFilter);
    const bool sameFilters = (minF == filter::Linear || minF == filter::Anisotropic) ==
                             (st.ts(stage, StageState::MagFilter) != filter::Point);
    if (sk.texture != TextureKind::Flat || (sk.texCoordIndex & tci::ModeMask) != tci::PassThru ||
        (sk.transformFlags & 0xFFu) != ttff::Disable || bumped || !sameFilters ||
        bitsFloat(st.ts(stage, StageState::MipMapLodBias)) > 0.0f) {
        return false;
    }
    SurfaceDesc base;
    if (failed(static_cast<Texture*>(st.textures[static_cast<std::size_t>(stage)].object)->levelDesc(topLevel, base))) {
        return false;
    }
    const auto scale = largestTexelsPerPixel(d, static_cast<int>(sk.texCoordIndex), base.width, base.height);
    // At a scale of at most one GL magnifies from the base level whichever mip filter is
    // set. Its scale may be an estimate up to a factor of the square root of two above
    // the true one: below a level-of-detail of one half the nearest mip level is still
    // the base level, and a linear mip filter gets the margin whole.
    const float limit = st.ts(stage, StageState::MipFilter) == filter::Point ? 1.0f : 0.70710678f;
    return scale && *scale <= limit;
}

void GlDevice::bindVertices(const DrawCall& d) {
    GLuint buffer = streamVertices;
    std::uintptr_t base = d.vertexOffsetBytes;
    if (auto* vb = dynamic_cast<GlVertexBuffer*>(d.vertexBuffer)) {
        buffer = vb->name();
    } else {
        base = 0;
        gl.BindBuffer(GL_ARRAY_BUFFER, streamVertices);
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.vertexCount) * d.stride, d.vertices, GL_STREAM_DRAW);
    }
    gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
    const auto stride = static_cast<GLsizei>(d.stride);
    auto at = [&](std::uintptr_t offset) { return reinterpret_cast<const void*>(base + offset); };
    std::uintptr_t offset = 0;
    const bool rhw = (d.fvf & fvf::PositionMask) == fvf::XyzRhw;
    gl.EnableVertexAttribArray(kAttribPosition);
    gl.VertexAttribPointer(kAttribPosition, rhw ? 4 : 3, GL_FLOAT, GL_FALSE, stride, at(0));
    offset += rhw ? 16 : 12;
    auto attribute = [&](bool present, GLuint index, GLint size, GLenum type, GLboolean normalised, std::uintptr_t bytes) {
        if (present) {
            gl.EnableVertexAttribArray(index);
            gl.VertexAttribPointer(index, size, type, normalised, stride, at(offset));
            offset += bytes;
        } else {
            gl.DisableVertexAttribArray(index);
        }
    };
    attribute((d.fvf & fvf::Normal) != 0, kAttribNormal, 3, GL_FLOAT, GL_FALSE, 12);
    if ((d.fvf & fvf::PSize) != 0) offset += 4;
    // ARGB words are B, G, R, A in memory: GL reads them with the BGRA size.
    attribute((d.fvf & fvf::Diffuse) != 0, kAttribDiffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4);
    attribute((d.fvf & fvf::Specular) != 0, kAttribSpecular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4);
    for (int i = 0; i < kMaxTextureStages; ++i) {
        attribute(i < fvfTexCount(d.fvf), static_cast<GLuint>(kAttribTex0 + i), 2, GL_FLOAT, GL_FALSE, 8);
    }
}

ContentVersions GlDevice::contentVersions(const DrawCall& d) const {
    ContentVersions v;
    for (int i = 0; i < kMaxTextureStages; ++i) {
        BaseTexture* t = st.textures[static_cast<std::size_t>(i)].object;
        if (auto* flat = dynamic_cast<GlTexture*>(t)) v.textures[static_cast<std::size_t>(i)] = flat->contentVersion();
        if (auto* cube = dynamic_cast<GlCubeTexture*>(t)) v.textures[static_cast<std::size_t>(i)] = cube->contentVersion();
    }
    if (auto* vb = dynamic_cast<GlVertexBuffer*>(d.vertexBuffer)) v.vertexBuffer = vb->contentVersion();
    if (auto* ib = dynamic_cast<GlIndexBuffer*>(d.indexBuffer)) v.indexBuffer = ib->contentVersion();
    return v;
}

void GlDevice::runHeld(const HeldWork& work) {
    DeviceState live = std::move(st);
    st = work.state;
    if (work.isDraw) {
        (void)drawNow(work.draw);
    } else {
        (void)clearNow(static_cast<std::uint32_t>(work.clear.rects.size()), work.clear.rects.data(), work.clear.flags,
                       work.clear.argb, work.clear.z, work.clear.stencil);
    }
    st = std::move(live);
}

void GlDevice::resourceChanging() { repeat.release(*this); }

Status GlDevice::submitDraw(const DrawCall& d) {
    if (!drawingToBack) {
        repeat.drawWhole(*this);
        return drawNow(d);
    }
    if (repeat.draw(st, d, contentVersions(d), *this)) return S_OK;
    const Status s = drawNow(d);
    // A draw that fails must fail every time, so its frame is never left undrawn.
    if (failed(s)) repeat.drawWhole(*this);
    return s;
}

Status GlDevice::drawNow(const DrawCall& d) {
    std::array<TextureKind, kMaxTextureStages> kinds{};
    for (int i = 0; i < kMaxTextureStages; ++i) {
        BaseTexture* t = st.textures[static_cast<std::size_t>(i)].object;
        if (dynamic_cast<GlTexture*>(t) != nullptr) kinds[static_cast<std::size_t>(i)] = TextureKind::Flat;
        if (dynamic_cast<GlCubeTexture*>(t) != nullptr) kinds[static_cast<std::size_t>(i)] = TextureKind::Cube;
    }
    ShaderKey key = makeShaderKey(st, d.fvf, kinds);
    // A screen quad or text in one colour: that colour as a uniform keeps the program to a
    // texture lookup times a constant.
    std::optional<std::uint32_t> diffuse;
    if ((d.fvf & fvf::PositionMask) == fvf::XyzRhw && !key.lighting) diffuse = commonDiffuse(d);
    key.constantDiffuse = diffuse.has_value();
    Program* program = programFor(key);
    if (program == nullptr) {
        if (!shaderFailureLogged) {
            qxlog::write(qxlog::Level::Error, "gfx", "a draw has no program; draws with this state are skipped");
            shaderFailureLogged = true;
        }
        return E_FAIL;
    }
    applyRasterState();
    applyUniforms(*program, key, diffuse.value_or(0));
    applyTextures(key, d);
    gl.BindVertexArray(vertexArray);
    bindVertices(d);
    const GLenum mode = primitiveMode(d.type);
    if (d.indices == nullptr) {
        gl.DrawArrays(mode, 0, static_cast<GLsizei>(primitiveVertexCount(d.type, d.primitiveCount)));
        return S_OK;
    }
    const GLenum type = d.indexFormat == IndexFormat::Index16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    const std::size_t indexBytes = static_cast<std::size_t>(d.indexCount) * (d.indexFormat == IndexFormat::Index16 ? 2 : 4);
    std::uintptr_t offset = d.indexOffsetBytes;
    if (auto* ib = dynamic_cast<GlIndexBuffer*>(d.indexBuffer)) {
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib->name());
    } else {
        offset = 0;
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIndices);
        gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexBytes), d.indices, GL_STREAM_DRAW);
    }
    gl.DrawElements(mode, static_cast<GLsizei>(d.indexCount), type, reinterpret_cast<const void*>(offset));
    return S_OK;
}

}  // namespace gfx::gl
