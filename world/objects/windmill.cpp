/*
 * Places, spins, draws and saves a windmill whose rotor is a separate scene object. Reading a
 * record fills in the base fields, then the rotor's axis and speed, and only then makes the rotor,
 * which copies the placement and blending just read. From then on animate pushes new matrices into
 * the rotor through a plain pointer, so the rotor must stay alive while the windmill animates.
 * Drawing here covers the body alone.
 */
#include "world/objects/windmill.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "world/objects/record_extras.h"
#include "world/scene/scene_services.h"

namespace world {
namespace {

struct RotorGroup {
    d3dx::Vector3 axis{};
    float speed = 0.0f;
};

// The "ROT" group: a keyword and four finite numbers.
bool readRotorGroup(sys::TokenReader& in, RotorGroup& out, std::string& error) {
    float v[4] = {};
    if (!in.skip()) {
        error = "windmill record ends before the ROT group";
        return false;
    }
    for (float& f : v) {
        if (!in.value(f)) {
            error = "windmill record has a missing or bad number in the ROT group";
            return false;
        }
        if (!std::isfinite(f)) {
            error = "windmill record has a number that is not finite in the ROT group";
            return false;
        }
    }
    // The output is written only once all four numbers have passed.
    out.axis = {v[0], v[1], v[2]};
    out.speed = v[3];
    return true;
}

}  // namespace

// A name without a dot makes rfind return npos, which min cuts to the length, so the tail is
// empty; with several dots the last one counts, as in a.b.x to a.b2.x.
std::string rotorModelName(std::string_view windmillModel) {
    // Built from its two parts rather than by inserting, which optimised builds of GCC 12
    // warn about as an overlapping copy.
    const std::size_t dot = std::min(windmillModel.rfind('.'), windmillModel.size());
    std::string name(windmillModel.substr(0, dot));
    name += '2';
    name += windmillModel.substr(dot);
    return name;
}

Windmill::Windmill(AddObjectFn add) : addObject(std::move(add)) { type = ObjectType::Windmill; }

std::unique_ptr<Windmill> windmillCreate(AddObjectFn addObject) {
    return std::make_unique<Windmill>(std::move(addObject));
}

void Windmill::updateWorldMatrix() {
    SceneObject::updateWorldMatrix();
    // Unturned until the next animate, which is also when the rotor object itself receives its
    // matrix.
    rotorWorld = worldMatrix;
    rigidMatrix = rotationMatrix();
}

void Windmill::animate(float dtSeconds) {
    // Kept within one turn (in double, so no step is lost) so that a long flight does not
    // coarsen the float angle; the rotation drawn is the same.
    constexpr double kTurn = 2.0 * std::numbers::pi;
    // fmod keeps the sign, so a negative speed turns the other way. From angle 0, the default
    // speed and a step of 0.25 s give 7.854, which becomes 1.571, a quarter turn.
    rotorAngle = static_cast<float>(std::fmod(static_cast<double>(rotorAngle) +
                                                  static_cast<double>(dtSeconds) * static_cast<double>(rotorSpeed),
                                              kTurn));
    spinMatrix = d3dx::matrixRotationAxis(rotorAxis, rotorAngle);
    // With row vectors the spin applies first, in local space; the other order would swing the
    // rotor about an axis through the world's origin.
    rotorWorld = spinMatrix * worldMatrix;
    if (!rotor) {
        return;
    }
    rotor->worldMatrix = rotorWorld;
    if (rotor->collisionModel) {
        rotor->collisionModel->setTransform(spinMatrix * rigidMatrix);
    }
}

void Windmill::drawBody(DrawLayer& layer, const d3dx::Matrix& world) {
    if (!mesh) {
        return;
    }
    render::RenderStateLayer& states = layer.states();
    if (alphaTest) (void)layer.alphaTestOn();
    if (alphaBlend) (void)states.alphaBlendOn();
    (void)states.setWorld(world);
    (void)states.drawMeshWithMaterials(*mesh);
    if (alphaTest) (void)layer.alphaTestOff();
    if (alphaBlend) (void)states.alphaBlendOff();
}

void Windmill::drawGeometry(DrawLayer& layer) { drawBody(layer, worldMatrix); }

void Windmill::drawReflected(DrawLayer& layer, const d3dx::Plane& mirrorPlane) {
    drawBody(layer, worldMatrix * d3dx::matrixReflect(mirrorPlane));
}

void Windmill::writeObjectRecord(RecordWriter& out) const {
    if (!writesRecord) {
        return;
    }
    SceneObject::writeObjectRecord(out);
    // Must match the order in which readRotorGroup takes the keyword, axis and speed.
    out.put("ROT");
    out.putValue(rotorAxis);
    out.put(" ");
    out.putValue(rotorSpeed);
    out.put(kRecordSeparator);
}

Status Windmill::readObjectRecord(sys::TokenReader& in, SceneServices& sceneServices, std::string& error) {
    RotorGroup group;
    const auto readRotor = [&](sys::TokenReader& r, std::string& e) { return readRotorGroup(r, group, e); };
    const Status status = readRecordWithExtras(*this, in, sceneServices, error, readRotor);
    if (status != S_OK) {
        return status;
    }
    rotorAxis = group.axis;
    rotorSpeed = group.speed;
    makeRotor(sceneServices);
    return S_OK;
}

void Windmill::makeRotor(SceneServices& sceneServices) {
    const std::string name = rotorModelName(modelName);
    auto made = std::make_unique<SceneObject>(sceneServices.getMesh(name));
    // The rotor is rebuilt from the windmill's record, so a record of its own would add a second
    // one on loading.
    made->writesRecord = false;
    made->alphaBlend = alphaBlend;
    made->alphaTest = alphaTest;
    made->position = position;
    made->rotation = rotation;
    made->scale = scale;
    made->updateWorldMatrix();
    made->loadCollisionModel(made->collisionModel, sceneServices.currentFolder(), name, made->mesh);
    made->scene = &sceneServices;
    // A record read again replaces the rotor this windmill still holds; one the Scene took
    // stays the Scene's and no longer turns.
    keptRotor.reset();
    // Taken before the hand-over, because addObject may move the object out of made.
    rotor = made.get();
    if (!addObject || !addObject(made)) {
        keptRotor = std::move(made);
    }
}

}  // namespace world
