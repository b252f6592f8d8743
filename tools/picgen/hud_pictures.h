#pragma once
// The pictures of the match's head-up display. The display tints them with its fade
// colour, so marks, needles and blips are light. The dashboard is drawn for its place
// on the screen, (0.1, 0.734) to (0.9, 1.0): its gauge faces sit under the needles the
// display turns over them, and its radar face under the blips.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/picgen/canvas.h"

namespace picgen {

inline constexpr int kDashboardWidthPx = 1024;
inline constexpr int kDashboardHeightPx = 256;
// The dashboard's rectangle on the screen, in fractions of the back buffer.
inline constexpr float kDashboardLeft = 0.1f;
inline constexpr float kDashboardTop = 0.734f;
inline constexpr float kDashboardWidth = 0.8f;
inline constexpr float kDashboardHeight = 0.266f;

// The radar face's colour at its centre and the gauge faces' colour inside their ticks.
inline constexpr std::uint32_t kRadarFaceRgb = 0x0C2E1A;
inline constexpr std::uint32_t kGaugeFaceRgb = 0x111418;

// 1024 x 256: the panel with five gauge faces, the radar face, the light housings and
// the two ammunition bar grooves; clear above its rounded top edge.
[[nodiscard]] Canvas drawDashboard();
// 64 x 64 needles, each pointing up from the centre at rest: the engine, speed and fuel
// needle, the pitch aircraft seen from the side (nose right) and the roll aircraft
// seen from behind.
[[nodiscard]] Canvas drawGaugeNeedle();
[[nodiscard]] Canvas drawPitchNeedle();
[[nodiscard]] Canvas drawRollNeedle();
// 64 x 64 gold crown, 64 x 32 wooden spoon, 64 x 64 soft glows behind them.
[[nodiscard]] Canvas drawCrown();
[[nodiscard]] Canvas drawSpoon();
[[nodiscard]] Canvas drawGlow(std::uint32_t rgb);
// 16 x 16 radar blips: aircraft green, missiles red.
[[nodiscard]] Canvas drawBlip(std::uint32_t rgb);
// 32 x 32 amber fuel lamp; 128 x 32 lamps with their word.
[[nodiscard]] Canvas drawFuelLight();
[[nodiscard]] Canvas drawWordLight(std::string_view word, std::uint32_t rgb);
// 64 x 8 opaque bar, stretched to the rounds or missiles left.
[[nodiscard]] Canvas drawAmmoBar();
// 64 x 64 gun sight ring and missile lock brackets.
[[nodiscard]] Canvas drawGunSight();
[[nodiscard]] Canvas drawMissileTarget();
// 32 x 32 arrow pointing up: the own position on the map.
[[nodiscard]] Canvas drawRedArrow();
// 64 x 64 opaque: the pilot picture of a player who has none of their own.
[[nodiscard]] Canvas drawDefaultAvatar();

// The file names, in the order they are written into "pics".
[[nodiscard]] std::vector<std::string> hudPictureNames();
// The whole file of one picture; empty for a name that is not one of them.
[[nodiscard]] std::vector<std::uint8_t> encodeHudPicture(std::string_view name);
// Writes them all into `folder`, each file atomically. False when any fails.
[[nodiscard]] bool writeHudPictures(const std::filesystem::path& folder);

}  // namespace picgen
