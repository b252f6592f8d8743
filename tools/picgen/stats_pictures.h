#pragma once
// The pilot statistics screen's pictures: its backdrop with the captions of the values
// and the medal rows, the 28 medals, the rank insignia the screen tints per rank, and the
// rating bar of the aircraft choice. Medals and insignia are light where the screen's
// tints must show, and transparent pixels carry the colour of the nearest edge so that
// filtering never darkens a rim.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/picgen/canvas.h"

namespace picgen {

enum class MedalKind { Experience, Marksmanship, Stealth, Valour, Aircraft };

// 1024 x 768, laid out where the screen places its labels, medals and OK button.
[[nodiscard]] Canvas drawPilotStatsScreen();
// 64 x 64: a ribbon and a disc with the kind's emblem; level 1..5 (1..8 for Aircraft)
// sets the metal and the pips on the ribbon, or for Aircraft the ribbon's colours.
[[nodiscard]] Canvas drawMedal(MedalKind kind, int level);
// 64 x 64: wings about a star in a ring, pale silver.
[[nodiscard]] Canvas drawRankInsignia();
// 128 x 16: a rounded, glossy bar.
[[nodiscard]] Canvas drawStatBar();

// The file names, in the order they are written.
[[nodiscard]] std::vector<std::string> statsPictureNames();
// The whole file of one of them; empty for another name.
[[nodiscard]] std::vector<std::uint8_t> encodeStatsPicture(std::string_view name);
// Writes them all into `folder`, each file atomically. False when any fails.
[[nodiscard]] bool writeStatsPictures(const std::filesystem::path& folder);

}  // namespace picgen
