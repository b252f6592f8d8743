// Feeds arbitrary text to the shape file reader, then puts whatever model it accepts
// through the transforms, the writer and the contact tests, which must all cope with any
// shape the reader lets through.

#include "world/collision/collision_model.h"
#include "world/collision/shape_file.h"

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const world::MeshBounds bounds = world::MeshBounds::fromBox({-1, -1, -1}, {1, 1, 1});
    std::string error;
    auto model = world::readShapeFile(text, bounds, error);
    if (!model) {
        if (error.empty()) __builtin_trap();  // a refusal must say why
        return 0;
    }
    if (model->shapeCount() < 1 || model->shapeCount() > world::kMaxCollisionShapes) __builtin_trap();

    const std::string written = world::writeShapeFile(*model);
    std::string again;
    (void)world::readShapeFile(written, bounds, again);

    auto box = world::collisionModelFromMesh(bounds);
    auto ball = world::collisionModelFromMeshKind(bounds, world::kShapeKindSphere);
    model->setTransform(d3dx::matrixRotationYawPitchRoll(0.3f, 0.2f, 0.1f) * d3dx::matrixTranslation(0.5f, 0, 0));
    world::CollisionContacts out;
    (void)model->contacts(*box, out);
    (void)box->contacts(*model, out);
    (void)model->overlaps(*ball);
    (void)model->sweptCollide(*ball, out);
    if (out.count < 0 || out.count > world::kMaxContacts) __builtin_trap();
    (void)model->containsPoint({0, 0, 0});
    (void)model->touchesSphere({0.5f, 0.5f, 0.5f}, 0.25f);
    return 0;
}
