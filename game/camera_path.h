#pragma once
// A keyframed camera flight over the match clock: keys of position, look point and up
// vector at times in milliseconds, each segment eased by the type its first key names.
// The match owns one, builds the intro flight into it once the players stand at their
// starts, and evaluates it at the match clock while the intro runs. Main thread only.

#include <array>
#include <cstdint>
#include <span>

#include "platform/d3dx/math.h"

namespace game {

// Easing types: 0 and 4 linear, 1 cosine, 2 square, 3 inverse square, 5 the cosine
// applied twice, 6 fourth power, 7 inverse fourth power; any other value is linear.
inline constexpr int kEaseLinear = 0;
inline constexpr int kEaseCosine = 1;
inline constexpr int kEaseSquare = 2;
inline constexpr int kEaseInverseSquare = 3;
inline constexpr int kEaseDoubleCosine = 5;
inline constexpr int kEaseFourth = 6;
inline constexpr int kEaseInverseFourth = 7;

// The eased share of the interval that has passed at timeMs: u = (t - key) / interval,
// clamped to 0..1, then shaped by the type. An interval of 0 or less has passed whole
// (1), so a segment whose keys share a time gives its later key.
[[nodiscard]] float easeFraction(int timeMs, int keyTimeMs, int intervalMs, int easing);

struct CameraKey {
    d3dx::Vector3 position;
    d3dx::Vector3 look;
    d3dx::Vector3 up;
    std::int32_t timeMs = 0;
    std::int32_t positionEasing = 0;
    std::int32_t directionEasing = 0;
};

class CameraPath {
public:
    static constexpr int kMaxKeys = 128;

    CameraPath() = default;
    virtual ~CameraPath() = default;

    // Appends one key; false, and nothing kept, when the path is full.
    bool addCameraKey(d3dx::Vector3 position, d3dx::Vector3 look, d3dx::Vector3 up, std::int32_t timeMs,
                      std::int32_t positionEasing, std::int32_t directionEasing);
    // The camera at timeMs. Before the first key time the first segment holds its start,
    // after the last one the last key holds. direction is the unit vector from the
    // position to the eased look point; up is blended, not normalised. One key gives
    // that key at every time; with no key the outputs are left as they were.
    void evaluateCameraPath(int timeMs, d3dx::Vector3& position, d3dx::Vector3& direction, d3dx::Vector3& up) const;
    void clear() { count = 0; }

    [[nodiscard]] int keyCount() const { return count; }
    [[nodiscard]] const CameraKey& key(int i) const { return keys[static_cast<std::size_t>(i)]; }

private:
    std::array<CameraKey, kMaxKeys> keys{};
    int count = 0;
};

inline constexpr int kIntroEndMs = 12000;

// What the intro flight starts from, read after the players are placed and the cameras
// updated once.
struct IntroPathInputs {
    d3dx::Matrix ownRootWorld = d3dx::matrixIdentity();  // the own root part: position and axes
    std::span<const d3dx::Vector3> playerRootPositions;  // every player's root position
    d3dx::Vector3 ownChaseEye;                           // the own slot's chase camera eye
};

// Replaces the path with the four intro keys: 250 units above the own aircraft looking at
// the players' middle (0 to 3000 ms), down to 5 ahead and 3 to the left of it by 8000 ms,
// then along to the chase eye at the intro end. Returns the intro end in ms.
int buildIntroPath(CameraPath& path, const IntroPathInputs& inputs);

}  // namespace game
