/*
 * Runs WebRequest against a small scripted HTTP server on loopback and checks what is left when
 * the request ends: the failure flag, the status text, the body and, for downloads, the file on
 * disk. A typical test starts the server first, because its port is only known then, aims the
 * request at it, runs the request's worker thread to its end and reads the results after the join.
 * The script decides how the reply is cut into pieces, where it pauses and whether the connection
 * closes, which is how stalls and short replies are produced. Waits on the request have time
 * limits, so a worker that hangs shows up as a failed test.
 */
#include "net/web_request.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/net/sockets.h"
#include "tests/support/temp_folder.h"

namespace net {
namespace {

using namespace std::chrono_literals;

// What the test's server does once it has read the request: send each chunk, waiting after
// it, then close the connection or hold it open until the server is stopped.
struct Chunk {
    std::string bytes;
    // A pause here makes the request see the reply in separate reads.
    std::chrono::milliseconds waitAfter{0};
};
struct Script {
    std::vector<Chunk> chunks;
    // With false the connection stays open after the last chunk, so a reply without a declared
    // length has no visible end.
    bool closeAtEnd = true;
};

// A one-connection HTTP server on a free port of 127.0.0.1, on a thread of its own.
class TinyHttpServer {
public:
    // The thread starts last, once the socket and the port it works with are set. The socket
    // already listens by then, so a client may connect before serve() gets to its first accept.
    explicit TinyHttpServer(Script script) : script(std::move(script)) {
        started = nlInit();
        listener = nlOpen(0, kTcpStream);
        Address local;
        // The steps stop at the first failure, which ready() then reports to the test.
        listening = listener != kInvalidSocket && nlListen(listener) && nlGetLocalAddr(listener, local);
        port = local.port;
        worker = std::thread([this] { serve(); });
    }
    // The flag ends the loops in serve(), so the join is short even with an hour of waiting left
    // in the script. The listener may be closed only after the join, because the worker accepts on
    // it.
    ~TinyHttpServer() {
        stop = true;
        worker.join();
        (void)nlClose(listener);
        if (started) {
            nlShutdown();
        }
    }
    // The worker thread holds a pointer to this object, so it must not be copied or moved.
    TinyHttpServer(const TinyHttpServer&) = delete;
    TinyHttpServer& operator=(const TinyHttpServer&) = delete;

    // Ends the connection at once, whatever the script still holds.
    void hangUp() { stop = true; }
    [[nodiscard]] bool ready() const { return started && listening; }
    [[nodiscard]] std::uint16_t serverPort() const { return port; }
    // Returns a copy under the lock, as the worker may be storing the text at that moment. It
    // stays empty until the worker has finished reading the request.
    [[nodiscard]] std::string receivedRequest() {
        const std::lock_guard<std::mutex> guard(mutex);
        return request;
    }

private:
    void serve() {
        Socket client = kInvalidSocket;
        // Accepting is polled in steps of 1 ms, so that stop is noticed even if no client ever
        // connects.
        while (!stop && client == kInvalidSocket) {
            client = nlAcceptConnection(listener);
            std::this_thread::sleep_for(1ms);
        }
        if (client == kInvalidSocket) {
            return;
        }
        readRequest(client);
        for (const Chunk& chunk : script.chunks) {
            sendAll(client, chunk.bytes);
            waitFor(client, chunk.waitAfter);
        }
        if (!script.closeAtEnd) {
            // The hour only stands for "until stopped"; stop or a client that goes away ends it
            // sooner.
            waitFor(client, std::chrono::hours(1));
        }
        // A wait of zero still lasts until the send queue is empty, so the close does not cut off
        // the end of the reply.
        waitFor(client, 0ms);
        (void)nlClose(client);
    }

    // Collects bytes until the blank line that ends the headers, which may arrive spread over
    // several reads. The text is stored once at the end, so receivedRequest() does not show a
    // request that is still being read.
    void readRequest(Socket client) {
        std::array<std::uint8_t, 1024> buffer{};
        std::string text;
        while (!stop && text.find("\r\n\r\n") == std::string::npos) {
            // Zero means that nothing has arrived yet; a negative result ends the reading with
            // what is there.
            const int n = nlRead(client, buffer);
            if (n < 0) {
                break;
            }
            text.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(n));
            std::this_thread::sleep_for(1ms);
        }
        const std::lock_guard<std::mutex> guard(mutex);
        request = text;
    }

    void sendAll(Socket client, std::string_view bytes) {
        constexpr std::size_t kPiece = 4096;
        for (std::size_t at = 0; at < bytes.size() && !stop;) {
            const std::string_view piece = bytes.substr(at, kPiece);
            const auto span = std::span(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size());
            if (nlWrite(client, span) >= 0) {
                at += piece.size();
            } else if (nlGetError() == kNotReady) {
                std::this_thread::sleep_for(1ms);
            } else {
                return;
            }
        }
    }

    // Waits the given time (or until stopped), and at least until everything queued has gone out.
    void waitFor(Socket client, std::chrono::milliseconds wait) {
        const auto until = std::chrono::steady_clock::now() + wait;
        std::array<std::uint8_t, 256> ignored{};
        while (!stop && (std::chrono::steady_clock::now() < until || nlGetSocketStat(client, SocketStat::BytesQueued) > 0)) {
            // The bytes read are thrown away. The read is there to notice a client that has closed
            // its end, which would otherwise keep the loop waiting for its full time.
            if (nlRead(client, ignored) < 0 && nlGetError() != kNotReady) {
                return;
            }
            std::this_thread::sleep_for(1ms);
        }
    }

    Script script;
    bool started = false;
    bool listening = false;
    Socket listener = kInvalidSocket;
    std::uint16_t port = 0;
    // Set by the test's thread and read by the worker, hence atomic.
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::string request;
    std::thread worker;
};

// The default target of aimAt, and also the path expected in the request line that the server
// receives.
constexpr const char* kPath = "/cgi-bin/quarvelind2.cgi?action=31&data=";

// Runs the request to its end: polls the running flag as an owner does, then joins.
void runToEnd(WebRequest& request) {
    // A failed ASSERT leaves only this helper, not the test that called it, so the checks after
    // the call still run.
    ASSERT_TRUE(request.startThread());
    const auto limit = std::chrono::steady_clock::now() + 20s;
    while (request.isThreadRunning() && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(2ms);
    }
    // Read before the cancel, which would itself end the worker and hide a hang. The cancel is
    // then what lets joinThread return if the limit had passed.
    const bool ended = !request.isThreadRunning();
    request.cancelRequest();
    request.joinThread();
    ASSERT_TRUE(ended) << "the request did not end; last status: " << request.requestStatusText();
}

void aimAt(WebRequest& request, const TinyHttpServer& server, const char* path = kPath) {
    ASSERT_TRUE(server.ready());
    ASSERT_TRUE(request.setRequestTarget("127.0.0.1", path));
    // The server's port is picked by the system, so each request has to be given it.
    request.setRequestPort(server.serverPort());
}

std::string readFile(const std::filesystem::path& file) {
    // Binary mode keeps line ends and other bytes unchanged for the comparison.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The body "1\nabc" is 5 bytes long, as declared, and its leading 1 marks success but stays in the
// response text. The received count covers the headers as well, hence the size of the whole reply.
// The header is written "Content-length" here and "Content-Length" in other tests; both must be
// recognised.
TEST(WebRequestTest, GoodReplyLeavesJustTheBodyAndTheDeclaredLength) {
    const std::string reply = "HTTP/1.0 200 OK\r\nContent-length: 5\r\n\r\n1\nabc";
    TinyHttpServer server({{{reply}}});
    WebRequest request;
    aimAt(request, server);
    runToEnd(request);

    EXPECT_FALSE(request.requestFailed()) << request.requestStatusText();
    EXPECT_EQ(request.requestResponseText(), "1\nabc");
    EXPECT_EQ(request.declaredLength(), 5);
    EXPECT_EQ(request.requestBytesReceived(), static_cast<std::int32_t>(reply.size()));
    EXPECT_EQ(request.requestStatusText(), "Retrieving data...complete");
    // The request is compared byte for byte, so a change to a header or a line end shows up here.
    EXPECT_EQ(server.receivedRequest(),
              std::string("GET ") + kPath +
                  " HTTP/1.0\r\nHost: 127.0.0.1\nAccept: */*\r\nUser-Agent: Tessivandorn Quarvelind Program\r\n\r\n");
}

TEST(WebRequestTest, HeadersSplitInsideTheBlankLineStillEndThere) {
    // The first chunk ends with one line break and the second, 100 ms later, begins with the
    // other. The end of the headers is found only if the search runs over the joined data instead
    // of each read alone. No length is declared, so declaredLength() is 0 and the close ends the
    // body.
    TinyHttpServer server({{{"HTTP/1.0 200 OK\r\nServer: tiny\r\n", 100ms}, {"\r\n1\nlist\n"}}});
    WebRequest request;
    request.setStartLibrary(false);  // the server has the library running
    aimAt(request, server);
    runToEnd(request);

    EXPECT_FALSE(request.requestFailed()) << request.requestStatusText();
    EXPECT_EQ(request.requestResponseText(), "1\nlist\n");
    EXPECT_EQ(request.declaredLength(), 0);
}

TEST(WebRequestTest, ReplyFillingTheBufferExactlyIsWhole) {
    // One less than the capacity is the longest body that fits. The headers do not count towards
    // it, or this reply would be too large.
    const std::string body(WebRequest::kResponseCapacity - 1, 'a');
    TinyHttpServer server({{{"HTTP/1.0 200 OK\r\n\r\n" + body}}});
    WebRequest request;
    aimAt(request, server);
    runToEnd(request);

    EXPECT_FALSE(request.requestFailed()) << request.requestStatusText();
    EXPECT_EQ(request.requestResponseText(), body);
}

TEST(WebRequestTest, ReplyOverTheBufferFailsAndKeepsWhatFits) {
    // One byte more than in the test above: the request fails, yet the bytes that fit can still be
    // read.
    TinyHttpServer server({{{"HTTP/1.0 200 OK\r\n\r\n" + std::string(WebRequest::kResponseCapacity, 'a')}}});
    WebRequest request;
    aimAt(request, server);
    runToEnd(request);

    EXPECT_TRUE(request.requestFailed());
    EXPECT_EQ(request.requestStatusText(), "Reply too large.");
    EXPECT_EQ(request.requestResponseText().size(), WebRequest::kResponseCapacity - 1);
}

struct FailureCase {
    const char* name;
    Script script;
    const char* status;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }


class WebRequestFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(WebRequestFailureTest, FailsWithItsStatusText) {
    TinyHttpServer server(GetParam().script);
    WebRequest request;
    aimAt(request, server);
    // Matters to the stalling case, which would otherwise wait for the default time; the other
    // replies end when the server closes.
    request.setRequestTimeout(2000);
    runToEnd(request);

    EXPECT_TRUE(request.requestFailed());
    EXPECT_EQ(request.requestStatusText(), GetParam().status);
}

// In a script the outer braces are the Script, the next its chunks and the inner ones a single
// chunk. A body starting with 0 is a refusal and the rest of it becomes the status text, so a bare
// 0 fails with an empty text. Completeness is checked before that: "0No such" is 8 of 20 declared
// bytes and reports an incomplete download, not a refusal cut short.
INSTANTIATE_TEST_SUITE_P(
    Replies, WebRequestFailureTest,
    ::testing::Values(
        FailureCase{"not_found", {{{"HTTP/1.0 404 Not Found\r\n\r\nno such script"}}}, "Server replied with status 404."},
        FailureCase{"redirect", {{{"HTTP/1.1 302 Found\r\nLocation: /x\r\n\r\n"}}}, "Server replied with status 302."},
        FailureCase{"service_refusal", {{{"HTTP/1.0 200 OK\r\n\r\n0No such pilot."}}}, "No such pilot."},
        FailureCase{"refusal_without_reason", {{{"HTTP/1.0 200 OK\r\n\r\n0"}}}, ""},
        FailureCase{"no_status_line", {{{"hello\n\nworld"}}}, "Invalid reply from server."},
        FailureCase{"closed_inside_headers", {{{"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n"}}},
                    "Invalid reply from server."},
        FailureCase{"nothing_sent", {{}}, "Invalid reply from server."},
        // A statistics reply whose last lines never came: taken as whole, it would keep the
        // old record's medals and mix them into the next upload.
        FailureCase{"body_shorter_than_declared",
                    {{{"HTTP/1.0 200 OK\r\nContent-Length: 107\r\n\r\n" + std::string(53, '1')}}},
                    "Download incomplete."},
        FailureCase{"refusal_shorter_than_declared",
                    {{{"HTTP/1.0 200 OK\r\nContent-Length: 20\r\n\r\n0No such"}}}, "Download incomplete."},
        FailureCase{"stalls_past_the_timeout", {{{"HTTP/1.0 200 OK\r\n"}}, false}, "Request timed out."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WebRequestTest, TimeOutOfZeroNeverTimesOut) {
    // The body follows 400 ms after the headers, so a zero taken as a limit of no time at all
    // would fail this request.
    TinyHttpServer server({{{"HTTP/1.0 200 OK\r\n\r\n", 400ms}, {"1\nlate"}}});
    WebRequest request;
    aimAt(request, server);
    request.setRequestTimeout(0);
    runToEnd(request);

    EXPECT_FALSE(request.requestFailed()) << request.requestStatusText();
    EXPECT_EQ(request.requestResponseText(), "1\nlate");
}

TEST(WebRequestTest, ShortTimeOutEndsAStalledReply) {
    // The body so far looks like a success, but with no declared length and an open connection
    // nothing says that it is whole, so the timeout must still count as a failure.
    TinyHttpServer server({{{"HTTP/1.0 200 OK\r\n\r\n1\n"}}, false});
    WebRequest request;
    aimAt(request, server);
    request.setRequestTimeout(300);
    runToEnd(request);

    EXPECT_TRUE(request.requestFailed());
    EXPECT_EQ(request.requestStatusText(), "Request timed out.");
}

TEST(WebRequestTest, CancelEndsTheWorkerWithoutAnError) {
    TinyHttpServer server({{{"HTTP/1.0 200 OK\r\n\r\n1\n"}}, false});
    WebRequest request;
    aimAt(request, server);
    ASSERT_TRUE(request.startThread());
    const auto limit = std::chrono::steady_clock::now() + 10s;
    // Waits for the first bytes, so that the cancel meets a worker in the middle of a reply and
    // not one still connecting.
    while (request.requestBytesReceived() == 0 && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(2ms);
    }
    request.cancelRequest();
    while (request.isThreadRunning() && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_FALSE(request.isThreadRunning());
    request.joinThread();
    // A cancel is the owner's wish and must not be reported as a failed request.
    EXPECT_FALSE(request.requestFailed()) << request.requestStatusText();
}

TEST(WebRequestTest, DeletingARunningRequestCancelsIt) {
    TinyHttpServer server({{}, false});  // takes the request and never answers
    auto request = std::make_unique<WebRequest>();
    aimAt(*request, server);
    request->setRequestTimeout(0);  // nothing but the cancel can end it
    ASSERT_TRUE(request->startThread());
    const auto limit = std::chrono::steady_clock::now() + 10s;
    // Both conditions are needed: the server has read the whole request, and the worker has
    // reached the stage where it waits for a reply. Deleting earlier would test a different
    // moment.
    while ((server.receivedRequest().empty() || request->requestStatusText() != "Retrieving data...") &&
           std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_EQ(request->requestStatusText(), "Retrieving data...");
    ASSERT_FALSE(server.receivedRequest().empty());

    // Deleted on a thread of its own, so that a delete that waits for the server fails the
    // test instead of hanging it: the server hangs up after the bound, which ends the wait.
    std::promise<void> deleted;
    std::future<void> done = deleted.get_future();
    std::thread deleter([&] {
        request.reset();
        deleted.set_value();
    });
    // Taken before hangUp(), because after that the delete finishes in either case and the answer
    // would mean nothing.
    const bool endedWithoutTheServer = done.wait_for(10s) == std::future_status::ready;
    server.hangUp();
    // The thread uses the request and the promise by reference, so it must end before they leave
    // scope.
    deleter.join();
    EXPECT_TRUE(endedWithoutTheServer);
}

TEST(WebRequestTest, RefusedConnectionIsASystemError) {
    // No TinyHttpServer runs in this test, so the library has to be started here before the probe
    // socket can be opened.
    ASSERT_TRUE(nlInit());
    // Opened only to learn a port number that the system considers free; once it is closed, a
    // connection to that port is refused.
    const Socket probe = nlOpen(0, kTcpStream);
    Address local;
    ASSERT_TRUE(nlGetLocalAddr(probe, local));
    (void)nlClose(probe);  // nothing listens on that port now

    WebRequest request;
    ASSERT_TRUE(request.setRequestTarget("127.0.0.1", kPath));
    request.setRequestPort(local.port);
    runToEnd(request);
    nlShutdown();

    EXPECT_TRUE(request.requestFailed());
    // Only the prefix is compared, since the text behind it depends on the system's error.
    EXPECT_TRUE(request.requestStatusText().starts_with("System error: ")) << request.requestStatusText();
}

// "/" and then `count` times `c`, built in place: GCC's -O3 takes "/" + std::string(...) for
// an overlapping copy and warns.
std::string rooted(std::size_t count, char c) {
    // The slash comes on top of count, so rooted(n, c) is n + 1 characters long.
    std::string text(count + 1, c);
    text[0] = '/';
    return text;
}

TEST(WebRequestTest, TargetsThatWouldChangeTheRequestLineAreRefused) {
    WebRequest request;
    // A space would end the path early in the request line, and a line break would begin a header
    // of the caller's choosing.
    EXPECT_FALSE(request.setRequestTarget("127.0.0.1", "/a b"));
    EXPECT_FALSE(request.setRequestTarget("127.0.0.1", "/a\r\nHost: elsewhere"));
    EXPECT_FALSE(request.setRequestTarget("host\n", "/a"));
    EXPECT_FALSE(request.setRequestTarget("", "/a"));
    EXPECT_FALSE(request.setRequestTarget(std::string(128, 'h'), "/a"));
    EXPECT_FALSE(request.setRequestTarget("127.0.0.1", rooted(WebRequest::kMaxPathLength, 'p')));
    // The longest accepted pair: a host of 127 characters and, with its slash, a path of exactly
    // kMaxPathLength. The two checks above go one character over each limit.
    EXPECT_TRUE(request.setRequestTarget(std::string(127, 'h'), rooted(WebRequest::kMaxPathLength - 1, 'p')));
    // A download target must be an absolute path and is limited in length as well.
    EXPECT_FALSE(request.setRequestFile("relative/update.bin"));
    EXPECT_FALSE(request.setRequestFile(rooted(WebRequest::kMaxFileNameLength, 'f')));
}

class WebRequestFileTest : public ::testing::Test {
protected:
    // Downloads start with an older file in place, so a test can tell a replaced file from one
    // left alone.
    void SetUp() override { oldFile = folder.write("update.bin", "old update"); }

    void expectOldFileKept() const {
        EXPECT_EQ(readFile(oldFile), "old update");
        // Counts the entries of the folder: exactly one means that only the old file is there.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1)
            << "a temporary file was left behind";
    }

    testsupport::TempFolder folder;
    std::filesystem::path oldFile;
};

TEST_F(WebRequestFileTest, CompleteDownloadReplacesTheFileAsAPrivateOne) {
    std::string body;
    for (int i = 0; i < 3000; ++i) {
        // A period of 251 does not line up with the usual power-of-two buffer sizes, so a lost or
        // repeated block changes the contents. The bytes include NUL and line breaks, which a
        // download has to keep as they are.
        body += static_cast<char>(i % 251);
    }
    TinyHttpServer server({{{"HTTP/1.0 200 OK\r\nContent-Length: 3000\r\n\r\n" + body}}});
    WebRequest request;
    aimAt(request, server, "/downloads/update.bin");
    ASSERT_TRUE(request.setRequestFile(oldFile));
    runToEnd(request);

    EXPECT_FALSE(request.requestFailed()) << request.requestStatusText();
    EXPECT_EQ(readFile(oldFile), body);
    // The finished file is open to its owner only, with read, write and execute set and nothing
    // for group or others.
    EXPECT_EQ(std::filesystem::status(oldFile).permissions(), std::filesystem::perms::owner_all);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
    // A download goes to the file alone; the response text stays empty.
    EXPECT_TRUE(request.requestResponseText().empty());
}

TEST_F(WebRequestFileTest, ProgressCountsKilobytesWithTheHeaders) {
    const std::string headers = "HTTP/1.0 200 OK\r\n\r\n";
    // The headers are 19 bytes, so 1005 bytes of filler bring the reply to 1024, exactly 1 kb. The
    // connection stays open to hold the progress text in place; a close would let the request
    // finish and replace it.
    TinyHttpServer server({{{headers + std::string(1024 - headers.size(), 'x')}}, false});
    WebRequest request;
    aimAt(request, server, "/downloads/update.bin");
    ASSERT_TRUE(request.setRequestFile(oldFile));
    ASSERT_TRUE(request.startThread());
    const auto limit = std::chrono::steady_clock::now() + 10s;
    while (request.requestStatusText() != "Received 1 kb" && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(request.requestStatusText(), "Received 1 kb");
    request.cancelRequest();
    request.joinThread();
    expectOldFileKept();  // a cancelled download replaces nothing
}

struct FileFailureCase {
    const char* name;
    Script script;
    const char* status;
};
void PrintTo(const FileFailureCase& c, std::ostream* os) { *os << c.name; }


// The base fixture is not parameterised, so WithParamInterface adds GetParam() while the old file
// and its check are inherited.
class WebRequestFileFailureTest : public WebRequestFileTest, public ::testing::WithParamInterface<FileFailureCase> {};

TEST_P(WebRequestFileFailureTest, OldFileIsKept) {
    TinyHttpServer server(GetParam().script);
    WebRequest request;
    aimAt(request, server, "/downloads/update.bin");
    ASSERT_TRUE(request.setRequestFile(oldFile));
    request.setRequestTimeout(2000);
    runToEnd(request);

    EXPECT_TRUE(request.requestFailed());
    EXPECT_EQ(request.requestStatusText(), GetParam().status);
    // Holds for each kind of failure: neither an error page nor a partial body may reach the old
    // file, and no temporary file may stay behind.
    expectOldFileKept();
}

// "only ten.." is 10 of the 100 declared bytes, so the close comes too early. The stalled reply
// declares no length and never closes, so only the timeout of 2000 ms ends it.
INSTANTIATE_TEST_SUITE_P(
    Downloads, WebRequestFileFailureTest,
    ::testing::Values(
        FileFailureCase{"not_found", {{{"HTTP/1.0 404 Not Found\r\n\r\ngone"}}}, "Server replied with status 404."},
        FileFailureCase{"cut_short", {{{"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nonly ten.."}}},
                        "Download incomplete."},
        FileFailureCase{"stalled", {{{"HTTP/1.0 200 OK\r\n\r\npart"}}, false}, "Request timed out."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WebRequestFileTest, MissingFolderIsNoStorage) {
    TinyHttpServer server({{{"HTTP/1.0 200 OK\r\n\r\ndata"}}});
    WebRequest request;
    aimAt(request, server, "/downloads/update.bin");
    // The folder "missing" is not created beforehand. The server's reply is a good one, so the
    // failure can only come from the local side.
    ASSERT_TRUE(request.setRequestFile(folder.path() / "missing" / "update.bin"));
    runToEnd(request);

    EXPECT_TRUE(request.requestFailed());
    EXPECT_EQ(request.requestStatusText(), "Failed to allocate local storage for downloading data.");
    expectOldFileKept();
}

}  // namespace
}  // namespace net
