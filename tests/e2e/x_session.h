#pragma once
// A private X server (Xvfb) for the end-to-end tests, and the little the tests do on it:
// find the program's window, grab its pixels, resize it and ask it to close as a window
// manager would.

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace e2e {

struct Grab {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, top row first, alpha 0xFF

    [[nodiscard]] std::size_t distinctColours() const;
};

// How the server is run. A desktop's server stays up whoever comes and goes. An Xvfb as
// xvfb-run starts it admits only clients with its cookie (an authority file that the
// client names in XAUTHORITY) and resets when its last client leaves, re-reading that file;
// a program that lets go of its only connection for a moment and connects again may meet
// the server in the middle of that reset and be refused.
enum class ServerStyle { Desktop, XvfbRun };

class XSession {
public:
    // Starts Xvfb on a display number it picks itself; `ok()` tells whether it came up. A
    // Desktop session connects at once. For XvfbRun the test calls connect() once the
    // program holds its own connection, so that the test's does not keep the server from
    // resetting under the program.
    XSession(int width, int height, ServerStyle style = ServerStyle::Desktop);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    [[nodiscard]] bool ok() const { return display != nullptr || (deferred && !displayName.empty()); }
    [[nodiscard]] bool connect();
    [[nodiscard]] const std::string& name() const { return displayName; }
    // The authority file a client names in XAUTHORITY; empty for a Desktop session.
    [[nodiscard]] const std::string& authorityFile() const { return authority; }

    // The top-level window whose title is `title`, waiting up to `timeoutMs`.
    [[nodiscard]] std::optional<Window> findWindow(const std::string& title, int timeoutMs);
    [[nodiscard]] std::optional<Grab> grab(Window window);
    void resize(Window window, int width, int height);
    void requestClose(Window window);

    // Input as a person gives it, through the XTest extension. Each press is held long
    // enough for a program that reads its devices once a frame to see it, then released.
    // The window gets the keyboard focus first.
    void click(Window window, int x, int y);
    // A click whose press and release reach the server together, quicker than any frame.
    void quickClick(Window window, int x, int y);
    void movePointer(Window window, int x, int y);
    void pressKey(KeySym key);
    // A key or the first mouse button held down, or let go, for as long as the test says.
    void holdKey(KeySym key, bool down);
    void holdButton(bool down);
    // Letters, digits and the few marks a key gives without a modifier; capitals with Shift.
    void type(Window window, const std::string& text);
    void focus(Window window);

private:
    pid_t server = -1;
    std::string displayName;
    Display* display = nullptr;
    bool deferred = false;
    std::string authority;
    std::vector<char> cookie;
};

// A started program, its output in a file.
class Child {
public:
    Child(const std::string& program, const std::string& folder, const std::vector<std::string>& environment,
          const std::string& outputFile);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    [[nodiscard]] bool started() const { return pid > 0; }
    // The exit status once it has ended within `timeoutMs`; nothing while it runs on.
    [[nodiscard]] std::optional<int> waitExit(int timeoutMs);
    [[nodiscard]] bool running();

private:
    pid_t pid = -1;
    std::optional<int> status;
};

// Sleeps in small steps until `done` holds (true) or the time is up (false).
template <class F>
bool waitFor(F done, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

}  // namespace e2e
