#pragma once
// The aircraft selection screen's thumbnail: the assembled aircraft itself, drawn by a
// small software rasteriser (depth buffer, the painted skin filtered bilinearly, two
// lights and a highlight) in a three-quarter view from ahead and above, fitted to the
// picture and centred, over a sky backdrop. Needs no display.

#include <cstdint>

#include "platform/d3dx/image.h"
#include "tools/aircraftgen/part_plan.h"

namespace aircraftgen {

// The screen shows a page of thumbnails as buttons about 60 pixels across; a picture of
// 128 keeps them sharp at large back buffers.
inline constexpr int kThumbnailSize = 128;

struct ThumbnailView {
    int sizePx = kThumbnailSize;
    int supersample = 4;          // samples per pixel along each side
    float azimuthDeg = -38.0f;    // eye direction turned from the nose; negative: from port
    float elevationDeg = 24.0f;
    float fill = 0.86f;           // share of the picture the aircraft's larger side takes
};

// Propellers and rotors are drawn at rest; hidden parts are not drawn.
[[nodiscard]] d3dx::ArgbImage renderThumbnail(const AircraftPlan& plan, const d3dx::ArgbImage& skin,
                                              const ThumbnailView& view = {});

// The backdrop's pixel at (x, y) of a picture `sizePx` wide: every pixel the aircraft
// does not cover has exactly this colour.
[[nodiscard]] std::uint32_t thumbnailBackdrop(int x, int y, int sizePx);

}  // namespace aircraftgen
