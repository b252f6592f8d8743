/*
 * Both queries walk a draw's vertices in the order its primitives use them and give up with no
 * answer at the first thing they cannot judge. A vertex stream turns a position into a vertex
 * number, through the 16 or 32-bit indices if there are some, and checks it against the vertex
 * count. Field offsets are worked out from the format bits, and the bytes are then copied out. The
 * colour query compares neighbours in the stream; the texel query solves the texture gradient of
 * each triangle.
 */
#include "platform/gfx/gl/draw_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gfx::gl {

namespace {

// The position type is a field of several bits, so it is masked and compared as a whole.
bool pretransformed(std::uint32_t f) { return (f & fvf::PositionMask) == fvf::XyzRhw; }

// Byte offsets of a vertex's fields, in the order flexible formats lay them out.
std::uint32_t diffuseOffset(std::uint32_t f) {
    // A pre-transformed position is x, y, z and reciprocal w, 16 bytes; otherwise x, y and z take
    // 12.
    std::uint32_t at = pretransformed(f) ? 16 : 12;
    if ((f & fvf::Normal) != 0) at += 12;
    if ((f & fvf::PSize) != 0) at += 4;
    return at;
}

// Counts 8 bytes, two floats, for each earlier set. Pre-transformed with diffuse and specular, set
// 1 starts at 16 + 4 + 4 + 8 = 32.
std::uint32_t texCoordOffset(std::uint32_t f, int set) {
    std::uint32_t at = diffuseOffset(f);
    if ((f & fvf::Diffuse) != 0) at += 4;
    if ((f & fvf::Specular) != 0) at += 4;
    return at + 8 * static_cast<std::uint32_t>(set);
}

template <typename T>
T read(const DrawCall& d, std::uint32_t vertex, std::uint32_t offset) {
    T v;
    // The copy needs no alignment of the vertex bytes, and widening before the multiplication
    // keeps large offsets from wrapping at 32 bits. The vertex must already have passed
    // VertexStream::at.
    std::memcpy(&v, d.vertices + static_cast<std::size_t>(vertex) * d.stride + offset, sizeof v);
    return v;
}

// The draw's vertices as its primitives use them: the vertex at position k of the
// (indexed or plain) stream.
class VertexStream {
public:
    explicit VertexStream(const DrawCall& d)
        : draw(d), length(d.indices != nullptr ? d.indexCount : primitiveVertexCount(d.type, d.primitiveCount)) {}
    [[nodiscard]] std::uint32_t size() const { return length; }
    // False when the vertex lies outside what the draw may read.
    [[nodiscard]] bool at(std::uint32_t k, std::uint32_t& vertex) const {
        // The caller keeps k below size(); only the resulting vertex number is checked here.
        if (draw.indices == nullptr) {
            vertex = k;
        } else if (draw.indexFormat == IndexFormat::Index16) {
            std::uint16_t i;
            std::memcpy(&i, static_cast<const std::uint8_t*>(draw.indices) + 2 * static_cast<std::size_t>(k), 2);
            vertex = i;
        } else {
            std::memcpy(&vertex, static_cast<const std::uint8_t*>(draw.indices) + 4 * static_cast<std::size_t>(k), 4);
        }
        return vertex < draw.vertexCount;
    }

private:
    const DrawCall& draw;
    std::uint32_t length;
};

// The stream positions of triangle t's corners.
bool triangleCorners(PrimitiveType type, std::uint32_t t, std::uint32_t (&k)[3]) {
    switch (type) {
    case PrimitiveType::TriangleList: k[0] = 3 * t, k[1] = 3 * t + 1, k[2] = 3 * t + 2; return true;
    // Odd strip triangles are not rewound: swapping two corners flips the sign of the determinant
    // and of the numerators alike, so the gradients stay the same.
    case PrimitiveType::TriangleStrip: k[0] = t, k[1] = t + 1, k[2] = t + 2; return true;
    case PrimitiveType::TriangleFan: k[0] = 0, k[1] = t + 1, k[2] = t + 2; return true;
    default: return false;
    }
}

}  // namespace

std::optional<std::uint32_t> commonDiffuse(const DrawCall& d) {
    if ((d.fvf & fvf::Diffuse) == 0 || d.vertices == nullptr) return std::nullopt;
    const VertexStream stream(d);
    // The limit counts stream positions, so a vertex that is indexed twice counts twice.
    if (stream.size() == 0 || stream.size() > kMaxAnalysedVertices) return std::nullopt;
    const std::uint32_t offset = diffuseOffset(d.fvf);
    std::optional<std::uint32_t> colour;
    for (std::uint32_t k = 0; k < stream.size(); ++k) {
        std::uint32_t vertex = 0;
        if (!stream.at(k, vertex)) return std::nullopt;
        const auto c = read<std::uint32_t>(d, vertex, offset);
        if (colour && *colour != c) return std::nullopt;
        colour = c;
    }
    return colour;
}

std::optional<float> largestTexelsPerPixel(const DrawCall& d, int set, std::uint32_t width, std::uint32_t height) {
    if (!pretransformed(d.fvf) || set < 0 || set >= fvfTexCount(d.fvf) || d.vertices == nullptr) return std::nullopt;
    const VertexStream stream(d);
    if (stream.size() > kMaxAnalysedVertices) return std::nullopt;
    std::uint32_t triangles = 0;
    switch (d.type) {
    case PrimitiveType::TriangleList: triangles = stream.size() / 3; break;
    case PrimitiveType::TriangleStrip:
    // The test for three vertices keeps the unsigned subtraction from wrapping; a strip of 4 gives
    // 2 triangles.
    case PrimitiveType::TriangleFan: triangles = stream.size() >= 3 ? stream.size() - 2 : 0; break;
    default: return std::nullopt;
    }
    const std::uint32_t texOffset = texCoordOffset(d.fvf, set);
    std::optional<float> firstRhw;
    double largest = 0.0;
    for (std::uint32_t t = 0; t < triangles; ++t) {
        std::uint32_t k[3];
        if (!triangleCorners(d.type, t, k)) return std::nullopt;
        double x[3], y[3], u[3], v[3];
        for (int c = 0; c < 3; ++c) {
            std::uint32_t vertex = 0;
            if (!stream.at(k[c], vertex)) return std::nullopt;
            const auto rhw = read<float>(d, vertex, 12);
            // With one reciprocal w throughout, texture coordinates run linearly over the screen
            // and one gradient holds for a whole triangle. The comparison is by bits, so 0.0 and
            // -0.0 count as different.
            if (firstRhw && std::memcmp(&*firstRhw, &rhw, sizeof rhw) != 0) return std::nullopt;
            firstRhw = rhw;
            x[c] = read<float>(d, vertex, 0);
            y[c] = read<float>(d, vertex, 4);
            u[c] = static_cast<double>(read<float>(d, vertex, texOffset)) * width;
            v[c] = static_cast<double>(read<float>(d, vertex, texOffset + 4)) * height;
        }
        const double dx1 = x[1] - x[0], dy1 = y[1] - y[0], dx2 = x[2] - x[0], dy2 = y[2] - y[0];
        const double det = dx1 * dy2 - dx2 * dy1;
        if (det == 0.0) continue;
        const double du1 = u[1] - u[0], du2 = u[2] - u[0], dv1 = v[1] - v[0], dv2 = v[2] - v[0];
        // Cramer's rule on the two edges. For corners (0,0), (100,0), (0,100) with u of 0, 200, 0
        // texels, det is 10000, dudx is 200 * 100 / 10000 = 2 and dudy is 0.
        const double dudx = (du1 * dy2 - du2 * dy1) / det, dudy = (dx1 * du2 - dx2 * du1) / det;
        const double dvdx = (dv1 * dy2 - dv2 * dy1) / det, dvdy = (dx1 * dv2 - dx2 * dv1) / det;
        largest = std::max({largest, std::hypot(dudx, dvdx), std::hypot(dudy, dvdy)});
        if (!std::isfinite(largest)) return std::nullopt;
    }
    // Zero, not none, when no triangle had any area.
    return static_cast<float>(largest);
}

}  // namespace gfx::gl
