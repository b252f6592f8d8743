/*
 * Turns seed text into pilots, chat lines and open games, then hands them to the store in a single
 * call. Parsing touches neither the store nor the hasher: parseSeed splits each line into fields,
 * passes it to the reader for its keyword and gathers the results in one SeedEntries. The readers
 * return an empty string for success and a message otherwise, and the first message ends the
 * parse. applySeedFile hashes each password only after the whole text has parsed, so a bad line
 * costs no hashing.
 */
#include "service/seed.h"

#include <charconv>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "service/fields.h"
#include "service/password_hash.h"

namespace service {

namespace {

// The fields are views into the line, so they last only as long as the text behind it. Runs of
// spaces count as one separator, but a tab stays part of its field.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// Accepts a whole decimal number from 0 to high; empty text, a plus sign and a value too big for
// 64 bits all give none.
std::optional<std::int64_t> number(std::string_view text, std::int64_t high) {
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so the end check is what refuses
    // "12x"; it also reads a minus sign, hence the test for negatives.
    if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > high) {
        return std::nullopt;
    }
    return value;
}

// The widths of the upload bound what a pilot's statistics may hold.
const std::map<std::string_view, std::pair<std::int64_t PilotCounters::*, std::int64_t>>& counterKeys() {
    static const std::map<std::string_view, std::pair<std::int64_t PilotCounters::*, std::int64_t>> keys = {
        {"games", {&PilotCounters::games, 999999}},
        {"wins", {&PilotCounters::wins, 999999}},
        {"lastPlaces", {&PilotCounters::lastPlaces, 999999}},
        {"firstStreak", {&PilotCounters::firstStreak, 99}},
        {"secondStreak", {&PilotCounters::secondStreak, 99}},
        {"shots", {&PilotCounters::shots, 999999}},
        {"kills", {&PilotCounters::kills, 999999}},
        {"points", {&PilotCounters::points, 999999}},
        {"bestAccuracy", {&PilotCounters::bestAccuracy, 99999}},
    };
    return keys;
}

// Empty when the entry is good, else what is wrong with it.
std::string readPilot(const std::vector<std::string_view>& fields, SeedEntries& seed) {
    if (fields.size() < 3 || !isUserName(fields[1]) || !isPassword(fields[2])) {
        return "a pilot needs a name of 1-16 and a password of 1-12 letters and digits";
    }
    SeedEntries::Pilot pilot{std::string(fields[1]), std::string(fields[2]), {}};
    for (std::size_t i = 3; i < fields.size(); ++i) {
        // Without '=' the key is the whole field and the value is empty, so a bare "games" is
        // refused as "games needs a number from 0 to 999999".
        const std::size_t equals = fields[i].find('=');
        const std::string_view key = fields[i].substr(0, equals);
        const std::string_view value = equals == std::string_view::npos ? std::string_view() : fields[i].substr(equals + 1);
        if (key == "medals") {
            if (value.size() != kMedalCount || value.find_first_not_of("01") != std::string_view::npos) {
                return "medals needs 28 of 0 and 1";
            }
            pilot.counters.medals = value;
            continue;
        }
        const auto found = counterKeys().find(key);
        if (found == counterKeys().end()) {
            return "unknown statistic " + std::string(key);
        }
        const auto parsed = number(value, found->second.second);
        if (!parsed) {
            return std::string(key) + " needs a number from 0 to " + std::to_string(found->second.second);
        }
        // A statistic given twice keeps its last value.
        pilot.counters.*(found->second.first) = *parsed;
    }
    // Reached only when each field was good, so a refused entry adds nothing to the seed.
    seed.pilots.push_back(std::move(pilot));
    return {};
}

std::string readGame(const std::vector<std::string_view>& fields, SeedEntries& seed) {
    // The keyword counts as a field: six without an age, seven with one.
    if (fields.size() < 6 || fields.size() > 7) {
        return "a game needs a name, a landscape, an address, a player count and its creator";
    }
    SeedGame game;
    const auto players = number(fields[4], 99);
    // Only the form of the creator's name is checked here, not whether such a pilot exists.
    if (!isGameName(fields[1]) || fields[2].find('=') != std::string_view::npos || !isLineText(fields[2]) ||
        !isPaddedAddress(fields[3]) || !players || !isUserName(fields[5])) {
        return "a game needs a name of 1-8 letters and digits, a landscape without '=', a padded address, "
               "a player count and a pilot";
    }
    game.game = OpenGame{std::string(fields[1]), std::string(fields[2]), std::string(fields[3]), *players};
    game.creator = fields[5];
    if (fields.size() == 7) {
        const auto age = fields[6].starts_with("age=") ? number(fields[6].substr(4), 999999999) : std::nullopt;
        if (!age) {
            return "a game's age is age=SECONDS";
        }
        // The limit on the age keeps the product at 999999999000 at most, far inside 64 bits.
        game.ageMs = *age * 1000;
    }
    seed.games.push_back(std::move(game));
    return {};
}

}  // namespace

std::optional<SeedEntries> parseSeed(std::string_view text, std::string& error) {
    SeedEntries seed;
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        // The clamp covers a last line without a newline: for "b" end is 1, and removing 2
        // characters from 1 would be undefined.
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.ends_with('\r')) line.remove_suffix(1);
        const std::vector<std::string_view> fields = words(line);
        // Skipped lines have already been counted, so error messages give the line's true place in
        // the file.
        if (fields.empty() || fields[0].starts_with('#')) {
            continue;
        }
        std::string problem;
        if (fields[0] == "pilot") {
            problem = readPilot(fields, seed);
        } else if (fields[0] == "game") {
            problem = readGame(fields, seed);
        } else if (fields[0] == "chat") {
            // Taken from the line rather than the fields to keep inner and trailing spaces: "chat
            // hi  there" stores "hi  there". Only spaces can precede the keyword, so the first
            // match is the keyword itself.
            const std::string_view chat = line.substr(line.find("chat") + 4);
            const std::string_view trimmed = chat.substr(std::min(chat.find_first_not_of(' '), chat.size()));
            if (trimmed.empty() || trimmed.size() > 99 || !isLineText(trimmed)) {
                problem = "a chat line needs 1-99 characters";
            } else {
                seed.chatLines.emplace_back(trimmed);
            }
        } else {
            problem = "unknown entry " + std::string(fields[0]);
        }
        if (!problem.empty()) {
            error = "line " + std::to_string(lineNumber) + ": " + problem;
            return std::nullopt;
        }
    }
    return seed;
}

bool applySeedFile(const std::filesystem::path& file, Store& store, const PasswordHasher& hasher,
                   std::int64_t nowMs, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the seed file " + file.string();
        return false;
    }
    std::ostringstream text;
    // For an empty file this sets the output stream's fail bit, but str() still gives an empty
    // text, which parses to a seed with no entries.
    text << in.rdbuf();
    const auto seed = parseSeed(text.str(), error);
    if (!seed) {
        error = file.string() + ", " + error;
        return false;
    }
    // All hashes are made before the store is called, so running out of memory here leaves it
    // unchanged.
    std::vector<SeedPilot> pilots;
    for (const SeedEntries::Pilot& pilot : seed->pilots) {
        const auto hash = hasher.hash(pilot.password);
        if (!hash) {
            error = "cannot hash a password: out of memory";
            return false;
        }
        pilots.push_back(SeedPilot{pilot.name, *hash, pilot.counters});
    }
    return store.applySeed(pilots, seed->chatLines, seed->games, nowMs, error);
}

}  // namespace service
