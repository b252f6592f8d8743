/*
 * Keeps pilots, chat lines and games in SQLite tables behind one connection. Store::open prepares
 * the file, checks its schema version, sets the journal mode and creates the tables before it
 * hands out a Store; from then on the query methods take the mutex before they touch the
 * connection. Methods that write also hold a Transaction, whose destructor undoes the work on a
 * return before the commit. Statement remembers the first error through its binds and steps, so a
 * whole chain is checked once at its end. Names are matched by a lower-cased key, and a game's age
 * is judged by the caller's nowMs.
 */
#include "service/store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "service/fields.h"

namespace service {

namespace {

// Kept in the database's user_version. Store::open accepts this number or 0, which a new database
// reports. Existing tables are not altered by kSchema, so changing a column there does not reach a
// file that already has the table.
constexpr int kSchemaVersion = 1;
// Another process (an integrity check, a second reader) may hold the file briefly.
constexpr int kBusyTimeoutMs = 5000;

// Runs on every open, so each statement must be harmless when its table or index already exists.
// The UNIQUE on pilots.name_key is also the conflict target of the upsert in applySeed.
// AUTOINCREMENT never reuses an id, which lets the queries below treat id order as order of
// insertion.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS pilots(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    name_key TEXT NOT NULL UNIQUE,
    password_hash TEXT NOT NULL,
    reserved INTEGER NOT NULL DEFAULT 0,
    games INTEGER NOT NULL DEFAULT 0,
    wins INTEGER NOT NULL DEFAULT 0,
    last_places INTEGER NOT NULL DEFAULT 0,
    first_streak INTEGER NOT NULL DEFAULT 0,
    second_streak INTEGER NOT NULL DEFAULT 0,
    shots INTEGER NOT NULL DEFAULT 0,
    kills INTEGER NOT NULL DEFAULT 0,
    points INTEGER NOT NULL DEFAULT 0,
    best_accuracy INTEGER NOT NULL DEFAULT 0,
    medals TEXT NOT NULL DEFAULT '0000000000000000000000000000');
CREATE INDEX IF NOT EXISTS pilots_by_points ON pilots(points DESC, id);
CREATE TABLE IF NOT EXISTS chat(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    line BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS games(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    name_key TEXT NOT NULL,
    landscape BLOB NOT NULL,
    address TEXT NOT NULL,
    players INTEGER NOT NULL,
    creator INTEGER NOT NULL REFERENCES pilots(id),
    created_ms INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS games_by_name ON games(name_key);
)sql";

// readCounters reads these by position, so both must keep the same order. The two UPDATE
// statements list the same columns for bindCounters; a new counter has to go into all of these at
// the same place.
constexpr const char* kCounterColumns =
    "reserved, games, wins, last_places, first_streak, second_streak, shots, kills, points, best_accuracy, medals";

// One prepared statement, finalised when it goes. Binds count from 1 as SQLite does.
class Statement {
public:
    // When the prepare fails the handle is null and good is false, which keeps the binds and step
    // from using it; finalising a null handle does nothing.
    Statement(sqlite3* db, const char* sql) { good = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK; }
    ~Statement() { sqlite3_finalize(statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // After the first failure the short circuit skips this and later binds, and the error surfaces
    // when step or run returns false. The order of the calls is the order of the placeholders: in
    // removeGame the name key takes 1 and the cutoff takes 2.
    Statement& bind(std::int64_t value) {
        good = good && sqlite3_bind_int64(statement, ++bound, value) == SQLITE_OK;
        return *this;
    }
    Statement& bindText(std::string_view value) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so a temporary such as the
        // result of lowerCase may be gone before the statement is stepped.
        good = good && sqlite3_bind_text(statement, ++bound, value.data(), static_cast<int>(value.size()),
                                         SQLITE_TRANSIENT) == SQLITE_OK;
        return *this;
    }
    Statement& bindBlob(std::string_view value) {
        good = good && sqlite3_bind_blob(statement, ++bound, value.data(), static_cast<int>(value.size()),
                                         SQLITE_TRANSIENT) == SQLITE_OK;
        return *this;
    }
    // True with a row to read; false at the end or on failure (ok() tells them apart).
    [[nodiscard]] bool step() {
        if (!good) {
            return false;
        }
        const int result = sqlite3_step(statement);
        if (result == SQLITE_ROW) {
            return true;
        }
        good = result == SQLITE_DONE;
        return false;
    }
    // Runs a statement that gives no rows.
    [[nodiscard]] bool run() {
        // A row counts as a failure here, so this suits INSERT, UPDATE and DELETE but not a
        // SELECT.
        const bool row = step();
        return !row && good;
    }
    [[nodiscard]] bool ok() const { return good; }
    [[nodiscard]] std::int64_t integer(int column) const { return sqlite3_column_int64(statement, column); }
    // Copies the value, because SQLite's pointer is good only until the next step or the finalise.
    // The length comes from SQLite, so zero bytes inside a blob survive. NULL and an empty blob
    // both give a null pointer and become an empty string.
    [[nodiscard]] std::string bytes(int column) const {
        const void* data = sqlite3_column_blob(statement, column);
        const int size = sqlite3_column_bytes(statement, column);
        return data == nullptr ? std::string() : std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
    }

private:
    sqlite3_stmt* statement = nullptr;
    int bound = 0;
    bool good = false;
};

// BEGIN IMMEDIATE takes the write lock at once, so two changes never interleave; the
// transaction is rolled back unless it was committed.
class Transaction {
public:
    explicit Transaction(sqlite3* connection) : db(connection) {
        begun = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // Also covers a COMMIT that failed: the transaction could otherwise stay open on the shared
    // connection and make the next BEGIN fail. Declare it after the lock guard and before the
    // statements, so that they are finalised first and the rollback still runs under the lock.
    ~Transaction() {
        if (begun && !committed) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    [[nodiscard]] bool begunOk() const { return begun; }
    [[nodiscard]] bool commit() {
        committed = begun && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        return committed;
    }

private:
    sqlite3* db;
    bool begun = false;
    bool committed = false;
};

PilotCounters readCounters(const Statement& row, int firstColumn) {
    PilotCounters c;
    int i = firstColumn;
    c.reserved = row.integer(i++);
    c.games = row.integer(i++);
    c.wins = row.integer(i++);
    c.lastPlaces = row.integer(i++);
    c.firstStreak = row.integer(i++);
    c.secondStreak = row.integer(i++);
    c.shots = row.integer(i++);
    c.kills = row.integer(i++);
    c.points = row.integer(i++);
    c.bestAccuracy = row.integer(i++);
    c.medals = row.bytes(i);
    return c;
}

// Fills the first eleven placeholders of a fresh statement. The caller binds the row's key
// afterwards as the twelfth, a pilot id in replaceCounters and a name key in applySeed.
void bindCounters(Statement& statement, const PilotCounters& c) {
    statement.bind(c.reserved)
        .bind(c.games)
        .bind(c.wins)
        .bind(c.lastPlaces)
        .bind(c.firstStreak)
        .bind(c.secondStreak)
        .bind(c.shots)
        .bind(c.kills)
        .bind(c.points)
        .bind(c.bestAccuracy)
        .bindText(c.medals);
}

// The file is made private before SQLite first opens it; SQLite gives its journals the
// mode of the database file.
bool makePrivateFile(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    if (file.has_parent_path()) {
        // The error code keeps this from throwing and is not looked at: if the directory is still
        // missing, the open below fails and reports it.
        std::filesystem::create_directories(file.parent_path(), ec);
    }
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot open the database file " + file.string();
        return false;
    }
    // The mode passed to open counts only for a file it creates, so a file that existed with wider
    // permissions is narrowed here.
    const bool privateNow = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    if (!privateNow) {
        error = "cannot make the database file private: " + file.string();
    }
    return privateNow;
}

bool makeJournalsPrivate(const std::filesystem::path& file) {
    // SQLite names these by adding the suffix to the database's name. One that does not exist is
    // passed over; one left by an earlier run may still carry a wider mode.
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string journal = file.string() + suffix;
        if (::access(journal.c_str(), F_OK) == 0 && ::chmod(journal.c_str(), 0600) != 0) {
            return false;
        }
    }
    return true;
}

// A game is open while created_ms is greater than this value. With nowMs 1000000 the cutoff is
// 880000: a game created at 880000 has expired, one created at 880001 is still open. The purge
// uses <= and the lookups use >, so no game falls between them.
std::int64_t cutoffMs(std::int64_t nowMs) { return nowMs - kGameLifetimeMs; }

}  // namespace

std::unique_ptr<Store> Store::open(const std::filesystem::path& file, std::string& error) {
    if (!makePrivateFile(file, error)) {
        return nullptr;
    }
    sqlite3* connection = nullptr;
    // NOMUTEX turns off SQLite's own locking of the connection, so the Store's mutex is what keeps
    // threads apart. Without the CREATE flag SQLite opens only an existing file, which
    // makePrivateFile has just provided; an empty file counts as an empty database.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(file.c_str(), &connection, flags, nullptr) != SQLITE_OK) {
        error = "cannot open the database " + file.string() + ": " + sqlite3_errmsg(connection);
        // A failed open can still return a handle. It holds the error message read above and has
        // to be closed.
        sqlite3_close(connection);
        return nullptr;
    }
    // From here the Store owns the connection, so the early returns below close it.
    std::unique_ptr<Store> store(new Store(connection));
    sqlite3_busy_timeout(connection, kBusyTimeoutMs);
    sqlite3_extended_result_codes(connection, 1);

    // Stays -1 when the query fails, which is refused below like an unknown version. The inner
    // scope finalises the query before the journal mode changes and before a refusal closes the
    // connection.
    std::int64_t version = -1;
    {
        Statement query(connection, "PRAGMA user_version");
        if (query.step()) {
            version = query.integer(0);
        }
    }
    if (version != 0 && version != kSchemaVersion) {
        error = "the database " + file.string() + " is not one this stand-in wrote";
        return nullptr;
    }
    // WAL with full syncs: a commit is on disk before the reply goes out. The journal mode
    // answers with the mode it has taken, which must be WAL.
    bool wal = false;
    {
        Statement mode(connection, "PRAGMA journal_mode=WAL");
        wal = mode.step() && mode.bytes(0) == "wal";
    }
    // Both synchronous and foreign_keys belong to the connection, not the file, so they are set on
    // each open. The version is written last: if the setup stops earlier, a new file still reads 0
    // and the next open runs the schema again.
    const bool ready = wal && store->exec("PRAGMA synchronous=FULL") &&
                       store->exec("PRAGMA foreign_keys=ON") && store->exec(kSchema) &&
                       store->exec(("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
    if (!ready) {
        error = "cannot prepare the database " + file.string() + ": " + sqlite3_errmsg(connection);
        return nullptr;
    }
    // Done after the schema has run, when WAL mode has had cause to create its journals.
    if (!makeJournalsPrivate(file)) {
        error = "cannot make the journals of " + file.string() + " private";
        return nullptr;
    }
    return store;
}

// sqlite3_close refuses while a statement is unfinalised; here each Statement is local to a method
// and gone by the time that method returns.
Store::~Store() { sqlite3_close(db); }

bool Store::exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

std::optional<PilotLogin> Store::findPilot(std::string_view name, bool& failed) {
    const std::lock_guard<std::mutex> guard(mutex);
    Statement query(db, "SELECT id, name, password_hash FROM pilots WHERE name_key = ?");
    // addPilot and applySeed store lowerCase(name) as the key, so lookups must use the same
    // function. The name returned comes from the row and keeps its registered spelling.
    query.bindText(lowerCase(name));
    if (!query.step()) {
        failed = !query.ok();
        return std::nullopt;
    }
    failed = false;
    return PilotLogin{query.integer(0), query.bytes(1), query.bytes(2)};
}

StoreResult Store::addPilot(std::string_view name, std::string_view passwordHash) {
    const std::lock_guard<std::mutex> guard(mutex);
    // The write lock is taken before the lookup, so another process cannot add the same name
    // between the check and the insert.
    Transaction transaction(db);
    if (!transaction.begunOk()) {
        return StoreResult::Failed;
    }
    Statement existing(db, "SELECT 1 FROM pilots WHERE name_key = ?");
    existing.bindText(lowerCase(name));
    if (existing.step()) {
        return StoreResult::NameTaken;
    }
    Statement insert(db, "INSERT INTO pilots(name, name_key, password_hash) VALUES(?, ?, ?)");
    insert.bindText(name).bindText(lowerCase(name)).bindText(passwordHash);
    // No row from the lookup can mean a free name or an error; ok() rules out the error before
    // anything is inserted.
    return existing.ok() && insert.run() && transaction.commit() ? StoreResult::Done : StoreResult::Failed;
}

StoreResult Store::replaceCounters(std::int64_t pilotId, const PilotCounters& counters) {
    const std::lock_guard<std::mutex> guard(mutex);
    Transaction transaction(db);
    Statement update(db,
                     "UPDATE pilots SET reserved = ?, games = ?, wins = ?, last_places = ?, first_streak = ?, "
                     "second_streak = ?, shots = ?, kills = ?, points = ?, best_accuracy = ?, medals = ? WHERE id = ?");
    bindCounters(update, counters);
    update.bind(pilotId);
    // An UPDATE for an unknown id succeeds and changes no row. The count turns that into Failed,
    // and the commit is not reached.
    const bool done = transaction.begunOk() && update.run() && sqlite3_changes(db) == 1 && transaction.commit();
    return done ? StoreResult::Done : StoreResult::Failed;
}

std::optional<PilotCounters> Store::counters(std::int64_t pilotId) {
    const std::lock_guard<std::mutex> guard(mutex);
    Statement query(db, (std::string("SELECT ") + kCounterColumns + " FROM pilots WHERE id = ?").c_str());
    query.bind(pilotId);
    // An unknown pilot and a failed query both come back as none.
    if (!query.step()) {
        return std::nullopt;
    }
    return readCounters(query, 0);
}

StoreResult Store::addChatLine(std::string_view line) {
    const std::lock_guard<std::mutex> guard(mutex);
    Transaction transaction(db);
    Statement insert(db, "INSERT INTO chat(line) VALUES(?)");
    insert.bindBlob(line);
    return transaction.begunOk() && insert.run() && transaction.commit() ? StoreResult::Done : StoreResult::Failed;
}

std::optional<std::vector<ChatEntry>> Store::newestChat(int count) {
    const std::lock_guard<std::mutex> guard(mutex);
    // The inner query picks the newest lines and the outer one turns them round: with ids 1 to 5
    // and a count of 3 it picks 5, 4, 3 and returns 3, 4, 5.
    Statement query(db, "SELECT id, line FROM (SELECT id, line FROM chat ORDER BY id DESC LIMIT ?) ORDER BY id");
    query.bind(count);
    std::vector<ChatEntry> lines;
    while (query.step()) {
        lines.push_back(ChatEntry{query.integer(0), query.bytes(1)});
    }
    // The loop ends in the same way on the last row and on an error, so a list cut short by an
    // error is dropped here.
    if (!query.ok()) {
        return std::nullopt;
    }
    return lines;
}

StoreResult Store::createGame(std::int64_t creatorId, const OpenGame& game, std::int64_t nowMs) {
    const std::lock_guard<std::mutex> guard(mutex);
    Transaction transaction(db);
    if (!transaction.begunOk()) {
        return StoreResult::Failed;
    }
    // Expired games go first, so that their names are free again for the check below. If the name
    // is taken, the rollback brings the expired rows back, but openGames and removeGame filter by
    // age and do not see them.
    Statement purge(db, "DELETE FROM games WHERE created_ms <= ?");
    purge.bind(cutoffMs(nowMs));
    if (!purge.run()) {
        return StoreResult::Failed;
    }
    Statement existing(db, "SELECT 1 FROM games WHERE name_key = ?");
    existing.bindText(lowerCase(game.name));
    if (existing.step()) {
        return StoreResult::NameTaken;
    }
    // With foreign keys on, a creatorId that is no pilot makes the insert fail.
    Statement insert(db,
                     "INSERT INTO games(name, name_key, landscape, address, players, creator, created_ms) "
                     "VALUES(?, ?, ?, ?, ?, ?, ?)");
    insert.bindText(game.name)
        .bindText(lowerCase(game.name))
        .bindBlob(game.landscape)
        .bindText(game.address)
        .bind(game.players)
        .bind(creatorId)
        .bind(nowMs);
    return existing.ok() && insert.run() && transaction.commit() ? StoreResult::Done : StoreResult::Failed;
}

StoreResult Store::removeGame(std::int64_t pilotId, std::string_view name, std::int64_t nowMs) {
    const std::lock_guard<std::mutex> guard(mutex);
    Transaction transaction(db);
    if (!transaction.begunOk()) {
        return StoreResult::Failed;
    }
    // The age condition makes an expired game NotFound even while its row is still in the table.
    Statement query(db, "SELECT id, creator FROM games WHERE name_key = ? AND created_ms > ?");
    query.bindText(lowerCase(name)).bind(cutoffMs(nowMs));
    if (!query.step()) {
        return query.ok() ? StoreResult::NotFound : StoreResult::Failed;
    }
    if (query.integer(1) != pilotId) {
        return StoreResult::NotCreator;
    }
    Statement remove(db, "DELETE FROM games WHERE id = ?");
    // The query is still on its row, so the id can be read here; stepping it again first would
    // lose it.
    remove.bind(query.integer(0));
    return remove.run() && transaction.commit() ? StoreResult::Done : StoreResult::Failed;
}

std::optional<std::vector<OpenGame>> Store::openGames(std::int64_t first, std::int64_t last, std::int64_t nowMs) {
    std::vector<OpenGame> games;
    // An empty range gives an empty list, not none, which is kept for failures. With first at
    // least 1, the offset below cannot be negative and last - first + 1 cannot overflow.
    if (first < 1 || last < first) {
        return games;
    }
    const std::lock_guard<std::mutex> guard(mutex);
    Statement query(db,
                    "SELECT name, landscape, address, players FROM games WHERE created_ms > ? "
                    "ORDER BY id DESC LIMIT ? OFFSET ?");
    // Entries 3 to 7 become LIMIT 5 OFFSET 2.
    query.bind(cutoffMs(nowMs)).bind(last - first + 1).bind(first - 1);
    while (query.step()) {
        games.push_back(OpenGame{query.bytes(0), query.bytes(1), query.bytes(2), query.integer(3)});
    }
    if (!query.ok()) {
        return std::nullopt;
    }
    return games;
}

std::optional<std::int64_t> Store::placeOf(std::int64_t pilotId) {
    const std::lock_guard<std::mutex> guard(mutex);
    // Counts the pilots ahead and adds one; a pilot is never ahead of itself. If pilots 4, 2 and 7
    // have 50, 30 and 30 points, pilot 2 has one ahead and is second, while pilot 7 has two ahead
    // and is third.
    Statement query(db,
                    "SELECT COUNT(*) + 1 FROM pilots AS other, pilots AS own WHERE own.id = ?1 AND "
                    "(other.points > own.points OR (other.points = own.points AND other.id < own.id))");
    query.bind(pilotId);
    if (!query.step()) {
        return std::nullopt;
    }
    return query.integer(0);
}

std::optional<std::vector<ScoreEntry>> Store::scores(std::int64_t first, std::int64_t last) {
    std::vector<ScoreEntry> rows;
    if (first < 1 || last < first) {
        return rows;
    }
    const std::lock_guard<std::mutex> guard(mutex);
    // Must sort as placeOf compares, or a pilot's place would not match its row here. The index
    // pilots_by_points has this same order. Places 11 to 20 become LIMIT 10 OFFSET 10.
    Statement query(db, "SELECT name, points FROM pilots ORDER BY points DESC, id LIMIT ? OFFSET ?");
    query.bind(last - first + 1).bind(first - 1);
    while (query.step()) {
        rows.push_back(ScoreEntry{query.bytes(0), query.integer(1)});
    }
    if (!query.ok()) {
        return std::nullopt;
    }
    return rows;
}

bool Store::applySeed(const std::vector<SeedPilot>& pilots, const std::vector<std::string>& chatLines,
                      const std::vector<SeedGame>& games, std::int64_t nowMs, std::string& error) {
    const std::lock_guard<std::mutex> guard(mutex);
    Transaction transaction(db);
    if (!transaction.begunOk()) {
        error = sqlite3_errmsg(db);
        return false;
    }
    // Pilots come before games, because a game's insert looks its creator up in the table and may
    // name a pilot of this seed.
    for (const SeedPilot& pilot : pilots) {
        // On a known name the row keeps its id and spelling and only the password hash changes.
        // The UPDATE that follows then sets the counters for new and existing pilots alike.
        Statement upsert(db,
                         "INSERT INTO pilots(name, name_key, password_hash) VALUES(?1, ?2, ?3) "
                         "ON CONFLICT(name_key) DO UPDATE SET password_hash = ?3");
        upsert.bindText(pilot.name).bindText(lowerCase(pilot.name)).bindText(pilot.passwordHash);
        Statement update(db,
                         "UPDATE pilots SET reserved = ?, games = ?, wins = ?, last_places = ?, first_streak = ?, "
                         "second_streak = ?, shots = ?, kills = ?, points = ?, best_accuracy = ?, medals = ? "
                         "WHERE name_key = ?");
        bindCounters(update, pilot.counters);
        update.bindText(lowerCase(pilot.name));
        if (!upsert.run() || !update.run()) {
            // The message is copied before returning, since the rollback that follows can replace
            // it on the connection.
            error = "pilot " + pilot.name + ": " + sqlite3_errmsg(db);
            return false;
        }
    }
    for (const std::string& line : chatLines) {
        Statement insert(db, "INSERT INTO chat(line) VALUES(?)");
        insert.bindBlob(line);
        if (!insert.run()) {
            error = std::string("chat line: ") + sqlite3_errmsg(db);
            return false;
        }
    }
    for (const SeedGame& seed : games) {
        // The creator's id comes from the SELECT and takes no placeholder, so the bind after
        // players is created_ms and the last one is the creator's name key.
        Statement insert(db,
                         "INSERT INTO games(name, name_key, landscape, address, players, creator, created_ms) "
                         "SELECT ?, ?, ?, ?, ?, id, ? FROM pilots WHERE name_key = ?");
        // An age of 119999 ms leaves the game open at nowMs; with 120000 it has already expired.
        insert.bindText(seed.game.name)
            .bindText(lowerCase(seed.game.name))
            .bindBlob(seed.game.landscape)
            .bindText(seed.game.address)
            .bind(seed.game.players)
            .bind(nowMs - seed.ageMs)
            .bindText(lowerCase(seed.creator));
        if (!insert.run()) {
            error = "game " + seed.game.name + ": " + sqlite3_errmsg(db);
            return false;
        }
        // A creator that is not in the table selects no row, and the insert then succeeds without
        // adding anything. Only the count of changed rows shows it.
        if (sqlite3_changes(db) != 1) {
            error = "game " + seed.game.name + ": no pilot " + seed.creator;
            return false;
        }
    }
    if (!transaction.commit()) {
        error = sqlite3_errmsg(db);
        return false;
    }
    return true;
}

}  // namespace service
