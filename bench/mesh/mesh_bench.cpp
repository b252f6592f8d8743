// Per-frame face sorting of blended meshes, the two mesh decoders, and ray hits.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "engine/mesh/face_sorter.h"
#include "engine/mesh/qxx_format.h"
#include "platform/d3dx/xfile.h"
#include "tools/meshgen/primitives.h"

namespace {

// An argument of 64 passes the counts 32 and 64, so doubling the argument doubles both.
meshgen::Primitive sphere(int segments) { return meshgen::makeSphere(10.0f, segments / 2, segments); }

// Has no benchmark state to report through, so a failed build ends the program instead of letting
// a null mesh reach a timed loop.
std::unique_ptr<d3dx::Mesh> container(const meshgen::Primitive& p) {
    std::unique_ptr<d3dx::Mesh> mesh;
    if (failed(d3dx::createMeshFromArrays(p.vertices, p.indices, {}, mesh))) std::abort();
    return mesh;
}

// An eye circling the mesh, so every frame's order differs a little from the last.
void BM_SortFacesOrbitingEye(benchmark::State& state) {
    const auto mesh = container(sphere(static_cast<int>(state.range(0))));
    // Built once, before the timed loop, so the figure covers the sorting and not the gathering of
    // the points.
    mesh::MeshFacePoints points(*mesh, 1);
    mesh::FaceSorter sorter(points);
    float angle = 0.0f;
    for (auto _ : state) {
        // The step is in radians: a full circle takes about 628 iterations, with the eye 50 units
        // from the vertical axis and 5 above the origin.
        angle += 0.01f;
        benchmark::DoNotOptimize(sorter.sortFaces({50.0f * std::cos(angle), 5.0f, 50.0f * std::sin(angle)}));
    }
    state.counters["faces"] = static_cast<double>(points.selectedCount());
}
BENCHMARK(BM_SortFacesOrbitingEye)->Arg(16)->Arg(64)->Arg(128);

void BM_DecodeQxx(benchmark::State& state) {
    const auto p = sphere(static_cast<int>(state.range(0)));
    // Three indices make a triangle, so this supplies one zero byte for each triangle, next to a
    // list of one material.
    mesh::QxxMesh m{p.vertices, p.indices, std::vector<std::uint8_t>(p.indices.size() / 3, 0), {d3dx::MeshMaterial{}}};
    std::vector<std::uint8_t> bytes;
    if (failed(mesh::encodeQxx(m, bytes))) std::abort();
    std::string error;
    for (auto _ : state) {
        // A fresh mesh each time, so no decode can reuse the storage of the last one; making and
        // freeing it is part of the measured time.
        mesh::QxxMesh out;
        benchmark::DoNotOptimize(mesh::decodeQxx(bytes, out, error));
    }
    // Counts the encoded bytes read, not the size of the decoded mesh.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeQxx)->Arg(64)->Arg(128);

void BM_LoadTextX(benchmark::State& state) {
    const auto mesh = container(sphere(static_cast<int>(state.range(0))));
    const d3dx::MeshMaterial material{};
    std::vector<std::uint8_t> bytes;
    // The text is written once here, outside the timing; the span passes the single material as an
    // array of one.
    if (failed(d3dx::saveMeshToX(*mesh, std::span(&material, 1), bytes))) std::abort();
    std::string error;
    for (auto _ : state) {
        d3dx::XMeshFile out;
        benchmark::DoNotOptimize(d3dx::loadMeshFromX(bytes, out, error));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_LoadTextX)->Arg(64)->Arg(128);

void BM_IntersectMesh(benchmark::State& state) {
    const auto mesh = container(sphere(static_cast<int>(state.range(0))));
    // The slight tilt takes the ray off the z axis: from z = -50 it passes through (0.5, 1, 0).
    for (auto _ : state) benchmark::DoNotOptimize(d3dx::intersectMesh(*mesh, {0, 0, -50}, {0.01f, 0.02f, 1}));
    state.counters["faces"] = mesh->faceCount();
}
BENCHMARK(BM_IntersectMesh)->Arg(64)->Arg(128);

}  // namespace

BENCHMARK_MAIN();
