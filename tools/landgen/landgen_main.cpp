// landgen <3-D landscapes folder> <photo landscapes folder>: writes every landscape the
// generator designs, each into a folder of its name ("landscapes/3d/Mars", ...), and every
// photo landscape likewise ("landscapes/photo/Larkfield").

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tools/landgen/landscape_writer.h"
#include "tools/landgen/photo_landscape.h"

namespace {

struct Job {
    std::string name;
    std::function<bool(std::string&)> write;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: landgen <3-D landscapes folder> <photo landscapes folder>\n");
        return 2;
    }
    std::error_code ec;
    const std::filesystem::path root = std::filesystem::absolute(argv[1], ec);
    const std::filesystem::path photoRoot = ec ? std::filesystem::path() : std::filesystem::absolute(argv[2], ec);
    if (ec) {
        std::fprintf(stderr, "landgen: %s or %s names no folder\n", argv[1], argv[2]);
        return 2;
    }
    std::vector<Job> jobs;
    for (landgen::LandscapeDesign& design : landgen::allDesigns()) {
        jobs.push_back({design.name, [design = std::move(design), &root](std::string& error) {
                            return landgen::writeLandscape(design, root, error);
                        }});
    }
    for (landgen::PhotoLandscapeDesign& design : landgen::allPhotoDesigns()) {
        jobs.push_back({design.name, [design = std::move(design), &photoRoot](std::string& error) {
                            return landgen::writePhotoLandscape(design, photoRoot, error);
                        }});
    }
    // One thread per landscape: each writes only into its own folder, by absolute path.
    std::vector<std::string> errors(jobs.size());
    std::vector<std::thread> workers;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        workers.emplace_back([&, i] {
            if (!jobs[i].write(errors[i]) && errors[i].empty()) errors[i] = "failed";
        });
    }
    for (std::thread& w : workers) w.join();
    int status = 0;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (errors[i].empty()) continue;
        std::fprintf(stderr, "landgen: %s: %s\n", jobs[i].name.c_str(), errors[i].c_str());
        status = 1;
    }
    return status;
}
