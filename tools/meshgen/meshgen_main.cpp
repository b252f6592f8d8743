// meshgen <kind> <output file> [name=value ...]: writes one primitive as ".x" or ".qxx".
//   box      size=x,y,z
//   cylinder radius= height= segments=
//   cone     radius= height= segments=
//   sphere   radius= rings= segments=
//   wing     chord= span= thickness= segments=
//   grid     size=x,z cells=x,z
// Every kind also takes diffuse=r,g,b,a and texture=<file name>.

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/meshgen/mesh_file.h"
#include "tools/meshgen/primitives.h"

namespace {

using Options = std::map<std::string, std::string>;

// Reads a comma-separated list, all or nothing: `fallback` is both the default and the expected
// count. With a fallback of three values "1,2,3" is taken, while "1,2" and "1,2,x" give the whole
// fallback without a message.
std::vector<float> numbers(const Options& options, const std::string& key, std::vector<float> fallback) {
    const auto it = options.find(key);
    if (it == options.end()) return fallback;
    std::vector<float> values;
    const char* p = it->second.c_str();
    while (*p) {
        char* end = nullptr;
        values.push_back(std::strtof(p, &end));
        // strtof leaves `end` at the start when it finds no number; without this return the loop
        // would never move on.
        if (end == p) return fallback;
        p = *end == ',' ? end + 1 : end;
    }
    return values.size() == fallback.size() ? values : fallback;
}

// Index 0 exists either way, since numbers() returns as many values as its fallback has.
float number(const Options& o, const std::string& key, float fallback) { return numbers(o, key, {fallback})[0]; }
// Goes through float and drops the fraction: segments=12.9 gives 12.
int count(const Options& o, const std::string& key, int fallback) {
    return static_cast<int>(number(o, key, static_cast<float>(fallback)));
}

// An unknown kind gives none, but option names are not checked: a key that the kind does not read
// has no effect. Segment, ring and cell counts are clamped later, in the make functions.
std::optional<meshgen::Primitive> build(const std::string& kind, const Options& o) {
    if (kind == "box") {
        const auto s = numbers(o, "size", {1, 1, 1});
        return meshgen::makeBox(s[0], s[1], s[2]);
    }
    if (kind == "cylinder") return meshgen::makeCylinder(number(o, "radius", 0.5f), number(o, "height", 1), count(o, "segments", 16));
    if (kind == "cone") return meshgen::makeCone(number(o, "radius", 0.5f), number(o, "height", 1), count(o, "segments", 16));
    if (kind == "sphere") return meshgen::makeSphere(number(o, "radius", 0.5f), count(o, "rings", 8), count(o, "segments", 16));
    if (kind == "wing") {
        return meshgen::makeWingSection(number(o, "chord", 1), number(o, "span", 4), number(o, "thickness", 0.12f),
                                        count(o, "segments", 12));
    }
    if (kind == "grid") {
        const auto s = numbers(o, "size", {10, 10});
        const auto c = numbers(o, "cells", {10, 10});
        return meshgen::makeGrid(s[0], s[1], static_cast<int>(c[0]), static_cast<int>(c[1]));
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: meshgen <box|cylinder|cone|sphere|wing|grid> <file.x|file.qxx> [name=value ...]\n");
        return 2;
    }
    Options options;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        // The first '=' splits, so a value may contain further ones; a name given twice keeps its
        // last value.
        const std::size_t eq = arg.find('=');
        if (eq == std::string::npos) {
            std::fprintf(stderr, "meshgen: option without a value: %s\n", arg.c_str());
            return 2;
        }
        options[arg.substr(0, eq)] = arg.substr(eq + 1);
    }
    const auto primitive = build(argv[1], options);
    if (!primitive) {
        std::fprintf(stderr, "meshgen: unknown kind %s\n", argv[1]);
        return 2;
    }
    d3dx::MeshMaterial material;
    const auto d = numbers(options, "diffuse", {1, 1, 1, 1});
    material.diffuse = {d[0], d[1], d[2], d[3]};
    // Ambient has no option of its own and follows diffuse.
    material.ambient = material.diffuse;
    if (const auto t = options.find("texture"); t != options.end()) material.textureFilename = t->second;
    std::string error;
    if (!meshgen::writeMeshFile(argv[2], *primitive, material, error)) {
        std::fprintf(stderr, "meshgen: %s\n", error.c_str());
        // Status 1 means that the mesh could not be written, 2 that the command line was wrong.
        return 1;
    }
    return 0;
}
