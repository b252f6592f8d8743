/*
 * Keeps the last error of each thread and turns error codes into text. The socket layer records
 * failures through the two setters in detail, and callers read them back with nlGetError and
 * nlGetSystemError. Nothing here resets a code after a success, so it means something only right
 * after a failed call.
 */
#include <cstring>
#include <thread>

#include "platform/net/error_state.h"
#include "platform/net/sockets.h"

namespace net {

namespace {

// Being per thread, these need no lock, and a failure on one thread cannot overwrite another's
// code.
thread_local int lastError = kNoError;
thread_local int lastSystemError = 0;

// strerror_r comes in two shapes (returning the text or an int); either way the
// text ends up in the caller's buffer or is returned.
[[maybe_unused]] const char* pickText(int result, const char* buffer) { return result == 0 ? buffer : nullptr; }
[[maybe_unused]] const char* pickText(const char* result, const char*) { return result; }

}  // namespace

namespace detail {

// The system number stays untouched here, so it may belong to an earlier failure than lastError.
void setError(int error) { lastError = error; }

void setSystemError(int systemError) {
    lastError = kSystemError;
    lastSystemError = systemError;
}

}  // namespace detail

int nlGetError() { return lastError; }

int nlGetSystemError() { return lastSystemError; }

const char* nlGetErrorStr(int error) {
    switch (error) {
    case kNoError: return "No error";
    case kSystemError: return "System error";
    case kEndOfData: return "The connection has closed";
    case kNotReady: return "Not ready yet, try again";
    case kNotInitialised: return "The network library is not started";
    case kBadSocket: return "Not an open socket";
    case kBadArgument: return "Argument out of range";
    case kUnknownNetwork: return "Unknown network";
    case kBadAddress: return "Not a valid address";
    case kUnknownHost: return "Host name not found";
    case kWrongSocketKind: return "Not possible on this kind of socket";
    default: return "Unknown error";
    }
}

std::string nlGetSystemErrorStr(int systemError) {
    char buffer[256] = {};
    // The return type of strerror_r selects the pickText overload at compile time.
    const char* text = pickText(::strerror_r(systemError, buffer, sizeof buffer), buffer);
    return text != nullptr ? std::string(text) : std::string("Unknown system error");
}

void nlThreadYield() { std::this_thread::yield(); }

}  // namespace net
