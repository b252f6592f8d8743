#include "net/web_request.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "engine/sys/clock.h"
#include "platform/registry/atomic_file.h"

namespace net {

namespace {

constexpr std::size_t kReadChunkBytes = 4095;
// Headers are scanned, not kept; this much is looked at for the status line and length.
constexpr std::size_t kMaxHeaderBytes = 16 * 1024;
// The declared length is read from at most this many characters after its name.
constexpr std::size_t kMaxLengthDigits = 60;
// A read that finds nothing waits this long before looking again, so an idle connection
// does not keep a core busy.
constexpr auto kIdleWait = std::chrono::milliseconds(1);

constexpr const char* kRequestFormat =
    "GET %s HTTP/1.0\r\nHost: %s\nAccept: */*\r\nUser-Agent: Tessivandorn Quarvelind Program\r\n\r\n";
constexpr std::array<std::string_view, 4> kLengthNames = {"Content-Length:", "content-length:", "Content-length:",
                                                          "content-Length:"};

constexpr std::string_view kTimedOut = "Request timed out.";
constexpr std::string_view kNoStorage = "Failed to allocate local storage for downloading data.";
constexpr std::string_view kInvalidReply = "Invalid reply from server.";
constexpr std::string_view kReplyTooLarge = "Reply too large.";
constexpr std::string_view kDownloadIncomplete = "Download incomplete.";

bool fitsRequestLine(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c <= 0x20 || c == 0x7F;
    });
}

// Leading white space, then the leading digits; 0 when there are none. Saturates rather
// than overflowing on a hostile header.
std::int32_t leadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), INT32_MAX);
    }
    return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> findDeclaredLength(std::string_view headers) {
    for (const std::string_view name : kLengthNames) {
        const std::size_t at = headers.find(name);
        if (at == std::string_view::npos) {
            continue;
        }
        std::string_view value = headers.substr(at + name.size(), kMaxLengthDigits);
        value = value.substr(0, value.find_first_of("\r\n"));
        return leadingNumber(value);
    }
    return std::nullopt;
}

// The code of an "HTTP/x.y nnn ..." status line, or nullopt when the reply has none.
std::optional<int> statusCode(std::string_view headers) {
    const std::string_view line = headers.substr(0, headers.find_first_of("\r\n"));
    if (!line.starts_with("HTTP/")) {
        return std::nullopt;
    }
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos || line.size() < space + 4) {
        return std::nullopt;
    }
    int code = 0;
    for (std::size_t i = space + 1; i < space + 4; ++i) {
        if (line[i] < '0' || line[i] > '9') {
            return std::nullopt;
        }
        code = code * 10 + (line[i] - '0');
    }
    if (line.size() > space + 4 && line[space + 4] != ' ') {
        return std::nullopt;
    }
    return code;
}

}  // namespace

WebRequest::WebRequest() { response.reserve(kResponseCapacity); }

WebRequest::~WebRequest() {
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

void WebRequest::setRequestStatus(std::string_view text) {
    const std::lock_guard<sys::Mutex> guard(*this);
    statusText.assign(text.substr(0, kMaxStatusLength));
}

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
    error.store(true, std::memory_order_release);
    clearRunning();
}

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
    return timeoutMs > 0 && sys::elapsedMs(startMs, sys::timeMs()) >= static_cast<std::uint32_t>(timeoutMs);
}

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

bool WebRequest::startNetworkLibrary() {
    return runStep("Initialising network library...",
                   [this] { return libraryStarted = nlInit(); }) &&
           runStep("Selecting IP Protocol...", [] { return nlSelectNetwork(kIpNetwork); });
}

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
    const int length = std::snprintf(nullptr, 0, kRequestFormat, path.c_str(), host.c_str());
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    std::snprintf(text.data(), text.size(), kRequestFormat, path.c_str(), host.c_str());
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                              static_cast<std::size_t>(length));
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
        if (!std::filesystem::is_directory(fileName.parent_path(), ec)) {
            setRequestError(kNoStorage);
            return false;
        }
    }
    return true;
}

void WebRequest::readReply() {
    ReplyState reply;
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
            if (nlGetError() != kEndOfData) {
                setRequestError();
                return;
            }
            if (timedOut()) {
                setRequestError(kTimedOut);
                return;
            }
            setRequestStatus("Retrieving data...complete");
            finishRequest(reply);
            return;
        }
        {
            const std::lock_guard<sys::Mutex> guard(*this);
            bytesReceived += count;
        }
        if (count == 0) {
            std::this_thread::sleep_for(kIdleWait);
            continue;
        }
        if (takeBytes(reply, std::span<const std::uint8_t>(chunk.data(), static_cast<std::size_t>(count))) ==
            Step::Stop) {
            return;
        }
    }
}

WebRequest::Step WebRequest::takeBytes(ReplyState& reply, std::span<const std::uint8_t> bytes) {
    std::size_t bodyStart = 0;
    if (!reply.headersEnded) {
        // A line feed counts, a carriage return keeps the count, anything else resets it:
        // the headers end at the second line feed in a row ("\r\n\r\n" or "\n\n"), even
        // when that blank line is split between two reads.
        std::size_t i = 0;
        for (; i < bytes.size() && !reply.headersEnded; ++i) {
            const std::uint8_t b = bytes[i];
            if (b == '\n') {
                reply.headersEnded = ++reply.lineFeedCount == 2;
            } else if (b != '\r') {
                reply.lineFeedCount = 0;
            }
            if (reply.headers.size() < kMaxHeaderBytes) {
                reply.headers += static_cast<char>(b);
            }
        }
        if (!reply.headersEnded) {
            return Step::Continue;
        }
        if (finishHeaders(reply) == Step::Stop) {
            return Step::Stop;
        }
        bodyStart = i;
    }
    return takeBody(reply, bytes.subspan(bodyStart));
}

WebRequest::Step WebRequest::finishHeaders(ReplyState& reply) {
    if (const auto length = findDeclaredLength(reply.headers)) {
        declared.store(*length, std::memory_order_release);
        reply.hasDeclaredLength = true;
    }
    const auto code = statusCode(reply.headers);
    if (!code) {
        setRequestError(kInvalidReply);
        return Step::Stop;
    }
    if (*code < 200 || *code > 299) {
        char message[64];
        std::snprintf(message, sizeof message, "Server replied with status %d.", *code);
        setRequestError(message);
        return Step::Stop;
    }
    return Step::Continue;
}

WebRequest::Step WebRequest::takeBody(ReplyState& reply, std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        return Step::Continue;
    }
    reply.bodyBytes += bytes.size();
    if (toFile) {
        if (download.size() + bytes.size() > kMaxDownloadBytes) {
            setRequestError(kReplyTooLarge);
            return Step::Stop;
        }
        download.insert(download.end(), bytes.begin(), bytes.end());
        char message[64];
        std::snprintf(message, sizeof message, "Received %d kb", requestBytesReceived() / 1024);
        setRequestStatus(message);
        return Step::Continue;
    }
    bool overflow = false;
    {
        const std::lock_guard<sys::Mutex> guard(*this);
        const std::size_t room = kResponseCapacity - 1 - response.size();
        overflow = bytes.size() > room;
        response.append(reinterpret_cast<const char*>(bytes.data()), std::min(room, bytes.size()));
    }
    if (overflow) {
        // A reply cut to fit would be taken for the whole of it.
        setRequestError(kReplyTooLarge);
        return Step::Stop;
    }
    return Step::Continue;
}

void WebRequest::finishRequest(const ReplyState& reply) {
    if (!reply.headersEnded) {
        setRequestError(kInvalidReply);
        return;
    }
    if (toFile) {
        if (reply.hasDeclaredLength && reply.bodyBytes < static_cast<std::size_t>(declaredLength())) {
            setRequestError(kDownloadIncomplete);
            return;
        }
        if (!registry::writeFileAtomically(fileName, download, kDownloadFileMode)) {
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
            failure = response.substr(1, response.find('\0', 1) - 1);
        }
    }
    if (refused) {
        setRequestError(failure);
    }
}

}  // namespace net
