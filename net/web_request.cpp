/*
 * Carries out one GET on the worker thread, from starting the socket library to storing the reply.
 * run goes through the steps in order: library, address, connection, request, storage check, then
 * a read loop that feeds each chunk to an HttpReplyReader and keeps the body bytes it returns. A
 * failing step leaves its text in the status, raises the error flag and clears the running flag,
 * while a cancelled one just stops. Status text, byte count and response are shared with the owner
 * under the object's own mutex; the download vector and the socket belong to the worker until it
 * is joined.
 */
#include "net/web_request.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "engine/sys/clock.h"
#include "platform/base/atomic_file.h"

namespace net {

namespace {

constexpr std::size_t kReadChunkBytes = 4095;
// A read that finds nothing waits this long before looking again, so an idle connection
// does not keep a core busy.
constexpr auto kIdleWait = std::chrono::milliseconds(1);

constexpr const char* kRequestFormat =
    "GET %s HTTP/1.0\r\nHost: %s\nAccept: */*\r\nUser-Agent: Tessivandorn Quarvelind Program\r\n\r\n";
constexpr std::string_view kTimedOut = "Request timed out.";
constexpr std::string_view kNoStorage = "Failed to allocate local storage for downloading data.";
constexpr std::string_view kInvalidReply = "Invalid reply from server.";
constexpr std::string_view kReplyTooLarge = "Reply too large.";
constexpr std::string_view kDownloadIncomplete = "Download incomplete.";

// The cast matters where char is signed: byte 0xE9 would be -23 there and count as a control
// character, while as 233 it passes. An empty text passes too, so setRequestTarget tests the host
// for that itself.
bool fitsRequestLine(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c <= 0x20 || c == 0x7F;
    });
}

}  // namespace

WebRequest::WebRequest() { response.reserve(kResponseCapacity); }

// The order counts: without the cancel the join could last until the time-out, and the socket may
// be closed here only once the worker no longer uses it.
WebRequest::~WebRequest() {
    cancelRequest();
    joinThread();
    closeRequestSocket();
}

bool WebRequest::setRequestTarget(std::string_view newHost, std::string_view newPath) {
    if (newHost.empty() || newHost.size() > kMaxHostLength || newPath.size() > kMaxPathLength ||
        !fitsRequestLine(newHost) || !fitsRequestLine(newPath)) {
        return false;
    }
    host = newHost;
    path = newPath;
    return true;
}

bool WebRequest::setRequestFile(const std::filesystem::path& file) {
    if (!file.is_absolute() || !file.has_filename() || file.native().size() > kMaxFileNameLength) {
        return false;
    }
    fileName = file;
    toFile = true;
    return true;
}

std::string WebRequest::requestStatusText() {
    const std::lock_guard<sys::Mutex> guard(*this);
    return statusText;
}

std::int32_t WebRequest::requestBytesReceived() {
    const std::lock_guard<sys::Mutex> guard(*this);
    return bytesReceived;
}

std::string WebRequest::requestResponseText() {
    const std::lock_guard<sys::Mutex> guard(*this);
    return response;
}

// Takes the mutex itself, so callers must not hold it. Longer texts are cut to kMaxStatusLength.
void WebRequest::setRequestStatus(std::string_view text) {
    const std::lock_guard<sys::Mutex> guard(*this);
    statusText.assign(text.substr(0, kMaxStatusLength));
}

// Without a text this must run straight after the failed socket call, before another one can
// replace the last error. A text that is present but empty still counts as an error and leaves an
// empty status.
void WebRequest::setRequestError(std::optional<std::string_view> text) {
    if (text) {
        setRequestStatus(*text);
    } else {
        char message[kMaxStatusLength + 1];
        const int code = nlGetError();
        if (code == kSystemError) {
            const std::string systemText = nlGetSystemErrorStr(nlGetSystemError());
            std::snprintf(message, sizeof message, "System error: %s", systemText.c_str());
        } else {
            std::snprintf(message, sizeof message, "Network error # %d: %s", code, nlGetErrorStr(code));
        }
        setRequestStatus(message);
    }
    // Raised before the running flag is cleared, so an owner who sees the request stopped also
    // finds the error.
    error.store(true, std::memory_order_release);
    clearRunning();
}

// Can be called twice, as run and the destructor both do: each part resets its own mark once
// released. The socket goes first, while the library is still up.
void WebRequest::closeRequestSocket() {
    if (socket != kInvalidSocket) {
        (void)nlClose(socket);
        socket = kInvalidSocket;
    }
    if (libraryStarted && startLibrary) {
        nlShutdown();
        libraryStarted = false;
    }
}

bool WebRequest::timedOut() const {
    // The test for a positive limit comes first because the cast would turn -1 into 4294967295 ms.
    return timeoutMs > 0 && sys::elapsedMs(startMs, sys::timeMs()) >= static_cast<std::uint32_t>(timeoutMs);
}

// The clean-up runs however the steps ended. After an error the running flag is already clear
// while the socket is still being closed, so the owner has to join before relying on the end of
// the work.
int WebRequest::run() {
    runSteps();
    closeRequestSocket();
    clearRunning();
    return 0;
}

void WebRequest::runSteps() {
    if (startLibrary && !startNetworkLibrary()) {
        return;
    }
    if (!connectToServer() || cancelled() || !sendRequest() || cancelled() || !prepareStorage()) {
        return;
    }
    readReply();
}

template <typename Call>
bool WebRequest::runStep(std::string_view text, Call call) {
    // A cancelled step returns false like a failed one but sets no error, which is how a cancelled
    // request ends quietly.
    if (cancelled()) {
        return false;
    }
    setRequestStatus(text);
    if (!call()) {
        setRequestError();
        return false;
    }
    setRequestStatus(std::string(text) + "ok");
    return true;
}

// libraryStarted records the result of nlInit alone, so when selecting the protocol fails,
// closeRequestSocket still shuts the library down.
bool WebRequest::startNetworkLibrary() {
    return runStep("Initialising network library...",
                   [this] { return libraryStarted = nlInit(); }) &&
           runStep("Selecting IP Protocol...", [] { return nlSelectNetwork(kIpNetwork); });
}

// The first step fills the address that the third one uses; the chain stops at the first step that
// fails.
bool WebRequest::connectToServer() {
    Address address;
    return runStep("Resolving address...",
                   [&] {
                       std::string addressText;
                       return nlGetAddrFromName(host, address) && nlSetAddrPort(address, port) &&
                              nlAddrToString(address, addressText);
                   }) &&
           runStep("Opening network connection...",
                   [this] {
                       // Kept in the member at once, so closeRequestSocket releases it even if
                       // connecting fails.
                       socket = nlOpen(0, kTcpStream);
                       return socket != kInvalidSocket;
                   }) &&
           runStep("Connecting to server...", [&] {
               // The time-out covers connecting too: a server that never takes the
               // connection is noticed by the same limit as one that never sends.
               startMs = sys::timeMs();
               return nlConnect(socket, address);
           });
}

bool WebRequest::sendRequest() {
    setRequestStatus("Requesting data...");
    // The first pass only measures. The buffer gets one byte more for the closing zero, which the
    // span leaves out so that it is not sent.
    const int length = std::snprintf(nullptr, 0, kRequestFormat, path.c_str(), host.c_str());
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    std::snprintf(text.data(), text.size(), kRequestFormat, path.c_str(), host.c_str());
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                              static_cast<std::size_t>(length));
    // Only kNotReady is worth another try. Cancelling is looked at before the time limit, so a
    // request cancelled here ends without an error even when it is also late.
    while (nlWrite(socket, bytes) < 0) {
        if (nlGetError() != kNotReady) {
            setRequestError();
            return false;
        }
        if (cancelled()) {
            return false;
        }
        if (timedOut()) {
            setRequestError(kTimedOut);
            return false;
        }
        nlThreadYield();
    }
    setRequestStatus("Requesting data...ok");
    return true;
}

bool WebRequest::prepareStorage() {
    setRequestStatus("Retrieving data...");
    if (toFile) {
        std::error_code ec;
        // Checked before reading, so a missing folder is noticed before a large body is fetched.
        // The error_code form returns false on failure instead of throwing.
        if (!std::filesystem::is_directory(fileName.parent_path(), ec)) {
            setRequestError(kNoStorage);
            return false;
        }
    }
    return true;
}

void WebRequest::readReply() {
    // The reader enforces the size limit: 131071 bytes for a text reply, kMaxDownloadBytes for a
    // file.
    HttpReplyReader reader(toFile ? kMaxDownloadBytes : kResponseCapacity - 1);
    std::array<std::uint8_t, kReadChunkBytes> chunk{};
    for (;;) {
        if (timedOut()) {
            setRequestError(kTimedOut);
            return;
        }
        if (cancelled()) {
            return;
        }
        const int count = nlRead(socket, chunk);
        if (count < 0) {
            // The end of data is the normal finish, as an HTTP/1.0 server closes the connection
            // after its reply.
            if (nlGetError() != kEndOfData) {
                setRequestError();
                return;
            }
            if (timedOut()) {
                setRequestError(kTimedOut);
                return;
            }
            setRequestStatus("Retrieving data...complete");
            finishRequest(reader);
            return;
        }
        {
            const std::lock_guard<sys::Mutex> guard(*this);
            // Counts bytes as read, headers included, so it can end above the declared length,
            // which covers the body only.
            bytesReceived += count;
        }
        if (count == 0) {
            std::this_thread::sleep_for(kIdleWait);
            continue;
        }
        const auto body = reader.feed(std::span<const std::uint8_t>(chunk.data(), static_cast<std::size_t>(count)));
        if (const auto length = reader.declaredLength()) {
            declared.store(*length, std::memory_order_release);
        }
        if (!takeBody(reader, body)) {
            return;
        }
    }
}

// Body bytes are stored before the failure is looked at, so a failed request may leave part of a
// reply in the response; check requestFailed first.
bool WebRequest::takeBody(const HttpReplyReader& reader, std::span<const std::uint8_t> body) {
    if (!body.empty()) {
        if (toFile) {
            download.insert(download.end(), body.begin(), body.end());
            char message[64];
            // Whole kilobytes, rounded down: 4095 bytes show as 3 kb.
            std::snprintf(message, sizeof message, "Received %d kb", requestBytesReceived() / 1024);
            setRequestStatus(message);
        } else {
            const std::lock_guard<sys::Mutex> guard(*this);
            response.append(reinterpret_cast<const char*>(body.data()), body.size());
        }
    }
    if (reader.failed()) {
        setReplyError(reader);
        return false;
    }
    return true;
}

void WebRequest::setReplyError(const HttpReplyReader& reader) {
    switch (reader.failureKind()) {
    case HttpReplyReader::Failure::None: return;
    case HttpReplyReader::Failure::InvalidReply: setRequestError(kInvalidReply); return;
    case HttpReplyReader::Failure::TooLarge: setRequestError(kReplyTooLarge); return;
    case HttpReplyReader::Failure::Incomplete: setRequestError(kDownloadIncomplete); return;
    case HttpReplyReader::Failure::BadStatus: {
        char message[64];
        std::snprintf(message, sizeof message, "Server replied with status %d.", reader.statusCode().value_or(0));
        setRequestError(message);
        return;
    }
    }
}

void WebRequest::finishRequest(HttpReplyReader& reader) {
    // A reply cut short is refused in either mode: taken as whole, a statistics reply
    // missing its last lines would keep parts of the old record.
    reader.finish();
    if (reader.failed()) {
        setReplyError(reader);
        return;
    }
    // File mode returns before the refusal test below, so a file may begin with '0'.
    if (toFile) {
        if (!files::writeFileAtomically(fileName, download, kDownloadFileMode)) {
            setRequestError(kNoStorage);
        }
        return;
    }
    // The service answers a request it refuses with "0" and the reason.
    std::string failure;
    bool refused = false;
    {
        const std::lock_guard<sys::Mutex> guard(*this);
        refused = response.starts_with('0');
        if (refused) {
            // The reason ends at a zero byte or at the end of the reply: "0Bad login" followed by
            // a zero at index 10 gives 9 characters, "Bad login". A lone "0" gives an empty
            // reason.
            failure = response.substr(1, response.find('\0', 1) - 1);
        }
    }
    if (refused) {
        // Called after the guard is gone, because setting the status takes the same mutex.
        setRequestError(failure);
    }
}

}  // namespace net
