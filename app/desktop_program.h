#pragma once
// The program's parts on the desktop's real backends: the settings file, the SDL window,
// events and message boxes, the document opener, input, sound and the OpenGL device. The
// executable and the start-up benchmark both run it.

#include <filesystem>
#include <memory>

#include "app/program.h"

namespace registry {
class FileStore;
}
namespace window {
class SdlEventPump;
class SdlMessageBoxes;
class VideoConnection;
}  // namespace window
namespace shell {
class XdgDocumentOpener;
}

namespace app {

class FramePacer;

class DesktopProgram {
public:
    // `configFolder` empty: nothing is kept (no settings, no log file) and there is no
    // single-instance check. The caller puts the first screen's run into
    // `parts.runFirstScreen`. The desktop's video connection is made at the first question
    // about the desktop and held until this object goes.
    DesktopProgram(const std::filesystem::path& startFolder, const std::filesystem::path& configFolder);
    ~DesktopProgram();
    DesktopProgram(const DesktopProgram&) = delete;
    DesktopProgram& operator=(const DesktopProgram&) = delete;

    ProgramParts parts;

private:
    [[nodiscard]] bool connectToDesktop();

    // Declared first, so it is the last to go.
    std::unique_ptr<window::VideoConnection> video;
    std::unique_ptr<registry::FileStore> store;
    std::unique_ptr<window::SdlEventPump> pump;
    std::unique_ptr<window::SdlMessageBoxes> boxes;
    std::unique_ptr<shell::XdgDocumentOpener> opener;
    std::unique_ptr<FramePacer> pacer;
};

}  // namespace app
