#pragma once
// The arithmetic of the head-up display that needs no device: the dial angles, the map
// and radar placement, the score marks, the fade and the projection onto the screen.
// Pure functions of their arguments; any thread.

#include <cstdint>
#include <span>

#include "platform/d3dx/math.h"
#include "platform/gfx/types.h"

namespace game {

// Degrees 0..360 of a direction about the vertical: 0 facing +z, 90 facing -x, 270
// facing +x. The y of the direction counts as given (callers drop it first).
[[nodiscard]] float headingDegrees(d3dx::Vector3 direction);
// From the root part's world matrix: 0 level, 10 with the nose 10 degrees down, 350 with
// it 10 up, 170 inverted and 10 down.
[[nodiscard]] float pitchDegrees(const d3dx::Matrix& rootWorld);
// The same for the right wing: 10 with it 10 degrees down.
[[nodiscard]] float rollDegrees(const d3dx::Matrix& rootWorld);

// The alpha byte the faded elements are drawn with: 0 until 7000 ms of match clock,
// then rising by 0.1275 per ms to 255 (half at 8000, whole from 9000).
[[nodiscard]] int hudFadeAlpha(int matchClockMs);

// The ground grid's x and z extent. A landscape without a grid has none (zero size).
struct GroundExtent {
    float minX = 0.0f;
    float minZ = 0.0f;
    float width = 0.0f;
    float depth = 0.0f;
    [[nodiscard]] bool present() const { return width > 0.0f && depth > 0.0f; }
};

// The edge distance a match keeps per player: the smallest of the distances to the four
// sides of the extent (negative outside), at most 100000; 100000 without a grid, so
// nothing is measured against an extent that is not there.
inline constexpr float kNoEdgeDistance = 100000.0f;
[[nodiscard]] float distanceInsideField(d3dx::Vector3 position, const GroundExtent& extent);

// Where the map puts a position, 0..1 across the extent; false without a grid.
[[nodiscard]] bool mapFraction(d3dx::Vector3 position, const GroundExtent& extent, float& u, float& v);

// The slots with the strictly highest and the strictly lowest score, -1 for nobody: a
// tie at the top leaves no crown, a tie at the bottom no spoon, and a player alone
// holds both.
struct ScoreHolders {
    int crown = -1;
    int spoon = -1;
};
[[nodiscard]] ScoreHolders scoreHolders(std::span<const std::int32_t> scores);

// The radar: centre (0.5, 0.867) of the screen, radius 0.08 of its width, 500 units of
// range. A blip for an offset from the own aircraft, already turned into the camera's
// frame (x right, z ahead): its top-left corner in screen fractions; false beyond range.
inline constexpr float kRadarCentreX = 0.5f;
inline constexpr float kRadarCentreY = 0.867f;
inline constexpr float kRadarRadius = 0.08f;
inline constexpr float kRadarRange = 500.0f;
inline constexpr float kRadarBlipWidth = 0.012f;
inline constexpr float kRadarBlipHeight = 0.01596f;
[[nodiscard]] bool radarBlipCorner(float dx, float dz, float& x, float& y);

// The half-period of the flying-out-of-range blink, in ms, for an edge distance below
// 50: 333 at the edge itself, at least 1.
[[nodiscard]] int rangeBlinkPeriodMs(float edgeDistance);

// A world point on the screen through the view and projection (identity world) and the
// viewport, as fractions of the back buffer, with its depth. A point behind the camera,
// or beyond the far plane, gets depth -1.
struct ScreenPoint {
    float x = 0.0f;
    float y = 0.0f;
    float depth = -1.0f;
};
[[nodiscard]] ScreenPoint projectToScreen(d3dx::Vector3 point, const d3dx::Matrix& view,
                                          const d3dx::Matrix& projection, const gfx::Viewport& viewport,
                                          int backBufferWidth, int backBufferHeight);

}  // namespace game
