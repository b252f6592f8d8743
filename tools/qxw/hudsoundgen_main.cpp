// hudsoundgen <sounds folder>: writes the synthesised sounds of the match's head-up
// display and of its end: the horn, the warnings, the placing jingles, the alarm and
// "endscene.qxw".

#include <cstdio>
#include <filesystem>

#include "engine/sound/qxw_file.h"
#include "engine/sound/wave_file.h"
#include "tools/assets/asset_file.h"
#include "tools/qxw/hud_sounds.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: hudsoundgen <sounds folder>\n");
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (const qxwtool::NamedSound& s : qxwtool::synthesiseHudSounds()) {
        const bool own = s.fileName.ends_with(".qxw");
        const std::vector<std::uint8_t> bytes = own ? sound::encodeQxw(s.sound) : sound::encodeWave(s.sound);
        if (!assets::writeFileAtomically(folder / s.fileName, bytes)) {
            std::fprintf(stderr, "hudsoundgen: cannot write %s into %s\n", s.fileName.c_str(), folder.c_str());
            return 1;
        }
    }
    return 0;
}
