#pragma once
// One machine's record of a networked match as the headless match driver writes it: who
// the machine was, where it showed every slot's aircraft after each world step (the own
// and computer-flown aircraft where they are, the others where their smoothed pose puts
// them), when a slot turned computer-flown, and the final score table. A line-based text
// file, so that a run can be read by eye:
//
//   M <own slot> <1 host | 0 client> <players>
//   S <world step> <x y z of slot 0> ... <x y z of the last slot>    metres
//   C <world step> <slot> <monotonic clock ms>
//   R <score of slot 0> ... <score of slot 5>
//
// The reader refuses a file whose lines break this form; a file cut short (a machine that
// was killed) reads as far as it is whole.

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace matchdriver {

inline constexpr int kLogSlots = 6;

using Position = std::array<float, 3>;

struct PilotChange {
    std::int32_t step = 0;
    int slot = 0;
    std::int64_t monotonicMs = 0;
};

struct MatchLog {
    int ownSlot = 0;
    bool isHost = false;
    int players = 0;
    // Every slot's shown position by world step; a step logged twice keeps the last line.
    std::map<std::int32_t, std::vector<Position>> positions;
    std::vector<PilotChange> computerPilots;
    std::optional<std::array<std::int32_t, kLogSlots>> scores;
};

// Writes one machine's log. Not thread-safe; the driver writes from its main thread.
class MatchLogWriter {
public:
    MatchLogWriter() = default;
    ~MatchLogWriter();
    MatchLogWriter(const MatchLogWriter&) = delete;
    MatchLogWriter& operator=(const MatchLogWriter&) = delete;

    [[nodiscard]] bool open(const std::filesystem::path& file);
    [[nodiscard]] bool isOpen() const { return out != nullptr; }
    void header(int ownSlot, bool isHost, int players);
    void step(std::int32_t worldStep, std::span<const Position> shown);
    void computerPilot(std::int32_t worldStep, int slot, std::int64_t monotonicMs);
    // Written and flushed at once: the one line a run is judged by.
    void scores(std::span<const std::int32_t, kLogSlots> table);
    void close();

private:
    std::FILE* out = nullptr;
};

// The log of `file`, or none with the reason in `error`.
[[nodiscard]] std::optional<MatchLog> readMatchLog(const std::filesystem::path& file, std::string& error);
[[nodiscard]] std::optional<MatchLog> parseMatchLog(const std::string& text, std::string& error);

}  // namespace matchdriver
