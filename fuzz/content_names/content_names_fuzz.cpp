// Names from content, settings and the network are outside text. Whatever the text, a
// name the file layer accepts is clean (no "..", no absolute start, '/' separators, no
// empty or "." parts, within the length limit) and normalising it again changes nothing;
// a refused name leaves the output alone; and every file or folder a name resolves to,
// for reading or for writing, lies inside the content folder.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/sys/content_path.h"
#include "tests/support/temp_folder.h"

namespace {

// A small content folder with names in several cases, made once per run.
struct ContentTree {
    ContentTree() {
        for (const char* file : {"Models/Plane/Wing.X", "Models/plane.qxm", "sounds/click.wav", "readme.txt"}) {
            (void)folder.write(file);
        }
    }
    testsupport::TempFolder folder;
};

bool isClean(const std::string& name) {
    if (name.empty() || name.size() > sys::kMaxNameLength || name.front() == '/' || name.back() == '/') return false;
    if (name.find('\\') != std::string::npos || name.find('\0') != std::string::npos) return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part(name.data() + start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

bool inside(const std::filesystem::path& root, const std::filesystem::path& p) {
    const std::filesystem::path relative = p.lexically_normal().lexically_relative(root.lexically_normal());
    return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ContentTree tree;
    const std::string_view name(reinterpret_cast<const char*>(data), size);

    std::string clean = "untouched";
    if (sys::normaliseName(name, clean) == sys::NameError::None) {
        std::string again;
        if (!isClean(clean) || clean.size() > name.size() ||
            sys::normaliseName(clean, again) != sys::NameError::None || again != clean) {
            __builtin_trap();
        }
    } else if (clean != "untouched") {
        __builtin_trap();
    }

    const sys::ContentFolder folder(tree.folder.path());
    std::filesystem::path found;
    if (folder.resolve(name, found) == sys::NameError::None && (!inside(tree.folder.path(), found) || !folder.exists(name))) {
        __builtin_trap();
    }
    std::filesystem::path target;
    if (folder.resolveForWriting(name, target) == sys::NameError::None && !inside(tree.folder.path(), target)) {
        __builtin_trap();
    }
    if (!inside(tree.folder.path(), folder.subfolder(name).path())) __builtin_trap();
    return 0;
}
