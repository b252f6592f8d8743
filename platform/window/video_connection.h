#pragma once
// The program's connection to the desktop's video (the X server or the Wayland
// compositor), held from the first question about the desktop to the end of the program:
// an X server that loses its last client resets, and a connection made during the reset
// fails. SDL's off-screen and dummy drivers, which show nothing, are taken only when
// SDL_VIDEODRIVER names them, so the program never runs without a window the user did
// not ask for. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

namespace window {

class VideoConnection {
public:
    // Null when no display can be reached; `reason` then says why, in words for the user.
    [[nodiscard]] static std::unique_ptr<VideoConnection> open(std::string& reason);
    ~VideoConnection();
    VideoConnection(const VideoConnection&) = delete;
    VideoConnection& operator=(const VideoConnection&) = delete;

    // SDL's name of the driver in use ("x11", "wayland", "offscreen" when asked for).
    [[nodiscard]] std::string driverName() const;
    // The desktop's size on the first display; false (and 0 x 0) when it cannot say.
    [[nodiscard]] bool desktopSize(std::int32_t& width, std::int32_t& height) const;

private:
    VideoConnection() = default;
};

// Whether SDL_VIDEODRIVER, a comma-separated list, names `driver` (without regard to case).
[[nodiscard]] bool videoDriverRequested(const char* requested, const std::string& driver);

}  // namespace window
