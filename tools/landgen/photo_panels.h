#pragma once
// The panel pictures of a photo landscape: the view from the middle of its field all
// around, cut into six panels of 60 degrees of heading each, the first from heading 0
// (along +z) to 60, heading growing to the right (toward +x). Each picture's rows run from
// the top of the pitch range down to its bottom. Panels join without a seam, the sixth to
// the first too.

#include "platform/d3dx/math.h"
#include "tools/landgen/periodic_noise.h"
#include "tools/landgen/photo_landscape.h"
#include "tools/landgen/sky_pictures.h"
#include "tools/picgen/canvas.h"

namespace landgen {

inline constexpr int kPhotoPanels = 6;

// The colour seen in a direction from the eye over the field: the sky, the far hills and
// the tree line around the horizon, and the field's grass with its mown strip below.
class PanoramaShader {
public:
    explicit PanoramaShader(const PhotoLandscapeDesign& design);
    // Heading in degrees (0 along +z, 90 along +x), pitch in degrees (up positive).
    [[nodiscard]] picgen::Rgba at(float headingDeg, float pitchDeg) const;

private:
    [[nodiscard]] picgen::Rgba ground(d3dx::Vector3 direction, float depressionRad) const;

    PhotoLandscapeDesign design;
    SkyShader sky;
    PeriodicNoise hills;
    PeriodicNoise trees;
    PeriodicNoise grass;
};

// Panel `panel` (0..5) as a `side` x `side` picture.
[[nodiscard]] picgen::Canvas paintPanoramaPanel(const PanoramaShader& shader, const PhotoLandscapeDesign& design,
                                                int panel, int side);

}  // namespace landgen
