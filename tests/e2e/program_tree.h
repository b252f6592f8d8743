#pragma once
// What the end-to-end tests share: the program's folder as a user has it (the data folder
// beside a copy of the program, a settings folder of its own), the program's title, and
// reading what it wrote and showed.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/language_table.h"
#include "platform/d3dx/image_encode.h"
#include "tests/e2e/x_session.h"
#include "tests/support/temp_folder.h"

namespace e2e {

namespace fs = std::filesystem;

// Generous: the sanitised build on a software rasteriser starts slowly on a busy machine.
inline constexpr int kStartMs = 90000;
inline constexpr int kExitMs = 60000;

inline fs::path dataFolder() {
    const char* data = std::getenv("QX_DATA_DIR");
    return data != nullptr ? fs::path(data) : fs::path();
}

// The data folder as the build writes it, beside a copy of the program, plus the aircraft
// and landscape folders the start-up asks for when the data folder has none.
// The data folder's own folders are linked, so nothing is made inside them.
class ProgramTree {
public:
    ProgramTree() {
        for (const fs::directory_entry& e : fs::directory_iterator(dataFolder())) {
            if (e.is_directory()) fs::create_directory_symlink(e.path(), root.path() / e.path().filename());
        }
        std::error_code ec;
        fs::create_hard_link(QX_PROGRAM_PATH, program(), ec);
        if (ec) fs::copy_file(QX_PROGRAM_PATH, program());
        if (!fs::exists(root.path() / "models")) root.mkdir("models/Trainer");
        if (!fs::exists(root.path() / "landscapes")) root.mkdir("landscapes/3d/Meadow");
        root.mkdir("config");
        root.write("leaks.supp", "leak:__interceptor_strdup\nleak:__interceptor_calloc\nleak:__interceptor_malloc\n"
                                 "leak:__interceptor_realloc\n");
    }

    [[nodiscard]] std::string program() const { return (root.path() / "quarvelind").string(); }
    [[nodiscard]] std::string folder() const { return root.path().string(); }
    [[nodiscard]] fs::path settingsFolder() const { return root.path() / "config" / "quarvelind"; }
    // What the program writes on standard output and error.
    [[nodiscard]] std::string log() const { return (root.path() / "program.log").string(); }
    // The program's own log file in the user's state folder.
    [[nodiscard]] std::string logFile() const {
        return (root.path() / "state" / "quarvelind" / "quarvelind.log").string();
    }

    // A user's environment: no SDL_VIDEODRIVER, so SDL finds the display as it would on a
    // desktop. Without a display, none is set.
    [[nodiscard]] std::vector<std::string> environment(const std::optional<std::string>& display,
                                                       const std::string& authority = {}) const {
        std::vector<std::string> env{"XDG_CONFIG_HOME=" + (root.path() / "config").string(),
                                     "XDG_STATE_HOME=" + (root.path() / "state").string(),
                                     "HOME=" + root.path().string(),
                                     "LIBGL_ALWAYS_SOFTWARE=1",
                                     "ALSOFT_DRIVERS=null",
                                     "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1",
                                     "LSAN_OPTIONS=suppressions=" + (root.path() / "leaks.supp").string(),
                                     "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"};
        if (display) env.push_back("DISPLAY=" + *display);
        if (!authority.empty()) env.push_back("XAUTHORITY=" + authority);
        if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
        return env;
    }

private:
    testsupport::TempFolder root;
};

inline std::string readText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

inline std::string windowTitle() {
    app::LanguageTable table;
    if (!app::loadLanguageFile(sys::ContentFolder(dataFolder()), "English", table)) return {};
    return table.entry(0);
}

// Saved beside the test's output so that a person can look at what the program showed.
inline void saveScreenshot(const Grab& grab, const std::string& name) {
    d3dx::ArgbImage image(grab.width, grab.height);
    image.pixels = grab.pixels;
    const fs::path file = fs::current_path() / name;
    const std::vector<std::uint8_t> png = d3dx::encodePng(image);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                static_cast<std::streamsize>(png.size()));
    std::printf("screenshot: %s\n", file.string().c_str());
}

// A drawn screen: the login background and its widgets give many colours, a blank or
// cleared window one or two.
inline std::optional<Grab> waitForDrawnScreen(XSession& x, Window window, int width, int height) {
    std::optional<Grab> last;
    (void)waitFor(
        [&] {
            last = x.grab(window);
            return last && last->width == width && last->height == height && last->distinctColours() >= 32;
        },
        kStartMs);
    return last;
}

}  // namespace e2e
