#pragma once
// The semi-transparent tube that shows a thermal column while the Scene's show-thermals
// flag is set. Made by the Scene for each thermal column; unlike every other object it
// owns its mesh. Never drawn in the water reflection or an environment view. Main thread
// only.

#include <memory>

#include "engine/mesh/mesh.h"
#include "world/objects/scene_object.h"

namespace world {

class Scene;
struct ThermalColumn;

// Vertices on each ring of a thermal tube; the last one repeats the first.
inline constexpr int kThermalRingVertices = 50;

class ThermalObject final : public SceneObject {
public:
    // Alpha blended and two-sided; neither dynamic, collidable, lit specularly nor part of
    // any shadow. The tube is the object's model.
    ThermalObject(const Scene& scene, std::unique_ptr<mesh::Mesh> tube);
    ~ThermalObject() override;

    // Without fog and light 0, under full ambient light; nothing while thermals are hidden
    // or an environment view is drawn.
    void drawGeometry(DrawLayer& layer) override;
    void drawReflected(DrawLayer& layer, const d3dx::Plane& mirrorPlane) override;
    void frustumCull(const CullFrustum& frustum) override;
    void reflectionCull(const CullFrustum& frustum, const d3dx::Matrix& mirror, const d3dx::Plane& clipPlane) override;

private:
    [[nodiscard]] bool shown() const;

    const Scene& owner;
    std::unique_ptr<mesh::Mesh> tube;
};

// The tube between the column's bottom and top rings (world coordinates, normals
// computed), one reddish translucent material.
[[nodiscard]] Status buildThermalTube(std::unique_ptr<mesh::Mesh>& out, gfx::Device& device,
                                      mesh::TextureSource& textures, const ThermalColumn& column);

}  // namespace world
