#include "world/landscape/level_sounds.h"

namespace world {
namespace {

// Name, then kind, position, radius, box size and interval, each group led by a keyword.
constexpr int kWordsPerSound = 16;

}  // namespace

bool readLevelSounds(sys::TokenReader& in, Scene& /*scene*/, std::string& error) {
    int count = 0;
    if (!in.skip() || !in.value(count) || count < 0) {
        error = "scene file: sound count cannot be read";
        return false;
    }
    for (int i = 0; i < count; ++i) {
        for (int w = 0; w < kWordsPerSound; ++w) {
            if (!in.skip()) {
                error = "scene file: the sound list ends inside a sound";
                return false;
            }
        }
    }
    return true;
}

}  // namespace world
