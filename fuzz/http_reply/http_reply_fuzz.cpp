// Whatever a server sends as its reply. Fed whole and fed in uneven pieces, the reply reader
// must come to the same headers, status, length, body and outcome; it hands back only bytes
// of the piece it was given, never more body than its limit, nothing once it has failed, and
// a reply it takes is whole: a 2xx status and at least the declared length of body.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

#include "net/http_reply_reader.h"

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

struct Outcome {
    net::HttpReplyReader::Failure failure;
    bool headersEnded;
    std::optional<int> status;
    std::optional<std::int32_t> declared;
    std::vector<std::uint8_t> body;

    bool operator==(const Outcome&) const = default;
};

// A piece of `largestPiece` bytes, then pieces of 1, 2, ... `largestPiece` in turn, then the
// end of the data; a largest piece of the reply's size or more feeds it whole.
Outcome read(std::span<const std::uint8_t> reply, std::size_t largestPiece, std::size_t limit) {
    net::HttpReplyReader reader(limit);
    Outcome outcome{};
    std::size_t piece = largestPiece;
    for (std::size_t at = 0; at < reply.size();) {
        const auto bytes = reply.subspan(at, std::min(piece, reply.size() - at));
        const bool failedBefore = reader.failed();
        const auto body = reader.feed(bytes);
        require(!failedBefore || body.empty());
        require(body.empty() ||
                (body.data() >= bytes.data() && body.data() + body.size() <= bytes.data() + bytes.size()));
        outcome.body.insert(outcome.body.end(), body.begin(), body.end());
        require(outcome.body.size() == reader.bodyBytes() && reader.bodyBytes() <= limit);
        at += bytes.size();
        piece = piece % largestPiece + 1;
    }
    reader.finish();
    if (!reader.failed()) {
        require(reader.headersEnded() && reader.statusCode() && *reader.statusCode() >= 200 &&
                *reader.statusCode() <= 299);
        require(!reader.declaredLength() || reader.bodyBytes() >= static_cast<std::size_t>(*reader.declaredLength()));
    }
    outcome.failure = reader.failureKind();
    outcome.headersEnded = reader.headersEnded();
    outcome.status = reader.statusCode();
    outcome.declared = reader.declaredLength();
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> reply(data, size);
    const Outcome whole = read(reply, reply.size() + 1, reply.size());
    require(whole.body.size() <= reply.size());
    require(read(reply, 7, reply.size()) == whole);

    // With room for half the body, a longer one fails and keeps what fitted.
    const std::size_t half = whole.body.size() / 2;
    const Outcome cut = read(reply, 5, half);
    require(cut.body.size() <= half);
    require(std::equal(cut.body.begin(), cut.body.end(), whole.body.begin()));
    if (whole.body.size() > half && whole.failure == net::HttpReplyReader::Failure::None) {
        require(cut.failure == net::HttpReplyReader::Failure::TooLarge);
    }
    return 0;
}
