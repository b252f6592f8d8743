#pragma once
// What the instant-match end-to-end tests and the click-to-first-frame benchmark share: one
// machine (its own X server, program folder, settings and avatar picture) that logs in
// against a stand-in of the service and opens the main menu's instant match, the areas of
// the screens it passes through, and the colour checks that read those areas.

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/settings_storage.h"
#include "engine/image/qxi_format.h"
#include "platform/d3dx/image.h"
#include "platform/registry/store.h"
#include "tests/e2e/program_tree.h"
#include "tests/e2e/screen_areas.h"
#include "tests/e2e/x_session.h"

namespace e2e::instant {

// The main menu, the aircraft choice and the waiting room.
inline constexpr Area kInstantMatchButton{0.473f, 0.296f, 0.057f, 0.07f};
inline constexpr Area kMenuTitle{0.35f, 0.09f, 0.3f, 0.08f};
inline constexpr Area kPreview{0.25f, 0.22f, 0.55f, 0.4f};
// Parts of the choice's and the room's pictures that no widget covers.
inline constexpr Area kPictureTop{0.05f, 0.03f, 0.9f, 0.15f};
inline constexpr Area kPictureBottom{0.05f, 0.86f, 0.9f, 0.1f};

// What the program writes to its log file when the match has loaded, and when its first
// frame is drawn.
inline constexpr const char* kMatchStartsLine = "the match on ";
inline constexpr const char* kFirstFrameLine = "the match's first frame is drawn";

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};
inline Rgb rgbOf(std::uint32_t p) {
    return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
}
inline bool within(std::uint32_t p, std::uint32_t colour, int tolerance) {
    const Rgb a = rgbOf(p);
    const Rgb b = rgbOf(colour);
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// An area in pixels of a picture of the given size, at least one pixel each way and inside it.
struct Box {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
};
inline Box boxOf(const Area& a, int width, int height) {
    const int x0 = std::clamp(static_cast<int>(a.x * static_cast<float>(width)), 0, width - 1);
    const int y0 = std::clamp(static_cast<int>(a.y * static_cast<float>(height)), 0, height - 1);
    const int x1 = std::clamp(static_cast<int>((a.x + a.width) * static_cast<float>(width)), x0 + 1, width);
    const int y1 = std::clamp(static_cast<int>((a.y + a.height) * static_cast<float>(height)), y0 + 1, height);
    return {x0, y0, x1, y1};
}

template <class Image>
std::uint32_t pixelAt(const Image& image, int x, int y) {
    return image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                        static_cast<std::size_t>(x)];
}

// The mean colour of the area.
template <class Image>
Rgb meanOf(const Image& image, const Area& a) {
    const Box b = boxOf(a, image.width, image.height);
    double r = 0;
    double g = 0;
    double bl = 0;
    for (int y = b.y0; y < b.y1; ++y) {
        for (int x = b.x0; x < b.x1; ++x) {
            const Rgb p = rgbOf(pixelAt(image, x, y));
            r += p.r;
            g += p.g;
            bl += p.b;
        }
    }
    const double n = static_cast<double>((b.x1 - b.x0) * (b.y1 - b.y0));
    return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(bl / n)};
}

// Pixels of the area for which `is` holds.
template <class Is>
int countIn(const Grab& g, const Area& a, Is is) {
    const Box b = boxOf(a, g.width, g.height);
    int n = 0;
    for (int y = b.y0; y < b.y1; ++y) {
        for (int x = b.x0; x < b.x1; ++x) {
            if (is(pixelAt(g, x, y))) ++n;
        }
    }
    return n;
}

inline d3dx::ArgbImage picture(const std::string& name) {
    const std::string bytes = readText((dataFolder() / "pics" / name).string());
    d3dx::ArgbImage image;
    if (d3dx::decodeImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), image) !=
        S_OK) {
        return {};
    }
    return image;
}

// The areas of the grab show the picture as it is stretched over the window.
inline bool shows(const Grab& g, const d3dx::ArgbImage& backdrop, std::initializer_list<Area> areas) {
    if (backdrop.pixels.empty()) return false;
    return std::all_of(areas.begin(), areas.end(), [&](const Area& a) {
        const Rgb s = meanOf(g, a);
        const Rgb p = meanOf(backdrop, a);
        return std::abs(s.r - p.r) < 12 && std::abs(s.g - p.g) < 12 && std::abs(s.b - p.b) < 12;
    });
}

struct Pilot {
    const char* userName;
    const char* password;
};

// One machine: its X server, its program folder with its own settings folder, and the
// running program. The avatar picture, when given a colour, is one of that colour alone,
// so that where it is drawn can be found on any screen.
class Machine {
public:
    Machine(std::string name, const Pilot& pilot) : name(std::move(name)), pilot(pilot), x(1024, 768) {}

    [[nodiscard]] bool start(std::uint16_t servicePort, std::optional<std::uint32_t> avatarColour = std::nullopt) {
        if (!x.ok()) return fail("Xvfb did not start");
        app::Settings s;
        s.firstUse = false;  // no first-use question about a joystick: a real box would wait
        s.serviceHost = "127.0.0.1:" + std::to_string(servicePort);
        s.singlePilot.aircraft = 0;
        if (cameraView) s.singlePilot.view = *cameraView;
        if (fieldOfView) s.fieldOfView = *fieldOfView;
        if (!app::saveSettings(s, *registry::FileStore::open(tree.settingsFolder()))) return fail("no settings");
        if (avatarColour) {
            const std::vector<std::uint8_t> qxi = image::encodeQxi(d3dx::ArgbImage(64, 64, *avatarColour));
            std::ofstream(tree.settingsFolder() / "avatar.qxi", std::ios::binary)
                .write(reinterpret_cast<const char*>(qxi.data()), static_cast<std::streamsize>(qxi.size()));
        }
        program = std::make_unique<Child>(tree.program(), tree.folder(), tree.environment(x.name()), tree.log());
        if (!program->started()) return fail("the program did not start");
        const std::optional<Window> found = x.findWindow(windowTitle(), kStartMs);
        if (!found) return fail("no window");
        window = *found;
        const std::optional<Grab> shown = waitForDrawnScreen(x, window, kW, kH);
        return shown && shown->width == kW ? true : fail("nothing drawn");
    }

    // Clicks the area, then leaves the pointer where no widget is, so none is drawn hovered.
    void click(const Area& a) {
        x.click(window, static_cast<int>((a.x + a.width / 2) * kW), static_cast<int>((a.y + a.height / 2) * kH));
        x.movePointer(window, kW / 2, kH - 4);
    }
    void typeInto(const Area& field, const std::string& text) {
        x.click(window, static_cast<int>((field.x + field.width / 2) * kW),
                static_cast<int>((field.y + field.height / 2) * kH));
        x.type(window, text);
    }
    [[nodiscard]] std::optional<Grab> grab() {
        std::optional<Grab> g = x.grab(window);
        return g && g->width == kW && g->height == kH ? g : std::nullopt;
    }
    template <class Shows>
    std::optional<Grab> waitUntil(Shows showsIt, int timeoutMs) {
        std::optional<Grab> last;
        const bool seen = waitFor(
            [&] {
                last = grab();
                return last && showsIt(*last);
            },
            timeoutMs);
        // What it showed instead, for the person reading the failure.
        if (!seen && last) saveScreenshot(*last, "e2e_instant_" + name + "_unexpected.png");
        return seen ? last : std::nullopt;
    }

    // From the login screen to the main menu.
    [[nodiscard]] bool logIn() {
        typeInto(kUserName, pilot.userName);
        typeInto(kPassword, pilot.password);
        click(kLogin);
        return waitUntil([&](const Grab& g) { return shows(g, menu, {kMenuTitle}); }, kStartMs).has_value();
    }
    [[nodiscard]] bool showsMenu(const Grab& g) const { return shows(g, menu, {kMenuTitle}); }
    [[nodiscard]] bool showsChoice(const Grab& g) const { return shows(g, choice, {kPictureTop, kPictureBottom}); }
    [[nodiscard]] bool showsRoom(const Grab& g) const { return shows(g, room, {kPictureTop, kPictureBottom}); }

    [[nodiscard]] std::string logFile() const { return readText(tree.logFile()); }
    // Both of the program's outputs, for a failure's message.
    [[nodiscard]] std::string logs() const { return name + ":\n" + readText(tree.log()) + readText(tree.logFile()); }
    [[nodiscard]] bool logHas(const std::string& text) const { return logFile().find(text) != std::string::npos; }
    [[nodiscard]] bool waitForLog(const std::string& text, int timeoutMs) const {
        return waitFor([&] { return logHas(text); }, timeoutMs);
    }

    // Asks the program to close as a window manager would; its exit status.
    [[nodiscard]] std::optional<int> close() {
        x.requestClose(window);
        return program->waitExit(kExitMs);
    }

    std::string name;
    Pilot pilot;
    XSession x;
    ProgramTree tree;
    std::unique_ptr<Child> program;
    Window window = 0;
    // The match's camera mode as the settings keep it (0 the ground view); none: the default.
    std::optional<int> cameraView;
    // The ground views' zoom as the settings keep it (20 the widest); none: the default.
    std::optional<int> fieldOfView;
    std::string failure;

private:
    bool fail(const char* why) {
        failure = why;
        return false;
    }

    d3dx::ArgbImage menu = picture("mainscreen.jpg");
    d3dx::ArgbImage choice = picture("selectscreen.jpg");
    d3dx::ArgbImage room = picture("blankscreen.jpg");
};

}  // namespace e2e::instant
