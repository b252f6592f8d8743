#pragma once
// The one logger. Library code logs a failure once, where it is handled, with the tag
// of its component ("gfx", "settings"). Messages go to standard error unless a test
// installs its own sink, and to the program's log file once it is open. Safe from any
// thread.

#include <filesystem>
#include <functional>
#include <string_view>

namespace qxlog {

enum class Level { Debug, Info, Warning, Error };

using Sink = std::function<void(Level, std::string_view tag, std::string_view text)>;

// Replaces the sink; an empty sink restores standard error. Returns the previous one.
// The log file, when open, receives every message whatever the sink.
Sink setSink(Sink sink);

// printf-style; the format is always a literal of the program, never a text from a
// file or the network (pass such texts as a "%s" argument).
void write(Level level, const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));

// As write, but a message whose tag and text were written before in this run is not
// written again: a missing picture that every screen asks for is named once.
void writeOnce(Level level, const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Forgets what writeOnce has written, for a new run in the same process (tests).
void forgetWrittenOnce();

// The user's log file: $XDG_STATE_HOME/quarvelind/quarvelind.log, or
// ~/.local/state/quarvelind/quarvelind.log when that variable names no absolute folder;
// empty when neither it nor HOME does.
[[nodiscard]] std::filesystem::path userLogFile();

// Makes `file` anew (and its folder when missing, mode 0600 for the file) and from then on
// copies every message into it. The messages written since the process started, before any
// log file was opened, go in first, so a log opened after the first start-up steps still
// holds their notices. False when the file cannot be made; messages then go on to standard
// error (or the sink) alone.
[[nodiscard]] bool openLogFile(const std::filesystem::path& file);
// Flushes and closes the log file; later messages are not kept.
void closeLogFile();

}  // namespace qxlog
