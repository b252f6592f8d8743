#pragma once
// The library order that every #include and every CMake link of the program's code must
// follow, lowest first:
//   platform <- engine/sys <- other engine/* <- the app library <- world <- flight
//   <- game, net <- screens <- the executable.
// A library may use those below it and those of its own rank, never one above it. The
// `app` folder holds two layers: its library (everything but the executable's files)
// stands between engine and world; the executable's files (main.cpp, desktop_program.*)
// stand at the top. Folders outside the order (tools, tests, fuzz, bench, ...) may use
// any library; no library may use them.

#include <string>
#include <string_view>
#include <vector>

namespace layering {

// Where a file or folder stands. `unit` names the library ("platform/gfx", "world",
// "the executable"); a library's subfolders belong to it.
struct Placement {
    bool inOrder = false;
    std::string unit;
    std::string layer;  // the rank's name in messages: "engine", "game, net"
    int rank = -1;
};

// `path` is relative to the source root with '/' separators ("world/sky/sun.cpp"); a
// folder ends in '/' ("platform/gfx/"). Outside the order the unit is the top folder.
[[nodiscard]] Placement placeOf(std::string_view path);

// The top folders that hold the order's libraries.
[[nodiscard]] const std::vector<std::string>& orderFolders();

// The order as one line, lowest first, for messages.
[[nodiscard]] std::string orderText();

}  // namespace layering
