#pragma once
// The 360-degree backdrop of a photo landscape: six photographs around the eye, each
// covering 60 degrees of heading and the same vertical extent, drawn behind everything as
// full-screen 2-D quads whose texture coordinates follow the view's heading and pitch.
// Only a photo landscape has one; its Scene owns it, and a Scene that holds one answers
// hasPanorama, which reaches shadow detail much farther and hides the ground square. The
// backdrop owns its panel pictures and their screen elements. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/gui/screen_element.h"
#include "engine/image/texture.h"
#include "platform/base/status.h"
#include "platform/d3dx/math.h"

namespace render {
class Renderer;
}

namespace world {

inline constexpr int kPanoramaPanels = 6;
// Each panel covers this much heading.
inline constexpr float kPanoramaPanelDeg = 360.0f / kPanoramaPanels;
// A view wider than one panel would need a third panel, which the draw does not place.
inline constexpr float kMaxPanoramaFieldOfViewDeg = kPanoramaPanelDeg;

using PanoramaPictures = std::array<std::unique_ptr<image::Texture>, kPanoramaPanels>;

class PanoramaBackdrop {
public:
    PanoramaBackdrop() = default;
    // The elements go before the pictures they show.
    virtual ~PanoramaBackdrop();
    PanoramaBackdrop(const PanoramaBackdrop&) = delete;
    PanoramaBackdrop& operator=(const PanoramaBackdrop&) = delete;

    // Degrees, 0 along +z, 90 along +x. A value that is not finite is not stored.
    void panoramaSetHeading(float degrees);
    // Degrees, clamped to the pitch range; a value that is not finite is not stored.
    void panoramaSetPitch(float degrees);
    // The share of the vertical extent above the horizon, and that extent in degrees: the
    // pitch range becomes -(1 - fraction) x extent .. fraction x extent. The stored pitch
    // is left as it is.
    void panoramaSetRange(float horizonFraction, float verticalExtentDeg);
    // The vertical field of view in degrees, at most kMaxPanoramaFieldOfViewDeg; a value
    // that is not finite or not above 0 is not stored.
    void panoramaSetFieldOfView(float degrees);
    // Takes the pictures and gives each one a full-screen element on the renderer's back
    // buffer; a missing picture leaves its panel out. Pictures and elements given before
    // are deleted.
    void panoramaSetPanels(PanoramaPictures pictures, render::Renderer& renderer);
    // Draws the visible panels over the whole viewport in white, without depth testing,
    // inside the caller's scene or, when none is open, each in a scene of its own.
    // Nothing without the first panel, over an empty viewport or an empty vertical extent.
    Status panoramaDraw(render::Renderer& renderer);

    [[nodiscard]] float heading() const { return headingDeg; }
    [[nodiscard]] float pitch() const { return pitchDeg; }
    [[nodiscard]] float minimumPitch() const { return minPitchDeg; }
    [[nodiscard]] float maximumPitch() const { return maxPitchDeg; }
    [[nodiscard]] float horizonFraction() const { return fraction; }
    [[nodiscard]] float verticalExtent() const { return extentDeg; }
    [[nodiscard]] float fieldOfView() const { return fieldOfViewDeg; }
    // Null for a panel left out.
    [[nodiscard]] image::Texture* panelPicture(int panel) const;
    [[nodiscard]] gui::ScreenElement* panelElement(int panel) const;
    // The renderer the elements were made for; null before panoramaSetPanels.
    [[nodiscard]] render::Renderer* panelRenderer() const { return renderer_; }

private:
    float headingDeg = 0.0f;
    float pitchDeg = 0.0f;
    float minPitchDeg = -50.0f;
    float maxPitchDeg = 50.0f;
    float fraction = 0.66f;
    float extentDeg = 100.0f;
    float fieldOfViewDeg = 54.0f;
    PanoramaPictures pictures_;
    std::array<std::unique_ptr<gui::ScreenElement>, kPanoramaPanels> elements_;
    render::Renderer* renderer_ = nullptr;
};

// A backdrop with the defaults and no panels.
[[nodiscard]] std::unique_ptr<PanoramaBackdrop> panoramaCreate();

// The heading of the view from eye to target in degrees, 0 up to 360: 0 along +z, 90
// along +x, 270 along -x. None when the view has no horizontal part (straight up or down,
// or eye and target one point), where the previous heading should stay.
[[nodiscard]] std::optional<float> headingDegrees(d3dx::Vector3 eye, d3dx::Vector3 target);
// The pitch of the view from eye to target in degrees, -90 (down) to 90 (up). None when
// eye and target are one point.
[[nodiscard]] std::optional<float> pitchDegrees(d3dx::Vector3 eye, d3dx::Vector3 target);

}  // namespace world
