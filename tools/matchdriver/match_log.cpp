/*
 * Writes a match log as text lines and reads such text back into a `MatchLog`. The first letter
 * tells the kind of line: M for the machine, S for a step's positions, C for a computer pilot and
 * R for the scores. The reader needs the M line before the others, because its player count sets
 * how many positions a step must have and which slots are valid. The first bad line refuses the
 * whole log.
 */
#include "tools/matchdriver/match_log.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace matchdriver {

MatchLogWriter::~MatchLogWriter() { close(); }

bool MatchLogWriter::open(const std::filesystem::path& file) {
    // A writer opened again closes its former file first, so the old handle is not lost.
    close();
    out = std::fopen(file.c_str(), "w");
    return out != nullptr;
}

void MatchLogWriter::header(int ownSlot, bool isHost, int players) {
    if (out == nullptr) return;
    std::fprintf(out, "M %d %d %d\n", ownSlot, isHost ? 1 : 0, players);
}

void MatchLogWriter::step(std::int32_t worldStep, std::span<const Position> shown) {
    if (out == nullptr) return;
    std::fprintf(out, "S %d", worldStep);
    for (const Position& p : shown) {
        // Three decimals round each coordinate to a thousandth, and distances computed from a log
        // carry that rounding.
        std::fprintf(out, " %.3f %.3f %.3f", static_cast<double>(p[0]), static_cast<double>(p[1]),
                     static_cast<double>(p[2]));
    }
    std::fputc('\n', out);
}

void MatchLogWriter::computerPilot(std::int32_t worldStep, int slot, std::int64_t monotonicMs) {
    if (out == nullptr) return;
    std::fprintf(out, "C %d %d %lld\n", worldStep, slot, static_cast<long long>(monotonicMs));
    // Flushed at once, together with the step lines still buffered before it, so that they survive
    // if the process is killed later.
    std::fflush(out);
}

void MatchLogWriter::scores(std::span<const std::int32_t, kLogSlots> table) {
    if (out == nullptr) return;
    std::fputc('R', out);
    for (const std::int32_t s : table) std::fprintf(out, " %d", s);
    std::fputc('\n', out);
    std::fflush(out);
}

void MatchLogWriter::close() {
    if (out != nullptr) std::fclose(out);
    // Cleared so that the destructor's close after an explicit one does nothing.
    out = nullptr;
}

namespace {

bool fail(std::string& error, int lineNumber, const char* why) {
    error = "line " + std::to_string(lineNumber) + ": " + why;
    return false;
}

bool readLine(const std::string& line, int lineNumber, MatchLog& log, bool& headerSeen, std::string& error) {
    std::istringstream in(line);
    // Stays 0 on a line of blanks alone, which is then refused, unlike a fully empty line, which
    // the caller skips.
    char kind = 0;
    in >> kind;
    if (kind == 'M') {
        if (!(in >> log.ownSlot >> log.isHost >> log.players) || log.players < 1 || log.players > kLogSlots ||
            log.ownSlot < 0 || log.ownSlot >= log.players) {
            return fail(error, lineNumber, "a machine line needs its slot, role and a player count of 1 to 6");
        }
        headerSeen = true;
        return true;
    }
    if (!headerSeen) return fail(error, lineNumber, "the machine line must come first");
    if (kind == 'S') {
        std::int32_t step = 0;
        // Sized from the machine line: with 2 players the step must be followed by six finite
        // numbers.
        std::vector<Position> shown(static_cast<std::size_t>(log.players));
        if (!(in >> step)) return fail(error, lineNumber, "a step line needs its world step");
        for (Position& p : shown) {
            if (!(in >> p[0] >> p[1] >> p[2]) || !std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
                return fail(error, lineNumber, "a step line needs three finite coordinates per player");
            }
        }
        // A step that appears twice keeps its later positions.
        log.positions[step] = std::move(shown);
        return true;
    }
    if (kind == 'C') {
        PilotChange change;
        long long ms = 0;
        if (!(in >> change.step >> change.slot >> ms) || change.slot < 0 || change.slot >= log.players) {
            return fail(error, lineNumber, "a pilot line needs a step, a slot of the match and a time");
        }
        change.monotonicMs = ms;
        log.computerPilots.push_back(change);
        return true;
    }
    if (kind == 'R') {
        // Filled apart from the log, so that the scores are set only once the full table has been
        // read.
        std::array<std::int32_t, kLogSlots> table{};
        for (std::int32_t& s : table) {
            if (!(in >> s)) return fail(error, lineNumber, "a score line needs six scores");
        }
        log.scores = table;
        return true;
    }
    return fail(error, lineNumber, "unknown line");
}

}  // namespace

std::optional<MatchLog> parseMatchLog(const std::string& text, std::string& error) {
    MatchLog log;
    bool headerSeen = false;
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        // Counted before empty lines are skipped, so the number in an error message is the line's
        // place in the text.
        ++lineNumber;
        // A machine killed in the middle of a write leaves its last line without an end.
        if (in.eof() && !text.empty() && text.back() != '\n') break;
        if (line.empty()) continue;
        if (!readLine(line, lineNumber, log, headerSeen, error)) return std::nullopt;
    }
    if (!headerSeen) {
        error = "no machine line";
        return std::nullopt;
    }
    return log;
}

std::optional<MatchLog> readMatchLog(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    std::ostringstream text;
    // An empty file yields empty text here, which the parser refuses for its missing machine line.
    text << in.rdbuf();
    return parseMatchLog(text.str(), error);
}

}  // namespace matchdriver
