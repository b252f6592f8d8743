/*
 * Runs a private Xvfb server and the program under test as child processes and drives the
 * program's window through Xlib and XTest. The session forks the server, reads the display number
 * it reports over a pipe and turns that into the display name; connect() then opens the one
 * connection that searching, grabbing and input all go through, so these need a successful
 * connect() first. Child starts a program with posix_spawn, collects its exit status once and
 * keeps it. Waiting for the server, a window or an exit is polling through waitFor.
 */
#include "tests/e2e/x_session.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <set>

extern char** environ;

namespace e2e {

namespace {

// The pointers lead into the strings of `words`, which must outlive the result and stay unchanged
// while it is in use. The closing null ends the list, as execvp and posix_spawn require of
// arguments and environment alike.
std::vector<char*> argvOf(std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return argv;
}

// Xvfb writes its display number to the descriptor it is given once it accepts clients.
std::string readDisplayNumber(int fd, int timeoutMs) {
    // The descriptor is non-blocking, so a read with nothing to fetch fails at once and waitFor
    // tries again 50 ms later. Each try takes one byte: "12" and its newline need three successful
    // reads.
    std::string number;
    const bool done = waitFor(
        [&] {
            char c = 0;
            const ssize_t n = read(fd, &c, 1);
            if (n == 1 && c != '\n') number += c;
            return n == 1 && c == '\n';
        },
        timeoutMs);
    // Digits without their newline may be only part of the number, so a timeout gives an empty
    // string instead.
    return done ? number : std::string();
}

// Windows come and go while the test looks at them (the program's own, a second start's);
// a request about one that has gone is no failure of the test, and Xlib's default handler
// would end the whole test process, leaving its children behind.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// Started with fork so that the server dies with the test process, however that ends, and
// never holds the test runner's output open.
pid_t startServer(std::vector<std::string>& words, int keepFd) {
    // Built before the fork, so that the child allocates nothing between fork and exec, where a
    // heap lock held by another thread would never be released.
    std::vector<char*> argv = argvOf(words);
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // The setting survives execvp. Linux ties it to the thread that forked, so the server also
    // dies if that thread ends before the process does.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int quiet = open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) dup2(quiet, fd);
    // Whatever the test process has open would otherwise stay open in the server. The pipe's write
    // end is spared, because its number stands in the -displayfd argument.
    for (int fd = 3; fd < 256; ++fd) {
        if (fd != keepFd) close(fd);
    }
    execvp(argv[0], argv.data());
    // Reached only if execvp fails. _exit skips the exit handlers and buffered output copied from
    // the test process; 127 is the shell's status for a command not found.
    _exit(127);
}

constexpr const char* kCookieName = "MIT-MAGIC-COOKIE-1";

std::vector<char> randomCookie() {
    std::random_device random;
    std::vector<char> c(16);
    for (char& b : c) b = static_cast<char>(random() & 0xFF);
    return c;
}

// The 18 characters of the cookie name go out as 0x00 0x12 and then the text; an empty field is
// just two zero bytes.
void putCounted(std::string& out, const std::string& field) {
    out += static_cast<char>((field.size() >> 8) & 0xFF);
    out += static_cast<char>(field.size() & 0xFF);
    out += field;
}

// One entry of the authority file's format: a family, then address, display number, name
// and data, each with its big-endian length. The family "any" with no address and no
// number matches every display, which the number Xvfb picks only later needs.
std::string writeAuthorityFile(const std::vector<char>& cookie) {
    char pattern[] = "/tmp/qx-e2e-xauth-XXXXXX";
    // mkstemp creates the file readable by its owner only and replaces the X's in `pattern`, which
    // from here on holds the real path.
    const int fd = mkstemp(pattern);
    if (fd < 0) return {};
    std::string entry("\xFF\xFF", 2);
    putCounted(entry, "");
    putCounted(entry, "");
    putCounted(entry, kCookieName);
    putCounted(entry, std::string(cookie.begin(), cookie.end()));
    // The whole entry is 44 bytes: 2 for the family, 2 for each empty field, 2 + 18 for the name
    // and 2 + 16 for the cookie. A short write counts as a failure, and the file is removed.
    const bool written = ::write(fd, entry.data(), entry.size()) == static_cast<ssize_t>(entry.size());
    close(fd);
    if (!written) {
        std::remove(pattern);
        return {};
    }
    return pattern;
}

// A window without a name gives an empty title. Xlib allocates the name, so it is copied before
// XFree.
std::string windowTitle(Display* display, Window window) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) == 0 || name == nullptr) return {};
    std::string title(name);
    XFree(name);
    return title;
}

}  // namespace

// grab() sets every alpha to 0xFF, so only colour tells pixels apart: a window of one plain colour
// gives 1.
std::size_t Grab::distinctColours() const { return std::set<std::uint32_t>(pixels.begin(), pixels.end()).size(); }

// Each early return leaves displayName empty, which is how ok() sees the failure. The authority
// file has to exist before the server starts, since the server is given its path.
XSession::XSession(int width, int height, ServerStyle style) : deferred(style == ServerStyle::XvfbRun) {
    int fds[2];
    if (pipe(fds) != 0) return;
    // Only the read end is made non-blocking and closed on exec; the server must inherit the write
    // end.
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    std::vector<std::string> words{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                   std::to_string(width) + "x" + std::to_string(height) + "x24",
                                   "-nolisten", "tcp"};
    if (deferred) {
        cookie = randomCookie();
        authority = writeAuthorityFile(cookie);
        if (authority.empty()) {
            close(fds[0]);
            close(fds[1]);
            return;
        }
        words.emplace_back("-auth");
        words.push_back(authority);
    } else {
        // Without this option the server resets when its last client leaves, which is the
        // behaviour the other branch keeps.
        words.emplace_back("-noreset");
    }
    server = startServer(words, fds[1]);
    close(fds[1]);
    if (server < 0) {
        close(fds[0]);
        return;
    }
    // A loaded machine can take long: the server compiles its keymap before it says.
    const std::string number = readDisplayNumber(fds[0], 60000);
    close(fds[0]);
    if (number.empty()) return;
    displayName = ":" + number;
    // The handler belongs to the whole process, not to one display, and is in place before the
    // first connection opens.
    XSetErrorHandler(ignoreXError);
    if (!deferred) (void)connect();
}

// Calling it again keeps the open connection and returns true; without a display name it returns
// false.
bool XSession::connect() {
    if (display != nullptr || displayName.empty()) return display != nullptr;
    if (!cookie.empty()) {
        // Hands Xlib the cookie from memory for the next XOpenDisplay, so the test process needs
        // no XAUTHORITY of its own.
        XSetAuthorization(const_cast<char*>(kCookieName), static_cast<int>(std::strlen(kCookieName)), cookie.data(),
                          static_cast<int>(cookie.size()));
    }
    display = XOpenDisplay(displayName.c_str());
    // Later sessions of the same test process bring their own.
    if (!cookie.empty()) XSetAuthorization(nullptr, 0, nullptr, 0);
    return display != nullptr;
}

XSession::~XSession() {
    if (display != nullptr) XCloseDisplay(display);
    // The check matters beyond tidiness: kill with -1 would signal every process the user may
    // signal. waitpid reaps the server, so it has ended before its authority file goes.
    if (server > 0) {
        kill(server, SIGTERM);
        int st = 0;
        waitpid(server, &st, 0);
    }
    if (!authority.empty()) std::remove(authority.c_str());
}

std::optional<Window> XSession::findWindow(const std::string& title, int timeoutMs) {
    std::optional<Window> found;
    (void)waitFor(
        [&] {
            Window root = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            // Only direct children of the root are looked at. A failed query counts as not found
            // yet and is tried again.
            if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) return false;
            for (unsigned i = 0; i < count && !found; ++i) {
                XWindowAttributes a{};
                if (XGetWindowAttributes(display, children[i], &a) != 0 && a.map_state == IsViewable &&
                    windowTitle(display, children[i]) == title) {
                    found = children[i];
                }
            }
            // A match ends the loop rather than returning from it, so the list is freed on that
            // path too.
            if (children != nullptr) XFree(children);
            return found.has_value();
        },
        timeoutMs);
    return found;
}

std::optional<Grab> XSession::grab(Window window) {
    XWindowAttributes a{};
    if (XGetWindowAttributes(display, window, &a) == 0 || a.width <= 0 || a.height <= 0) return std::nullopt;
    // A window reaching past the screen's edge makes this request fail; with ignoreXError in place
    // that becomes a null image and an empty result.
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) return std::nullopt;
    Grab g;
    g.width = a.width;
    g.height = a.height;
    g.pixels.reserve(static_cast<std::size_t>(a.width) * static_cast<std::size_t>(a.height));
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            // The top byte is not part of a 24-bit colour, so it is replaced: 0x00123456 is stored
            // as 0xFF123456.
            g.pixels.push_back(0xFF000000u | (static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu));
        }
    }
    XDestroyImage(image);
    return g;
}

// Returns once the request is sent, without waiting for the program to draw at the new size.
void XSession::resize(Window window, int width, int height) {
    XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFlush(display);
}

// The WM_DELETE_WINDOW message leaves closing to the program, which can run its own shutdown;
// destroying the window from here would not.
void XSession::requestClose(Window window) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &e);
    XFlush(display);
}

namespace {
// Long enough for one frame of the sanitised program on a software rasteriser.
constexpr auto kHold = std::chrono::milliseconds(200);
}  // namespace

// XSync waits until the server has handled both requests, so keys sent afterwards go to this
// window.
void XSession::focus(Window window) {
    XRaiseWindow(display, window);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
}

// XTest takes root coordinates: for a window at (100, 50), the point (10, 20) becomes (110, 70).
void XSession::movePointer(Window window, int x, int y) {
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(kHold);
}

void XSession::click(Window window, int x, int y) {
    focus(window);
    movePointer(window, x, y);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(kHold);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(kHold);
}

void XSession::quickClick(Window window, int x, int y) {
    focus(window);
    movePointer(window, x, y);
    // Both events wait in Xlib's buffer until the XSync, with no hold between them.
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(kHold);
}

// Goes to whichever window has the focus; unlike click() and type(), it sets none.
void XSession::pressKey(KeySym key) {
    const KeyCode code = XKeysymToKeycode(display, key);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(kHold);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(kHold);
}

// The server keeps the key down until a second call with `down` false.
void XSession::holdKey(KeySym key, bool down) {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), down ? True : False, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(kHold);
}

void XSession::holdButton(bool down) {
    XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(kHold);
}

void XSession::type(Window window, const std::string& text) {
    focus(window);
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    for (const char c : text) {
        const char name[2] = {c, '\0'};
        const bool capital = c >= 'A' && c <= 'Z';
        // 'A' and 'a' share one key, so Shift goes down before the capital's press and up after
        // its release.
        if (capital) XTestFakeKeyEvent(display, shift, True, CurrentTime);
        pressKey(XStringToKeysym(name));
        if (capital) XTestFakeKeyEvent(display, shift, False, CurrentTime);
        XSync(display, False);
    }
}

Child::Child(const std::string& program, const std::string& folder, const std::vector<std::string>& environment,
             const std::string& outputFile) {
    std::vector<std::string> words{program};
    std::vector<char*> argv = argvOf(words);
    // This is the program's whole environment: nothing is inherited from the test process.
    std::vector<std::string> env = environment;
    std::vector<char*> envp = argvOf(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Opened before the change of folder, so a relative path counts from the test's own folder.
    // Appending keeps what the file already holds, and stderr shares the same descriptor.
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
}

Child::~Child() {
    // Once the status has been collected running() is false, so the signal cannot hit a process
    // that has since been given the same pid.
    if (running()) {
        kill(pid, SIGKILL);
        (void)waitExit(10000);
    }
}

bool Child::running() {
    if (pid <= 0 || status) return false;
    int st = 0;
    if (waitpid(pid, &st, WNOHANG) != pid) return true;
    // waitpid can collect an exit only once, so the result is stored. Exit code 3 stays 3; death
    // by SIGKILL, signal 9, becomes 137.
    status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + (WIFSIGNALED(st) ? WTERMSIG(st) : 0);
    return false;
}

// A program that never started is not running either, so this returns at once with nothing.
std::optional<int> Child::waitExit(int timeoutMs) {
    (void)waitFor([&] { return !running(); }, timeoutMs);
    return status;
}

}  // namespace e2e
