/*
 * Keeps one list of OpenGL functions and expands it wherever something is needed per function:
 * here into the members of a struct of function pointers, and in the loader into one lookup for
 * each. The two therefore cannot drift apart, and a new function needs just one new entry. Control
 * starts with a current context and an empty struct, which loadApi fills; GL calls then go through
 * the members, as in api.Clear(mask), and not through linked symbols. Do not call through the
 * struct until loadApi has returned true.
 */
#pragma once
// The OpenGL 3.3 core entry points the device uses, loaded once per context through
// SDL. Only the GL backend includes this.

#include <GL/glcorearb.h>

namespace gfx::gl {

// Each entry gives the pointer type and the function's name without its gl prefix, which the
// loader puts back: GetString is looked up as glGetString. The type must be the right one for the
// name, because the loader casts the address and the compiler cannot notice a mismatch. Being
// listed makes a function mandatory, as loadApi fails when one is missing, so an optional function
// does not belong here. Entries have no separators; the macro passed as X brings its own
// punctuation. Each line but the last ends in a backslash, and a line comment among the entries
// would swallow those after it.
#define QX_GL_FUNCTIONS(X)                                                        \
    X(PFNGLGETSTRINGPROC, GetString)                                              \
    X(PFNGLGETSTRINGIPROC, GetStringi)                                            \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                          \
    X(PFNGLGETERRORPROC, GetError)                                                \
    X(PFNGLENABLEPROC, Enable)                                                    \
    X(PFNGLDISABLEPROC, Disable)                                                  \
    X(PFNGLVIEWPORTPROC, Viewport)                                                \
    X(PFNGLDEPTHRANGEPROC, DepthRange)                                            \
    X(PFNGLSCISSORPROC, Scissor)                                                  \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                            \
    X(PFNGLCLEARDEPTHPROC, ClearDepth)                                            \
    X(PFNGLCLEARSTENCILPROC, ClearStencil)                                        \
    X(PFNGLCLEARPROC, Clear)                                                      \
    X(PFNGLCOLORMASKPROC, ColorMask)                                              \
    X(PFNGLDEPTHMASKPROC, DepthMask)                                              \
    X(PFNGLSTENCILMASKPROC, StencilMask)                                          \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                                              \
    X(PFNGLBLENDFUNCPROC, BlendFunc)                                              \
    X(PFNGLBLENDEQUATIONPROC, BlendEquation)                                      \
    X(PFNGLCULLFACEPROC, CullFace)                                                \
    X(PFNGLFRONTFACEPROC, FrontFace)                                              \
    X(PFNGLPOLYGONMODEPROC, PolygonMode)                                          \
    X(PFNGLPOLYGONOFFSETPROC, PolygonOffset)                                      \
    X(PFNGLSTENCILFUNCPROC, StencilFunc)                                          \
    X(PFNGLSTENCILOPPROC, StencilOp)                                              \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                          \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                            \
    X(PFNGLREADBUFFERPROC, ReadBuffer)                                            \
    X(PFNGLFINISHPROC, Finish)                                                    \
    X(PFNGLPROVOKINGVERTEXPROC, ProvokingVertex)                                  \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                          \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                    \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                          \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                            \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                      \
    X(PFNGLCOMPRESSEDTEXIMAGE2DPROC, CompressedTexImage2D)                        \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                      \
    X(PFNGLTEXPARAMETERIVPROC, TexParameteriv)                                    \
    X(PFNGLGETTEXIMAGEPROC, GetTexImage)                                          \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                      \
    X(PFNGLGENSAMPLERSPROC, GenSamplers)                                          \
    X(PFNGLDELETESAMPLERSPROC, DeleteSamplers)                                    \
    X(PFNGLBINDSAMPLERPROC, BindSampler)                                          \
    X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri)                              \
    X(PFNGLSAMPLERPARAMETERFPROC, SamplerParameterf)                              \
    X(PFNGLSAMPLERPARAMETERFVPROC, SamplerParameterfv)                            \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                            \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                      \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                            \
    X(PFNGLBUFFERDATAPROC, BufferData)                                            \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                                      \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                  \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                            \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                  \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                          \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                  \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray)                \
    X(PFNGLVERTEXATTRIB4FPROC, VertexAttrib4f)                                    \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                                            \
    X(PFNGLDRAWELEMENTSPROC, DrawElements)                                        \
    X(PFNGLCREATESHADERPROC, CreateShader)                                        \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                        \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                      \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                          \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                        \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                      \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                        \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                            \
    X(PFNGLBINDFRAGDATALOCATIONPROC, BindFragDataLocation)                        \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                          \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                        \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                              \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                      \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                            \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                            \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                              \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                                              \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv)                                            \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                                \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                  \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                            \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                  \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                        \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                  \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                    \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                                \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                          \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                                \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                          \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)

// Holds plain pointers and a flag and owns no GL object, so it can be copied freely and needs no
// cleanup. The pointers belong to the context that was current during loading, since some
// platforms return different addresses for different contexts. Start each context from a fresh
// Api: loadApi raises hasS3tc but does not lower it. After a failed load some members may be set
// and others null. Missing S3TC support does not make the load fail, so check the flag before
// using those compressed formats.
struct Api {
// Turns the entry for Clear into "PFNGLCLEARPROC Clear = nullptr;". The semicolon is part of the
// macro because the list puts nothing between its entries. The null start gives members a defined
// value before loading. The macro is undefined right after its use, so it does not reach the files
// that include this one.
#define QX_GL_MEMBER(type, name) type name = nullptr;
    // Member names must stay equal to the list's names, as the loader assigns to api.name with the
    // same token that it turns into the lookup string. The pointer types come from glcorearb.h and
    // carry the platform's calling convention, which a hand-written type could get wrong. The flag
    // below is declared by hand because it is no entry point and has nothing to look up.
    QX_GL_FUNCTIONS(QX_GL_MEMBER)
#undef QX_GL_MEMBER
    bool hasS3tc = false;
};

// Loads every entry point of the current context; false when one is missing.
[[nodiscard]] bool loadApi(Api& api);

}  // namespace gfx::gl
