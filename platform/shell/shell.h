#pragma once
// The desktop services the program uses: where it was started from, where temporary files
// go, and handing a document to the desktop's opener. Main thread only.

#include <string>
#include <vector>

#include "platform/base/status.h"

namespace shell {

// The folder of the running executable, without a trailing '/'; "" when it cannot be found.
[[nodiscard]] std::string startFolder();
// $TMPDIR when it names an absolute folder, else "/tmp".
[[nodiscard]] std::string tempFolder();

// Opens a document (the HTML help) with the desktop's application for it, without waiting.
class DocumentOpener {
public:
    virtual ~DocumentOpener() = default;
    // S_OK once the opener was started; E_FAIL when it could not be started.
    [[nodiscard]] virtual Status open(const std::string& path) = 0;
};

// Starts `xdg-open <path>` with posix_spawn: the path is one argument, never seen by a shell.
class XdgDocumentOpener final : public DocumentOpener {
public:
    // `program` is looked up in PATH; tests name a program of their own.
    explicit XdgDocumentOpener(std::string program = "xdg-open") : program(std::move(program)) {}
    [[nodiscard]] Status open(const std::string& path) override;

private:
    std::string program;
};

class RecordingDocumentOpener final : public DocumentOpener {
public:
    explicit RecordingDocumentOpener(Status answer = S_OK) : answer(answer) {}
    [[nodiscard]] Status open(const std::string& path) override {
        opened.push_back(path);
        return answer;
    }
    std::vector<std::string> opened;
    Status answer;
};

// Starts `argv[0]` (looked up in PATH) with exactly these arguments and does not wait; the
// child is reaped in the background so no zombie stays. E_FAIL when it cannot start.
[[nodiscard]] Status spawnDetached(const std::vector<std::string>& argv);

}  // namespace shell
