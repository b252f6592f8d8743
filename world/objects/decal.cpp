/*
 * Turns a decal's integer offset level into a shift of the viewport's depth range, and carries
 * that level in an "OFF" group after the shared record. Reading, like any change of level through
 * setOffsetLevel, updates offsetLevel and depthOffset together; drawGeometry uses just the latter.
 */
#include "world/objects/decal.h"

#include <algorithm>

#include "world/objects/record_extras.h"

namespace world {
namespace {

// The "OFF" group: a keyword and one integer.
bool readOffsetGroup(sys::TokenReader& in, std::int32_t& level, std::string& error) {
    int value = 0;
    if (!in.skip() || !in.value(value)) {
        error = "decal record has a missing or bad integer in the OFF group";
        return false;
    }
    level = value;
    return true;
}

}  // namespace

Decal::Decal() {
    type = ObjectType::Decal;
    collidable = false;
    castsShadows = false;
    receivesShadows = true;
}

std::unique_ptr<Decal> decalCreate() { return std::make_unique<Decal>(); }

void Decal::setOffsetLevel(std::int32_t level) {
    offsetLevel = level;
    depthOffset = static_cast<float>(level) * kDecalDepthStep;
}

void Decal::drawGeometry(DrawLayer& layer) {
    gfx::Device& device = layer.device();
    gfx::Viewport saved;
    (void)device.getViewport(saved);
    // The device takes depth ranges inside 0..1 only; a range moved past 0 is held there,
    // which still draws the decal nearer than the surface under it.
    viewport = saved;
    // With a range of 0 to 1 and level 4 the offset is about 0.0000153, so the near end stays at 0
    // and the far end becomes about 0.999985.
    viewport.minZ = std::clamp(saved.minZ - depthOffset, 0.0f, 1.0f);
    viewport.maxZ = std::clamp(saved.maxZ - depthOffset, 0.0f, 1.0f);
    render::RenderStateLayer& states = layer.states();
    (void)device.setViewport(viewport);
    (void)states.setZWrite(0);
    (void)states.setZBias(1);
    SceneObject::drawGeometry(layer);
    (void)states.setZBias(0);
    (void)states.setZWrite(1);
    (void)device.setViewport(saved);
}

void Decal::updateDistanceKey(d3dx::Vector3 eye) {
    SceneObject::updateDistanceKey(eye);
    // Must follow the base call, whose result it scales. A decal 100 units away goes from 10000 to
    // -2, one 200 units away from 40000 to -8.
    distanceKey *= kDecalDistanceKeyScale;
}

void Decal::writeObjectRecord(RecordWriter& out) const {
    // Tested before the base call so that a decal without a record does not leave a lone OFF group
    // in the text.
    if (!writesRecord) {
        return;
    }
    SceneObject::writeObjectRecord(out);
    out.group("OFF", offsetLevel);
}

Status Decal::readObjectRecord(sys::TokenReader& in, SceneServices& sceneServices, std::string& error) {
    std::int32_t level = 0;
    // The level is parsed into a local and reaches the decal after the whole record has been
    // accepted.
    const auto readOffset = [&](sys::TokenReader& r, std::string& e) { return readOffsetGroup(r, level, e); };
    const Status status = readRecordWithExtras(*this, in, sceneServices, error, readOffset);
    if (status == S_OK) {
        setOffsetLevel(level);
    }
    return status;
}

}  // namespace world
