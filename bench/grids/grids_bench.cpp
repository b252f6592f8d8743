// Broadphase pair queries per second with 500 moving objects on a 1000 m grid, as the physics
// step makes them, and ground-height queries per second on a terrain of 20000 faces.

#include <benchmark/benchmark.h>

#include <cmath>
#include <deque>
#include <vector>

#include "engine/sys/rand15.h"
#include "world/grids/broadphase_grid.h"
#include "world/grids/ground_grid.h"
#include "world/objects/scene_object.h"

namespace {

// Each of the two benchmarks builds its own grid and draws its random inputs from a fixed seed.
// The pair benchmark moves and re-registers the objects inside the timed loop, then queries them
// through a collider that only counts. The height benchmark finishes its terrain and query points
// first, so that just the lookup is timed.
class CountingCollider : public world::PairCollider {
public:
    void collidePair(world::SceneObject& a, world::SceneObject& b) override { pairs += &a != &b ? 1 : 0; }
    long long pairs = 0;
};

// Centres the value on zero: unit() of 0.75 with a size of 1000 gives 250.
float spread(sys::Rand15& random, float size) { return (random.unit() - 0.5f) * size; }

void BM_BroadphasePairQueries(benchmark::State& state) {
    constexpr int kObjects = 500;
    auto grid = world::BroadphaseGrid::broadphaseGridCreate(100, 100, -500, -500, 1000, 1000);
    sys::Rand15 random(11);
    std::deque<world::SceneObject> objects(kObjects);
    for (world::SceneObject& o : objects) {
        o.dynamic = true;
        o.boundCentre = {spread(random, 1000), 50, spread(random, 1000)};
        o.boundRadius = 4.0f + 8.0f * random.unit();
        grid->gridInsert(o);
    }
    CountingCollider collider;
    for (auto _ : state) {
        // One fixed step: every object moves a little, is registered again and queried.
        for (world::SceneObject& o : objects) {
            o.gridDone = o.gridTested = false;
            // The object is taken out while its centre still holds the value it was inserted with,
            // and moved only then. All objects are back in the grid before the first query, so no
            // query sees a half-moved step.
            grid->gridRemove(o);
            o.boundCentre.x += 0.5f * (random.unit() - 0.5f);
            o.boundCentre.z += 0.5f * (random.unit() - 0.5f);
            grid->gridInsert(o);
        }
        for (world::SceneObject& o : objects) {
            // The clean-up takes the query's result and ends before the next object is queried, so
            // its cost is part of the figure.
            grid->gridClearTested(grid->gridQueryPairs(collider, o));
        }
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.counters["pairs_per_step"] =
        benchmark::Counter(static_cast<double>(collider.pairs) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_BroadphasePairQueries);

void BM_GroundHeightQueries(benchmark::State& state) {
    constexpr int kQuads = 100;
    constexpr float kOrigin = -2000.0f;
    constexpr float kSize = 4000.0f;
    std::vector<d3dx::Vector3> positions;
    const float step = kSize / kQuads;
    for (int j = 0; j <= kQuads; ++j) {
        for (int i = 0; i <= kQuads; ++i) {
            const float x = kOrigin + static_cast<float>(i) * step;
            const float z = kOrigin + static_cast<float>(j) * step;
            positions.push_back({x, 40.0f * std::sin(x * 0.003f) * std::cos(z * 0.002f), z});
        }
    }
    // Four meshes of 25 rows of quads each: 16-bit indices reach only so far.
    auto grid = world::GroundGrid::groundGridCreate(2 * kQuads * kQuads, kOrigin, kOrigin + kSize, kOrigin,
                                                    kOrigin + kSize);
    constexpr int kRowsPerMesh = 25;
    for (int first = 0; first < kQuads; first += kRowsPerMesh) {
        const auto rowStart = positions.begin() + first * (kQuads + 1);
        // One vertex row more than the quad rows: 26 rows of 101 make 2626 vertices. Neighbouring
        // meshes both hold the row on their border, which leaves no gap between them.
        const std::vector<d3dx::Vector3> part(rowStart, rowStart + (kRowsPerMesh + 1) * (kQuads + 1));
        std::vector<std::uint16_t> indices;
        const auto at = [](int i, int j) { return static_cast<std::uint16_t>(j * (kQuads + 1) + i); };
        for (int j = 0; j < kRowsPerMesh; ++j) {
            for (int i = 0; i < kQuads; ++i) {
                // The quad's two triangles share the diagonal and the same winding; the first quad
                // gives 0, 101, 102 and 0, 102, 1.
                indices.insert(indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1)});
                indices.insert(indices.end(), {at(i, j), at(i + 1, j + 1), at(i + 1, j)});
            }
        }
        if (grid->addGroundMesh(part, indices) != S_OK) {
            state.SkipWithError("terrain did not build");
            return;
        }
    }
    sys::Rand15 random(5);
    std::vector<d3dx::Vector3> points(4096);
    for (d3dx::Vector3& p : points) {
        p = {spread(random, kSize), 0, spread(random, kSize)};
    }
    std::size_t next = 0;
    for (auto _ : state) {
        // The mask wraps the index and works only while the number of points is a power of two:
        // 4096 & 4095 is 0.
        const d3dx::Vector3& p = points[next++ & (points.size() - 1)];
        benchmark::DoNotOptimize(grid->groundHeightAt(p.x, p.z));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GroundHeightQueries);

}  // namespace

BENCHMARK_MAIN();
