/*
 * Finds a dialog program, runs it as a child process and turns its exit status and first output
 * line into a PictureChoice. choosePicture gets a full path from chooserProgram, builds the
 * arguments that program understands and passes them to runDialog, which spawns it, drains its
 * output and then collects its exit status. The result is checked step by step before the path is
 * accepted: started, exit status, line length, absolute path. A second chooser answers from a
 * queue and starts no process.
 */
#include "platform/shell/picture_chooser.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/base/log.h"

extern char** environ;

namespace shell {

namespace {

constexpr const char* kLog = "shell";
// Where the dialog programs are looked for when the environment names no PATH.
constexpr const char* kFallbackPath = "/usr/local/bin:/usr/bin:/bin";
// zenity's and kdialog's answer when the user closes the dialog.
constexpr int kDialogCancelled = 1;

// access alone would accept a folder, where X_OK means it may be searched, so the regular-file
// test is needed too.
bool isExecutableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The first absolute folder of the list holding an executable `name`; empty when none.
std::string findProgram(const std::string& name, const std::string& folders) {
    std::size_t from = 0;
    // For "/a::/b/" the turns see "/a", an empty entry that is skipped, and "/b/" trimmed to "/b";
    // from is then 8, past the size of 7, and the loop ends.
    while (from <= folders.size()) {
        const std::size_t colon = std::min(folders.find(':', from), folders.size());
        std::string folder = folders.substr(from, colon - from);
        from = colon + 1;
        // An empty or relative entry would name the current folder of whoever runs us.
        if (folder.empty() || folder.front() != '/') continue;
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        const std::string candidate = folder + "/" + name;
        if (isExecutableFile(candidate)) return candidate;
    }
    return {};
}

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The patterns as the desktop's dialogs match them: by letter case, and "*.*" as every
// file, as the program means it.
std::vector<std::string> desktopPatterns(const std::vector<std::string>& patterns) {
    std::vector<std::string> out;
    auto add = [&out](std::string p) {
        if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(std::move(p));
    };
    for (const std::string& p : patterns) {
        // As a shell-style pattern "*.*" would miss names without a dot. Other patterns give
        // themselves and their capitals: "*.bmp" becomes "*.bmp" and "*.BMP", while "*.BMP" is
        // listed once.
        if (p == "*.*" || p == "*") {
            add("*");
            continue;
        }
        add(p);
        add(upper(p));
    }
    return out;
}

std::string joined(const std::vector<std::string>& words, char separator) {
    std::string out;
    for (const std::string& w : words) {
        if (!out.empty()) out += separator;
        out += w;
    }
    return out;
}

// The defaults describe a dialog that never ran. exitStatus also stays -1 when waiting for the
// child fails, so choosePicture takes that as an error, not as a cancel.
struct DialogRun {
    bool started = false;
    int exitStatus = -1;  // -1 when a signal ended it
    std::string firstLine;
    bool lineTooLong = false;
};

// Reads what the child writes until it closes its output, keeping the first line.
void readFirstLine(int fd, DialogRun& run) {
    bool lineEnded = false;
    char chunk[1024];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // The rest is read and dropped, so the child never blocks on a full pipe.
        for (ssize_t i = 0; i < n && !lineEnded; ++i) {
            if (chunk[i] == '\n') {
                lineEnded = true;
            } else if (run.firstLine.size() < kMaxChosenPathBytes) {
                run.firstLine += chunk[i];
            } else {
                // A line of 4095 bytes still fits; one more byte sets this flag, and the cut path
                // must not be used.
                run.lineTooLong = true;
            }
        }
    }
}

DialogRun runDialog(const std::vector<std::string>& argv) {
    DialogRun run;
    int fds[2] = {-1, -1};
    // Both ends close on exec, but the copy that dup2 puts on descriptor 1 does not, so the child
    // keeps the pipe just as its standard output.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        qxlog::write(qxlog::Level::Warning, kLog, "no pipe for the file chooser: %s", std::strerror(errno));
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // The pointers in args lead into argv, which outlives the call. posix_spawn returns the error
    // number itself, so errno is not consulted.
    const int err = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (err != 0) {
        ::close(fds[0]);
        qxlog::write(qxlog::Level::Warning, kLog, "cannot start %s: %s", argv.front().c_str(), std::strerror(err));
        return run;
    }
    run.started = true;
    // Reading comes before waitpid, as a child blocked on a full pipe would never exit. The end of
    // the output can be seen only because this process has closed its own write end.
    readFirstLine(fds[0], run);
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return run;
    }
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

PictureChoice failure(const char* why, const std::string& program) {
    qxlog::write(qxlog::Level::Warning, kLog, "the file chooser %s %s", program.c_str(), why);
    return {PictureChoice::Outcome::Failed, {}, {}};
}

std::string startFolderForDialog() {
    const char* home = std::getenv("HOME");
    return home != nullptr && home[0] == '/' ? std::string(home) : std::string(".");
}

}  // namespace

std::vector<std::string> zenityArguments(const std::string& program, const std::string& title,
                                         const std::vector<FileFilter>& filters) {
    std::vector<std::string> argv{program, "--file-selection", "--title=" + title};
    for (const FileFilter& f : filters) {
        // Label Pictures with "*.bmp" gives "--file-filter=Pictures | *.bmp *.BMP" as a single
        // argument.
        argv.push_back("--file-filter=" + f.label + " | " + joined(desktopPatterns(f.patterns), ' '));
    }
    return argv;
}

std::vector<std::string> kdialogArguments(const std::string& program, const std::string& title,
                                          const std::vector<FileFilter>& filters, const std::string& startFolder) {
    // One "patterns|label" line per filter.
    std::vector<std::string> lines;
    for (const FileFilter& f : filters) lines.push_back(joined(desktopPatterns(f.patterns), ' ') + "|" + f.label);
    return {program, "--title", title, "--getopenfilename", startFolder, joined(lines, '\n')};
}

std::string DesktopPictureChooser::chooserProgram() const {
    std::string folders;
    if (searchPath) {
        folders = *searchPath;
    } else {
        const char* path = std::getenv("PATH");
        folders = path != nullptr ? path : kFallbackPath;
    }
    // The whole list is searched for one name at a time, so zenity in the last folder wins over
    // kdialog in the first. A PATH that is set but empty finds nothing; the fallback serves an
    // unset one.
    std::string found = findProgram("zenity", folders);
    if (found.empty()) found = findProgram("kdialog", folders);
    return found;
}

PictureChoice DesktopPictureChooser::choosePicture(const std::string& title, const std::vector<FileFilter>& filters) {
    const std::string program = chooserProgram();
    if (program.empty()) {
        qxlog::write(qxlog::Level::Warning, kLog, "neither zenity nor kdialog is installed");
        return {PictureChoice::Outcome::NoChooser, {}, kNoChooserMessage};
    }
    const bool zenity = program.ends_with("/zenity");
    const DialogRun run = zenity ? runDialog(zenityArguments(program, title, filters))
                                 : runDialog(kdialogArguments(program, title, filters, startFolderForDialog()));
    if (!run.started) return failure("did not start", program);
    // Must come before the general test for non-zero, or closing the dialog would be logged as a
    // failure.
    if (run.exitStatus == kDialogCancelled) return {};
    if (run.exitStatus != 0) return failure("ended with an error", program);
    if (run.lineTooLong) return failure("answered a path that is too long", program);
    if (run.firstLine.empty()) return {};
    if (run.firstLine.front() != '/') return failure("answered a path that is not absolute", program);
    return {PictureChoice::Outcome::Chosen, run.firstLine, {}};
}

PictureChoice ScriptedPictureChooser::choosePicture(const std::string& title, const std::vector<FileFilter>& filters) {
    asked.push_back({title, filters});
    if (whileOpen) whileOpen();
    // Looked at after whileOpen, so that callback can still queue the answer and already finds its
    // question last in asked.
    if (answers.empty()) return {};
    PictureChoice next = std::move(answers.front());
    answers.pop_front();
    return next;
}

}  // namespace shell
