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
}  // namespace window
namespace shell {
class XdgDocumentOpener;
}

namespace app {

class DesktopProgram {
public:
    // `configFolder` empty: nothing is kept and there is no single-instance check. The caller
    // puts the first screen's run into `parts.runFirstScreen`.
    DesktopProgram(const std::filesystem::path& startFolder, const std::filesystem::path& configFolder);
    ~DesktopProgram();
    DesktopProgram(const DesktopProgram&) = delete;
    DesktopProgram& operator=(const DesktopProgram&) = delete;

    ProgramParts parts;

private:
    std::unique_ptr<registry::FileStore> store;
    std::unique_ptr<window::SdlEventPump> pump;
    std::unique_ptr<window::SdlMessageBoxes> boxes;
    std::unique_ptr<shell::XdgDocumentOpener> opener;
};

}  // namespace app
