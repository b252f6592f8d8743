/*
 * Picks the decoder from the file name alone; the bytes are not looked at until the chosen decoder
 * runs.
 */
#include "engine/sound/sound_file.h"

#include "engine/sound/qxw_file.h"
#include "engine/sound/wave_file.h"
#include "engine/sys/names.h"

namespace sound {

bool isQxwName(std::string_view fileName) {
    const std::size_t slash = fileName.find_last_of("/\\");
    // Cutting the folders off first keeps a dot in a folder name from counting: "a.qxw/horn" has
    // the leaf "horn", no extension, and is read as WAVE.
    const std::string_view leaf = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    const std::size_t dot = leaf.rfind('.');
    return dot != std::string_view::npos && sys::equalsNoCase(leaf.substr(dot), ".qxw");
}

Status decodeSoundFile(std::string_view fileName, std::span<const std::uint8_t> bytes, SoundData& out) {
    return isQxwName(fileName) ? decodeQxw(bytes, out) : decodeWave(bytes, out);
}

}  // namespace sound
