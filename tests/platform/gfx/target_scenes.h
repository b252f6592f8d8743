#pragma once
// Small scenes for the world's drawing features (mirror reflections through a render
// target, cube environment faces, bump-shifted lookups, projected textures, texture
// addressing and mip levels, the clip plane, additive blending, dynamic buffers).
// Each scene sets what it needs on any device, draws, and puts every state it set
// back to the device's defaults, as the drawing passes do. The GL tests read the
// pixels; the recording tests read the calls and the state left behind.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/gfx/device.h"

namespace gfx::scenes {

#define QX_SCENE_OK(expr) EXPECT_EQ((expr), S_OK) << #expr

struct ColourVertex {
    float x, y, z;
    std::uint32_t colour;
};
inline constexpr std::uint32_t kColourFvf = fvf::Xyz | fvf::Diffuse;

struct PositionVertex {
    float x, y, z;
};
inline constexpr std::uint32_t kPositionFvf = fvf::Xyz;

struct ScreenVertex {
    float x, y, z, rhw;
    std::uint32_t colour;
    float u, v;
};
inline constexpr std::uint32_t kScreenFvf = fvf::XyzRhw | fvf::Diffuse | fvf::Tex1;

inline constexpr std::uint32_t kFrameEdge = 32;

// Pixels [x0, x1) x [y0, y1) with texture coordinates u0..u1, v0..v1 across them,
// placed half a pixel up and left so that texels land on pixels.
inline void drawScreenQuad(Device& d, float x0, float y0, float x1, float y1, std::uint32_t colour, float u0 = 0.0f,
                           float v0 = 0.0f, float u1 = 1.0f, float v1 = 1.0f) {
    const ScreenVertex quad[4] = {{x0 - 0.5f, y0 - 0.5f, 0.5f, 1.0f, colour, u0, v0},
                                  {x1 - 0.5f, y0 - 0.5f, 0.5f, 1.0f, colour, u1, v0},
                                  {x0 - 0.5f, y1 - 0.5f, 0.5f, 1.0f, colour, u0, v1},
                                  {x1 - 0.5f, y1 - 0.5f, 0.5f, 1.0f, colour, u1, v1}};
    QX_SCENE_OK(d.setVertexShader(kScreenFvf));
    QX_SCENE_OK(d.drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(ScreenVertex)));
}

// A quad in the plane through c spanned by s and t (half extents), facing along s x t.
inline void drawQuad(Device& d, d3dx::Vector3 c, d3dx::Vector3 s, d3dx::Vector3 t, std::uint32_t colour) {
    const d3dx::Vector3 a = c - s - t, b = c + s - t, e = c - s + t, f = c + s + t;
    const ColourVertex v[6] = {{a.x, a.y, a.z, colour}, {b.x, b.y, b.z, colour}, {e.x, e.y, e.z, colour},
                               {b.x, b.y, b.z, colour}, {f.x, f.y, f.z, colour}, {e.x, e.y, e.z, colour}};
    QX_SCENE_OK(d.setVertexShader(kColourFvf));
    QX_SCENE_OK(d.drawPrimitiveUP(PrimitiveType::TriangleList, 2, v, sizeof(ColourVertex)));
}

// A box whose faces are clockwise seen from outside, so that the default culling
// keeps only the faces turned to the eye. Face colours by outward normal:
// -x, +x, -y, +y, -z, +z.
inline void drawBox(Device& d, d3dx::Vector3 lo, d3dx::Vector3 hi, const std::array<std::uint32_t, 6>& colours) {
    const d3dx::Vector3 c = (lo + hi) * 0.5f;
    const d3dx::Vector3 h = (hi - lo) * 0.5f;
    const d3dx::Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int face = 0; face < 6; ++face) {
        const int axis = face / 2;
        const float sign = (face % 2) == 0 ? -1.0f : 1.0f;
        const d3dx::Vector3 n = axes[axis] * sign;
        const d3dx::Vector3 s = axes[(axis + 1) % 3];
        const d3dx::Vector3 t = d3dx::vec3Cross(n, s);
        const float extent[3] = {h.x, h.y, h.z};
        drawQuad(d, c + n * extent[axis], s * extent[(axis + 1) % 3], t * extent[(axis + 2) % 3],
                 colours[static_cast<std::size_t>(face)]);
    }
}

inline std::unique_ptr<Texture> makeTexture(Device& d, std::uint32_t w, std::uint32_t h, std::uint32_t levels,
                                            Format f, const std::vector<std::uint32_t>& levelColours = {}) {
    std::unique_ptr<Texture> t;
    EXPECT_EQ(d.createTexture(w, h, levels, 0, f, Pool::Managed, t), S_OK);
    if (t == nullptr) return nullptr;
    for (std::uint32_t l = 0; l < levelColours.size() && l < t->levelCount(); ++l) {
        SurfaceDesc desc;
        QX_SCENE_OK(t->levelDesc(l, desc));
        LockedRect r;
        QX_SCENE_OK(t->lockRect(l, r));
        for (std::uint32_t y = 0; y < desc.height; ++y) {
            for (std::uint32_t x = 0; x < desc.width; ++x) {
                std::memcpy(static_cast<std::uint8_t*>(r.bits) + y * static_cast<std::uint32_t>(r.pitch) + 4 * x,
                            &levelColours[l], 4);
            }
        }
        QX_SCENE_OK(t->unlockRect(l));
    }
    return t;
}

// Level 0 of a 32-bit texture written texel by texel.
template <typename F>
void fillTexels(Texture& t, F texel) {
    SurfaceDesc desc;
    QX_SCENE_OK(t.levelDesc(0, desc));
    LockedRect r;
    QX_SCENE_OK(t.lockRect(0, r));
    const std::uint32_t bpp = pixel::bytesPerPixel(desc.format);
    for (std::uint32_t y = 0; y < desc.height; ++y) {
        for (std::uint32_t x = 0; x < desc.width; ++x) {
            const std::uint32_t v = texel(x, y);
            std::memcpy(static_cast<std::uint8_t*>(r.bits) + y * static_cast<std::uint32_t>(r.pitch) + bpp * x, &v, bpp);
        }
    }
    QX_SCENE_OK(t.unlockRect(0));
}

inline void resetStage(Device& d, std::uint32_t stage) {
    QX_SCENE_OK(d.setTexture(stage, nullptr));
    for (StageState s : {StageState::ColorOp, StageState::ColorArg1, StageState::ColorArg2, StageState::AlphaOp,
                         StageState::TexCoordIndex, StageState::TextureTransformFlags, StageState::AddressU,
                         StageState::AddressV, StageState::MinFilter, StageState::MagFilter, StageState::MipFilter,
                         StageState::MaxMipLevel, StageState::BumpEnvMat00, StageState::BumpEnvMat01,
                         StageState::BumpEnvMat10, StageState::BumpEnvMat11}) {
        const std::uint32_t value = s == StageState::TexCoordIndex ? stage : defaultStageState(static_cast<int>(stage), s);
        QX_SCENE_OK(d.setTextureStageState(stage, s, value));
    }
    QX_SCENE_OK(d.setTransform(textureTransform(static_cast<int>(stage)), d3dx::matrixIdentity()));
}

inline void pointSampling(Device& d, std::uint32_t stage) {
    QX_SCENE_OK(d.setTextureStageState(stage, StageState::MinFilter, filter::Point));
    QX_SCENE_OK(d.setTextureStageState(stage, StageState::MagFilter, filter::Point));
}

// ---- mirror reflection ------------------------------------------------------------------
// A box above the water plane y = 0 and one below it; the reflection pass draws the
// world mirrored into its own target with the water plane's negation as clip plane,
// copies it into a texture, and the water quad lays that texture over the frame at
// each pixel's own screen position.

inline const d3dx::Vector3 kMirrorEye{0.0f, 4.0f, -8.0f};
inline constexpr std::array<std::uint32_t, 6> kAboveBox = {0xFF400000u, 0xFF400000u, 0xFFFF0000u,
                                                           0xFFFFFF00u, 0xFFFF0000u, 0xFFFFFF00u};
inline constexpr std::uint32_t kBelowColour = 0xFF00FF00u;
inline constexpr std::uint32_t kReflectionClear = 0xFF0000FFu;

inline d3dx::Matrix mirrorView() { return d3dx::matrixLookAtLH(kMirrorEye, {0, 0, 0}, {0, 1, 0}); }
inline d3dx::Matrix mirrorProjection() { return d3dx::matrixPerspectiveFovLH(1.5707964f, 1.0f, 1.0f, 1000.0f); }

inline void drawMirrorWorld(Device& d, const d3dx::Matrix& world) {
    QX_SCENE_OK(d.setTransform(TransformState::World, world));
    drawBox(d, {-1, 1, -1}, {1, 2, 1}, kAboveBox);
    const std::array<std::uint32_t, 6> below = {kBelowColour, kBelowColour, kBelowColour,
                                                kBelowColour, kBelowColour, kBelowColour};
    drawBox(d, {2, -2, -1}, {4, -1, 1}, below);
}

struct MirrorScene {
    std::unique_ptr<Texture> reflection;
    std::unique_ptr<Surface> target;
    std::unique_ptr<Surface> depth;

    void run(Device& d, Surface& back, Surface& backDepth) {
        QX_SCENE_OK(d.createTexture(kFrameEdge, kFrameEdge, 1, 0, Format::X8R8G8B8, Pool::Default, reflection));
        QX_SCENE_OK(d.createRenderTarget(kFrameEdge, kFrameEdge, Format::X8R8G8B8, false, target));
        QX_SCENE_OK(d.createDepthStencilSurface(kFrameEdge, kFrameEdge, Format::D24S8, depth));
        if (reflection == nullptr || target == nullptr || depth == nullptr) return;
        const d3dx::Plane water{0, 1, 0, 0};
        QX_SCENE_OK(d.setRenderState(RenderState::Lighting, 0));
        QX_SCENE_OK(d.setTransform(TransformState::View, mirrorView()));
        QX_SCENE_OK(d.setTransform(TransformState::Projection, mirrorProjection()));

        Viewport saved;
        QX_SCENE_OK(d.getViewport(saved));
        QX_SCENE_OK(d.setRenderTarget(target.get(), depth.get()));
        QX_SCENE_OK(d.setViewport({0, 0, kFrameEdge, kFrameEdge, 0.0f, 1.0f}));
        QX_SCENE_OK(d.setClipPlane(0, {-water.a, -water.b, -water.c, -water.d}));
        QX_SCENE_OK(d.setRenderState(RenderState::ClipPlaneEnable, 1));
        QX_SCENE_OK(d.setRenderState(RenderState::CullMode, cull::Cw));
        QX_SCENE_OK(d.clear(0, nullptr, clearflag::Target | clearflag::ZBuffer, kReflectionClear, 1.0f, 0));
        QX_SCENE_OK(d.beginScene());
        drawMirrorWorld(d, d3dx::matrixReflect(water));
        QX_SCENE_OK(d.endScene());
        QX_SCENE_OK(d.setRenderState(RenderState::CullMode, cull::Ccw));
        QX_SCENE_OK(d.setRenderState(RenderState::ClipPlaneEnable, 0));
        QX_SCENE_OK(d.setRenderTarget(&back, &backDepth));
        QX_SCENE_OK(d.setViewport(saved));
        std::unique_ptr<Surface> level;
        QX_SCENE_OK(reflection->surfaceLevel(0, level));
        if (level != nullptr) {
            QX_SCENE_OK(d.copyRects(*target, nullptr, *level, 0, 0));
        }

        QX_SCENE_OK(d.clear(0, nullptr, clearflag::Target | clearflag::ZBuffer, 0xFF000000u, 1.0f, 0));
        QX_SCENE_OK(d.beginScene());
        drawMirrorWorld(d, d3dx::matrixIdentity());
        // Camera-space position to the screen position of the reflection texture.
        const d3dx::Matrix p = mirrorProjection();
        d3dx::Matrix toScreen{};
        toScreen.m[0][0] = 0.5f * p.m[0][0];
        toScreen.m[1][1] = -0.5f * p.m[1][1];
        toScreen.m[2][0] = 0.5f * p.m[2][2];
        toScreen.m[2][1] = 0.5f * p.m[2][2];
        toScreen.m[2][2] = p.m[2][2];
        QX_SCENE_OK(d.setTexture(0, reflection.get()));
        QX_SCENE_OK(d.setTextureStageState(0, StageState::ColorOp, top::SelectArg1));
        QX_SCENE_OK(d.setTextureStageState(0, StageState::AddressU, address::Clamp));
        QX_SCENE_OK(d.setTextureStageState(0, StageState::AddressV, address::Clamp));
        pointSampling(d, 0);
        QX_SCENE_OK(d.setTextureStageState(0, StageState::TexCoordIndex, tci::CameraSpacePosition));
        QX_SCENE_OK(d.setTextureStageState(0, StageState::TextureTransformFlags, ttff::Count3 | ttff::Projected));
        QX_SCENE_OK(d.setTransform(TransformState::Texture0, toScreen));
        QX_SCENE_OK(d.setTransform(TransformState::World, d3dx::matrixIdentity()));
        drawQuad(d, {0, 0, 0}, {0, 0, 40}, {40, 0, 0}, 0xFFFFFFFFu);
        QX_SCENE_OK(d.endScene());
        resetStage(d, 0);
        QX_SCENE_OK(d.setRenderState(RenderState::Lighting, 1));
        QX_SCENE_OK(d.setTransform(TransformState::View, d3dx::matrixIdentity()));
        QX_SCENE_OK(d.setTransform(TransformState::Projection, d3dx::matrixIdentity()));
    }
};

// Pixel of a world point in the mirror scene's camera (x right, y down).
inline std::array<int, 2> mirrorPixel(d3dx::Vector3 world) {
    const d3dx::Vector3 ndc = d3dx::vec3TransformCoord(world, mirrorView() * mirrorProjection());
    return {static_cast<int>(std::floor((ndc.x + 1.0f) * 0.5f * kFrameEdge)),
            static_cast<int>(std::floor((1.0f - ndc.y) * 0.5f * kFrameEdge))};
}

// ---- cube environment -------------------------------------------------------------------
// Face order +X, -X, +Y, -Y, +Z, -Z. The face's u and v directions of the cube-map
// convention: a direction d lands on face f at u = d.u / |d.major|, v = d.v / |d.major|
// (scaled from -1..1 to 0..1), v growing down the stored rows.
struct CubeFaceAxes {
    d3dx::Vector3 major, u, v;
};
inline constexpr std::array<CubeFaceAxes, 6> kCubeFaces = {{
    {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}},
    {{-1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}},
    {{0, 0, -1}, {-1, 0, 0}, {0, -1, 0}},
}};
inline constexpr std::array<std::uint32_t, 6> kFaceColours = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
                                                              0xFFFFFF00u, 0xFFFF00FFu, 0xFF00FFFFu};
inline constexpr std::uint32_t kCubeEdge = 16;

// The up vector the environment renders use for each face.
inline d3dx::Vector3 cubeFaceUp(int face) {
    if (face == 2) return {0, 0, -1};
    if (face == 3) return {0, 0, 1};
    return {0, 1, 0};
}

inline d3dx::Matrix cubeFaceView(int face) {
    const d3dx::Vector3 dir = kCubeFaces[static_cast<std::size_t>(face)].major;
    return d3dx::matrixLookAtLH({0, 0, 0}, dir, cubeFaceUp(face));
}

struct CubeScene {
    std::unique_ptr<CubeTexture> cube;
    std::unique_ptr<Surface> depth;

    // Renders every face from the origin: each axis carries a marker in the upper
    // right of its own face, by the convention's u and v.
    void renderFaces(Device& d, Surface& back, Surface& backDepth) {
        QX_SCENE_OK(d.createCubeTexture(kCubeEdge, 1, usage::RenderTarget, Format::X8R8G8B8, Pool::Default, cube));
        QX_SCENE_OK(d.createDepthStencilSurface(kCubeEdge, kCubeEdge, Format::D16, depth));
        if (cube == nullptr || depth == nullptr) return;
        Viewport saved;
        QX_SCENE_OK(d.getViewport(saved));
        QX_SCENE_OK(d.setRenderState(RenderState::Lighting, 0));
        QX_SCENE_OK(d.setRenderState(RenderState::CullMode, cull::None));
        QX_SCENE_OK(d.setTransform(TransformState::Projection,
                                   d3dx::matrixPerspectiveFovLH(1.5707964f, 1.0f, 0.25f, 100.0f)));
        for (int face = 0; face < 6; ++face) {
            std::unique_ptr<Surface> surface;
            QX_SCENE_OK(cube->cubeMapSurface(static_cast<CubeFace>(face), 0, surface));
            if (surface == nullptr) continue;
            QX_SCENE_OK(d.setRenderTarget(surface.get(), depth.get()));
            QX_SCENE_OK(d.setViewport({0, 0, kCubeEdge, kCubeEdge, 0.0f, 1.0f}));
            QX_SCENE_OK(d.setTransform(TransformState::View, cubeFaceView(face)));
            QX_SCENE_OK(d.clear(0, nullptr, clearflag::Target | clearflag::ZBuffer, 0xFF000000u, 1.0f, 0));
            QX_SCENE_OK(d.beginScene());
            for (std::size_t m = 0; m < 6; ++m) {
                const CubeFaceAxes& a = kCubeFaces[m];
                drawQuad(d, a.major * 5.0f + a.u * 2.0f - a.v * 2.0f, a.u, a.v, kFaceColours[m]);
            }
            QX_SCENE_OK(d.endScene());
        }
        QX_SCENE_OK(d.setRenderTarget(&back, &backDepth));
        QX_SCENE_OK(d.setViewport(saved));
        QX_SCENE_OK(d.setRenderState(RenderState::CullMode, cull::Ccw));
        QX_SCENE_OK(d.setRenderState(RenderState::Lighting, 1));
        QX_SCENE_OK(d.setTransform(TransformState::View, d3dx::matrixIdentity()));
        QX_SCENE_OK(d.setTransform(TransformState::Projection, d3dx::matrixIdentity()));
    }

    // Looks through the cube from the origin along one face's axis: the camera-space
    // position turned back into the world by the inverse view is the lookup direction.
    void lookThrough(Device& d, int face) {
        const d3dx::Matrix view = cubeFaceView(face);
        QX_SCENE_OK(d.setRenderState(RenderState::Lighting, 0));
        QX_SCENE_OK(d.setTransform(TransformState::View, view));
        QX_SCENE_OK(d.setTransform(TransformState::Projection,
                                   d3dx::matrixPerspectiveFovLH(1.5707964f, 1.0f, 0.25f, 100.0f)));
        QX_SCENE_OK(d.setTexture(0, cube.get()));
        QX_SCENE_OK(d.setTextureStageState(0, StageState::ColorOp, top::SelectArg1));
        pointSampling(d, 0);
        QX_SCENE_OK(d.setTextureStageState(0, StageState::TexCoordIndex, tci::CameraSpacePosition));
        QX_SCENE_OK(d.setTextureStageState(0, StageState::TextureTransformFlags, ttff::Count3));
        const auto inverse = d3dx::matrixInverse(view);
        QX_SCENE_OK(d.setTransform(TransformState::Texture0, inverse ? *inverse : d3dx::matrixIdentity()));
        const CubeFaceAxes& a = kCubeFaces[static_cast<std::size_t>(face)];
        QX_SCENE_OK(d.clear(0, nullptr, clearflag::Target | clearflag::ZBuffer, 0xFF808080u, 1.0f, 0));
        QX_SCENE_OK(d.beginScene());
        QX_SCENE_OK(d.setRenderState(RenderState::CullMode, cull::None));
        drawQuad(d, a.major * 2.0f, a.u * 3.0f, a.v * 3.0f, 0xFFFFFFFFu);
        QX_SCENE_OK(d.endScene());
        resetStage(d, 0);
        QX_SCENE_OK(d.setRenderState(RenderState::CullMode, cull::Ccw));
        QX_SCENE_OK(d.setRenderState(RenderState::Lighting, 1));
        QX_SCENE_OK(d.setTransform(TransformState::View, d3dx::matrixIdentity()));
        QX_SCENE_OK(d.setTransform(TransformState::Projection, d3dx::matrixIdentity()));
    }
};

// ---- bump environment mapping -----------------------------------------------------------
// A V8U8 texture holding one offset everywhere bends the next stage's lookup into a
// 16 x 16 texture whose texels name their own column (red) and row (green).

inline constexpr std::uint32_t kEnvEdge = 16;

inline std::uint32_t envTexel(std::uint32_t x, std::uint32_t y) {
    return 0xFF0000FFu | ((x * 16u) << 16) | ((y * 16u) << 8);
}

struct BumpScene {
    std::int8_t du = 0;
    std::int8_t dv = 0;
    std::array<float, 4> matrix{};  // m00, m01, m10, m11
    std::unique_ptr<Texture> bump;
    std::unique_ptr<Texture> env;

    void run(Device& d) {
        bump = makeTexture(d, 4, 4, 1, Format::V8U8);
        env = makeTexture(d, kEnvEdge, kEnvEdge, 1, Format::A8R8G8B8);
        if (bump == nullptr || env == nullptr) return;
        const auto offset = static_cast<std::uint32_t>(static_cast<std::uint8_t>(du)) |
                            (static_cast<std::uint32_t>(static_cast<std::uint8_t>(dv)) << 8);
        fillTexels(*bump, [&](std::uint32_t, std::uint32_t) { return offset; });
        fillTexels(*env, envTexel);
        QX_SCENE_OK(d.setRenderState(RenderState::Lighting, 0));
        QX_SCENE_OK(d.setTexture(0, bump.get()));
        QX_SCENE_OK(d.setTextureStageState(0, StageState::ColorOp, top::BumpEnvMap));
        QX_SCENE_OK(d.setTextureStageState(0, StageState::ColorArg1, ta::Texture));
        QX_SCENE_OK(d.setTextureStageState(0, StageState::ColorArg2, ta::Current));
        const StageState cells[4] = {StageState::BumpEnvMat00, StageState::BumpEnvMat01, StageState::BumpEnvMat10,
                                     StageState::BumpEnvMat11};
        for (std::size_t i = 0; i < 4; ++i) QX_SCENE_OK(d.setTextureStageState(0, cells[i], floatBits(matrix[i])));
        pointSampling(d, 0);
        QX_SCENE_OK(d.setTexture(1, env.get()));
        QX_SCENE_OK(d.setTextureStageState(1, StageState::ColorOp, top::Modulate));
        QX_SCENE_OK(d.setTextureStageState(1, StageState::ColorArg1, ta::Texture));
        QX_SCENE_OK(d.setTextureStageState(1, StageState::ColorArg2, ta::Current));
        QX_SCENE_OK(d.setTextureStageState(1, StageState::TexCoordIndex, 0));
        pointSampling(d, 1);
        QX_SCENE_OK(d.clear(0, nullptr, clearflag::Target | clearflag::ZBuffer, 0xFF000000u, 1.0f, 0));
        QX_SCENE_OK(d.beginScene());
        // The stage after the bump stage takes the diffuse colour as its current colour.
        drawScreenQuad(d, 0, 0, kEnvEdge, kEnvEdge, 0xFFFFFF80u);
        QX_SCENE_OK(d.endScene());
        resetStage(d, 0);
        resetStage(d, 1);
        QX_SCENE_OK(d.setRenderState(RenderState::Lighting, 1));
    }
};

// ---- projected texture --------------------------------------------------------------------
// A 4 x 4 texture (texels naming column and row) looked up through camera-space
// positions of a wall that fills the view, by a transform that maps the view's
// x / z and y / z onto 0..1: with the divide the texture spans the frame once;
// without it, the same transform repeats it every eight pixels.

inline std::uint32_t gridTexel(std::uint32_t x, std::uint32_t y) { return 0xFF000000u | ((x * 64u) << 16) | ((y * 64u) << 8); }

struct ProjectionScene {
    bool projected = true;
    std::unique_ptr<Texture> texture;

    void run(Device& d) {
        texture = makeTexture(d, 4, 4, 1, Format::X8R8G8B8);
        if (texture == nullptr) return;
        fillTexels(*texture, gridTexel);
        d3dx::Matrix t{};
        t.m[0][0] = 0.5f;
        t.m[1][1] = -0.5f;
        t.m[2][0] = 0.5f;
        t.m[2][1] = 0.5f;
        t.m[2][2] = 1.0f;
        QX_SCENE_OK(d.setRenderState(RenderState::Lighting, 0));
        QX_SCENE_OK(d.setTransform(TransformState::Projection,
                                   d3dx::matrixPerspectiveFovLH(1.5707964f, 1.0f, 1.0f, 100.0f)));
        QX_SCENE_OK(d.setTexture(0, texture.get()));
        QX_SCENE_OK(d.setTextureStageState(0, StageState::ColorOp, top::SelectArg1));
        pointSampling(d, 0);
        QX_SCENE_OK(d.setTextureStageState(0, StageState::TexCoordIndex, tci::CameraSpacePosition));
        QX_SCENE_OK(d.setTextureStageState(0, StageState::TextureTransformFlags,
                                           projected ? (ttff::Count3 | ttff::Projected) : ttff::Count2));
        QX_SCENE_OK(d.setTransform(TransformState::Texture0, t));
        QX_SCENE_OK(d.clear(0, nullptr, clearflag::Target | clearflag::ZBuffer, 0xFFFFFFFFu, 1.0f, 0));
        QX_SCENE_OK(d.beginScene());
        drawQuad(d, {0, 0, 4}, {0, 5, 0}, {5, 0, 0}, 0xFFFFFFFFu);
        QX_SCENE_OK(d.endScene());
        resetStage(d, 0);
        QX_SCENE_OK(d.setRenderState(RenderState::Lighting, 1));
        QX_SCENE_OK(d.setTransform(TransformState::Projection, d3dx::matrixIdentity()));
    }
};

// ---- addressing and mip levels -------------------------------------------------------------

// A row of four grey steps (0, 80, 160, 240) stretched four times across the
// frame's top eight rows, two pixels a texel.
struct AddressScene {
    std::uint32_t mode = address::Wrap;
    std::unique_ptr<Texture> texture;

    void run(Device& d) {
        texture = makeTexture(d, 4, 1, 1, Format::X8R8G8B8);
        if (texture == nullptr) return;
        fillTexels(*texture, [](std::uint32_t x, std::uint32_t) { return 0xFF000000u | (x * 80u) << 16; });
        QX_SCENE_OK(d.setRenderState(RenderState::Lighting, 0));
        QX_SCENE_OK(d.setTexture(0, texture.get()));
        QX_SCENE_OK(d.setTextureStageState(0, StageState::ColorOp, top::SelectArg1));
        QX_SCENE_OK(d.setTextureStageState(0, StageState::AddressU, mode));
        pointSampling(d, 0);
        QX_SCENE_OK(d.clear(0, nullptr, clearflag::Target | clearflag::ZBuffer, 0xFF000000u, 1.0f, 0));
        QX_SCENE_OK(d.beginScene());
        drawScreenQuad(d, 0, 0, kFrameEdge, 8, 0xFFFFFFFFu, 0.0f, 0.0f, 4.0f, 1.0f);
        QX_SCENE_OK(d.endScene());
        resetStage(d, 0);
        QX_SCENE_OK(d.setRenderState(RenderState::Lighting, 1));
    }
};

// A 16 x 16 texture whose five levels each hold one colour, drawn as a square of
// the given size in the top left.
inline constexpr std::array<std::uint32_t, 5> kLevelColours = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u,
                                                               0xFF00FFFFu};
struct MipScene {
    float size = 16.0f;
    std::uint32_t mipFilter = filter::Point;
    std::uint32_t maxMipLevel = 0;
    std::unique_ptr<Texture> texture;

    void run(Device& d) {
        texture = makeTexture(d, 16, 16, 0, Format::X8R8G8B8,
                              std::vector<std::uint32_t>(kLevelColours.begin(), kLevelColours.end()));
        if (texture == nullptr) return;
        QX_SCENE_OK(d.setRenderState(RenderState::Lighting, 0));
        QX_SCENE_OK(d.setTexture(0, texture.get()));
        QX_SCENE_OK(d.setTextureStageState(0, StageState::ColorOp, top::SelectArg1));
        pointSampling(d, 0);
        QX_SCENE_OK(d.setTextureStageState(0, StageState::MipFilter, mipFilter));
        QX_SCENE_OK(d.setTextureStageState(0, StageState::MaxMipLevel, maxMipLevel));
        QX_SCENE_OK(d.clear(0, nullptr, clearflag::Target | clearflag::ZBuffer, 0xFF000000u, 1.0f, 0));
        QX_SCENE_OK(d.beginScene());
        drawScreenQuad(d, 0, 0, size, size, 0xFFFFFFFFu);
        QX_SCENE_OK(d.endScene());
        resetStage(d, 0);
        QX_SCENE_OK(d.setRenderState(RenderState::Lighting, 1));
    }
};

// ---- clip plane ------------------------------------------------------------------------------
// A quad over world x -2..2 (drawn from a shifted local frame, seen through a shifted
// view) against the world-space plane x = 0: an orthographic view four pixels a unit
// wide, view x = world x + 1, so world x 0 is pixel column 20.
struct ClipScene {
    void run(Device& d) {
        QX_SCENE_OK(d.setRenderState(RenderState::Lighting, 0));
        QX_SCENE_OK(d.setTransform(TransformState::World, d3dx::matrixTranslation(1, 0, 0)));
        QX_SCENE_OK(d.setTransform(TransformState::View, d3dx::matrixTranslation(1, 0, 0)));
        QX_SCENE_OK(d.setTransform(TransformState::Projection, d3dx::matrixOrthoLH(8, 8, 0, 10)));
        QX_SCENE_OK(d.setClipPlane(0, {1, 0, 0, 0}));
        QX_SCENE_OK(d.setRenderState(RenderState::ClipPlaneEnable, 1));
        QX_SCENE_OK(d.clear(0, nullptr, clearflag::Target | clearflag::ZBuffer, 0xFF000000u, 1.0f, 0));
        QX_SCENE_OK(d.beginScene());
        QX_SCENE_OK(d.setRenderState(RenderState::CullMode, cull::None));
        drawQuad(d, {-1, 0, 5}, {2, 0, 0}, {0, 2, 0}, 0xFFFFFFFFu);
        QX_SCENE_OK(d.endScene());
        QX_SCENE_OK(d.setRenderState(RenderState::ClipPlaneEnable, 0));
        QX_SCENE_OK(d.setRenderState(RenderState::CullMode, cull::Ccw));
        QX_SCENE_OK(d.setRenderState(RenderState::Lighting, 1));
        for (TransformState t : {TransformState::World, TransformState::View, TransformState::Projection}) {
            QX_SCENE_OK(d.setTransform(t, d3dx::matrixIdentity()));
        }
    }
};

// ---- additive blending -----------------------------------------------------------------------
struct BlendScene {
    std::uint32_t dest = 0;
    std::uint32_t source = 0;

    void run(Device& d) {
        QX_SCENE_OK(d.setRenderState(RenderState::Lighting, 0));
        QX_SCENE_OK(d.clear(0, nullptr, clearflag::Target | clearflag::ZBuffer, dest, 1.0f, 0));
        QX_SCENE_OK(d.setRenderState(RenderState::AlphaBlendEnable, 1));
        QX_SCENE_OK(d.setRenderState(RenderState::SrcBlend, blend::One));
        QX_SCENE_OK(d.setRenderState(RenderState::DestBlend, blend::InvSrcColor));
        QX_SCENE_OK(d.beginScene());
        drawScreenQuad(d, 0, 0, 16, 16, source);
        QX_SCENE_OK(d.endScene());
        QX_SCENE_OK(d.setRenderState(RenderState::AlphaBlendEnable, 0));
        QX_SCENE_OK(d.setRenderState(RenderState::SrcBlend, blend::One));
        QX_SCENE_OK(d.setRenderState(RenderState::DestBlend, blend::Zero));
        QX_SCENE_OK(d.setRenderState(RenderState::Lighting, 1));
    }
};

// ---- dynamic vertex buffer ---------------------------------------------------------------------
// Quads appended with NOOVERWRITE behind ones already drawn, then a DISCARD that
// starts the buffer over: every draw shows what was written for it.
struct DynamicBufferScene {
    std::unique_ptr<VertexBuffer> buffer;

    static void writeQuad(ScreenVertex* v, float x0, float y0, float x1, float y1, std::uint32_t colour) {
        const ScreenVertex q[4] = {{x0 - 0.5f, y0 - 0.5f, 0.5f, 1.0f, colour, 0, 0},
                                   {x1 - 0.5f, y0 - 0.5f, 0.5f, 1.0f, colour, 0, 0},
                                   {x0 - 0.5f, y1 - 0.5f, 0.5f, 1.0f, colour, 0, 0},
                                   {x1 - 0.5f, y1 - 0.5f, 0.5f, 1.0f, colour, 0, 0}};
        std::memcpy(v, q, sizeof q);
    }

    void append(std::uint32_t flags, std::uint32_t quadIndex, float x0, std::uint32_t colour) {
        void* p = nullptr;
        const std::uint32_t bytes = 4 * sizeof(ScreenVertex);
        QX_SCENE_OK(buffer->lock(quadIndex * bytes, bytes, &p, flags));
        if (p == nullptr) return;
        writeQuad(static_cast<ScreenVertex*>(p), x0, 0, x0 + 8, 8, colour);
        QX_SCENE_OK(buffer->unlock());
    }

    void run(Device& d) {
        QX_SCENE_OK(d.createVertexBuffer(8 * sizeof(ScreenVertex), usage::Dynamic | usage::WriteOnly, kScreenFvf,
                                         Pool::Default, buffer));
        if (buffer == nullptr) return;
        QX_SCENE_OK(d.setRenderState(RenderState::Lighting, 0));
        QX_SCENE_OK(d.clear(0, nullptr, clearflag::Target | clearflag::ZBuffer, 0xFF000000u, 1.0f, 0));
        QX_SCENE_OK(d.beginScene());
        QX_SCENE_OK(d.setVertexShader(kScreenFvf));
        QX_SCENE_OK(d.setStreamSource(0, buffer.get(), sizeof(ScreenVertex)));
        append(lock::Discard, 0, 0, 0xFFFF0000u);
        QX_SCENE_OK(d.drawPrimitive(PrimitiveType::TriangleStrip, 0, 2));
        append(lock::NoOverwrite, 1, 8, 0xFF00FF00u);
        QX_SCENE_OK(d.drawPrimitive(PrimitiveType::TriangleStrip, 4, 2));
        append(lock::Discard, 0, 16, 0xFF0000FFu);
        QX_SCENE_OK(d.drawPrimitive(PrimitiveType::TriangleStrip, 0, 2));
        QX_SCENE_OK(d.endScene());
        QX_SCENE_OK(d.setStreamSource(0, nullptr, 0));
        QX_SCENE_OK(d.setRenderState(RenderState::Lighting, 1));
    }
};

}  // namespace gfx::scenes
