/*
 * Animates a water mesh by sliding its texture and lifting it on a sine wave. Each animate call
 * stores the scroll offset, the lift and the surface plane, and drawing, contacts and shadow
 * detail read those stored values. The world matrix keeps the resting height, so the lift is added
 * separately to the plane and to the matrix used for drawing. The texture extents and rectangle
 * come from the mesh and have to be renewed when it changes.
 */
#include "world/water/water.h"

#include <cmath>
#include <numbers>

#include "world/objects/record_extras.h"
#include "world/objects/record_groups.h"
#include "world/scene/scene_services.h"
#include "world/water/water_contacts.h"

namespace world {
namespace {

struct WaterExtras {
    d3dx::Vector3 velocity;
    float amplitude = 0.0f;
    float frequency = 0.0f;
};

// Reads into a copy and stops at the first group that fails, so a half-read record never reaches
// `out`.
bool readExtras(sys::TokenReader& in, std::string& error, WaterExtras& out) {
    RecordGroupReader g(in, error, "WATER");
    WaterExtras read = out;
    if (!(g.keyword("VEL") && g.vector(read.velocity) && g.keyword("WAV") && g.number(read.amplitude) &&
          g.number(read.frequency))) {
        return false;
    }
    out = read;
    return true;
}

}  // namespace

Water::Water() {
    type = ObjectType::Water;
    terFlag = false;
}

std::unique_ptr<Water> waterCreate() { return std::make_unique<Water>(); }

bool Water::canCollideWith(const SceneObject&) const { return false; }

void Water::drawReflected(DrawLayer&, const d3dx::Plane&) {}

// The plane's d is minus the height: a translation of 10 with a lift of 1.5 gives -11.5. Call it
// whenever either of the two changes.
void Water::placePlane() { plane = {0.0f, 1.0f, 0.0f, -(worldMatrix.m[3][1] + liftM)}; }

void Water::setModel(mesh::Mesh* model) {
    SceneObject::setModel(model);
    computeTextureExtents();
    computeWaterRect();
}

void Water::updateWorldMatrix() {
    SceneObject::updateWorldMatrix();
    placePlane();
}

void Water::computeTextureExtents() {
    scrollOffset = {};
    extents = textureExtentsOf(mesh);
}

// Needs the world matrix to be current, since the rectangle is taken from the mesh placed by it.
void Water::computeWaterRect() { rectangle = waterRectangleOf(mesh, worldMatrix); }

void Water::animate(float dtSeconds) {
    const d3dx::Vector2 rate = textureUnitsPerMetre(extents, mesh);
    // The v offset moves the other way than on the reflective water.
    scrollOffset.x += rate.x * velocity.x * dtSeconds;
    scrollOffset.y -= rate.y * velocity.z * dtSeconds;
    wrapScroll(scrollOffset);
    bobPhase += dtSeconds * waveFrequencyHz * 2.0f * std::numbers::pi_v<float>;
    // The sine's range of -1 to 1 becomes 0 to 1, so the amplitude is the whole height of the bob:
    // with 3, a phase of -pi/2 gives 0, a phase of 0 gives 1.5 and pi/2 gives 3.
    liftM = waveAmplitudeM * (std::sin(bobPhase) + 1.0f) * 0.5f;
    placePlane();
}

void Water::updateDistanceKey(d3dx::Vector3) { distanceKey = 0.0f; }

void Water::selectShadowLod() {
    if (!scene) {
        return;
    }
    // Adding d subtracts the surface height: an eye at 130 over a surface at 11.5 is 118.5 above
    // it and gets detail 2. An eye under the water gives a negative height and detail 0.
    const float h = scene->eyePosition().y + plane.d;
    shadowLod = h < 64.0f ? 0 : h < 100.0f ? 1 : h < 175.0f ? 2 : h < 250.0f ? 3 : -1;
}

void Water::drawGeometry(DrawLayer& layer) {
    render::RenderStateLayer& states = layer.states();
    gfx::Device& d = layer.device();
    (void)states.lightingOff();
    (void)d.setTextureStageState(0, gfx::StageState::TextureTransformFlags, gfx::ttff::Count2);
    (void)d.setTransform(gfx::textureTransform(0), scrollMatrix(scrollOffset));
    // The lift is in the matrix only during the base draw; left there, it would add up frame after
    // frame and be counted twice by placePlane.
    const d3dx::Matrix resting = worldMatrix;
    worldMatrix.m[3][1] += liftM;
    SceneObject::drawGeometry(layer);
    worldMatrix = resting;
    (void)d.setTextureStageState(0, gfx::StageState::TextureTransformFlags, gfx::ttff::Disable);
    (void)states.lightingOn();
}

bool Water::waterContacts(CollisionContacts& out, CollisionModel& model) {
    return waterShapeContacts(out, model, surfaceHeight(), rectangle);
}

void Water::writeObjectRecord(RecordWriter& out) const {
    if (!writesRecord) {
        return;
    }
    SceneObject::writeObjectRecord(out);
    writeGroup(out, "VEL", kRecordSeparator, velocity);
    writeGroup(out, "WAV", kShortSeparator, waveAmplitudeM, waveFrequencyHz);
}

Status Water::readObjectRecord(sys::TokenReader& in, SceneServices& sceneServices, std::string& error) {
    // Starts from the present values, which are replaced below only after the whole record has
    // been accepted.
    WaterExtras extras{velocity, waveAmplitudeM, waveFrequencyHz};
    const auto read = [&extras](sys::TokenReader& r, std::string& e) { return readExtras(r, e, extras); };
    const Status status = readRecordWithExtras(*this, in, sceneServices, error, read);
    if (failed(status)) {
        return status;
    }
    velocity = extras.velocity;
    waveAmplitudeM = extras.amplitude;
    waveFrequencyHz = extras.frequency;
    computeTextureExtents();
    computeWaterRect();
    placePlane();
    return S_OK;
}

}  // namespace world
