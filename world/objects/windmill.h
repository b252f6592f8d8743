#pragma once
// A windmill: a body mesh and a rotor, a second object of the Scene that turns about an
// axis of the windmill's local space at a steady speed. The rotor is made while the
// windmill reads its record: its mesh is the model named like the windmill's with "2"
// before the extension, and it is handed to the Scene before the windmill itself. Only
// the rotor's drawing and collision transforms turn; its bounding sphere stays as
// loaded. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/d3dx/math.h"
#include "world/objects/scene_object.h"

namespace world {

// Takes an object into the Scene (its addObject); false when the Scene cannot take it,
// in which case the object is left with the caller.
using AddObjectFn = std::function<bool(std::unique_ptr<SceneObject>&)>;

// 10 pi radians per second: five turns a second.
inline constexpr float kDefaultRotorSpeed = 31.415928f;

// The rotor's model name: "2" before the last "." of the windmill's ("mill.x" gives
// "mill2.x"), or appended to a name without one ("tower" gives "tower2").
[[nodiscard]] std::string rotorModelName(std::string_view windmillModel);

class Windmill : public SceneObject {
public:
    explicit Windmill(AddObjectFn addObject);

    // Alpha test and blending as the record says, the mesh with its materials under the
    // world matrix; lighting, culling, specular and face sorting are left alone.
    void drawGeometry(DrawLayer& layer) override;
    void drawReflected(DrawLayer& layer, const d3dx::Plane& mirrorPlane) override;
    // Turns the rotor by dt x rotorSpeed about rotorAxis.
    void animate(float dtSeconds) override;
    // The base placement, then the rotor's unturned placement.
    void updateWorldMatrix() override;
    // The shared record, then "ROT" with the axis and the speed.
    void writeObjectRecord(RecordWriter& out) const override;
    // The shared record and "ROT" (axis x, y, z, speed in radians per second), then the
    // rotor is made and handed to the Scene. A refused record leaves the windmill as it
    // was, fetches no mesh and makes no rotor.
    [[nodiscard]] Status readObjectRecord(sys::TokenReader& in, SceneServices& sceneServices,
                                          std::string& error) override;

    // The rotor; owned by the Scene, or by the windmill when the Scene would not take it.
    // Null until a record has been read.
    SceneObject* rotor = nullptr;
    // The rotation of the last animate, in the windmill's local space.
    d3dx::Matrix spinMatrix = d3dx::matrixIdentity();
    // The rotor's world matrix: spinMatrix x worldMatrix.
    d3dx::Matrix rotorWorld = d3dx::matrixIdentity();
    // rotationMatrix(): the placement without scale, which scaled collision models take.
    d3dx::Matrix rigidMatrix = d3dx::matrixIdentity();
    d3dx::Vector3 rotorAxis{0.0f, 0.0f, 1.0f};
    float rotorSpeed = kDefaultRotorSpeed;
    // Radians turned so far, kept within one turn.
    float rotorAngle = 0.0f;

private:
    void makeRotor(SceneServices& sceneServices);
    void drawBody(DrawLayer& layer, const d3dx::Matrix& world);

    AddObjectFn addObject;
    std::unique_ptr<SceneObject> keptRotor;
};

[[nodiscard]] std::unique_ptr<Windmill> windmillCreate(AddObjectFn addObject);

}  // namespace world
