/*
 * Gives images and buffers held in main memory a counterpart in OpenGL, choosing formats that let
 * the stored bytes cross over without being rearranged on the CPU. A constructor creates the GL
 * object and fills it from memory; after a write the level is uploaded again, and before a lock,
 * pixels that drawing may have changed are read back. The tracker marks whether the GL side may
 * still be used: without one, uploads and readbacks are skipped and destructors delete nothing. GL
 * calls here go to the current context and leave their texture, renderbuffer or buffer bound.
 */
#include "platform/gfx/gl/gl_resources.h"

#include <atomic>

namespace gfx::gl {

namespace {

// The RGBA variant matters: DXT1 blocks can mark texels as transparent, and the RGB variant would
// return those as opaque black.
constexpr GLenum kS3tcDxt1 = 0x83F1;  // GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
constexpr GLenum kS3tcDxt3 = 0x83F2;
constexpr GLenum kS3tcDxt5 = 0x83F3;

GlFormat make(GLenum internal, GLenum format, GLenum type) {
    GlFormat f;
    f.internalFormat = internal;
    f.format = format;
    f.type = type;
    return f;
}

GlFormat swizzled(GlFormat f, GLint r, GLint g, GLint b, GLint a) {
    f.swizzle[0] = r;
    f.swizzle[1] = g;
    f.swizzle[2] = b;
    f.swizzle[3] = a;
    return f;
}

}  // namespace

// False means the format has no GL equivalent here, or is a DXT format without S3TC support; `out`
// is then untouched.
bool glFormat(Format f, bool hasS3tc, GlFormat& out) {
    switch (f) {
    // Pixels are little-endian words with alpha or padding on top, so BGRA with the
    // reversed packed types reads them as stored. X formats store no alpha, so their
    // alpha reads (and blends) as one.
    // Unsized, so that the driver may keep the words as they come: a sized RGBA8 makes
    // Mesa store them in RGBA order, which its software rasteriser samples only on its
    // slow general path and cannot copy to a BGRA window without a shader.
    case Format::A8R8G8B8: out = make(GL_RGBA, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV); return true;
    case Format::X8R8G8B8: out = swizzled(make(GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV), GL_RED, GL_GREEN, GL_BLUE, GL_ONE); return true;
    case Format::R8G8B8: out = make(GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE); return true;
    // Not a reversed type: GL_UNSIGNED_SHORT_5_6_5 already puts its first component, red, in the
    // top bits. Eight bits a channel hold five and six without loss.
    case Format::R5G6B5: out = make(GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5); return true;
    // The packed type needs four components, so the padding bit is passed as alpha; GL_RGB5 then
    // drops it.
    case Format::X1R5G5B5: out = swizzled(make(GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV), GL_RED, GL_GREEN, GL_BLUE, GL_ONE); return true;
    case Format::A1R5G5B5: out = make(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV); return true;
    case Format::A4R4G4B4: out = make(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV); return true;
    case Format::X4R4G4B4: out = swizzled(make(GL_RGB4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV), GL_RED, GL_GREEN, GL_BLUE, GL_ONE); return true;
    // The single byte lands in red and is moved to alpha, with colour at zero: a stored 0x80
    // samples as (0, 0, 0, 0.502).
    case Format::A8: out = swizzled(make(GL_R8, GL_RED, GL_UNSIGNED_BYTE), GL_ZERO, GL_ZERO, GL_ZERO, GL_RED); return true;
    case Format::L8: out = swizzled(make(GL_R8, GL_RED, GL_UNSIGNED_BYTE), GL_RED, GL_RED, GL_RED, GL_ONE); return true;
    // Luminance is the low byte and so comes first in memory: the word 0x40FF gives red 0xFF,
    // copied to all three colours, and green 0x40, read as alpha.
    case Format::A8L8: out = swizzled(make(GL_RG8, GL_RG, GL_UNSIGNED_BYTE), GL_RED, GL_RED, GL_RED, GL_GREEN); return true;
    // U in the low byte, V in the high byte, both signed: red and green of a signed texture.
    case Format::V8U8: out = swizzled(make(GL_RG8_SNORM, GL_RG, GL_BYTE), GL_RED, GL_GREEN, GL_ONE, GL_ONE); return true;
    case Format::DXT1:
    case Format::DXT3:
    case Format::DXT5:
        if (!hasS3tc) return false;
        // Format and type stay 0 because a compressed upload takes only the internal format and a
        // byte count.
        out = make(f == Format::DXT1 ? kS3tcDxt1 : f == Format::DXT3 ? kS3tcDxt3 : kS3tcDxt5, 0, 0);
        out.compressed = true;
        return true;
    default: return false;
    }
}

// On failure `out` may still have been overwritten: L8 has a GL format but is not renderable, so
// it is filled in before the answer is false.
bool backBufferFormat(Format f, GlFormat& out, bool& alphaIgnored) {
    alphaIgnored = false;
    if (f == Format::X8R8G8B8) {
        // Stored with an alpha channel in the window's own byte order, so that present
        // is a plain copy; the device keeps that alpha at one.
        out = make(GL_RGBA, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV);
        alphaIgnored = true;
        return true;
    }
    return glFormat(f, false, out) && renderable(f);
}

bool glDepthFormat(Format f, GLenum& internalFormat) {
    switch (f) {
    case Format::D16: internalFormat = GL_DEPTH_COMPONENT16; return true;
    case Format::D24S8: internalFormat = GL_DEPTH24_STENCIL8; return true;
    case Format::D24X8: internalFormat = GL_DEPTH_COMPONENT24; return true;
    case Format::D32: internalFormat = GL_DEPTH_COMPONENT32; return true;
    default: return false;
    }
}

// Starts at 1 and never hands out the same number twice, even across threads, so two equal
// versions mean the same upload and contents can be compared without looking at bytes.
std::uint64_t nextContentVersion() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

bool renderable(Format f) {
    switch (f) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
    case Format::R5G6B5:
    case Format::X1R5G5B5:
    case Format::A1R5G5B5:
    case Format::A4R4G4B4: return true;
    // A8L8 samples through a swizzle, but a draw into it would store red as the
    // luminance and green as the alpha, so it is never offered as a target.
    default: return false;
    }
}

namespace {

// Works on the texture bound to `target`, which for a cube is the whole cube map, not a face.
// `levels` must be at least 1. The maximum level defaults to 1000, so a chain that stops early
// would count as incomplete when sampled with mipmaps; three levels set it to 2.
void setTextureParameters(const Api& gl, GLenum target, const GlFormat& glf, std::uint32_t levels) {
    gl.TexParameteriv(target, GL_TEXTURE_SWIZZLE_RGBA, glf.swizzle);
    gl.TexParameteri(target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels) - 1);
}

void uploadImage(const Api& gl, GLenum target, std::uint32_t level, const GlFormat& glf, const ImageLevel& image) {
    // Rows are packed with no padding. A row of three R8G8B8 pixels is 9 bytes, but the default
    // alignment of 4 would step 12 and skew the image.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (glf.compressed) {
        gl.CompressedTexImage2D(target, static_cast<GLint>(level), glf.internalFormat, static_cast<GLsizei>(image.width),
                                static_cast<GLsizei>(image.height), 0, static_cast<GLsizei>(image.bytes.size()),
                                image.bytes.data());
    } else {
        // Respecifies the entire level, storage included, so the same call serves for creation and
        // for later updates.
        gl.TexImage2D(target, static_cast<GLint>(level), static_cast<GLint>(glf.internalFormat),
                      static_cast<GLsizei>(image.width), static_cast<GLsizei>(image.height), 0, glf.format, glf.type,
                      image.bytes.data());
    }
}

// Overwrites the memory copy with what GL holds, using the same format and type as the upload so
// the byte layout matches. Compressed images keep their bytes; those formats are not renderable,
// so drawing cannot have changed them.
void readImage(const Api& gl, GLenum target, std::uint32_t level, const GlFormat& glf, ImageLevel& image) {
    if (glf.compressed) {
        return;
    }
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.GetTexImage(target, static_cast<GLint>(level), glf.format, glf.type, image.bytes.data());
}

}  // namespace

// ---- GlTexture ---------------------------------------------------------------------------

GlTexture::GlTexture(ResourceTracker* tracker, const Api& api, std::uint32_t width, std::uint32_t height,
                     std::uint32_t levels, std::uint32_t usage, Format format, Pool pool, const GlFormat& f)
    : MemoryTexture(tracker, width, height, levels, usage, format, pool), gl(api), glf(f) {
    gl.GenTextures(1, &texture);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    setTextureParameters(gl, GL_TEXTURE_2D, glf, chain.levelCount());
    // Every level is defined at once, even if nothing has been written to it yet, because a
    // missing level would leave the texture incomplete.
    for (std::uint32_t i = 0; i < chain.levelCount(); ++i) {
        uploadImage(gl, GL_TEXTURE_2D, i, glf, *chain.find(0, i));
    }
}

GlTexture::~GlTexture() {
    if (tracker() != nullptr) {
        // The tracker is told before the deletion, while work that refers to this texture can
        // still find it.
        tracker()->resourceChanging();
        gl.DeleteTextures(1, &texture);
    }
}

void GlTexture::detach() {
    // The GL name goes first, then the base class lets go; the context must still be current here.
    gl.DeleteTextures(1, &texture);
    texture = 0;
    MemoryTexture::detach();
}

void GlTexture::upload(std::uint32_t level) {
    // Advances even without a tracker, since the contents have changed whether or not GL receives
    // them.
    version = nextContentVersion();
    if (tracker() == nullptr) return;
    gl.BindTexture(GL_TEXTURE_2D, texture);
    uploadImage(gl, GL_TEXTURE_2D, level, glf, *chain.find(0, level));
}

void GlTexture::beforeLock(int, std::uint32_t level) {
    // Only a render target can have been drawn into, so only there may the memory copy be stale.
    // Other textures skip the readback, which would make the CPU wait for the GPU.
    if (tracker() != nullptr && (usageFlags() & usage::RenderTarget) != 0) {
        gl.BindTexture(GL_TEXTURE_2D, texture);
        readImage(gl, GL_TEXTURE_2D, level, glf, *chain.find(0, level));
    }
}

void GlTexture::levelWritten(int, std::uint32_t level) { upload(level); }

// ---- GlCubeTexture -----------------------------------------------------------------------

GlCubeTexture::GlCubeTexture(ResourceTracker* tracker, const Api& api, std::uint32_t edge, std::uint32_t levels,
                             std::uint32_t usage, Format format, Pool pool, const GlFormat& f)
    : MemoryCubeTexture(tracker, edge, levels, usage, format, pool), gl(api), glf(f) {
    gl.GenTextures(1, &texture);
    gl.BindTexture(GL_TEXTURE_CUBE_MAP, texture);
    setTextureParameters(gl, GL_TEXTURE_CUBE_MAP, glf, chain.levelCount());
    for (int face = 0; face < 6; ++face) {
        for (std::uint32_t i = 0; i < chain.levelCount(); ++i) {
            // The six face targets are consecutive values in the order +X, -X, +Y, -Y, +Z, -Z, so
            // face 3 is negative Y. Faces are uploaded one by one, but binding and parameters use
            // the cube map as a whole.
            uploadImage(gl, GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face), i, glf, *chain.find(face, i));
        }
    }
}

GlCubeTexture::~GlCubeTexture() {
    if (tracker() != nullptr) {
        tracker()->resourceChanging();
        gl.DeleteTextures(1, &texture);
    }
}

void GlCubeTexture::detach() {
    gl.DeleteTextures(1, &texture);
    texture = 0;
    MemoryCubeTexture::detach();
}

void GlCubeTexture::upload(int face, std::uint32_t level) {
    version = nextContentVersion();
    if (tracker() == nullptr) return;
    gl.BindTexture(GL_TEXTURE_CUBE_MAP, texture);
    uploadImage(gl, GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face), level, glf, *chain.find(face, level));
}

void GlCubeTexture::beforeLock(int face, std::uint32_t level) {
    if (tracker() != nullptr && (usageFlags() & usage::RenderTarget) != 0) {
        gl.BindTexture(GL_TEXTURE_CUBE_MAP, texture);
        readImage(gl, GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face), level, glf, *chain.find(face, level));
    }
}

void GlCubeTexture::levelWritten(int face, std::uint32_t level) { upload(face, level); }

// ---- GlSurface ---------------------------------------------------------------------------

GlSurface::GlSurface(ResourceTracker* tracker, const Api& api, std::uint32_t width, std::uint32_t height,
                     Format format, std::uint32_t usageBits)
    : MemorySurface(tracker, width, height, format, usageBits), gl(api) {
    // Depth formats become a renderbuffer, which cannot be sampled and is never filled from or
    // read back to memory here; colour formats become a one-level texture. If the format has no GL
    // equivalent, the constructor returns before creating either, and the surface lives in memory
    // only.
    GLenum depthFormat = 0;
    if ((usageBits & usage::DepthStencil) != 0) {
        if (!glDepthFormat(format, depthFormat)) return;
        depth = true;
        gl.GenRenderbuffers(1, &name);
        gl.BindRenderbuffer(GL_RENDERBUFFER, name);
        gl.RenderbufferStorage(GL_RENDERBUFFER, depthFormat, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
        return;
    }
    if (!glFormat(format, false, glf)) return;
    gl.GenTextures(1, &name);
    gl.BindTexture(GL_TEXTURE_2D, name);
    setTextureParameters(gl, GL_TEXTURE_2D, glf, 1);
    uploadImage(gl, GL_TEXTURE_2D, 0, glf, pixels);
}

// Renderbuffers and textures have separate name spaces, so `depth` must pick the matching delete
// call. Clearing the name makes a second call harmless.
void GlSurface::release() {
    if (name == 0) return;
    if (depth) {
        gl.DeleteRenderbuffers(1, &name);
    } else {
        gl.DeleteTextures(1, &name);
    }
    name = 0;
}

GlSurface::~GlSurface() {
    if (tracker() != nullptr) {
        tracker()->resourceChanging();
        release();
    }
}

void GlSurface::detach() {
    release();
    MemorySurface::detach();
}

// Any colour surface with a GL texture is read back, without checking its usage as the texture
// classes do.
void GlSurface::beforeLock() {
    if (tracker() != nullptr && !depth && name != 0) {
        gl.BindTexture(GL_TEXTURE_2D, name);
        readImage(gl, GL_TEXTURE_2D, 0, glf, pixels);
    }
}

void GlSurface::written() {
    if (tracker() != nullptr && !depth && name != 0) {
        gl.BindTexture(GL_TEXTURE_2D, name);
        uploadImage(gl, GL_TEXTURE_2D, 0, glf, pixels);
    }
}

// ---- buffers -----------------------------------------------------------------------------

GlBufferObject::GlBufferObject(const Api& api, const std::vector<std::uint8_t>& bytes) : gl(api) {
    gl.GenBuffers(1, &buffer);
    // Index data goes through this target too. Binding it as GL_ELEMENT_ARRAY_BUFFER would change
    // the index binding of the current vertex array, while the target used for filling does not
    // limit how the buffer is used later.
    gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes.size()), bytes.data(), GL_DYNAMIC_DRAW);
}

// `bytes` is the whole buffer's memory copy, so the offset applies to both sides: offset 64 and
// size 32 copy bytes 64 to 95 to the same place. The range must lie within the size given at
// creation, as this call cannot grow the storage.
void GlBufferObject::upload(std::uint32_t offset, std::uint32_t size, const std::vector<std::uint8_t>& bytes) const {
    gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
    gl.BufferSubData(GL_ARRAY_BUFFER, offset, size, bytes.data() + offset);
}

void GlBufferObject::release() {
    if (buffer != 0) gl.DeleteBuffers(1, &buffer);
    buffer = 0;
}

}  // namespace gfx::gl
