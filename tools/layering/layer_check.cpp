/*
 * Collects facts from the whole tree first and judges them afterwards. Build files give targets,
 * aliases and links; source files give includes. Both kinds of dependency end up as a use from one
 * placement to another, and a single set of rank rules then turns uses into violations. Links stay
 * as plain names until all build files are read, because a target may be defined in a later file
 * than the one that links it. The checker keeps this state in its members and moves its findings
 * out at the end, so one object serves one run.
 */
#include "tools/layering/layer_check.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <tuple>

#include "tools/layering/cmake_commands.h"
#include "tools/layering/library_order.h"
#include "tools/layering/source_includes.h"

namespace layering {

namespace {

namespace fs = std::filesystem;

bool isSource(const fs::path& p) {
    // Matching is case-sensitive and includes the dot. Folders and files without a listed
    // extension, such as CMakeLists.txt, are not sources.
    static const std::set<std::string> kExtensions{".h", ".hpp", ".cpp", ".cc", ".cxx", ".inl", ".ipp"};
    return kExtensions.count(p.extension().string()) != 0;
}

// A build tree (it holds a CMakeCache.txt) or a hidden folder holds no sources of ours.
bool skippedFolder(const fs::path& dir) {
    const std::string name = dir.filename().string();
    return (!name.empty() && name.front() == '.') || fs::exists(dir / "CMakeCache.txt");
}

// The regular files below `folder`, in name order.
std::vector<fs::path> filesBelow(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory() && skippedFolder(it->path())) {
            // The iterator would enter this folder on its next increment; this call makes it step
            // over the folder instead.
            it.disable_recursion_pending();
        } else if (it->is_regular_file()) {
            out.push_back(it->path());
        }
    }
    // Directory iteration has no specified order. Sorting makes the order in which build files are
    // read, and so which target definition comes last, the same on each run.
    std::sort(out.begin(), out.end());
    return out;
}

bool readText(const fs::path& p, std::string& out) {
    // Binary mode keeps the bytes as they are on disk, without newline translation.
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool isCMakeKeyword(const std::string& arg) {
    static const std::set<std::string> kKeywords{
        "STATIC", "SHARED", "MODULE", "OBJECT", "INTERFACE", "PUBLIC", "PRIVATE", "EXCLUDE_FROM_ALL",
        "WIN32", "MACOSX_BUNDLE", "LINK_PUBLIC", "LINK_PRIVATE", "LINK_INTERFACE_LIBRARIES", "debug",
        "optimized", "general"};
    return kKeywords.count(arg) != 0;
}

// An argument whose value only the configure step knows.
bool computed(const std::string& arg) { return arg.find('$') != std::string::npos; }

// A source file a target builds, and the command that gave it.
struct Source {
    std::string path;
    Placement place;
    std::string file;
    int line = 0;
};

// The place starts as the folder of the defining CMakeLists.txt and is replaced at most once by a
// literal source, unless FOLDER has already settled it.
struct Target {
    Placement place;
    bool placed = false;  // by its FOLDER or its first source
    bool ours = false;    // defined in a folder of the order
    std::vector<Source> sources;
};

// Both ends are names as written in the build file; resolveLinks() looks them up once the target
// and alias maps are complete.
struct Link {
    std::string from, to, file;
    int line = 0;
};

// One dependency found, from a file or target of `from` on something of `to`.
struct Use {
    Placement from, to;
    std::string what, file;
    int line = 0;
};

class Checker {
public:
    explicit Checker(fs::path r) : root(std::move(r)) {}

    // The steps depend on their order: build files fill the maps that resolveLinks() reads, and
    // judgeAll() needs the uses from both includes and links. On failure the result may already
    // hold a partial source count.
    bool run(CheckResult& result, std::string& error) {
        bool anyFolder = false;
        // One existing folder is enough, so a tree with only some of the libraries can still be
        // checked.
        for (const std::string& folder : orderFolders()) anyFolder = anyFolder || fs::is_directory(root / folder);
        if (!anyFolder) {
            error = root.string() + " holds none of the library folders (" + orderText() + ")";
            return false;
        }
        if (!readBuildFiles(error) || !readSources(result, error)) return false;
        resolveLinks();
        judgeAll();
        // Targets defined outside the order's folders are kept for link lookup but not counted.
        for (const auto& [name, t] : targets) result.targetsRead += t.ours ? 1 : 0;
        std::sort(found.begin(), found.end(), [](const Violation& a, const Violation& b) {
            return std::tie(a.file, a.line, a.message) < std::tie(b.file, b.line, b.message);
        });
        // unique() removes only neighbouring equals, so it relies on the sort above. Repeats
        // arise, for example, when one command links the same library twice.
        found.erase(std::unique(found.begin(), found.end(),
                                [](const Violation& a, const Violation& b) {
                                    return a.file == b.file && a.line == b.line && a.message == b.message;
                                }),
                    found.end());
        result.violations = std::move(found);
        return true;
    }

private:
    // Works on the text of the path without following links, so the path must start from the same
    // canonical root. Generic form gives the '/' separators that placeOf() expects.
    std::string relative(const fs::path& p) const { return p.lexically_normal().lexically_relative(root).generic_string(); }

    bool inOrderFolder(const std::string& rel) const {
        // For "world/CMakeLists.txt" this is "world"; without a slash, find() gives npos and the
        // whole string is compared.
        const std::string top = rel.substr(0, rel.find('/'));
        const auto& folders = orderFolders();
        return std::find(folders.begin(), folders.end(), top) != folders.end();
    }

    // Every CMakeLists.txt below the root's folders; the root's own and cmake/ only set
    // the build's options, which any library may link.
    bool readBuildFiles(std::string& error) {
        std::error_code ec;
        std::vector<fs::path> tops;
        for (const auto& entry : fs::directory_iterator(root, ec)) {
            if (entry.is_directory() && !skippedFolder(entry.path()) && entry.path().filename() != "cmake") {
                tops.push_back(entry.path());
            }
        }
        std::sort(tops.begin(), tops.end());
        for (const fs::path& top : tops) {
            for (const fs::path& file : filesBelow(top)) {
                if (file.filename() != "CMakeLists.txt") continue;
                std::string text;
                if (!readText(file, text)) {
                    error = "cannot read " + file.string();
                    return false;
                }
                readBuildFile(file, text);
            }
        }
        return true;
    }

    void readBuildFile(const fs::path& file, const std::string& text) {
        const fs::path dir = file.parent_path();
        const std::string rel = relative(file);
        const bool ours = inOrderFolder(rel);
        for (const CMakeCommand& c : parseCMakeCommands(text)) {
            // The first argument is the target's name in the commands handled below. A name
            // holding a variable cannot be matched to other uses, so the command is passed over.
            if (c.args.empty() || computed(c.args[0])) continue;
            const std::string& name = c.args[0];
            if (c.name == "add_library" || c.name == "add_executable") {
                // An imported target builds nothing from this tree; left undefined, links to it
                // drop out in resolveLinks().
                if (std::find(c.args.begin(), c.args.end(), "IMPORTED") != c.args.end()) continue;
                if (c.args.size() > 2 && c.args[1] == "ALIAS") {
                    // Here the first argument is the alias and the third the target it stands for.
                    aliases[name] = c.args[2];
                    continue;
                }
                Target& t = define(name, dir, ours);
                addSources(t, dir, {c.args.begin() + 1, c.args.end()}, rel, c.line);
            } else if (c.name == "qx_library") {
                Target& t = define(name, dir, ours);
                // Groups the arguments under the keyword before them. With "sky FOLDER world
                // SOURCES a.cpp b.cpp DEPS gfx", FOLDER holds world, SOURCES the two files and
                // DEPS gfx. Arguments before the first keyword land under the empty key, which is
                // not read.
                std::map<std::string, std::vector<std::string>> parts;
                std::string key;
                for (std::size_t i = 1; i < c.args.size(); ++i) {
                    const std::string& a = c.args[i];
                    if (a == "FOLDER" || a == "SOURCES" || a == "DEPS" || a == "SYSTEM_DEPS") {
                        key = a;
                    } else {
                        parts[key].push_back(a);
                    }
                }
                if (!parts["FOLDER"].empty() && !computed(parts["FOLDER"][0])) {
                    // The added slash marks the path as a folder: "platform/gfx/" is placed in
                    // platform/gfx, while "platform/gfx" would read as a file directly in
                    // platform. Marking the target as placed keeps its first source from moving
                    // it.
                    t.place = placeOf(parts["FOLDER"][0] + "/");
                    t.placed = true;
                }
                addSources(t, dir, parts["SOURCES"], rel, c.line);
                if (ours) {
                    for (const auto& key2 : {"DEPS", "SYSTEM_DEPS"}) {
                        for (const std::string& dep : parts[key2]) links.push_back({name, dep, rel, c.line});
                    }
                }
            } else if (c.name == "target_sources") {
                // Only a target defined earlier in reading order receives these sources. The
                // lookup uses find() so that an unknown name does not create an empty target.
                auto it = targets.find(name);
                if (it != targets.end()) addSources(it->second, dir, {c.args.begin() + 1, c.args.end()}, rel, c.line);
            } else if (c.name == "target_link_libraries" && ours) {
                // Keywords such as PUBLIC are stored along with the libraries; they drop out in
                // resolveLinks() when no target or alias has that name.
                for (std::size_t i = 1; i < c.args.size(); ++i) links.push_back({name, c.args[i], rel, c.line});
            }
        }
    }

    // A target without a FOLDER or a literal source stands where its CMakeLists.txt does.
    Target& define(const std::string& name, const fs::path& dir, bool ours) {
        Target& t = targets[name];
        // A second definition of the same name starts afresh and replaces the first, including its
        // sources. The returned reference stays valid as more targets are added, since std::map
        // does not move its elements.
        t = Target{};
        t.place = placeOf(relative(dir) + "/");
        t.ours = ours;
        return t;
    }

    // Literal source paths, relative to the CMakeLists.txt's folder; the first places a
    // target that no FOLDER placed.
    void addSources(Target& t, const fs::path& dir, const std::vector<std::string>& args, const std::string& file,
                    int line) {
        for (const std::string& a : args) {
            if (computed(a) || isCMakeKeyword(a) || !isSource(a)) continue;
            // An absolute path is taken as it stands; others are joined to the folder of the file
            // that names them, which for target_sources may differ from the target's own folder.
            const fs::path p = fs::path(a).is_absolute() ? fs::path(a) : dir / a;
            Source source{relative(p), {}, file, line};
            source.place = placeOf(source.path);
            // Later sources do not move the target, so one from another library shows up as a
            // mismatch in resolveLinks().
            if (!t.placed) {
                t.place = source.place;
                t.placed = true;
            }
            t.sources.push_back(std::move(source));
        }
    }

    bool readSources(CheckResult& result, std::string& error) {
        for (const std::string& folder : orderFolders()) {
            // A missing folder is skipped, as run() has already made sure that at least one
            // exists.
            if (!fs::is_directory(root / folder)) continue;
            for (const fs::path& file : filesBelow(root / folder)) {
                if (!isSource(file)) continue;
                std::string text;
                if (!readText(file, text)) {
                    error = "cannot read " + file.string();
                    return false;
                }
                ++result.sourcesRead;
                const std::string rel = relative(file);
                const Placement from = placeOf(rel);
                for (const IncludeLine& inc : parseIncludes(text)) {
                    std::string target;
                    if (!resolveInclude(file, inc, target)) continue;
                    const std::string form = inc.angled ? "<" + inc.target + ">" : "\"" + inc.target + "\"";
                    // The placement of the file found is recorded, not that of the text in the
                    // include: "sun.h" included beside world/sky/sun.cpp counts as world.
                    uses.push_back({from, placeOf(target), "#include " + form, rel, inc.line});
                }
            }
        }
        return true;
    }

    // The file of the tree an include names: beside the includer first (quoted form),
    // then from the root, as the build's include path has it. Anything else is a system
    // or generated header.
    bool resolveInclude(const fs::path& includer, const IncludeLine& inc, std::string& out) const {
        std::vector<fs::path> candidates;
        if (!inc.angled) candidates.push_back(includer.parent_path() / inc.target);
        candidates.push_back(root / inc.target);
        for (const fs::path& c : candidates) {
            std::error_code ec;
            // The error_code form makes a failed lookup count as not found instead of throwing.
            if (!fs::is_regular_file(c, ec)) continue;
            const std::string rel = relative(c);
            // A path such as "../other/a.h" lies outside the root and has no place in the order,
            // so the next candidate is tried.
            if (rel.empty() || rel.starts_with("..")) continue;
            out = rel;
            return true;
        }
        return false;
    }

    // Runs after the build files are read. It turns links into uses and reports targets that build
    // another library's files; the latter go straight to the findings, as they need no rank
    // comparison.
    void resolveLinks() {
        for (const Link& l : links) {
            std::string to = l.to;
            // Follows an alias to another alias for at most eight steps, which also ends a
            // circular chain. Checking count() first keeps the lookup from adding empty entries.
            for (int hops = 0; hops < 8 && aliases.count(to) != 0; ++hops) to = aliases[to];
            const auto from = targets.find(l.from);
            const auto target = targets.find(to);
            // Imported and system libraries and the build's options are no library of ours.
            if (from == targets.end() || target == targets.end()) continue;
            // The message keeps the name as written in the build file, even when an alias led to
            // another target.
            uses.push_back({from->second.place, target->second.place, "links " + l.to, l.file, l.line});
        }
        for (const auto& [name, t] : targets) {
            if (!t.ours) continue;
            for (const Source& s : t.sources) {
                // Units are compared, not ranks, so a game target that builds a net file is
                // reported although both have rank 6.
                if (s.place.unit == t.place.unit) continue;
                found.push_back({s.file, s.line, "target " + name + " belongs to " + t.place.unit + " but builds " +
                                                     s.path + ", a file of " + s.place.unit});
            }
        }
    }

    // Needs two passes: the first reports uses that are wrong by themselves and gathers the links
    // between units of one rank; only when that graph is complete can the second tell which of
    // them lie on a cycle.
    void judgeAll() {
        std::map<std::string, std::set<std::string>> peers;
        for (const Use& u : uses) {
            if (!u.to.inOrder) {
                found.push_back({u.file, u.line, u.what + ": " + u.from.unit + " may not use " + u.to.unit +
                                                     "/, which is outside the library order"});
            } else if (u.to.rank > u.from.rank) {
                // With world at rank 4 and flight at rank 5, world using flight is reported here,
                // while flight using world passes.
                found.push_back({u.file, u.line, u.what + ": " + u.from.unit + " may not use " + u.to.unit +
                                                     ", which stands above it (" + orderText() + ")"});
            } else if (u.to.rank == u.from.rank && u.to.unit != u.from.unit) {
                peers[u.from.unit].insert(u.to.unit);
            }
        }
        // Depth-first search through the peer graph. The seen set stops it from going round a
        // cycle that does not contain the wanted unit. Looking up peers[from] may add an empty
        // entry, which leaves iterators into a std::map valid.
        const std::function<bool(const std::string&, const std::string&, std::set<std::string>&)> reaches =
            [&](const std::string& from, const std::string& to, std::set<std::string>& seen) {
                if (from == to) return true;
                if (!seen.insert(from).second) return false;
                for (const std::string& next : peers[from]) {
                    if (reaches(next, to, seen)) return true;
                }
                return false;
            };
        for (const Use& u : uses) {
            if (!u.to.inOrder || u.to.rank != u.from.rank || u.to.unit == u.from.unit) continue;
            std::set<std::string> seen;
            // The use from one unit to another is already known, so a path back closes a cycle. If
            // a uses b, b uses c and c uses a, all of one rank, each of the three uses is reported
            // at its own line.
            if (reaches(u.to.unit, u.from.unit, seen)) {
                found.push_back({u.file, u.line, u.what + ": " + u.from.unit + " and " + u.to.unit +
                                                     " use each other; libraries of one rank (" + u.from.layer +
                                                     ") may use one another only one way"});
            }
        }
    }

    // Absolute and canonical, as checkLayering() prepares it; relative() depends on that.
    fs::path root;
    std::map<std::string, Target> targets;
    std::map<std::string, std::string> aliases;
    std::vector<Link> links;
    std::vector<Use> uses;
    std::vector<Violation> found;
};

}  // namespace

bool checkLayering(const fs::path& root, CheckResult& result, std::string& error) {
    // Clears what an earlier call may have left, so that counts start at zero and a failed call
    // shows no old violations.
    result = CheckResult{};
    std::error_code ec;
    // Resolves links and ".." once, so that paths built from the root and paths compared with it
    // share one prefix.
    const fs::path absolute = fs::weakly_canonical(root, ec);
    if (ec || !fs::is_directory(absolute)) {
        error = root.string() + " is not a folder";
        return false;
    }
    return Checker(absolute).run(result, error);
}

}  // namespace layering
