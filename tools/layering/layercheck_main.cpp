// layercheck <source root>: checks every #include and CMake link of the program's
// libraries against the library order; prints each one that goes against it.
// Exit status 0 when none does, 1 when some do, 2 when the tree cannot be read.

#include <cstdio>

#include "tools/layering/layer_check.h"
#include "tools/layering/library_order.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: layercheck <source root>\n");
        return 2;
    }
    layering::CheckResult result;
    std::string error;
    if (!layering::checkLayering(argv[1], result, error)) {
        std::fprintf(stderr, "layercheck: %s\n", error.c_str());
        return 2;
    }
    for (const layering::Violation& v : result.violations) {
        std::printf("%s:%d: %s\n", v.file.c_str(), v.line, v.message.c_str());
    }
    std::printf("layercheck: %zu against the order in %d sources and %d targets (%s)\n", result.violations.size(),
                result.sourcesRead, result.targetsRead, layering::orderText().c_str());
    return result.violations.empty() ? 0 : 1;
}
