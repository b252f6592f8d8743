#pragma once
// The layering check: reads every #include of the program's sources and every library
// and link of their CMakeLists.txt files under a source root, and finds each one that
// goes against the library order (library_order.h): a use of a library that stands
// higher, of a folder outside the order, two libraries of one rank that use each other
// (through any chain of that rank), and a target that builds a file of another library.

#include <filesystem>
#include <string>
#include <vector>

namespace layering {

struct Violation {
    std::string file;  // relative to the root, '/' separators
    int line = 0;
    std::string message;
};

struct CheckResult {
    std::vector<Violation> violations;  // by file, then line
    int sourcesRead = 0;
    int targetsRead = 0;
};

// False, with `error` set, when the root holds none of the order's folders or a file
// cannot be read: a check that saw nothing has not passed.
[[nodiscard]] bool checkLayering(const std::filesystem::path& root, CheckResult& result, std::string& error);

}  // namespace layering
