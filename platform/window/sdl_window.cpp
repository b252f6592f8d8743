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

namespace window {

namespace {
struct Borders {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};
Borders bordersOf(SDL_Window* w) {
    Borders b;
    // Not every window manager reports its frame; then the frame is the client area.
    if (SDL_GetWindowBordersSize(w, &b.top, &b.left, &b.bottom, &b.right) != 0) b = Borders{};
    return b;
}
SDL_Rect displayBounds(SDL_Window* w) {
    SDL_Rect r{0, 0, 0, 0};
    const int display = SDL_GetWindowDisplayIndex(w);
    if (display < 0 || SDL_GetDisplayBounds(display, &r) != 0) r = SDL_Rect{0, 0, 0, 0};
    return r;
}
}  // namespace

Rect SdlWindow::outerRect() const {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    const Borders b = bordersOf(window);
    return Rect{x - b.left, y - b.top, w + b.left + b.right, h + b.top + b.bottom};
}

void SdlWindow::setOuterSize(std::int32_t width, std::int32_t height) {
    const Borders b = bordersOf(window);
    const int w = width - b.left - b.right;
    const int h = height - b.top - b.bottom;
    if (w > 0 && h > 0) SDL_SetWindowSize(window, w, h);
}

void SdlWindow::moveOuter(std::int32_t x, std::int32_t y) {
    // SDL places the client area; the frame stands around it.
    const Borders b = bordersOf(window);
    SDL_SetWindowPosition(window, x + b.left, y + b.top);
}

std::int32_t SdlWindow::screenWidth() const { return displayBounds(window).w; }
std::int32_t SdlWindow::screenHeight() const { return displayBounds(window).h; }

void SdlWindow::applyStyle(std::uint32_t style) {
    SDL_SetWindowBordered(window, (style & kStyleCaption) == kStyleCaption ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(window, (style & kStyleSizingFrame) != 0 ? SDL_TRUE : SDL_FALSE);
}

void SdlWindow::applyPermissions(const Permissions& permissions) {
    // SDL cannot take single boxes off the frame; a refused minimise or maximise is
    // undone by the window procedure, a refused resize is enforced here.
    SDL_SetWindowResizable(window, permissions.allowResize ? SDL_TRUE : SDL_FALSE);
}

void SdlWindow::showCursor(bool shown) { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }

}  // namespace window
