// Contact tests per second for the shape pairs the physics step meets most: box against
// box (aircraft parts against buildings) and sphere against box (bullets and wheels).

#include "world/collision/collision_model.h"
#include "world/collision/collision_pairs.h"

#include <benchmark/benchmark.h>

namespace {

// The box is turned about its own origin and then moved, as the matrix order sets. The fixed pitch
// of 0.2 and roll of 0.1 tilt even a box with yaw 0, so no pair gets the simpler case of boxes
// lined up with the axes.
world::GenericShape turnedBox(d3dx::Vector3 lo, d3dx::Vector3 hi, float yawRad, d3dx::Vector3 at) {
    world::GenericShape box;
    box.setBox(lo, hi);
    box.transformInPlace(d3dx::matrixRotationYawPitchRoll(yawRad, 0.2f, 0.1f) *
                         d3dx::matrixTranslation(at.x, at.y, at.z));
    return box;
}

void BM_BoxBoxContacts(benchmark::State& state) {
    // Placed to touch: before turning, this box reaches down to x 0.9 and the other up to x 1, an
    // overlap of 0.1.
    const world::GenericShape a = turnedBox({-1, -0.5f, -1}, {1, 0.5f, 1}, 0.7f, {1.9f, 0.2f, 0});
    const world::GenericShape b = turnedBox({-1, -1, -1}, {1, 1, 1}, 0.0f, {0, 0, 0});
    world::CollisionContacts out;
    for (auto _ : state) {
        // Set back so that each round starts with an empty contact list instead of adding to the
        // last one.
        out.count = 0;
        // Keeps the compiler from dropping a call whose result is not used otherwise.
        benchmark::DoNotOptimize(world::boxBoxContacts(a, b, out));
        benchmark::DoNotOptimize(out.count);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BoxBoxContacts);

void BM_SphereBoxContacts(benchmark::State& state) {
    // Chosen to meet the box near an edge: unturned, its nearest point would be (1, 1, 0.2), at a
    // distance of 0.5, which is less than the radius of 0.6.
    const world::SphereShape s({1.4f, 1.3f, 0.2f}, 0.6f);
    const world::GenericShape box = turnedBox({-1, -1, -1}, {1, 1, 1}, 0.3f, {0, 0, 0});
    world::CollisionContacts out;
    for (auto _ : state) {
        out.count = 0;
        benchmark::DoNotOptimize(world::sphereBoxContacts(s, box, out));
        benchmark::DoNotOptimize(out.count);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SphereBoxContacts);

// A fast box passing a box within one step: sampling plus refinement plus contacts.
void BM_SweptBoxBox(benchmark::State& state) {
    auto mover = world::collisionModelFromMesh(world::MeshBounds::fromBox({-1, -0.5f, -2}, {1, 0.5f, 2}));
    auto target = world::collisionModelFromMesh(world::MeshBounds::fromBox({-1, -1, -1}, {1, 1, 1}));
    // The two transforms are the start and end of one step, 40 units along x. At both ends the
    // boxes are far apart, so a test of the end poses alone would find nothing; the hit lies in
    // between. Both are set before the timed loop and are not measured.
    mover->setTransform(d3dx::matrixTranslation(-20, 0.5f, 0));
    mover->setTransform(d3dx::matrixRotationY(0.4f) * d3dx::matrixTranslation(20, 0.5f, 0));
    world::CollisionContacts out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(mover->sweptCollide(*target, out));
        benchmark::DoNotOptimize(out.count);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SweptBoxBox);

}  // namespace

BENCHMARK_MAIN();
