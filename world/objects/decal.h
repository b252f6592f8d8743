#pragma once
// A decal: a mesh lying on another surface (a road mark, a patch of ground), drawn a
// little nearer in depth than what lies under it so that it wins the depth test without
// writing depth. Decals sort by their negated, scaled distance, after every other
// object. Made by the landscape loader from the shared record and its "OFF" group;
// main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/types.h"
#include "world/objects/scene_object.h"

namespace world {

// Depth range moved per offset level: one step of a 16-bit depth buffer divided by 4.
inline constexpr float kDecalDepthStep = 3.8147e-6f;
// Decals' sort key is their squared eye distance times this.
inline constexpr float kDecalDistanceKeyScale = -0.0002f;

class Decal : public SceneObject {
public:
    Decal();

    // Under a viewport whose depth range is moved nearer by depthOffset, with depth
    // writing off and depth bias 1; the viewport, depth writing and bias are put back.
    void drawGeometry(DrawLayer& layer) override;
    // The base key and distance hiding, then the key scaled by kDecalDistanceKeyScale.
    void updateDistanceKey(d3dx::Vector3 eye) override;
    // The shared record, then "OFF" offsetLevel.
    void writeObjectRecord(RecordWriter& out) const override;
    // The shared record, then "OFF" with one integer. A refused record leaves the decal
    // as it was and fetches no mesh.
    [[nodiscard]] Status readObjectRecord(sys::TokenReader& in, SceneServices& sceneServices,
                                          std::string& error) override;

    void setOffsetLevel(std::int32_t level);

    // The drawing viewport as last set.
    gfx::Viewport viewport;
    std::int32_t offsetLevel = 1;
    // offsetLevel x kDecalDepthStep, in the depth range 0..1.
    float depthOffset = kDecalDepthStep;
};

[[nodiscard]] std::unique_ptr<Decal> decalCreate();

}  // namespace world
