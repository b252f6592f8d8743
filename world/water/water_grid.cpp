/*
 * Builds the flat vertex grid of a water surface and moves its heights by a small wave simulation.
 * The shape is checked before the arrays are filled, and the ripple state is then sized to the
 * same vertex count, so one index reaches a vertex and its phase, speed and amplitude. Each step
 * reads neighbours from one height grid and overwrites the other, which needs the caller to swap
 * the two between steps.
 */
#include "world/water/water_grid.h"

#include <cmath>
#include <numbers>

#include "engine/sys/rand15.h"

namespace world {
namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
// Drivers sit on every 8th vertex along both axes.
constexpr std::int32_t kDriverSpacing = 8;

std::size_t at(std::int32_t i, std::int32_t j, std::int32_t columns) {
    return static_cast<std::size_t>(j) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(i);
}

}  // namespace

bool waterGridBuildable(const WaterGridShape& s) {
    // The sizes are tested as !(x > 0) because a NaN fails every comparison and is thus refused
    // here too; infinities are caught below.
    if (s.columns < 2 || s.rows < 2 || !(s.widthM > 0.0f) || !(s.depthM > 0.0f)) {
        return false;
    }
    // Multiplied in 64 bits, since two large 32-bit counts could overflow before the comparison
    // with the limit.
    const std::int64_t count = static_cast<std::int64_t>(s.columns) * s.rows;
    return count <= static_cast<std::int64_t>(d3dx::kMaxMeshVertices) && std::isfinite(s.widthM) &&
           std::isfinite(s.depthM) && std::isfinite(s.centreX) && std::isfinite(s.centreZ) &&
           std::isfinite(s.textureRepeatU) && std::isfinite(s.textureRepeatV);
}

void buildWaterGridArrays(const WaterGridShape& s, std::vector<d3dx::MeshVertex>& vertices,
                          std::vector<std::uint16_t>& indices) {
    vertices.clear();
    indices.clear();
    if (!waterGridBuildable(s)) {
        return;
    }
    const auto lastColumn = static_cast<float>(s.columns - 1);
    const auto lastRow = static_cast<float>(s.rows - 1);
    vertices.resize(static_cast<std::size_t>(s.columns) * static_cast<std::size_t>(s.rows));
    for (std::int32_t j = 0; j < s.rows; ++j) {
        for (std::int32_t i = 0; i < s.columns; ++i) {
            const auto fi = static_cast<float>(i);
            const auto fj = static_cast<float>(j);
            d3dx::MeshVertex& v = vertices[at(i, j, s.columns)];
            // With width 10, 5 columns and centre x 3, the columns lie at -2, 0.5, 3, 5.5 and 8:
            // dividing by columns - 1 puts the last one exactly on the far edge.
            v.position = {fi * s.widthM / lastColumn + s.centreX - s.widthM / 2.0f, 0.0f,
                          fj * s.depthM / lastRow + s.centreZ - s.depthM / 2.0f};
            v.normal = {};
            v.texCoord = {fi * s.textureRepeatU / lastColumn, 10.0f - fj * s.textureRepeatV / lastRow};
        }
    }
    indices.reserve(static_cast<std::size_t>(s.columns - 1) * static_cast<std::size_t>(s.rows - 1) * 6);
    for (std::int32_t j = 0; j + 1 < s.rows; ++j) {
        const auto b = static_cast<std::uint32_t>(j) * static_cast<std::uint32_t>(s.columns);
        const auto nx = static_cast<std::uint32_t>(s.columns);
        for (std::uint32_t i = 0; i + 1 < nx; ++i) {
            // Both triangles share the diagonal from b + i to b + nx + i + 1 and wind the same
            // way. With 4 columns, the cell i = 2, j = 1 has b = 4 and gives 6, 10, 11 and 6, 11,
            // 7.
            for (std::uint32_t index : {b + i, b + nx + i, b + nx + i + 1, b + i, b + nx + i + 1, b + i + 1}) {
                indices.push_back(static_cast<std::uint16_t>(index));
            }
        }
    }
}

RippleState rippleStart(std::size_t vertexCount) {
    RippleState state;
    state.phase.assign(vertexCount, 0.0f);
    state.amplitude.assign(vertexCount, 0.1f);
    state.speed.resize(vertexCount);
    for (float& speed : state.speed) {
        // Between pi and 3 pi radians per second, that is half a swing to one and a half swings
        // each second.
        speed = (static_cast<float>(sys::rand15()) / 32767.0f + 0.5f) * kTwoPi;
    }
    return state;
}

void rippleStep(std::span<d3dx::MeshVertex> drawn, std::span<d3dx::MeshVertex> previous, std::int32_t columns,
                std::int32_t rows, RippleState& state, float dtSeconds) {
    const std::size_t count = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    if (columns < 3 || rows < 3 || drawn.size() < count || previous.size() < count || state.phase.size() < count ||
        state.speed.size() < count || state.amplitude.size() < count) {
        return;
    }
    // The border vertices are skipped because they lack a neighbour on one side; their heights are
    // never written here and act as a fixed rim.
    for (std::int32_t j = 1; j + 1 < rows; ++j) {
        for (std::int32_t i = 1; i + 1 < columns; ++i) {
            const std::size_t k = at(i, j, columns);
            if (i % kDriverSpacing == 0 && j % kDriverSpacing == 0 && state.phase[k] < kTwoPi) {
                const float r = static_cast<float>(sys::rand15());
                state.phase[k] += (0.9f + 0.2f * r / 32767.0f) * state.speed[k] * dtSeconds;
                if (state.phase[k] > kTwoPi) {
                    state.phase[k] -= kTwoPi;
                    state.amplitude[k] = 0.15f;
                }
                // The height stays between 0 and the amplitude. It goes into the grid being read,
                // so the vertices after this one in row order already see the new value, while
                // those to the left and in the row before have used the old one.
                previous[k].position.y = (std::sin(state.phase[k]) + 1.0f) * 0.5f * state.amplitude[k];
                continue;
            }
            const float around = previous[at(i - 1, j, columns)].position.y +
                                 previous[at(i + 1, j, columns)].position.y +
                                 previous[at(i, j - 1, columns)].position.y +
                                 previous[at(i, j + 1, columns)].position.y;
            float& height = drawn[k].position.y;
            // The height on the right is what this grid held before the step. With four neighbours
            // at 0.1 and an old height of 0.12, the result is 0.2 - 0.12 = 0.08, which the damping
            // below lowers to 0.07875.
            height = 0.5f * around - height;
            height -= height / 64.0f;
        }
    }
}

std::int8_t bumpByte(float value) {
    if (!(value == value)) {
        return 0;
    }
    // Held before the cast, as converting a float outside the range of int8_t is undefined: 200.7
    // gives 127 and -3.9 gives -3. A NaN would come out of fmin as 127, hence the earlier test.
    const float held = std::fmax(-127.0f, std::fmin(127.0f, value));
    return static_cast<std::int8_t>(held);
}

}  // namespace world
