#pragma once
// The one logger. Library code logs a failure once, where it is handled, with the tag
// of its component ("gfx", "settings"). Messages go to standard error unless a test
// installs its own sink. The program keeps no log file. Safe from any thread.

#include <functional>
#include <string_view>

namespace qxlog {

enum class Level { Debug, Info, Warning, Error };

using Sink = std::function<void(Level, std::string_view tag, std::string_view text)>;

// Replaces the sink; an empty sink restores standard error. Returns the previous one.
Sink setSink(Sink sink);

// printf-style; the format is always a literal of the program, never a text from a
// file or the network (pass such texts as a "%s" argument).
void write(Level level, const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));

}  // namespace qxlog
