// effectgen <sounds folder>: writes the synthesised effect sounds that landscapes play
// at a place, as mono WAVE files.

#include <cstdio>
#include <filesystem>

#include "engine/sound/wave_file.h"
#include "tools/assets/asset_file.h"
#include "tools/qxw/effect_synth.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: effectgen <sounds folder>\n");
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (const qxwtool::EffectSound& effect : qxwtool::synthesiseEffectSounds()) {
        if (!assets::writeFileAtomically(folder / effect.fileName, sound::encodeWave(effect.sound))) {
            std::fprintf(stderr, "effectgen: cannot write %s into %s\n", effect.fileName.c_str(), folder.c_str());
            return 1;
        }
    }
    return 0;
}
