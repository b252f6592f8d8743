#pragma once
// The commands of a CMakeLists.txt as the layering check reads them: each command's
// name (lower case, as CMake ignores case there) and its arguments, with comments,
// quotes and nested parentheses taken apart. Variables are not expanded: an argument
// that names one keeps its "${...}" text.

#include <string>
#include <string_view>
#include <vector>

namespace layering {

struct CMakeCommand {
    std::string name;
    std::vector<std::string> args;
    int line = 0;  // of the command's name, from 1
};

// Text that is not valid CMake yields the commands read up to the fault.
[[nodiscard]] std::vector<CMakeCommand> parseCMakeCommands(std::string_view text);

}  // namespace layering
