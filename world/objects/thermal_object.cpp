/*
 * Shows a thermal column as a translucent tube and builds the mesh for it. buildThermalTube turns
 * the column's two circles into an indexed mesh; the object owns such a mesh and hands the base
 * class a plain pointer to it as its model. Culling and drawing both read the scene's flags
 * through one test at the time of the call, so the scene must outlive the object.
 */
#include "world/objects/thermal_object.h"

#include <cmath>
#include <vector>

#include "world/scene/scene.h"

namespace world {

ThermalObject::ThermalObject(const Scene& scene, std::unique_ptr<mesh::Mesh> tubeMesh)
    : owner(scene), tube(std::move(tubeMesh)) {
    type = ObjectType::ThermalObject;
    alphaBlend = true;
    twoSided = true;
    alphaTest = false;
    dynamic = false;
    collidable = false;
    receivesShadows = false;
    castsShadows = false;
    specular = false;
    writesRecord = false;
    setModel(tube.get());
}

// The tube goes with the object; the base never releases a mesh.
ThermalObject::~ThermalObject() = default;

bool ThermalObject::shown() const { return owner.showThermals && !owner.targets.environmentPass; }

void ThermalObject::frustumCull(const CullFrustum& frustum) {
    if (!shown()) {
        visible = false;
        return;
    }
    SceneObject::frustumCull(frustum);
}

void ThermalObject::reflectionCull(const CullFrustum&, const d3dx::Matrix&, const d3dx::Plane&) {
    reflectionVisible = false;
}

void ThermalObject::drawReflected(DrawLayer&, const d3dx::Plane&) {}

void ThermalObject::drawGeometry(DrawLayer& layer) {
    // Tested apart from the visible flag, so a draw without a fresh cull still submits nothing and
    // changes no render state.
    if (!shown()) return;
    render::RenderStateLayer& states = layer.states();
    (void)states.fogOff();
    (void)states.disableLight(0);
    std::uint32_t ambient = 0;
    const bool ambientRead = layer.device().getRenderState(gfx::RenderState::Ambient, ambient) == S_OK;
    (void)states.setAmbient(0xFFFFFFFF);
    SceneObject::drawGeometry(layer);
    // Restored only after a successful read; otherwise the initial 0 would be set as the ambient
    // colour.
    if (ambientRead) (void)states.setAmbient(ambient);
    (void)states.enableLight(0);
    (void)states.fogOn();
}

Status buildThermalTube(std::unique_ptr<mesh::Mesh>& out, gfx::Device& device, mesh::TextureSource& textures,
                        const ThermalColumn& column) {
    constexpr int kRing = kThermalRingVertices;
    // 49 steps make the full turn, about 7.35 degrees each; dividing by 50 would leave the seam
    // open.
    constexpr double kStepRad = 2.0 * 3.14159265358979323846 / (kRing - 1);
    std::vector<d3dx::MeshVertex> vertices(2 * kRing);
    const auto ring = [&](int first, d3dx::Vector3 centre, float radius) {
        for (int i = 0; i < kRing; ++i) {
            // Angle (i + 1) steps, so the last vertex of a ring lies on its first.
            const double angle = (i + 1) * kStepRad;
            d3dx::MeshVertex& v = vertices[static_cast<std::size_t>(first + i)];
            v.position = {centre.x + static_cast<float>(std::cos(angle)) * radius, centre.y,
                          centre.z + static_cast<float>(std::sin(angle)) * radius};
            v.texCoord = {0.0f, 0.0f};
        }
    };
    ring(0, column.bottomCentre, column.bottomRadius);
    ring(kRing, column.topCentre, column.topRadius);

    std::vector<std::uint16_t> indices;
    indices.reserve(6 * (kRing - 1));
    for (int k = 0; k < kRing - 1; ++k) {
        const auto at = [](int i) { return static_cast<std::uint16_t>(i); };
        // Two triangles join each pair of neighbouring steps: k = 0 gives 0, 50, 1 and 1, 50, 51,
        // and the last, k = 48, ends at vertex 99.
        indices.insert(indices.end(), {at(k), at(kRing + k), at(k + 1), at(k + 1), at(kRing + k), at(kRing + 1 + k)});
    }

    d3dx::MeshMaterial material;
    material.diffuse = {0.85f, 0.0f, 0.1f, 0.25f};
    material.ambient = material.diffuse;
    material.power = 50.0f;
    std::unique_ptr<mesh::Mesh> built;
    Status status = mesh::buildMesh(built, device, textures, vertices, indices, {&material, 1}, sys::ContentFolder());
    if (failed(status)) return status;
    status = d3dx::computeNormals(built->meshInterface());
    if (failed(status)) return status;
    // Assigned only now, so a failed build leaves the caller's pointer as it was.
    out = std::move(built);
    return S_OK;
}

}  // namespace world
