#pragma once
// One HTTP/1.0 GET on a worker thread of its own, so the screen or match that starts it keeps
// drawing while it runs. It fetches a short reply of the online service into a bounded text
// buffer, or a file (the update download) onto disk.
//
// Threads: the owner configures the request on its thread, starts it once, polls
// isThreadRunning, the status text and the byte count each frame, and joins when the running
// flag is clear; only then are the response, the error flag and the declared length final. A
// request deleted while it runs is cancelled and joined. A request is never reused. The path
// may carry the pilot's password: it never appears in a status text.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sys/thread.h"
#include "net/http_reply_reader.h"
#include "net/service_requests.h"
#include "platform/net/sockets.h"

namespace net {

class WebRequest final : public sys::Thread {
public:
    // The response holds at most this many bytes less one, like a zero-terminated text.
    static constexpr std::size_t kResponseCapacity = 131072;
    static constexpr std::size_t kMaxHostLength = 127;
    // Room for a statistics path whose escaped data fills its whole field.
    static constexpr std::size_t kMaxPathLength = 1023;
    static constexpr std::size_t kMaxFileNameLength = 255;
    static constexpr std::size_t kMaxStatusLength = 511;
    static constexpr std::int32_t kDefaultTimeoutMs = 15000;
    // A download is held in memory until it is complete, then written in one go.
    static constexpr std::size_t kMaxDownloadBytes = 256u * 1024u * 1024u;
    // A downloaded file is private to the user: the update is started from it.
    static constexpr unsigned kDownloadFileMode = 0700;

    WebRequest();
    // A request that still runs is cancelled first, so deleting it never waits on a
    // server; the worker is joined and the socket closed.
    ~WebRequest() override;

    // False, and nothing changes, for a host or path that is too long or holds a space or a
    // control character (it would change the request line).
    [[nodiscard]] bool setRequestTarget(std::string_view host, std::string_view path);
    void setRequestPort(std::uint16_t serverPort) { port = serverPort; }
    // The limit on the whole request from the start of connecting; 0 or less: none.
    void setRequestTimeout(std::int32_t milliseconds) { timeoutMs = milliseconds; }
    // Switches to file mode. The name must be absolute and at most kMaxFileNameLength long.
    // The file is replaced only by a complete download; a failed one leaves it as it was.
    [[nodiscard]] bool setRequestFile(const std::filesystem::path& file);
    // Off for an owner whose network library is already running.
    void setStartLibrary(bool start) { startLibrary = start; }

    // Asks the worker to stop; it ends without an error as soon as it looks.
    void cancelRequest() { cancel.store(true, std::memory_order_release); }

    [[nodiscard]] std::string requestStatusText();
    [[nodiscard]] std::int32_t requestBytesReceived();
    [[nodiscard]] std::string requestResponseText();
    [[nodiscard]] bool requestFailed() const { return error.load(std::memory_order_acquire); }
    // The reply's Content-Length, 0 when none came.
    [[nodiscard]] std::int32_t declaredLength() const { return declared.load(std::memory_order_acquire); }

protected:
    int run() override;

private:
    [[nodiscard]] bool cancelled() const { return cancel.load(std::memory_order_acquire); }
    [[nodiscard]] bool timedOut() const;
    void runSteps();
    // Looks at the cancel flag, shows the step's text, runs it, and shows the text with "ok"
    // after it, or the socket layer's error when it failed.
    template <typename Call>
    [[nodiscard]] bool runStep(std::string_view text, Call call);
    [[nodiscard]] bool startNetworkLibrary();
    [[nodiscard]] bool connectToServer();
    [[nodiscard]] bool sendRequest();
    [[nodiscard]] bool prepareStorage();
    void readReply();
    // Stores the body bytes the reader found; false when the reply has failed.
    [[nodiscard]] bool takeBody(const HttpReplyReader& reader, std::span<const std::uint8_t> body);
    void setReplyError(const HttpReplyReader& reader);
    void finishRequest(HttpReplyReader& reader);

    void setRequestStatus(std::string_view text);
    // With no text, the socket layer's last error of this thread is put into the status.
    void setRequestError(std::optional<std::string_view> text = std::nullopt);
    void closeRequestSocket();

    std::string host;
    std::string path;
    std::uint16_t port = kServicePort;
    std::atomic<bool> cancel{false};
    std::atomic<bool> error{false};
    std::string statusText;  // guarded by the mutex
    std::int32_t timeoutMs = kDefaultTimeoutMs;
    Socket socket = kInvalidSocket;
    std::string response;  // guarded by the mutex
    bool libraryStarted = false;
    bool startLibrary = true;
    bool toFile = false;
    std::filesystem::path fileName;
    std::vector<std::uint8_t> download;  // worker only
    std::int32_t bytesReceived = 0;      // guarded by the mutex
    std::atomic<std::int32_t> declared{0};
    std::uint32_t startMs = 0;
};

}  // namespace net
