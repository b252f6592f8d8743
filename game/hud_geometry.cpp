/*
 * Turns directions, poses, positions, scores and times into the angles, screen fractions and slot
 * numbers the display draws with. The functions keep no state and mostly stand alone; pitch and
 * roll share one helper that differs only in the body axis given. Functions returning bool leave
 * their outputs untouched on false, and several comparisons are written negated so that a NaN
 * takes the rejecting branch.
 */
#include "game/hud_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace game {

namespace {

constexpr float kDegreesPerRadian = 180.0f / std::numbers::pi_v<float>;

// Rounding can push the dot product of two unit vectors just past 1, where acos would give NaN.
float acosDegrees(float cosine) { return std::acos(std::clamp(cosine, -1.0f, 1.0f)) * kDegreesPerRadian; }

// The angle of a body axis against the horizontal, turned into the dial's 0..360 by the
// sides of the up axis and of the body axis.
float attitudeDegrees(const d3dx::Matrix& m, d3dx::Vector3 bodyAxis) {
    d3dx::Vector3 f = d3dx::vec3TransformNormal(bodyAxis, m);
    const d3dx::Vector3 u = d3dx::vec3Normalize(d3dx::vec3TransformNormal({0.0f, 1.0f, 0.0f}, m));
    const d3dx::Vector3 h = d3dx::vec3Normalize({f.x, 0.0f, f.z});
    f = d3dx::vec3Normalize(f);
    // h is the axis's own horizontal projection, so the angle starts within 0..90 and the two
    // mirrorings below spread it round the dial.
    float a = acosDegrees(d3dx::vec3Dot(h, f));
    // The inverted case must come before the climbing one. Inverted with the axis 10 degrees up:
    // 10 becomes 170, then 190; in the other order it would be 350, then -170.
    if (u.y < 0.0f) a = 180.0f - a;
    if (f.y > 0.0f) a = 360.0f - a;
    return a;
}

}  // namespace

float headingDegrees(d3dx::Vector3 direction) {
    // A y left in the direction shortens z here: (0, 1, 1) would read 45 degrees instead of 0.
    const d3dx::Vector3 d = d3dx::vec3Normalize(direction);
    float a = std::acos(std::clamp(d.z, -1.0f, 1.0f));
    // acos covers only half a circle, so the side of x selects the other half: +x gives 90, then
    // 270.
    if (d.x > 0.0f) a = 2.0f * std::numbers::pi_v<float> - a;
    return a * kDegreesPerRadian;
}

float pitchDegrees(const d3dx::Matrix& rootWorld) { return attitudeDegrees(rootWorld, {0.0f, 0.0f, 1.0f}); }

float rollDegrees(const d3dx::Matrix& rootWorld) { return attitudeDegrees(rootWorld, {1.0f, 0.0f, 0.0f}); }

int hudFadeAlpha(int matchClockMs) {
    if (matchClockMs < 7000) return 0;
    const double alpha = (static_cast<double>(matchClockMs) - 7000.0) * 0.1275;
    // The cast truncates: 8000 ms gives 127.5 and so 127.
    return static_cast<int>(std::min(alpha, 255.0));
}

float distanceInsideField(d3dx::Vector3 position, const GroundExtent& extent) {
    if (!extent.present()) return kNoEdgeDistance;
    const float toLeft = position.x - extent.minX;
    const float toRight = extent.minX + extent.width - position.x;
    const float toNear = position.z - extent.minZ;
    const float toFar = extent.minZ + extent.depth - position.z;
    // For x from -500 to 500, a position at x 450 near the middle in z gives 50, and one at x 600
    // gives -100. Beyond a corner the result is the worse of the two sides, not the diagonal.
    return std::fmin(std::fmin(std::fmin(toLeft, toRight), std::fmin(toNear, toFar)), kNoEdgeDistance);
}

bool mapFraction(d3dx::Vector3 position, const GroundExtent& extent, float& u, float& v) {
    if (!extent.present()) return false;
    // Not clamped: a position outside the extent gives a fraction below 0 or above 1.
    u = (position.x - extent.minX) / extent.width;
    v = (position.z - extent.minZ) / extent.depth;
    return true;
}

ScoreHolders scoreHolders(std::span<const std::int32_t> scores) {
    ScoreHolders h;
    if (scores.empty()) return h;
    std::int32_t best = scores[0];
    std::int32_t worst = scores[0];
    h.crown = 0;
    h.spoon = 0;
    for (std::size_t slot = 1; slot < scores.size(); ++slot) {
        const std::int32_t s = scores[slot];
        // A tie only clears the holder and keeps best, so a third equal score still ties and a
        // higher one takes the crown. Scores 5, 5, 7, 3 clear both marks at slot 1, then give the
        // crown to slot 2 and the spoon to slot 3.
        if (s == best) {
            h.crown = -1;
        } else if (s > best) {
            best = s;
            h.crown = static_cast<int>(slot);
        }
        if (s == worst) {
            h.spoon = -1;
        } else if (s < worst) {
            worst = s;
            h.spoon = static_cast<int>(slot);
        }
    }
    return h;
}

bool radarBlipCorner(float dx, float dz, float& x, float& y) {
    if (!(dx * dx + dz * dz <= kRadarRange * kRadarRange)) return false;
    // Half the blip size is taken off to centre it: dx 250 with dz 0 gives x 0.5 + 0.04 - 0.006 =
    // 0.534.
    x = kRadarCentreX + dx / kRadarRange * kRadarRadius - kRadarBlipWidth / 2.0f;
    // 1.33 turns the radius from a share of the width into a share of the height.
    y = kRadarCentreY - dz / kRadarRange * kRadarRadius * 1.33f - kRadarBlipHeight / 2.0f;
    return true;
}

int rangeBlinkPeriodMs(float edgeDistance) {
    const double period = (static_cast<double>(edgeDistance) + 100.0) * 3.3333333;
    // The period shrinks to this floor as the distance nears -100; at 0 it is 333.
    if (!(period >= 1.0)) return 1;
    return static_cast<int>(std::min(period, 1.0e6));
}

ScreenPoint projectToScreen(d3dx::Vector3 point, const d3dx::Matrix& view, const d3dx::Matrix& projection,
                            const gfx::Viewport& viewport, int backBufferWidth, int backBufferHeight) {
    ScreenPoint out;
    const d3dx::Vector4 clip = d3dx::vec3Transform(point, view * projection);
    // Behind the eye (or on its plane) the divide would mirror the point onto the screen.
    if (!(clip.w > 0.0f) || backBufferWidth <= 0 || backBufferHeight <= 0) return out;
    const float nx = clip.x / clip.w;
    const float ny = clip.y / clip.w;
    const float nz = clip.z / clip.w;
    const float px = static_cast<float>(viewport.x) + (1.0f + nx) * static_cast<float>(viewport.width) * 0.5f;
    // Screen y grows downward while clip y grows upward, hence 1 - ny.
    const float py = static_cast<float>(viewport.y) + (1.0f - ny) * static_cast<float>(viewport.height) * 0.5f;
    out.x = px / static_cast<float>(backBufferWidth);
    out.y = py / static_cast<float>(backBufferHeight);
    out.depth = viewport.minZ + nz * (viewport.maxZ - viewport.minZ);
    // Only the depth marks a point beyond the far plane; x and y stay filled in, so callers must
    // test depth.
    if (!(out.depth <= 1.0f)) out.depth = -1.0f;
    return out;
}

}  // namespace game
