#pragma once
// The window's life as the program's window procedure sees it: what the event pump hands
// out, one message at a time. Main thread only.

#include <cstdint>

namespace window {

enum class MessageKind {
    Activate,       // the window gained the keyboard focus
    Deactivate,     // the window lost it
    Minimize,
    Restore,        // back from minimised or maximised
    Maximize,
    SizeMoveBegin,  // the user started moving or sizing the frame
    SizeMoveEnd,    // the frame has been still for the debounce time
    Close,          // the close box or the window manager asks the window to close
    Quit,           // SIGINT, SIGTERM or the end of the desktop session: always obeyed
    MouseMove,      // x, y in client pixels
    Paint,          // the client area must be shown again
};

struct Message {
    MessageKind kind = MessageKind::Paint;
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// X11 reports a drag of the frame as a stream of sizes and positions with no end, so the
// end is declared once no further one arrived for kQuietMs. Pure logic over the clock a
// caller passes, so tests drive it.
class MoveSizeDebounce {
public:
    static constexpr std::uint32_t kQuietMs = 250;

    // A size or move report at nowMs; true when it starts a new move or size.
    [[nodiscard]] bool report(std::uint32_t nowMs);
    // True once, when a move or size in progress has been quiet long enough.
    [[nodiscard]] bool ended(std::uint32_t nowMs);
    [[nodiscard]] bool inProgress() const { return moving; }
    // How long a waiting caller may block before ended() can become true; 0 when idle.
    [[nodiscard]] std::uint32_t msUntilEnd(std::uint32_t nowMs) const;

private:
    bool moving = false;
    std::uint32_t lastMs = 0;
};

}  // namespace window
