#pragma once
// A seed file puts pilots with given statistics, chat lines and open games in place at
// start, for tests, without going through the protocol. One entry a line; '#' starts a
// comment line; fields are separated by spaces:
//
//   pilot NAME PASSWORD [games=N] [wins=N] [lastPlaces=N] [firstStreak=N] [secondStreak=N]
//         [shots=N] [kills=N] [points=N] [bestAccuracy=N] [medals=<28 of 0 and 1>]
//   chat <the rest of the line, stored as it stands>
//   game NAME LANDSCAPE ADDRESS PLAYERS CREATOR [age=SECONDS]
//
// Pilots are registered in file order (the order that breaks ties in the ranking); a pilot
// that exists already takes the seed's password and statistics. A game's creator is a
// pilot of the seed or of the database; its age says how long ago it was created.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/store.h"

namespace service {

class PasswordHasher;

struct SeedEntries {
    struct Pilot {
        std::string name;
        std::string password;
        PilotCounters counters;
    };
    std::vector<Pilot> pilots;
    std::vector<std::string> chatLines;
    std::vector<SeedGame> games;
};

// None, with `error` naming the line and what is wrong with it, for a text that breaks
// the format or gives a value the protocol could not carry.
[[nodiscard]] std::optional<SeedEntries> parseSeed(std::string_view text, std::string& error);

// Reads, checks and applies the file in one transaction: all of it or nothing.
[[nodiscard]] bool applySeedFile(const std::filesystem::path& file, Store& store, const PasswordHasher& hasher,
                                 std::int64_t nowMs, std::string& error);

}  // namespace service
