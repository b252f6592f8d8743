/*
 * Draws an aircraft plan with its skin into a small picture, wholly on the CPU. The visible parts
 * are merged into one triangle list in craft coordinates, seen by an eye placed around the centre
 * of the bounds, and scaled by a focal length measured from the projected vertices. drawTriangle
 * then fills a Target that is supersampled along both sides, testing inverse depth and calling
 * sampleSkin and shade for each sample that wins. Last, the samples are averaged down over
 * thumbnailBackdrop. Positions are projected, while normals, lights and eye directions stay in
 * craft coordinates, so shading needs no view matrix.
 */
#include "tools/aircraftgen/thumbnail_renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace aircraftgen {
namespace {

using d3dx::Vector2;
using d3dx::Vector3;

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;

struct Colour {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

// The alpha byte is dropped; channels come back as 0 to 1.
Colour unpack(std::uint32_t argb) {
    return {static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(argb & 0xFF) / 255.0f};
}

// Out-of-range channels are clamped here, so shading and the glow may run past 1 on the way.
// Rounding makes unpack followed by pack give the same colour bytes back, and the alpha is set to
// opaque.
std::uint32_t pack(Colour c) {
    auto channel = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return 0xFF000000u | (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
}

// Bilinear filter between the four nearest texels. The half-texel shift puts texel centres on
// whole numbers: on a skin 256 wide, u = 0.5 gives fx = 127.5, an even mix of columns 127 and 128.
Colour sampleSkin(const d3dx::ArgbImage& skin, Vector2 uv) {
    const float fx = uv.x * static_cast<float>(skin.width) - 0.5f;
    const float fy = uv.y * static_cast<float>(skin.height) - 0.5f;
    // floor, not a plain cast: at u = 0, fx is -0.5 and must give x0 = -1 with tx = 0.5. A cast
    // would round towards zero and leave a negative weight.
    const int x0 = static_cast<int>(std::floor(fx));
    const int y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - static_cast<float>(x0);
    const float ty = fy - static_cast<float>(y0);
    // Coordinates beyond the border repeat the edge texel; the skin does not wrap round.
    auto at = [&](int x, int y) {
        x = std::clamp(x, 0, skin.width - 1);
        y = std::clamp(y, 0, skin.height - 1);
        return unpack(skin.at(x, y));
    };
    const Colour a = at(x0, y0);
    const Colour b = at(x0 + 1, y0);
    const Colour c = at(x0, y0 + 1);
    const Colour d = at(x0 + 1, y0 + 1);
    auto lerp = [](float p, float q, float t) { return p + (q - p) * t; };
    return {lerp(lerp(a.r, b.r, tx), lerp(c.r, d.r, tx), ty), lerp(lerp(a.g, b.g, tx), lerp(c.g, d.g, tx), ty),
            lerp(lerp(a.b, b.b, tx), lerp(c.b, d.b, tx), ty)};
}

// A vertex after the view transform: screen position, inverse depth, and its attributes
// divided by depth for perspective-correct interpolation.
struct ScreenVertex {
    float x = 0.0f;
    float y = 0.0f;
    float invZ = 0.0f;
    Vector3 normalOverZ;
    Vector3 viewOverZ;  // direction to the eye
    Vector2 uvOverZ;
};

// The three buffers are row-major, size by size, and share one index. `covered` tells a drawn
// sample from an untouched one, which the colour alone could not.
struct Target {
    int size = 0;
    std::vector<float> depth;  // inverse depth; larger is nearer
    std::vector<Colour> colour;
    std::vector<std::uint8_t> covered;
};

// Unit directions from the surface towards each light, in craft coordinates.
struct Lighting {
    Vector3 key;
    Vector3 fill;
};

// `n` and `toEye` may have any length but zero, since both are normalised here; interpolation
// between vertices shortens them.
Colour shade(Colour albedo, Vector3 n, Vector3 toEye, const Lighting& light) {
    n = d3dx::vec3Normalize(n);
    toEye = d3dx::vec3Normalize(toEye);
    // A surface seen from behind (the inside of a thin part) is lit as its front.
    if (d3dx::vec3Dot(n, toEye) < 0.0f) n = -n;
    const float key = std::max(0.0f, d3dx::vec3Dot(n, light.key));
    const float fill = std::max(0.0f, d3dx::vec3Dot(n, light.fill));
    // Sky light depends on the normal's height alone: 1 facing straight up, 0.5 sideways, 0
    // straight down.
    const float sky = 0.5f + 0.5f * n.y;
    const float diffuse = 0.3f + 0.18f * sky + 0.75f * key + 0.2f * fill;
    // Blinn-Phong highlight from the key light only. It is added after the albedo is applied, so
    // it stays white on a dark skin.
    const Vector3 half = d3dx::vec3Normalize(light.key + toEye);
    const float spec = 0.28f * std::pow(std::max(0.0f, d3dx::vec3Dot(n, half)), 24.0f);
    // A faint rim where the surface turns away: the outline stays readable on the sky.
    const float rim = 1.0f - 0.35f * std::pow(1.0f - std::max(0.0f, d3dx::vec3Dot(n, toEye)), 3.0f);
    // The rim factor darkens: it is 1 where the surface faces the eye and falls to 0.65 edge-on.
    // The result can exceed 1 and is left unclamped until pack.
    return {(albedo.r * diffuse + spec) * rim, (albedo.g * diffuse + spec) * rim, (albedo.b * diffuse + spec) * rim};
}

// Fills one triangle by testing each sample centre in its bounding box with barycentric weights.
// Samples exactly on an edge count as inside, so neighbouring triangles leave no gap between them.
void drawTriangle(Target& t, const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c,
                  const d3dx::ArgbImage& skin, const Lighting& light) {
    // Twice the signed area. Triangles without area leave below together with back faces, so the
    // divisions by `area` never meet zero.
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    // Clockwise on the screen (y down) is a front face.
    if (area <= 0.0f) return;
    // The box is cut to the target, which keeps the buffer index in range; a triangle wholly
    // outside gives an empty loop.
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(t.size - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(t.size - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            const float py = static_cast<float>(y) + 0.5f;
            // Each weight is the area of the triangle formed by the sample and the other two
            // corners, over the whole: wa is 1 at a and 0 along the edge from b to c.
            const float wa = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
            const float wb = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
            const float wc = 1.0f - wa - wb;
            if (wa < 0.0f || wb < 0.0f || wc < 0.0f) continue;
            // Inverse depth, unlike depth, varies linearly across the screen, so plain weights are
            // exact for it and for attributes already divided by depth. Multiplying by z
            // afterwards restores the attributes; for example, midway between corners at depths 1
            // and 3, invZ is 0.667 and z is 1.5, not 2.
            const float invZ = wa * a.invZ + wb * b.invZ + wc * c.invZ;
            const std::size_t i = static_cast<std::size_t>(y * t.size + x);
            // The nearer sample wins, and at equal depth the one drawn first stays. Testing before
            // shading spares the skin lookup for hidden samples.
            if (invZ <= t.depth[i]) continue;
            const float z = 1.0f / invZ;
            const Vector2 uv = (a.uvOverZ * wa + b.uvOverZ * wb + c.uvOverZ * wc) * z;
            const Vector3 n = (a.normalOverZ * wa + b.normalOverZ * wb + c.normalOverZ * wc) * z;
            const Vector3 toEye = (a.viewOverZ * wa + b.viewOverZ * wb + c.viewOverZ * wc) * z;
            t.depth[i] = invZ;
            t.colour[i] = shade(sampleSkin(skin, uv), n, toEye, light);
            t.covered[i] = 1;
        }
    }
}

}  // namespace

// Taken at pixel centres and relative to the picture's size, so the same gradient appears at any
// size.
std::uint32_t thumbnailBackdrop(int x, int y, int sizePx) {
    const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(sizePx);
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(sizePx);
    const Colour top{0.36f, 0.53f, 0.74f};
    const Colour bottom{0.83f, 0.88f, 0.93f};
    // The exponent brings the lower colour in sooner: halfway down, t is already about 0.57.
    const float t = std::pow(v, 0.8f);
    // A soft glow behind the middle of the picture.
    const float dx = u - 0.5f;
    const float dy = v - 0.55f;
    const float glow = 0.12f * std::exp(-(dx * dx + dy * dy) * 6.0f);
    return pack({top.r + (bottom.r - top.r) * t + glow, top.g + (bottom.g - top.g) * t + glow,
                 top.b + (bottom.b - top.b) * t + glow});
}

d3dx::ArgbImage renderThumbnail(const AircraftPlan& plan, const d3dx::ArgbImage& skin, const ThumbnailView& view) {
    const int size = view.sizePx;
    // At least one sample per side, as `ss` later divides the coverage. The defaults of 128 pixels
    // and 4 samples give a target 512 samples wide.
    const int ss = std::max(1, view.supersample);
    const int big = size * ss;

    // The assembled aircraft in craft coordinates.
    struct CraftVertex {
        Vector3 p;
        Vector3 n;
        Vector2 uv;
    };
    std::vector<CraftVertex> vertices;
    std::vector<std::uint32_t> indices;
    for (const PlanPart& part : plan.parts) {
        if (part.hidden) continue;
        // Part indices count from the part's own first vertex, so they are shifted by the vertices
        // already gathered. The merged list is 32-bit because the sum may pass what a part's
        // 16-bit indices can hold.
        const auto base = static_cast<std::uint32_t>(vertices.size());
        for (const d3dx::MeshVertex& v : part.mesh.vertices) {
            vertices.push_back({partToCraft(part, v.position), partDirectionToCraft(part, v.normal), v.texCoord});
        }
        for (const std::uint16_t i : part.mesh.indices) indices.push_back(base + i);
    }
    const Box3 bounds = assembledBounds(plan);
    const Vector3 centre = (bounds.minimum + bounds.maximum) * 0.5f;
    // Half the box's diagonal. The floor keeps the eye apart from the centre when the bounds have
    // no extent, as the view direction would otherwise be undefined.
    const float radius = std::max(0.1f, 0.5f * d3dx::vec3Length(bounds.size()));

    const float az = view.azimuthDeg * kDegToRad;
    const float el = view.elevationDeg * kDegToRad;
    // Azimuth 0 and elevation 0 look from +z, and y is up. The default -38 and 24 degrees give
    // about (-0.56, 0.41, 0.72).
    const Vector3 eyeDir{std::sin(az) * std::cos(el), std::sin(el), std::cos(az) * std::cos(el)};
    // At 3.2 radii the whole bounding box lies at least 2.2 radii in front of the eye, so the
    // depths divided by below are positive for vertices within the bounds.
    const Vector3 eye = centre + eyeDir * (3.2f * radius);
    const d3dx::Matrix toView = d3dx::matrixLookAtLH(eye, centre, {0.0f, 1.0f, 0.0f});

    // Fit: the projected extent of the aircraft fills the picture, centred.
    float minX = 1e9f;
    float maxX = -1e9f;
    float minY = 1e9f;
    float maxY = -1e9f;
    std::vector<Vector3> viewSpace;
    viewSpace.reserve(vertices.size());
    for (const CraftVertex& v : vertices) {
        const Vector3 q = d3dx::vec3TransformCoord(v.p, toView);
        viewSpace.push_back(q);
        minX = std::min(minX, q.x / q.z);
        maxX = std::max(maxX, q.x / q.z);
        minY = std::min(minY, q.y / q.z);
        maxY = std::max(maxY, q.y / q.z);
    }
    // One scale for both axes keeps the proportions; the larger extent decides it. With 512
    // samples, fill 0.86 and extents 0.6 by 0.3, focal is about 734 and the aircraft spans 440
    // samples.
    const float focal = view.fill * static_cast<float>(big) / std::max({maxX - minX, maxY - minY, 1e-4f});
    // Shifts the middle of the projected extent to the middle of the target. The sign differs for
    // cy because screen y runs down while view y runs up.
    const float cx = 0.5f * static_cast<float>(big) - focal * 0.5f * (minX + maxX);
    const float cy = 0.5f * static_cast<float>(big) + focal * 0.5f * (minY + maxY);

    // Light from high ahead on the side the eye looks from, and a weaker fill opposite.
    Lighting light;
    // The sideways part follows the eye, with a constant lean to negative x: the default view
    // gives about -0.64 before normalising.
    light.key = d3dx::vec3Normalize(Vector3{eyeDir.x * 0.6f - 0.3f, 0.8f, 0.5f});
    light.fill = d3dx::vec3Normalize(Vector3{-eyeDir.x, 0.2f, -0.6f});

    std::vector<ScreenVertex> screen(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const Vector3 q = viewSpace[i];
        const float invZ = 1.0f / std::max(q.z, 1e-4f);
        ScreenVertex& s = screen[i];
        s.x = cx + focal * q.x * invZ;
        s.y = cy - focal * q.y * invZ;
        s.invZ = invZ;
        s.normalOverZ = vertices[i].n * invZ;
        // Left unnormalised so that it interpolates exactly across the triangle; shade normalises
        // it per sample.
        s.viewOverZ = (eye - vertices[i].p) * invZ;
        s.uvOverZ = vertices[i].uv * invZ;
    }
    Target target;
    target.size = big;
    // Inverse depth 0 stands for infinitely far, so the first triangle to reach a sample passes
    // the depth test.
    target.depth.assign(static_cast<std::size_t>(big * big), 0.0f);
    target.colour.assign(static_cast<std::size_t>(big * big), {});
    target.covered.assign(static_cast<std::size_t>(big * big), 0);
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        drawTriangle(target, screen[indices[t]], screen[indices[t + 1]], screen[indices[t + 2]], skin, light);
    }

    // Each picture pixel: the mean of its samples over the backdrop by their coverage.
    d3dx::ArgbImage out(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Only covered samples enter the mean; the untouched ones hold black and would darken
            // the outline.
            Colour sum;
            int count = 0;
            for (int sy = 0; sy < ss; ++sy) {
                for (int sx = 0; sx < ss; ++sx) {
                    const std::size_t i = static_cast<std::size_t>((y * ss + sy) * big + (x * ss + sx));
                    if (!target.covered[i]) continue;
                    sum.r += target.colour[i].r;
                    sum.g += target.colour[i].g;
                    sum.b += target.colour[i].b;
                    ++count;
                }
            }
            const std::uint32_t backdrop = thumbnailBackdrop(x, y, size);
            if (count == 0) {
                // Copied without blending, which keeps the header's promise of the exact backdrop
                // colour.
                out.at(x, y) = backdrop;
                continue;
            }
            const Colour back = unpack(backdrop);
            // Coverage used as opacity: with 4 of 16 samples covered, k is 0.25 and the pixel is a
            // quarter aircraft, three quarters backdrop.
            const float k = static_cast<float>(count) / static_cast<float>(ss * ss);
            const float inv = 1.0f / static_cast<float>(count);
            out.at(x, y) = pack({back.r + (sum.r * inv - back.r) * k, back.g + (sum.g * inv - back.g) * k,
                                 back.b + (sum.b * inv - back.b) * k});
        }
    }
    return out;
}

}  // namespace aircraftgen
