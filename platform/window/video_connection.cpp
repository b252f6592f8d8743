/*
 * Brings up SDL's video subsystem and turns a failure, or an invisible driver that was not asked
 * for, into a sentence for the user. open() takes one count on the subsystem, and the object it
 * returns stands for that count until its destructor gives it back. The object has no fields of
 * its own, so its queries read SDL's global state.
 */
#include "platform/window/video_connection.h"

#include <SDL.h>

#include <cstdlib>
#include <string_view>

namespace window {

namespace {

// Drivers that draw nowhere a person can see.
bool showsNothing(const std::string& driver) {
    return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

bool set(const char* variable) {
    const char* v = std::getenv(variable);
    return v != nullptr && v[0] != '\0';
}

// DISPLAY is quoted ahead of WAYLAND_DISPLAY when both are set. With DISPLAY=:0 and the SDL error
// "no server" the result is: the display ":0" cannot be reached (no server). A null or empty error
// drops the brackets.
std::string unreachableReason(const char* sdlError) {
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
        return "no display is set (DISPLAY and WAYLAND_DISPLAY are both empty); start it from a desktop session";
    }
    std::string reason = "the display ";
    reason += set("DISPLAY") ? std::string("\"") + std::getenv("DISPLAY") + "\""
                             : std::string("\"") + std::getenv("WAYLAND_DISPLAY") + "\" (Wayland)";
    reason += " cannot be reached";
    if (sdlError != nullptr && sdlError[0] != '\0') {
        reason += " (";
        reason += sdlError;
        reason += ")";
    }
    return reason;
}

bool sameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

bool videoDriverRequested(const char* requested, const std::string& driver) {
    if (requested == nullptr) return false;
    std::string_view rest(requested);
    // For "wayland,Dummy" and the driver "dummy", the first pass compares "wayland" and drops
    // eight characters, and the second matches "Dummy". Blanks around a comma are not trimmed and
    // prevent a match.
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        if (sameWord(rest.substr(0, comma), driver)) return true;
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return false;
}

std::unique_ptr<VideoConnection> VideoConnection::open(std::string& reason) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        reason = unreachableReason(SDL_GetError());
        return nullptr;
    }
    const char* current = SDL_GetCurrentVideoDriver();
    const std::string driver = current != nullptr ? current : "";
    // SDL falls back to its invisible drivers when every real one fails; that is a
    // display that cannot be reached, unless the user asked for one of them.
    if (showsNothing(driver) && !videoDriverRequested(SDL_GetHint(SDL_HINT_VIDEODRIVER), driver)) {
        // No object exists yet whose destructor would return the count, so this path returns it
        // itself.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        reason = unreachableReason(nullptr);
        return nullptr;
    }
    // std::make_unique cannot reach the private constructor.
    return std::unique_ptr<VideoConnection>(new VideoConnection());
}

VideoConnection::~VideoConnection() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

std::string VideoConnection::driverName() const {
    const char* current = SDL_GetCurrentVideoDriver();
    return current != nullptr ? current : "";
}

bool VideoConnection::desktopSize(std::int32_t& width, std::int32_t& height) const {
    width = 0;
    height = 0;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w <= 0 || mode.h <= 0) return false;
    width = mode.w;
    height = mode.h;
    return true;
}

}  // namespace window
