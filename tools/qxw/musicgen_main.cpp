// musicgen <music folder>: writes the synthesised samples of the match songs as ".qxw"
// files; the song lists beside them are hand-written content.

#include <cstdio>
#include <filesystem>

#include "engine/sound/qxw_file.h"
#include "tools/assets/asset_file.h"
#include "tools/qxw/sound_synth.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: musicgen <music folder>\n");
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (const qxwtool::SongSample& s : qxwtool::synthesiseSongSamples()) {
        if (!assets::writeFileAtomically(folder / (s.name + ".qxw"), sound::encodeQxw(s.sound))) {
            std::fprintf(stderr, "musicgen: cannot write %s into %s\n", s.name.c_str(), folder.c_str());
            return 1;
        }
    }
    return 0;
}
