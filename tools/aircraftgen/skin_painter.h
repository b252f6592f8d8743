#pragma once
// Painting an aircraft's skin: every triangle of every part is rasterised in the skin's
// texel space, and each texel takes the colour of the point of the airframe it shows, by
// the paint scheme, from that point's craft position and normal. Markings and bands so
// run on across the parts they cover, and the left side's letters read the right way.
// Texels no triangle covers are filled from their neighbours, so filtering at island
// edges never reaches an unpainted colour.

#include "platform/d3dx/image.h"
#include "tools/aircraftgen/airframe_builder.h"

namespace aircraftgen {

// kSkinSize x kSkinSize pixels. Opaque except where a spinning disc lets the scene through.
[[nodiscard]] d3dx::ArgbImage paintSkin(const Airframe& airframe);

}  // namespace aircraftgen
