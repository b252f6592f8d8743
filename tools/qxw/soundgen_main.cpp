// soundgen <sounds folder>: writes the synthesised start-up sounds, "button.wav" and
// "interface.qxw".

#include <cstdio>
#include <filesystem>

#include "engine/sound/qxw_file.h"
#include "engine/sound/wave_file.h"
#include "tools/assets/asset_file.h"
#include "tools/qxw/sound_synth.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundgen <sounds folder>\n");
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    // The && stops at the first failure: if button.wav cannot be written, interface.qxw is not
    // attempted, and if only the second write fails, button.wav stays in the folder.
    const bool written =
        assets::writeFileAtomically(folder / "button.wav", sound::encodeWave(qxwtool::synthesiseClick())) &&
        assets::writeFileAtomically(folder / "interface.qxw", sound::encodeQxw(qxwtool::synthesiseMenuLoop()));
    // A failed write exits with 1 and a wrong argument count with 2, so a calling script can tell
    // them apart.
    if (!written) {
        std::fprintf(stderr, "soundgen: cannot write the sounds into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
