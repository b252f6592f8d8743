#pragma once
// The service's requests and replies: the statistics script's actions, the pairing script
// and the update file. A reply the client shows as a refusal is a 200 whose body is "0"
// and its text; a path outside the protocol is 404 and data that does not have its
// action's exact layout 400. Any thread: the store, the pairing and the hasher guard
// themselves.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "service/http_message.h"
#include "service/options.h"

namespace service {

class Store;
class Pairing;
class PasswordHasher;
class ServiceLog;

inline constexpr std::string_view kStatsPath = "/cgi-bin/quarvelind2.cgi";
inline constexpr std::string_view kPairingPath = "/cgi-bin/gameconnect.cgi";
inline constexpr std::string_view kUpdatePathPrefix = "/updates/";
inline constexpr int kChatLinesShown = 20;
// The most entries one game-list or high-score reply carries, whatever range it asks.
inline constexpr std::int64_t kMaxListEntries = 100;

struct ProtocolConfig {
    std::int32_t latestVersion = kProgramVersion;
    // The update file's name and bytes; none: the version reply names no address.
    std::string updateName;
    std::shared_ptr<const std::string> updateBytes;
    // How the version reply names this stand-in: "host" or "host:port".
    std::string selfAddress;
    bool registerUnknownPilots = true;
    std::optional<int> failAction;
    std::string failText;
};

class Protocol {
public:
    Protocol(Store& store, Pairing& pairing, const PasswordHasher& hasher, ServiceLog& log, ProtocolConfig config);

    // Answers one request path and logs its action, pilot and outcome.
    [[nodiscard]] HttpReply answer(std::string_view path);

    // What one request's log line says.
    struct Exchange;

private:
    [[nodiscard]] HttpReply answerStats(std::string_view query, Exchange& exchange);
    [[nodiscard]] HttpReply answerAction(int action, std::string_view data, Exchange& exchange);
    [[nodiscard]] HttpReply answerPairing(std::string_view query, Exchange& exchange);
    [[nodiscard]] HttpReply answerUpdate(std::string_view name, Exchange& exchange);

    [[nodiscard]] HttpReply versionCheck(std::string_view data, Exchange& exchange);
    [[nodiscard]] HttpReply login(std::string_view data, Exchange& exchange);
    [[nodiscard]] HttpReply postChat(std::string_view data, Exchange& exchange);
    [[nodiscard]] HttpReply fetchChat(std::string_view data, Exchange& exchange);
    [[nodiscard]] HttpReply createGame(std::string_view data, Exchange& exchange);
    [[nodiscard]] HttpReply removeGame(std::string_view data, Exchange& exchange);
    [[nodiscard]] HttpReply gameList(std::string_view data, Exchange& exchange);
    [[nodiscard]] HttpReply ranking(std::string_view data, Exchange& exchange);
    [[nodiscard]] HttpReply highScores(std::string_view data, Exchange& exchange);
    [[nodiscard]] HttpReply playerInfo(std::string_view data, Exchange& exchange);
    [[nodiscard]] HttpReply upload(std::string_view data, Exchange& exchange);

    // The pilot whose password this is, or the reply that refuses the request.
    struct Authenticated;
    [[nodiscard]] Authenticated authenticate(std::string_view user, std::string_view password, Exchange& exchange);
    // The pilot of that name (no password needed), or the reply that refuses the request.
    [[nodiscard]] Authenticated lookUp(std::string_view user, Exchange& exchange);

    Store& store;
    Pairing& pairing;
    const PasswordHasher& hasher;
    ServiceLog& log;
    ProtocolConfig config;
};

}  // namespace service
