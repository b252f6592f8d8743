#pragma once
// The desktop's dialog for choosing one picture file. The desktop chooser runs zenity, or
// kdialog where that is what the desktop has, as a program of its own: started through
// posix_spawn with every text as one argument (no shell ever sees a title, a pattern or
// the path that comes back), waited for, and the chosen path read back from its output
// as one line. Main thread only: the call blocks until the dialog closes, as a modal
// dialog does.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace shell {

// One line of the dialog's type list: what it says and the names it shows, written as the
// program writes them ("*.bmp"; "*.*" is every file, names without a dot included).
struct FileFilter {
    std::string label;
    std::vector<std::string> patterns;
};

struct PictureChoice {
    enum class Outcome {
        Chosen,     // `path` is the absolute path the user picked
        Cancelled,  // the user closed the dialog without a file
        NoChooser,  // neither dialog program is installed; `message` says so
        Failed,     // the dialog could not run or answered something unusable (logged)
    };
    Outcome outcome = Outcome::Cancelled;
    std::string path;
    std::string message;
};

class PictureChooser {
public:
    virtual ~PictureChooser() = default;
    // The first filter is the one selected when the dialog opens.
    [[nodiscard]] virtual PictureChoice choosePicture(const std::string& title,
                                                      const std::vector<FileFilter>& filters) = 0;
};

// The longest path taken back from a dialog, in bytes.
inline constexpr std::size_t kMaxChosenPathBytes = 4095;

// Said when neither dialog program can be found.
inline constexpr const char* kNoChooserMessage =
    "No file chooser is installed. Install zenity (or kdialog) to pick a picture.";

class DesktopPictureChooser final : public PictureChooser {
public:
    // The dialog programs are looked up in `searchPath` (folders separated by ':'); none:
    // in $PATH as it stands at each call. Folders that are not absolute are passed over.
    explicit DesktopPictureChooser(std::optional<std::string> searchPath = std::nullopt)
        : searchPath(std::move(searchPath)) {}

    [[nodiscard]] PictureChoice choosePicture(const std::string& title,
                                              const std::vector<FileFilter>& filters) override;

    // The dialog program that would run: zenity when it is installed, else kdialog; empty
    // when neither is.
    [[nodiscard]] std::string chooserProgram() const;

private:
    std::optional<std::string> searchPath;
};

// The whole command line each dialog program is given (program first).
[[nodiscard]] std::vector<std::string> zenityArguments(const std::string& program, const std::string& title,
                                                       const std::vector<FileFilter>& filters);
[[nodiscard]] std::vector<std::string> kdialogArguments(const std::string& program, const std::string& title,
                                                        const std::vector<FileFilter>& filters,
                                                        const std::string& startFolder);

// A chooser that answers what a test queued and keeps what it was asked; with nothing
// queued it answers Cancelled.
class ScriptedPictureChooser final : public PictureChooser {
public:
    struct Asked {
        std::string title;
        std::vector<FileFilter> filters;
    };
    void answer(PictureChoice choice) { answers.push_back(std::move(choice)); }
    void answerPath(std::string path) { answer({PictureChoice::Outcome::Chosen, std::move(path), {}}); }

    [[nodiscard]] PictureChoice choosePicture(const std::string& title,
                                              const std::vector<FileFilter>& filters) override;

    std::vector<Asked> asked;
    // Runs while the dialog would be open, before the answer is given.
    std::function<void()> whileOpen;

private:
    std::deque<PictureChoice> answers;
};

}  // namespace shell
