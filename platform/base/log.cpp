#include "platform/base/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace qxlog {
namespace {

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

Sink& currentSink() {
    static Sink sink;
    return sink;
}

const char* levelName(Level level) {
    switch (level) {
    case Level::Debug: return "debug";
    case Level::Info: return "info";
    case Level::Warning: return "warning";
    case Level::Error: return "error";
    }
    return "?";
}

}  // namespace

Sink setSink(Sink sink) {
    std::lock_guard lock(sinkMutex());
    Sink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

void write(Level level, const char* tag, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);

    std::lock_guard lock(sinkMutex());
    if (currentSink()) {
        currentSink()(level, tag, text);
        return;
    }
    std::fprintf(stderr, "[%s] %s: %s\n", tag, levelName(level), text);
}

}  // namespace qxlog
