// landgen <landscapes folder>: writes every landscape the generator designs, each into a
// folder of its name ("landscapes/3d/Mars", ...).

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tools/landgen/landscape_writer.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: landgen <landscapes folder>\n");
        return 2;
    }
    std::error_code ec;
    const std::filesystem::path root = std::filesystem::absolute(argv[1], ec);
    if (ec) {
        std::fprintf(stderr, "landgen: %s names no folder\n", argv[1]);
        return 2;
    }
    // One thread per landscape: each writes only into its own folder, by absolute path.
    const std::vector<landgen::LandscapeDesign> designs = landgen::allDesigns();
    std::vector<std::string> errors(designs.size());
    std::vector<std::thread> workers;
    for (std::size_t i = 0; i < designs.size(); ++i) {
        workers.emplace_back([&, i] {
            if (!landgen::writeLandscape(designs[i], root, errors[i]) && errors[i].empty()) {
                errors[i] = "failed";
            }
        });
    }
    for (std::thread& w : workers) w.join();
    int status = 0;
    for (std::size_t i = 0; i < designs.size(); ++i) {
        if (errors[i].empty()) continue;
        std::fprintf(stderr, "landgen: %s: %s\n", designs[i].name.c_str(), errors[i].c_str());
        status = 1;
    }
    return status;
}
