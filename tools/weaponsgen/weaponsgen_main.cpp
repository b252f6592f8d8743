// weaponsgen <pics folder> <sounds folder>: writes the cannon round's mesh into the
// pictures folder and the pickup and missile sounds into the sounds folder.

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/sound/wave_file.h"
#include "tools/assets/asset_file.h"
#include "tools/weaponsgen/weapon_meshes.h"
#include "tools/weaponsgen/weapon_sounds.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: weaponsgen <pics folder> <sounds folder>\n");
        return 2;
    }
    const std::filesystem::path pics(argv[1]);
    const std::filesystem::path sounds(argv[2]);
    std::error_code ec;
    std::filesystem::create_directories(pics, ec);
    std::filesystem::create_directories(sounds, ec);
    std::string error;
    if (!weaponsgen::writeBulletMesh(pics, error)) {
        std::fprintf(stderr, "weaponsgen: %s\n", error.c_str());
        return 1;
    }
    for (const weaponsgen::WeaponSound& s : weaponsgen::synthesiseWeaponSounds()) {
        if (!assets::writeFileAtomically(sounds / s.fileName, sound::encodeWave(s.sound))) {
            std::fprintf(stderr, "weaponsgen: cannot write %s into %s\n", s.fileName.c_str(), sounds.c_str());
            return 1;
        }
    }
    return 0;
}
