// Cost of one shadow level: drawing a caster into its raster and writing the raster into
// its texture with each upload, at the raster sizes the settings offer.
#include "world/shadows/shadow_raster.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

struct Vertex32 {
    float x, y, z;
    float rest[5] = {};
};

// A closed sphere of `rings` x `segments` quads: a caster that covers about half the
// raster, with front and back faces as a real mesh has.
struct Sphere {
    std::vector<Vertex32> vertices;
    std::vector<std::uint16_t> indices;
};

Sphere sphere(int rings, int segments) {
    Sphere s;
    for (int r = 0; r <= rings; ++r) {
        const double phi = std::numbers::pi * r / rings;
        for (int g = 0; g <= segments; ++g) {
            const double theta = 2 * std::numbers::pi * g / segments;
            s.vertices.push_back({static_cast<float>(std::sin(phi) * std::cos(theta)),
                                  static_cast<float>(std::cos(phi)),
                                  static_cast<float>(std::sin(phi) * std::sin(theta))});
        }
    }
    const auto at = [segments](int r, int g) { return static_cast<std::uint16_t>(r * (segments + 1) + g); };
    for (int r = 0; r < rings; ++r) {
        for (int g = 0; g < segments; ++g) {
            s.indices.insert(s.indices.end(), {at(r, g), at(r + 1, g), at(r, g + 1)});
            s.indices.insert(s.indices.end(), {at(r, g + 1), at(r + 1, g), at(r + 1, g + 1)});
        }
    }
    return s;
}

// Object space -1..1 onto the middle half of the raster, seen down the z axis.
d3dx::Matrix rasterMatrix(int size) {
    const float half = size / 4.0f;
    return d3dx::matrixScaling(half, half, 1) * d3dx::matrixTranslation(size / 2.0f, size / 2.0f, 0);
}

void drawModel(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const Sphere s = sphere(24, 48);
    auto raster = world::ShadowRaster::shadowRasterCreate(size);
    const d3dx::Matrix m = rasterMatrix(size);
    for (auto _ : state) {
        raster->shadowRasterClear();
        raster->drawTriangles(std::as_bytes(std::span(s.vertices)), s.indices,
                              static_cast<std::uint32_t>(s.indices.size() / 3), m, false);
        benchmark::DoNotOptimize(raster->coverageMask().data());
    }
    state.counters["triangles"] = static_cast<double>(s.indices.size() / 3);
}

void upload(benchmark::State& state, world::ShadowUpload quality) {
    const int size = static_cast<int>(state.range(0));
    const Sphere s = sphere(24, 48);
    auto raster = world::ShadowRaster::shadowRasterCreate(size);
    raster->shadowRasterClear();
    raster->drawTriangles(std::as_bytes(std::span(s.vertices)), s.indices, static_cast<std::uint32_t>(s.indices.size() / 3),
                          rasterMatrix(size), false);
    std::vector<std::uint16_t> texels(static_cast<std::size_t>(size) * size);
    const world::ShadowTexels view{reinterpret_cast<std::byte*>(texels.data()), size * 2, size, size};
    for (auto _ : state) {
        raster->upload(quality, view);
        benchmark::DoNotOptimize(texels.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * size * size * 2);
}

void uploadFine(benchmark::State& state) { upload(state, world::ShadowUpload::Fine); }
void uploadMedium(benchmark::State& state) { upload(state, world::ShadowUpload::Medium); }
void uploadCoarse(benchmark::State& state) { upload(state, world::ShadowUpload::Coarse); }

}  // namespace

BENCHMARK(drawModel)->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK(uploadFine)->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK(uploadMedium)->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK(uploadCoarse)->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK_MAIN();
