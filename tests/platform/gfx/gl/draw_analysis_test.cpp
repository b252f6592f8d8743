/*
 * Checks what can be told about a draw call from its vertices alone: whether they all share one
 * diffuse colour, and how many texels the texture coordinates advance per pixel at most. Small
 * vertex lists are built by hand and wrapped in a DrawCall, which is then passed to the function
 * under test. Both functions return an optional, and the tests cover the draws that must give no
 * answer as well as those that must give a value.
 */
#include "platform/gfx/gl/draw_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/headless_gl.h"

namespace gfx::gl {
namespace {

using testsupport::ScreenVertex;

constexpr std::uint32_t kScreenFvf = fvf::XyzRhw | fvf::Diffuse | fvf::Tex1;

// The DrawCall points into v without copying, so the vector must outlive it and must not grow
// meanwhile. The stride is that of ScreenVertex whatever format is passed, so another fvfFormat
// changes how the same bytes are declared, not the bytes.
DrawCall plainDraw(PrimitiveType type, std::uint32_t primitives, const std::vector<ScreenVertex>& v,
                   std::uint32_t fvfFormat = kScreenFvf) {
    DrawCall d;
    d.type = type;
    d.primitiveCount = primitives;
    d.fvf = fvfFormat;
    d.stride = sizeof(ScreenVertex);
    d.vertices = reinterpret_cast<const std::uint8_t*>(v.data());
    d.vertexCount = static_cast<std::uint32_t>(v.size());
    return d;
}

// A strip over the screen rectangle [x0, x1) x [y0, y1) with texture coordinates
// [u0, u1] x [v0, v1], each corner's reciprocal w and colour as given.
std::vector<ScreenVertex> strip(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                                std::uint32_t colour = 0xFFFFFFFFu, float lastRhw = 1.0f) {
    // Corners go top left, top right, bottom left, bottom right, the order in which a strip's two
    // triangles fill the rectangle. A lastRhw other than 1 makes the reciprocal w unequal across
    // the quad.
    return {{x0, y0, 0.5f, 1, colour, u0, v0},
            {x1, y0, 0.5f, 1, colour, u1, v0},
            {x0, y1, 0.5f, 1, colour, u0, v1},
            {x1, y1, 0.5f, lastRhw, colour, u1, v1}};
}

TEST(CommonDiffuseTest, OneColourIsFoundAndAnyOtherVertexColourRulesItOut) {
    auto same = strip(0, 0, 8, 8, 0, 0, 1, 1, 0x80FF4020u);
    EXPECT_EQ(commonDiffuse(plainDraw(PrimitiveType::TriangleStrip, 2, same)), 0x80FF4020u);
    auto differs = same;
    // One bit in the last vertex is enough: colours must match exactly, and the scan must reach
    // the end.
    differs[3].colour = 0x80FF4021u;
    EXPECT_FALSE(commonDiffuse(plainDraw(PrimitiveType::TriangleStrip, 2, differs)));
    // The bytes still hold equal colours, but the format no longer declares a diffuse component,
    // so there is none to report.
    EXPECT_FALSE(commonDiffuse(plainDraw(PrimitiveType::TriangleStrip, 2, same, fvf::XyzRhw | fvf::Tex1)));
}

TEST(CommonDiffuseTest, AnIndexedDrawLooksOnlyAtTheVerticesItsIndicesName) {
    auto vertices = strip(0, 0, 8, 8, 0, 0, 1, 1, 0xFF00FF00u);
    vertices.push_back({0, 0, 0.5f, 1, 0xFFFF0000u, 0, 0});  // in the buffer, not drawn
    const std::uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    // Wrapped after push_back, which may move the vector's storage. The vertex count is 5 and
    // includes the red vertex that the indices leave out.
    DrawCall d = plainDraw(PrimitiveType::TriangleList, 2, vertices);
    d.indices = indices;
    d.indexCount = 6;
    EXPECT_EQ(commonDiffuse(d), 0xFF00FF00u);
    // Just the last index changes, from 3 to 4, which brings the red vertex into the draw.
    const std::uint16_t reachesTheOther[6] = {0, 1, 2, 2, 1, 4};
    d.indices = reachesTheOther;
    EXPECT_FALSE(commonDiffuse(d));
}

struct ScaleCase {
    const char* name;
    std::vector<ScreenVertex> vertices;
    PrimitiveType type;
    std::optional<float> texelsPerPixel;  // for a 16 x 16 texture
};

class TexelScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(TexelScaleTest, IsTheLargestStepOfTheCoordinatesPerPixel) {
    const ScaleCase& c = GetParam();
    // Four vertices make two separate lines, whereas a strip of n vertices makes n - 2 triangles:
    // 2 for a quad, 8 for the stitched strip of 10.
    const std::uint32_t primitives = c.type == PrimitiveType::LineList ? 2 : static_cast<std::uint32_t>(c.vertices.size()) - 2;
    const auto got = largestTexelsPerPixel(plainDraw(c.type, primitives, c.vertices), 0, 16, 16);
    // This has to stop the test on a mismatch, because the expected value is dereferenced below
    // whenever a result came back.
    ASSERT_EQ(got.has_value(), c.texelsPerPixel.has_value());
    if (got) {
        EXPECT_NEAR(*got, *c.texelsPerPixel, 1e-4f);
    }
}

std::vector<ScreenVertex> turnedSquare() {
    // A 16 x 16 texture on a square of side 16 turned by 45 degrees: still one texel a pixel.
    const float h = 8.0f * std::sqrt(2.0f);
    // The corners lie h = 11.31 from the centre (20, 20), so an edge is h * sqrt(2) = 16 pixels
    // long and u runs over 16 texels along it.
    return {{20, 20 - h, 0.5f, 1, 0, 0, 0}, {20 + h, 20, 0.5f, 1, 0, 1, 0}, {20 - h, 20, 0.5f, 1, 0, 0, 1},
            {20, 20 + h, 0.5f, 1, 0, 1, 1}};
}

std::vector<ScreenVertex> withDegenerateStitch() {
    // Two quads joined by repeated vertices, as strips are stitched: the joins have no area.
    auto first = strip(0, 0, 16, 16, 0, 0, 1, 1);
    // This quad is magnified to 0.5 texels per pixel, so the expected 1.0 must come from the first
    // one.
    auto second = strip(32, 0, 64, 32, 0, 0, 1, 1);
    std::vector<ScreenVertex> v(first);
    // Repeating the last and the first vertex gives four triangles without area between the quads.
    // They have to be passed over, as no step per pixel can be derived from them.
    v.push_back(first.back());
    v.push_back(second.front());
    v.insert(v.end(), second.begin(), second.end());
    return v;
}

// The larger axis decides: 16 texels over 32 x 4 pixels are 0.5 along x and 4 along y, so 4 is
// expected. With unequal reciprocal w the step varies over the surface, and lines have no area, so
// neither gives a value.
INSTANTIATE_TEST_SUITE_P(
    Draws, TexelScaleTest,
    ::testing::Values(
        ScaleCase{"one_to_one", strip(0, 0, 16, 16, 0, 0, 1, 1), PrimitiveType::TriangleStrip, 1.0f},
        ScaleCase{"magnified_twice", strip(0, 0, 32, 32, 0, 0, 1, 1), PrimitiveType::TriangleStrip, 0.5f},
        ScaleCase{"minified_along_y_only", strip(0, 0, 32, 4, 0, 0, 1, 1), PrimitiveType::TriangleStrip, 4.0f},
        ScaleCase{"turned", turnedSquare(), PrimitiveType::TriangleStrip, 1.0f},
        ScaleCase{"stitched_strip", withDegenerateStitch(), PrimitiveType::TriangleStrip, 1.0f},
        ScaleCase{"perspective", strip(0, 0, 16, 16, 0, 0, 1, 1, 0xFFFFFFFFu, 0.5f), PrimitiveType::TriangleStrip,
                  std::nullopt},
        ScaleCase{"lines", strip(0, 0, 16, 16, 0, 0, 1, 1), PrimitiveType::LineList, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TexelScaleLimitsTest, UntransformedOrUncoordinatedDrawsCannotBeTold) {
    const auto quad = strip(0, 0, 16, 16, 0, 0, 1, 1);
    // Tex1 declares a single coordinate set, number 0, so asking for set 1 finds nothing.
    EXPECT_FALSE(largestTexelsPerPixel(plainDraw(PrimitiveType::TriangleStrip, 2, quad), 1, 16, 16));
    // Xyz positions have yet to be transformed, so their distances are not in pixels.
    EXPECT_FALSE(largestTexelsPerPixel(
        plainDraw(PrimitiveType::TriangleStrip, 2, quad, fvf::Xyz | fvf::Diffuse | fvf::Tex1), 0, 16, 16));
}

}  // namespace
}  // namespace gfx::gl
