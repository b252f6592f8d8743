#include "tools/layering/library_order.h"

#include <array>

namespace layering {

namespace {

// A rule covers a path equal to its pattern or below it; "x/*" makes each subfolder of
// x a library of its own. The longest pattern that covers a path wins, so the
// executable's files are taken out of the app library and engine/sys out of engine/*.
struct Rule {
    std::string_view pattern;
    std::string_view unit;  // empty for "x/*": the subfolder names the unit
    std::string_view layer;
    int rank;
};

constexpr std::array kRules{
    Rule{"platform/*", "", "platform", 0},
    Rule{"engine/sys", "engine/sys", "engine/sys", 1},
    Rule{"engine/*", "", "engine", 2},
    Rule{"app", "app", "the app library", 3},
    Rule{"world", "world", "world", 4},
    Rule{"flight", "flight", "flight", 5},
    Rule{"game", "game", "game, net", 6},
    Rule{"net", "net", "game, net", 6},
    Rule{"screens", "screens", "screens", 7},
    Rule{"app/main.cpp", "the executable", "the executable", 8},
    Rule{"app/desktop_program.h", "the executable", "the executable", 8},
    Rule{"app/desktop_program.cpp", "the executable", "the executable", 8},
};

bool covers(std::string_view folder, std::string_view path) {
    return path == folder || (path.size() > folder.size() && path.substr(0, folder.size()) == folder &&
                              path[folder.size()] == '/');
}

std::string_view topFolder(std::string_view path) { return path.substr(0, path.find('/')); }

}  // namespace

Placement placeOf(std::string_view path) {
    const Rule* best = nullptr;
    std::string_view bestFolder;
    for (const Rule& rule : kRules) {
        const bool perSubfolder = rule.pattern.ends_with("/*");
        const std::string_view folder = perSubfolder ? rule.pattern.substr(0, rule.pattern.size() - 2) : rule.pattern;
        if (!covers(folder, path)) continue;
        if (best == nullptr || rule.pattern.size() > best->pattern.size()) {
            best = &rule;
            bestFolder = folder;
        }
    }
    Placement p;
    if (best == nullptr) {
        p.unit = std::string(topFolder(path));
        p.layer = "outside the library order";
        return p;
    }
    p.inOrder = true;
    p.rank = best->rank;
    p.layer = std::string(best->layer);
    if (!best->unit.empty()) {
        p.unit = std::string(best->unit);
    } else {
        // "platform/gfx/gl/gl_api.cpp" and "platform/gfx/" belong to platform/gfx; a file
        // directly in platform/ to platform itself.
        const std::string_view rest = path.size() > bestFolder.size() ? path.substr(bestFolder.size() + 1) : "";
        p.unit = std::string(bestFolder);
        if (rest.find('/') != std::string_view::npos) p.unit += "/" + std::string(topFolder(rest));
    }
    return p;
}

const std::vector<std::string>& orderFolders() {
    static const std::vector<std::string> folders = [] {
        std::vector<std::string> out;
        for (const Rule& rule : kRules) {
            const std::string top(topFolder(rule.pattern));
            bool known = false;
            for (const std::string& f : out) known = known || f == top;
            if (!known) out.push_back(top);
        }
        return out;
    }();
    return folders;
}

std::string orderText() {
    return "platform <- engine/sys <- other engine/* <- the app library <- world <- flight <- game, net <- screens "
           "<- the executable";
}

}  // namespace layering
