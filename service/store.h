#pragma once
// The stand-in's lasting data in one SQLite database: pilots with their password hashes and
// statistics, chat lines and open games. Every change is one transaction on a WAL journal,
// committed before the caller answers, so a killed process loses nothing it has answered
// and never leaves a corrupt file. The file and its journals are private to the user
// (0600). Any thread: one lock serialises every use of the connection.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace service {

// Open games leave the list this long after they were created.
inline constexpr std::int64_t kGameLifetimeMs = 120000;

struct PilotCounters {
    std::int64_t reserved = 0;
    std::int64_t games = 0;
    std::int64_t wins = 0;
    std::int64_t lastPlaces = 0;
    std::int64_t firstStreak = 0;
    std::int64_t secondStreak = 0;
    std::int64_t shots = 0;
    std::int64_t kills = 0;
    std::int64_t points = 0;
    std::int64_t bestAccuracy = 0;
    std::string medals = std::string(28, '0');  // '1' for each medal held, medal 0 first

    bool operator==(const PilotCounters&) const = default;
};

struct PilotLogin {
    std::int64_t id = 0;
    std::string name;  // as registered
    std::string passwordHash;
};

struct ChatEntry {
    std::int64_t number = 0;
    std::string line;
};

struct OpenGame {
    std::string name;
    std::string landscape;
    std::string address;
    std::int64_t players = 0;
};

struct ScoreEntry {
    std::string name;
    std::int64_t points = 0;
};

struct SeedPilot {
    std::string name;
    std::string passwordHash;
    PilotCounters counters;
};

struct SeedGame {
    OpenGame game;
    std::string creator;  // a pilot of the seed or of the database
    std::int64_t ageMs = 0;
};

enum class StoreResult { Done, NameTaken, NotFound, NotCreator, Failed };

class Store {
public:
    // Creates the file (0600) and the tables when they are missing. None, with `error`
    // naming what went wrong, when the database cannot be opened or is not ours.
    [[nodiscard]] static std::unique_ptr<Store> open(const std::filesystem::path& file, std::string& error);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Looked up without regard to case. None when there is no such pilot (or on failure,
    // which `failed` tells apart).
    [[nodiscard]] std::optional<PilotLogin> findPilot(std::string_view name, bool& failed);
    // NameTaken when a pilot of that name (in any case) exists already.
    [[nodiscard]] StoreResult addPilot(std::string_view name, std::string_view passwordHash);
    [[nodiscard]] StoreResult replaceCounters(std::int64_t pilotId, const PilotCounters& counters);
    [[nodiscard]] std::optional<PilotCounters> counters(std::int64_t pilotId);

    [[nodiscard]] StoreResult addChatLine(std::string_view line);
    // The newest `count` lines, oldest first.
    [[nodiscard]] std::optional<std::vector<ChatEntry>> newestChat(int count);

    // NameTaken when a game of that name (in any case) is still open at nowMs.
    [[nodiscard]] StoreResult createGame(std::int64_t creatorId, const OpenGame& game, std::int64_t nowMs);
    // NotFound when no game of that name is open, NotCreator when another pilot made it.
    [[nodiscard]] StoreResult removeGame(std::int64_t pilotId, std::string_view name, std::int64_t nowMs);
    // The games open at nowMs numbered from 1, newest first: entries first..last of them
    // (as many as exist), in that numbering's order.
    [[nodiscard]] std::optional<std::vector<OpenGame>> openGames(std::int64_t first, std::int64_t last,
                                                                 std::int64_t nowMs);

    // 1 for the most points; equal points go to the earlier registration.
    [[nodiscard]] std::optional<std::int64_t> placeOf(std::int64_t pilotId);
    // Places first..last in that order (as many as exist).
    [[nodiscard]] std::optional<std::vector<ScoreEntry>> scores(std::int64_t first, std::int64_t last);

    // One transaction: pilots are added or, when they exist, given the seed's password and
    // statistics; chat lines are appended; games are opened as created ageMs before nowMs.
    [[nodiscard]] bool applySeed(const std::vector<SeedPilot>& pilots, const std::vector<std::string>& chatLines,
                                 const std::vector<SeedGame>& games, std::int64_t nowMs, std::string& error);

private:
    explicit Store(sqlite3* connection) : db(connection) {}
    [[nodiscard]] bool exec(const char* sql);

    sqlite3* db;
    std::mutex mutex;
};

}  // namespace service
