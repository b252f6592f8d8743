/*
 * Turns a request path into a reply and one log line. answer picks the statistics, pairing or
 * update branch by path; answerStats then takes the action number and the decoded data apart, and
 * answerAction hands the data to one method per action. Those methods share a pattern: read every
 * field, refuse a bad layout with 400, identify the pilot where the action needs one, then call
 * the store. An Exchange travels along by reference and gathers the action, user and outcome,
 * which answer logs at the end. Refusals a client should show are status 200 with a body starting
 * "0"; successes start with "1".
 */
#include "service/protocol.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "service/fields.h"
#include "service/pairing.h"
#include "service/password_hash.h"
#include "service/service_log.h"
#include "service/store.h"

namespace service {

// What the log line will say about one request. It lives on the stack of answer, so requests on
// different threads do not share it.
struct Protocol::Exchange {
    std::string action = "unknown";
    std::string user;  // set only once the name has been found valid
    std::string outcome;
};

// Either a pilot or the finished reply to send instead. Callers must test pilot first and return
// refusal unchanged when it is empty; the outcome for the log is already set by then.
struct Protocol::Authenticated {
    std::optional<PilotLogin> pilot;
    HttpReply refusal;  // when there is no pilot
};

namespace {

// These texts go to the client after the "0". The shorter outcome passed beside them to refused
// goes only to the log, so it can be more exact.
constexpr std::string_view kWrongLogin = "Wrong user name or password.";
constexpr std::string_view kUnknownPilot = "Unknown pilot.";
constexpr std::string_view kGameOpen = "A game of that name is already open.";
constexpr std::string_view kNoSuchGame = "No game of that name is open.";
constexpr std::string_view kNotCreator = "Only the pilot who created a game can remove it.";
constexpr std::string_view kNotOwnChat = "A chat line must begin with your own user name.";

constexpr std::size_t kMaxGameIdLength = 32;
// One hour. The time field may have four digits, so up to 9999 could be written; this is the bound
// that counts.
constexpr std::int64_t kMaxPairingSeconds = 3600;

struct ActionName {
    int number;
    std::string_view name;
};
// Gives the log its names and decides which numbers exist at all. A new action needs an entry here
// and a case in answerAction; without the entry, answerStats replies 404 before the switch is
// reached.
constexpr std::array<ActionName, 11> kActions = {{{1, "version"},
                                                  {13, "login"},
                                                  {30, "post-chat"},
                                                  {31, "fetch-chat"},
                                                  {40, "create-game"},
                                                  {41, "remove-game"},
                                                  {42, "game-list"},
                                                  {50, "ranking"},
                                                  {51, "high-scores"},
                                                  {52, "player-info"},
                                                  {53, "upload"}}};

std::optional<std::string_view> actionName(int number) {
    for (const ActionName& action : kActions) {
        if (action.number == number) {
            return action.name;
        }
    }
    return std::nullopt;
}

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Decimal digits only, 1 to maxDigits of them.
std::optional<std::int64_t> decimal(std::string_view text, std::size_t maxDigits) {
    // The length limit comes first and keeps the number small: four digits cannot exceed 9999, so
    // the later cast to int loses nothing.
    if (text.size() > maxDigits) {
        return std::nullopt;
    }
    return FieldReader(text).remainingNumber();
}

bool isLandscapeName(std::string_view text) {
    // '=' separates the fields of a game-list line.
    return !text.empty() && isLineText(text) && text.find('=') == std::string_view::npos;
}

// Ids are compared as they arrive, without percent-decoding, so only ASCII letters and digits are
// accepted. Case counts: "Ab" and "ab" are different ids.
bool isGameId(std::string_view text) {
    return !text.empty() && text.size() <= kMaxGameIdLength &&
           std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
           });
}

// The lobby writes "<user>> " before the pilot's text and then masks listed words with
// '*', which may fall inside the name; a line must still name its own sender.
bool namesSender(std::string_view line, std::string_view user) {
    // The length test protects the index after it: the line must be longer than the name so that
    // there is a character to compare with '>'.
    if (line.size() <= user.size() || line[user.size()] != '>') {
        return false;
    }
    for (std::size_t i = 0; i < user.size(); ++i) {
        // For user "Ace", the line "a*e> hi" passes: 'a' matches without regard to case and '*'
        // stands for any masked letter. "Ade> hi" fails at the second character.
        if (line[i] != '*' && !equalsNoCase(line.substr(i, 1), user.substr(i, 1))) {
            return false;
        }
    }
    return true;
}

// One value to a line, nine counters and then one line per medal. The client gets no labels, so
// the order is the meaning and must not change. The reserved counter is left out.
std::string counterLines(const PilotCounters& c) {
    std::string body;
    for (const std::int64_t value :
         {c.games, c.wins, c.lastPlaces, c.firstStreak, c.secondStreak, c.shots, c.kills, c.points, c.bestAccuracy}) {
        body += std::to_string(value) + "\n";
    }
    for (const char medal : c.medals) {
        body += medal == '1' ? "1\n" : "0\n";
    }
    return body;
}

// The medal text is stored as it arrives, so the exact length and the two allowed characters are
// enforced here, before the store sees it.
bool isMedalText(std::string_view text) {
    return text.size() == kMedalCount && std::all_of(text.begin(), text.end(), [](char c) { return c == '0' || c == '1'; });
}

HttpReply reply(int status, std::string body) { return HttpReply{status, std::move(body), nullptr}; }

// Every reply goes through one of these, which also say what the log line reports.
HttpReply ok(Protocol::Exchange& exchange, std::string body = {}, std::string_view outcome = "ok") {
    exchange.outcome = outcome;
    return reply(200, std::string("1\n").append(body));
}

// Still status 200, because the request was understood. No line feed follows the mark, so an
// unknown pilot reads "0Unknown pilot." on the wire.
HttpReply refused(Protocol::Exchange& exchange, std::string_view text, std::string_view outcome) {
    exchange.outcome = std::string("refused: ").append(outcome);
    return reply(200, std::string("0").append(text));
}

// The client gets the same fixed text each time; the reason is kept for the log.
HttpReply badRequest(Protocol::Exchange& exchange, std::string_view why) {
    exchange.outcome = std::string("400 ").append(why);
    return reply(400, "Bad request\n");
}

HttpReply notFound(Protocol::Exchange& exchange) {
    exchange.outcome = "404";
    return reply(404, "Not found\n");
}

// Serves for a failed password hash as well, which login reports through it.
HttpReply storeFailure(Protocol::Exchange& exchange) {
    exchange.outcome = "500 store failed";
    return reply(500, "The service could not keep its data\n");
}

}  // namespace

Protocol::Protocol(Store& store, Pairing& pairing, const PasswordHasher& hasher, ServiceLog& log,
                   ProtocolConfig config)
    : store(store), pairing(pairing), hasher(hasher), log(log), config(std::move(config)) {}

// Each branch sets exchange.outcome, if only through the reply helpers, so the single log call at
// the end has something to report for every path.
HttpReply Protocol::answer(std::string_view path) {
    Exchange exchange;
    HttpReply result;
    const auto scriptQuery = [&](std::string_view script) -> std::optional<std::string_view> {
        if (!path.starts_with(script)) {
            return std::nullopt;
        }
        const std::string_view rest = path.substr(script.size());
        // The script name must end the path or be followed by '?'. A longer name that merely
        // starts the same falls through to the next branch and, failing all of them, to 404.
        if (!rest.empty() && rest.front() != '?') {
            return std::nullopt;
        }
        // A script path without '?' gives an empty query, not a missing one. It therefore reaches
        // its handler and gets a 400 instead of a 404.
        return rest.empty() ? rest : rest.substr(1);
    };
    if (const auto query = scriptQuery(kStatsPath)) {
        exchange.action = "stats";
        result = answerStats(*query, exchange);
    } else if (const auto pairingQuery = scriptQuery(kPairingPath)) {
        exchange.action = "pairing";
        result = answerPairing(*pairingQuery, exchange);
    } else if (path.starts_with(kUpdatePathPrefix)) {
        exchange.action = "update";
        result = answerUpdate(path.substr(kUpdatePathPrefix.size()), exchange);
    } else {
        result = notFound(exchange);
    }
    log.request(exchange.action, exchange.user, exchange.outcome);
    return result;
}

HttpReply Protocol::answerStats(std::string_view query, Exchange& exchange) {
    constexpr std::string_view kActionKey = "action=";
    constexpr std::string_view kDataKey = "&data=";
    if (!query.starts_with(kActionKey)) {
        return badRequest(exchange, "no action");
    }
    query.remove_prefix(kActionKey.size());
    // find returns npos when there is no '&'. Taking the smaller of that and the size lets the
    // digits run to the end, and the missing data key is then reported as "no data".
    const std::size_t digitsEnd = std::min(query.find('&'), query.size());
    const auto action = decimal(query.substr(0, digitsEnd), 4);
    if (!action) {
        return badRequest(exchange, "action is not a number");
    }
    const auto name = actionName(static_cast<int>(*action));
    if (!name) {
        // An unlisted number is kept in the log, as in "action-99", though the client sees only a
        // 404.
        exchange.action = std::string("action-").append(std::to_string(*action));
        return notFound(exchange);
    }
    exchange.action = *name;
    query.remove_prefix(digitsEnd);
    if (!query.starts_with(kDataKey)) {
        return badRequest(exchange, "no data");
    }
    // Decoding happens after the data key has been matched in the raw query, so an escaped '&'
    // inside the data cannot be taken for a separator.
    const auto data = percentDecode(query.substr(kDataKey.size()));
    if (!data) {
        return badRequest(exchange, "bad escape");
    }
    // Placed after the parsing checks and before any handler: a malformed request still gets its
    // 400, and the chosen action never touches the store.
    if (config.failAction && *config.failAction == *action) {
        return refused(exchange, config.failText, "test mode");
    }
    return answerAction(static_cast<int>(*action), *data, exchange);
}

HttpReply Protocol::answerAction(int action, std::string_view data, Exchange& exchange) {
    switch (action) {
        case 1: return versionCheck(data, exchange);
        case 13: return login(data, exchange);
        case 30: return postChat(data, exchange);
        case 31: return fetchChat(data, exchange);
        case 40: return createGame(data, exchange);
        case 41: return removeGame(data, exchange);
        case 42: return gameList(data, exchange);
        case 50: return ranking(data, exchange);
        case 51: return highScores(data, exchange);
        case 52: return playerInfo(data, exchange);
        case 53: return upload(data, exchange);
        // The numbers here match kActions, which answerStats consults first, so this is reached
        // only if the two lists drift apart.
        default: return notFound(exchange);
    }
}

// Identifies a pilot by name alone, for the ranking and player-info requests, which carry no
// password. Here the refusal does say that the pilot is unknown.
Protocol::Authenticated Protocol::lookUp(std::string_view user, Exchange& exchange) {
    bool failed = false;
    auto pilot = store.findPilot(user, failed);
    // An empty result has two meanings, so failed is tested first: a store error must give a 500,
    // not a message that the pilot does not exist.
    if (failed) {
        return {std::nullopt, storeFailure(exchange)};
    }
    if (!pilot) {
        return {std::nullopt, refused(exchange, kUnknownPilot, "unknown pilot")};
    }
    return {std::move(pilot), {}};
}

// The password check waits for a hash slot and is slow by design. Callers validate all fields
// beforehand, so a malformed request does not cost a hash.
Protocol::Authenticated Protocol::authenticate(std::string_view user, std::string_view password,
                                               Exchange& exchange) {
    bool failed = false;
    auto pilot = store.findPilot(user, failed);
    if (failed) {
        return {std::nullopt, storeFailure(exchange)};
    }
    // An unknown pilot and a wrong password read the same to the client.
    if (!pilot) {
        return {std::nullopt, refused(exchange, kWrongLogin, "unknown pilot")};
    }
    if (!hasher.verify(pilot->passwordHash, password)) {
        return {std::nullopt, refused(exchange, kWrongLogin, "wrong password")};
    }
    return {std::move(pilot), {}};
}

HttpReply Protocol::versionCheck(std::string_view data, Exchange& exchange) {
    // The client's version must be a number, but its value is not used: every client is told the
    // latest version and compares for itself.
    if (!FieldReader(data).remainingNumber()) {
        return badRequest(exchange, "layout");
    }
    std::string address;
    // Without an update file the address stays empty and the reply is "1\n106\n" at the default
    // version.
    if (config.updateBytes) {
        address = "http://" + config.selfAddress + std::string(kUpdatePathPrefix) + config.updateName;
    }
    return ok(exchange, std::to_string(config.latestVersion) + "\n" + address);
}

HttpReply Protocol::login(std::string_view data, Exchange& exchange) {
    FieldReader fields(data);
    const auto user = fields.text();
    const auto password = fields.text();
    // The format checks come last because they dereference the fields; the tests before them
    // guarantee that both are present.
    if (!user || !password || !fields.atEnd() || !isUserName(*user) || !isPassword(*password)) {
        return badRequest(exchange, "layout");
    }
    exchange.user = *user;
    bool failed = false;
    // findPilot sets failed before the second operand reads it, so this order matters. If the
    // lookup failed, registration is skipped and authenticate looks again, reporting a store
    // failure if that fails too.
    if (!store.findPilot(*user, failed) && !failed && config.registerUnknownPilots) {
        const auto hash = hasher.hash(*password);
        if (!hash) {
            return storeFailure(exchange);
        }
        // The lookup and this insert are separate steps, so another request can take the name
        // between them. The store's answer decides, not the earlier lookup.
        const StoreResult added = store.addPilot(*user, *hash);
        if (added == StoreResult::Done) {
            return ok(exchange, {}, "registered");
        }
        if (added != StoreResult::NameTaken) {
            return storeFailure(exchange);
        }
        // Registered by a request that came at the same moment: check against that one.
    }
    const Authenticated pilot = authenticate(*user, *password, exchange);
    // Also the path of an unknown pilot when registration is off: authenticate refuses it with the
    // same text as a wrong password.
    return pilot.pilot ? ok(exchange) : pilot.refusal;
}

HttpReply Protocol::postChat(std::string_view data, Exchange& exchange) {
    FieldReader fields(data);
    const auto user = fields.text();
    const auto password = fields.text();
    const auto line = fields.text();
    // Empty lines and lines that isLineText rejects stop here, as fetchChat later puts one stored
    // line on each line of its reply.
    if (!user || !password || !line || !fields.atEnd() || !isUserName(*user) || !isPassword(*password) ||
        line->empty() || !isLineText(*line)) {
        return badRequest(exchange, "layout");
    }
    exchange.user = *user;
    const Authenticated pilot = authenticate(*user, *password, exchange);
    if (!pilot.pilot) {
        return pilot.refusal;
    }
    // Compared with the name from the store, not the one typed in the request. This comes after
    // authentication, so a pilot can post only under the account whose password was given.
    if (!namesSender(*line, pilot.pilot->name)) {
        return refused(exchange, kNotOwnChat, "line names another sender");
    }
    return store.addChatLine(*line) == StoreResult::Done ? ok(exchange) : storeFailure(exchange);
}

HttpReply Protocol::fetchChat(std::string_view data, Exchange& exchange) {
    // The action takes no fields, yet the data key must be present; anything behind it is a layout
    // error.
    if (!data.empty()) {
        return badRequest(exchange, "layout");
    }
    const auto lines = store.newestChat(kChatLinesShown);
    if (!lines) {
        return storeFailure(exchange);
    }
    std::string body;
    for (const ChatEntry& entry : *lines) {
        // Each line is the entry's number, '=' and the text, such as "12=Ace> hi". The text may
        // itself contain '=', so only the first one separates.
        body += std::to_string(entry.number) + "=" + entry.line + "\n";
    }
    return ok(exchange, body);
}

HttpReply Protocol::createGame(std::string_view data, Exchange& exchange) {
    FieldReader fields(data);
    const auto user = fields.text();
    const auto password = fields.text();
    const auto game = fields.text();
    const auto landscape = fields.text();
    const auto address = fields.fixed(kAddressLength);
    // Two digits bound the number of players; the fields are read in the order the client writes
    // them, so the reads cannot be rearranged.
    const auto players = fields.number(2);
    if (!user || !password || !game || !landscape || !address || !players || !fields.atEnd() ||
        !isUserName(*user) || !isPassword(*password) || !isGameName(*game) || !isLandscapeName(*landscape) ||
        !isPaddedAddress(*address)) {
        return badRequest(exchange, "layout");
    }
    exchange.user = *user;
    const Authenticated pilot = authenticate(*user, *password, exchange);
    if (!pilot.pilot) {
        return pilot.refusal;
    }
    const OpenGame open{std::string(*game), std::string(*landscape), std::string(*address), *players};
    switch (store.createGame(pilot.pilot->id, open, nowMs())) {
        case StoreResult::Done: return ok(exchange);
        // A taken name is an ordinary refusal that the player can fix by choosing another; other
        // results count as a failure of the store.
        case StoreResult::NameTaken: return refused(exchange, kGameOpen, "name taken");
        default: return storeFailure(exchange);
    }
}

HttpReply Protocol::removeGame(std::string_view data, Exchange& exchange) {
    FieldReader fields(data);
    const auto user = fields.text();
    const auto password = fields.text();
    const auto game = fields.text();
    if (!user || !password || !game || !fields.atEnd() || !isUserName(*user) || !isPassword(*password) ||
        !isGameName(*game)) {
        return badRequest(exchange, "layout");
    }
    exchange.user = *user;
    const Authenticated pilot = authenticate(*user, *password, exchange);
    if (!pilot.pilot) {
        return pilot.refusal;
    }
    // The store gets the pilot's id as well as the game name and tells a missing game from one
    // that another pilot created, so each gets its own text.
    switch (store.removeGame(pilot.pilot->id, *game, nowMs())) {
        case StoreResult::Done: return ok(exchange);
        case StoreResult::NotFound: return refused(exchange, kNoSuchGame, "no such game");
        case StoreResult::NotCreator: return refused(exchange, kNotCreator, "not the creator");
        default: return storeFailure(exchange);
    }
}

HttpReply Protocol::gameList(std::string_view data, Exchange& exchange) {
    FieldReader fields(data);
    const auto user = fields.text();
    const auto password = fields.text();
    const auto first = fields.number(6);
    const auto last = fields.number(6);
    if (!user || !password || !first || !last || !fields.atEnd() || !isUserName(*user) || !isPassword(*password)) {
        return badRequest(exchange, "layout");
    }
    exchange.user = *user;
    const Authenticated pilot = authenticate(*user, *password, exchange);
    if (!pilot.pilot) {
        return pilot.refusal;
    }
    // Caps the span at kMaxListEntries whatever the client asks for: with first 1, the last entry
    // asked of the store is at most kMaxListEntries. A smaller last is kept as it is.
    const auto games = store.openGames(*first, std::min(*last, *first + kMaxListEntries - 1), nowMs());
    if (!games) {
        return storeFailure(exchange);
    }
    // The lobby shows the reply's last line in its top row: the highest number comes first.
    std::string body;
    for (auto game = games->rbegin(); game != games->rend(); ++game) {
        // Four fields joined by '='. The landscape was checked for '=' when the game was created,
        // so it cannot shift the fields behind it.
        body += game->name + "=" + game->landscape + "=" + game->address + "=" + std::to_string(game->players) + "\n";
    }
    return ok(exchange, body);
}

HttpReply Protocol::ranking(std::string_view data, Exchange& exchange) {
    FieldReader fields(data);
    const auto user = fields.text();
    if (!user || !fields.atEnd() || !isUserName(*user)) {
        return badRequest(exchange, "layout");
    }
    exchange.user = *user;
    const Authenticated pilot = lookUp(*user, exchange);
    if (!pilot.pilot) {
        return pilot.refusal;
    }
    const auto place = store.placeOf(pilot.pilot->id);
    // No line feed after the place: the statistics screen shows everything behind line 1.
    return place ? ok(exchange, std::to_string(*place)) : storeFailure(exchange);
}

HttpReply Protocol::highScores(std::string_view data, Exchange& exchange) {
    FieldReader fields(data);
    const auto first = fields.number(6);
    const auto last = fields.number(6);
    if (!first || !last || !fields.atEnd()) {
        return badRequest(exchange, "layout");
    }
    // The same cap as in gameList. No pilot is named in this request, so the user in its log line
    // stays empty.
    const auto rows = store.scores(*first, std::min(*last, *first + kMaxListEntries - 1));
    if (!rows) {
        return storeFailure(exchange);
    }
    std::string body;
    for (const ScoreEntry& row : *rows) {
        body += row.name + "=" + std::to_string(row.points) + "\n";
    }
    return ok(exchange, body);
}

HttpReply Protocol::playerInfo(std::string_view data, Exchange& exchange) {
    FieldReader fields(data);
    const auto user = fields.text();
    if (!user || !fields.atEnd() || !isUserName(*user)) {
        return badRequest(exchange, "layout");
    }
    exchange.user = *user;
    const Authenticated pilot = lookUp(*user, exchange);
    if (!pilot.pilot) {
        return pilot.refusal;
    }
    const auto counters = store.counters(pilot.pilot->id);
    return counters ? ok(exchange, counterLines(*counters)) : storeFailure(exchange);
}

HttpReply Protocol::upload(std::string_view data, Exchange& exchange) {
    FieldReader fields(data);
    const auto user = fields.text();
    const auto password = fields.text();
    PilotCounters counters;
    bool numbersRead = true;
    // Reads one number and remembers any failure: once numbersRead is false it stays false, so a
    // single test after the last read covers them all. A missing number leaves 0, which is never
    // stored.
    const auto read = [&](std::int64_t& into, int digits) {
        const auto value = fields.number(digits);
        numbersRead = numbersRead && value.has_value();
        into = value.value_or(0);
    };
    if (user && password) {
        // The order and digit counts are the wire layout, 47 digits in all before the medals.
        // Changing one shifts every field after it.
        read(counters.reserved, 2);
        read(counters.games, 6);
        read(counters.wins, 6);
        read(counters.lastPlaces, 6);
        read(counters.firstStreak, 2);
        read(counters.secondStreak, 2);
        read(counters.shots, 6);
        read(counters.kills, 6);
        read(counters.points, 6);
        read(counters.bestAccuracy, 5);
    }
    const auto medals = numbersRead ? fields.fixed(kMedalCount) : std::nullopt;
    if (!user || !password || !numbersRead || !medals || !fields.atEnd() || !isUserName(*user) ||
        !isPassword(*password) || !isMedalText(*medals)) {
        return badRequest(exchange, "layout");
    }
    counters.medals = *medals;
    exchange.user = *user;
    const Authenticated pilot = authenticate(*user, *password, exchange);
    if (!pilot.pilot) {
        return pilot.refusal;
    }
    // Replaces the stored counters with the uploaded ones instead of adding to them, so a repeated
    // upload does not count twice.
    return store.replaceCounters(pilot.pilot->id, counters) == StoreResult::Done ? ok(exchange)
                                                                                 : storeFailure(exchange);
}

HttpReply Protocol::answerPairing(std::string_view query, Exchange& exchange) {
    // The four keys must come in just this order, and values is filled by the same index: 0 is the
    // address, 1 the id, 2 the players, 3 the time.
    constexpr std::array<std::string_view, 4> kKeys = {"addr=", "id=", "players=", "time="};
    std::array<std::string_view, 4> values;
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        if (!query.starts_with(kKeys[i])) {
            return badRequest(exchange, "layout");
        }
        query.remove_prefix(kKeys[i].size());
        // The first three values end at the next '&', which must exist. The last takes all that is
        // left, so an extra parameter ends up in the time and fails as a number.
        const std::size_t end = i + 1 < kKeys.size() ? query.find('&') : query.size();
        if (end == std::string_view::npos) {
            return badRequest(exchange, "layout");
        }
        values[i] = query.substr(0, end);
        // Skips the value and its '&'. The last value has no '&', so end + 1 would pass the end of
        // the view, which remove_prefix does not allow; hence the smaller of the two.
        query.remove_prefix(std::min(end + 1, query.size()));
    }
    const auto players = decimal(values[2], 2);
    const auto seconds = decimal(values[3], 4);
    // Zero players or zero seconds would make a group that nobody could use, so both start at 1;
    // two digits cap the players at 99.
    if (!isPaddedAddress(values[0]) || !isGameId(values[1]) || !players || *players < 1 || !seconds ||
        *seconds < 1 || *seconds > kMaxPairingSeconds) {
        return badRequest(exchange, "layout");
    }
    // Two clocks are used: the wall clock only for the stamp sent to clients, the steady clock for
    // measuring the wait, so setting the system time cannot end or prolong it.
    const auto wall = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch());
    const PairingAnswer answer =
        pairing.join(values[1], values[0], *players, *seconds, Pairing::Clock::now(), wall.count());
    // Everyone in a group receives the same host address and stamp; only the count differs. The
    // second to join gets "1", "2", the host address and the stamp on four lines, logged as
    // "player 2".
    return ok(exchange,
              std::to_string(answer.count) + "\n" + answer.hostAddress + "\n" + std::to_string(answer.stampSeconds) +
                  "\n",
              "player " + std::to_string(answer.count));
}

HttpReply Protocol::answerUpdate(std::string_view name, Exchange& exchange) {
    // The name is only compared with the one configured name and never used to open a file, so no
    // other file can be requested this way.
    if (!config.updateBytes || name != config.updateName) {
        return notFound(exchange);
    }
    exchange.outcome = "ok";
    // Built by hand because ok would put a "1" line in front of the file's bytes. The text body
    // stays empty and the bytes loaded at start go in the last member.
    return HttpReply{200, {}, config.updateBytes};
}

}  // namespace service
