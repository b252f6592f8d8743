/*
 * Looks up every listed entry point through SDL, going on after a failure so that one run logs all
 * the missing names, and then searches the extension list for S3TC support; a GL context must be
 * current.
 */
#include "platform/gfx/gl/gl_api.h"

#include <SDL.h>

#include <cstring>

#include "platform/base/log.h"

namespace gfx::gl {

bool loadApi(Api& api) {
    bool complete = true;
#define QX_GL_LOAD(type, name)                                                               \
    api.name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));                    \
    if (api.name == nullptr) {                                                               \
        qxlog::write(qxlog::Level::Error, "gfx", "OpenGL entry point gl%s is missing", #name); \
        complete = false;                                                                    \
    }
    QX_GL_FUNCTIONS(QX_GL_LOAD)
#undef QX_GL_LOAD
    if (!complete) {
        return false;
    }
    // Waits for the completeness check because it calls through the loaded pointers. Core profiles
    // list extensions one by one.
    GLint count = 0;
    api.GetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* name = reinterpret_cast<const char*>(api.GetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (name != nullptr && std::strcmp(name, "GL_EXT_texture_compression_s3tc") == 0) {
            api.hasS3tc = true;
        }
    }
    return true;
}

}  // namespace gfx::gl
