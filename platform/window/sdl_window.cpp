#include "platform/window/sdl_window.h"

#include <SDL.h>

#include "platform/base/log.h"

namespace window {

std::unique_ptr<SdlWindow> SdlWindow::create(const std::string& title, const WindowPlacement& placement) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        qxlog::write(qxlog::Level::Error, "window", "cannot start SDL video: %s", SDL_GetError());
        return nullptr;
    }
    // The device draws into its own buffers and only copies to the window, so the
    // window needs no depth or stencil of its own.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (placement.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (placement.hidden) flags |= SDL_WINDOW_HIDDEN;
    SDL_Window* w = SDL_CreateWindow(title.c_str(), placement.x, placement.y, static_cast<int>(placement.width),
                                     static_cast<int>(placement.height), flags);
    if (w == nullptr) {
        qxlog::write(qxlog::Level::Error, "window", "cannot create the window: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return std::unique_ptr<SdlWindow>(new SdlWindow(w));
}

SdlWindow::~SdlWindow() {
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::uint32_t SdlWindow::clientWidth() const {
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0) {
        return 0;
    }
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return w > 0 ? static_cast<std::uint32_t>(w) : 0;
}

std::uint32_t SdlWindow::clientHeight() const {
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0) {
        return 0;
    }
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return h > 0 ? static_cast<std::uint32_t>(h) : 0;
}

}  // namespace window
