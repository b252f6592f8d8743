// The environment maps that reflective aircraft parts show: the six faces of a cube map,
// or one wide view into a 2-D map, each a whole frame of the scene nested in the
// caller's, at half the view distance and without the splat layers, the water
// reflection, the sun or the thermal tubes.

#include <array>
#include <memory>
#include <numbers>

#include "world/scene/pass_state_scope.h"
#include "world/scene/scene.h"
#include "world/terrain/splat_renderer.h"

namespace world {
namespace {

// Near clip of the environment views, metres.
constexpr float kEnvironmentNearClip = 0.25f;
// The views are taken at least this high above the ground or water below them, metres.
constexpr float kEnvironmentEyeClearanceM = 0.5f;
constexpr float kCubeFaceFieldOfViewRad = std::numbers::pi_v<float> / 2.0f;
constexpr float kEnvViewFieldOfViewRad = 2.0f * std::numbers::pi_v<float> / 3.0f;

struct CubeFaceView {
    gfx::CubeFace face;
    d3dx::Vector3 direction;
    d3dx::Vector3 up;
};

// The faces in the cube map's order, each looking along its axis; the faces along y take
// their up from z, since y cannot be their up.
constexpr std::array<CubeFaceView, 6> kCubeFaces{{
    {gfx::CubeFace::PositiveX, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
    {gfx::CubeFace::NegativeX, {-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
    {gfx::CubeFace::PositiveY, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -1.0f}},
    {gfx::CubeFace::NegativeY, {0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
    {gfx::CubeFace::PositiveZ, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}},
    {gfx::CubeFace::NegativeZ, {0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}},
}};

// While an environment render runs: the environment-pass flag set, the view distance
// halved and the splat layers off; all put back when it ends, however it ends.
class EnvironmentPass {
public:
    explicit EnvironmentPass(Scene& passScene)
        : scene(passScene), savedFlag(passScene.targets.environmentPass), savedViewDistance(passScene.viewDistance) {
        scene.targets.environmentPass = true;
        scene.viewDistance = savedViewDistance * 0.5f;
        if (scene.splatRenderer) {
            savedLayerPass = scene.splatRenderer->layerPass;
            scene.splatRenderer->layerPass = false;
        }
    }
    ~EnvironmentPass() {
        if (scene.splatRenderer) scene.splatRenderer->layerPass = savedLayerPass;
        scene.viewDistance = savedViewDistance;
        scene.targets.environmentPass = savedFlag;
    }
    EnvironmentPass(const EnvironmentPass&) = delete;
    EnvironmentPass& operator=(const EnvironmentPass&) = delete;

private:
    Scene& scene;
    bool savedFlag;
    float savedViewDistance;
    bool savedLayerPass = true;
};

// Saves what an environment render changes besides the targets it draws into.
void saveEnvironmentStates(PassStateScope& scope) {
    scope.saveTargets();
    scope.saveViewport();
    scope.saveTransform(gfx::TransformState::Projection);
    scope.saveTransform(gfx::TransformState::View);
}

d3dx::Vector3 raisedAboveSurface(const Scene& scene, d3dx::Vector3 point) {
    const float lowest = scene.surfaceHeightAt(point.x, point.z) + kEnvironmentEyeClearanceM;
    if (point.y < lowest) point.y = lowest;
    return point;
}

// One nested frame into `colour`, the viewport its whole square, only the depth cleared.
Status renderOneView(Scene& scene, DrawLayer& layer, PassStateScope& scope, gfx::Surface& colour, gfx::Surface& depth,
                     std::int32_t edge, d3dx::Vector3 eye, d3dx::Vector3 target, d3dx::Vector3 up) {
    gfx::Device& device = layer.device();
    Status s = scope.setTargets(colour, &depth);
    if (failed(s)) return s;
    const auto size = static_cast<std::uint32_t>(edge);
    s = device.setViewport({0, 0, size, size, 0.0f, 1.0f});
    if (failed(s)) return s;
    s = device.clear(0, nullptr, gfx::clearflag::ZBuffer, 0, 1.0f, 0);
    if (failed(s)) return s;
    s = device.beginScene();
    if (failed(s)) return s;
    scene.renderView(layer, d3dx::matrixLookAtLH(eye, target, up), eye, target, d3dx::vec3Normalize(target - eye));
    return device.endScene();
}

d3dx::Matrix environmentProjection(const Scene& scene, float fieldOfViewRad) {
    return d3dx::matrixPerspectiveFovLH(fieldOfViewRad, 1.0f, kEnvironmentNearClip, scene.farClip);
}

}  // namespace

Status Scene::renderCubeEnvironment(DrawLayer& layer, d3dx::Vector3 point) {
    if (!targets.cubeEnvironment || !targets.cubeDepth) return S_OK;
    gfx::Device& device = layer.device();
    const EnvironmentPass pass(*this);
    PassStateScope scope(device, targets.drawTargets);
    saveEnvironmentStates(scope);
    Status s = device.setTransform(gfx::TransformState::Projection, environmentProjection(*this, kCubeFaceFieldOfViewRad));
    if (failed(s)) return s;
    const d3dx::Vector3 eyeAt = raisedAboveSurface(*this, point);
    for (const CubeFaceView& face : kCubeFaces) {
        std::unique_ptr<gfx::Surface> faceSurface;
        s = targets.cubeEnvironment->cubeMapSurface(face.face, 0, faceSurface);
        if (failed(s)) return s;
        s = renderOneView(*this, layer, scope, *faceSurface, *targets.cubeDepth, targets.cubeEdge, eyeAt,
                          eyeAt + face.direction, face.up);
        if (failed(s)) return s;
    }
    return scope.restore();
}

Status Scene::renderEnvView(DrawLayer& layer, d3dx::Vector3 point, d3dx::Vector3 viewTarget, d3dx::Vector3 up) {
    if (!targets.environmentSurface || !targets.environmentTexture || !targets.environmentDepth) return S_OK;
    gfx::Device& device = layer.device();
    const EnvironmentPass pass(*this);
    PassStateScope scope(device, targets.drawTargets);
    saveEnvironmentStates(scope);
    Status s = device.setTransform(gfx::TransformState::Projection, environmentProjection(*this, kEnvViewFieldOfViewRad));
    if (failed(s)) return s;
    s = renderOneView(*this, layer, scope, *targets.environmentSurface, *targets.environmentDepth,
                      targets.environmentEdge, raisedAboveSurface(*this, point), viewTarget, up);
    if (failed(s)) return s;
    s = scope.restore();
    if (failed(s)) return s;
    std::unique_ptr<gfx::Surface> level;
    s = targets.environmentTexture->surfaceLevel(0, level);
    if (failed(s)) return s;
    return device.copyRects(*targets.environmentSurface, nullptr, *level, 0, 0);
}

}  // namespace world
