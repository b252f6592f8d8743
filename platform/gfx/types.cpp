/*
 * Expands the state lists of types.h into lookup tables and works out vertex sizes and counts. A
 * list is expanded once per column, so its names and defaults share the enum's order and an enum
 * value is the index. The lookups check that index and fall back to "?" or 0, which also covers
 * Count.
 */
#include "platform/gfx/types.h"

#include <cstring>
#include <iterator>

namespace gfx {

namespace {

constexpr const char* kRenderStateNames[] = {
#define QX_GFX_NAME(name, value) #name,
    QX_GFX_RENDER_STATES(QX_GFX_NAME)
#undef QX_GFX_NAME
};

constexpr std::uint32_t kRenderStateDefaults[] = {
#define QX_GFX_VALUE(name, value) static_cast<std::uint32_t>(value),
    QX_GFX_RENDER_STATES(QX_GFX_VALUE)
#undef QX_GFX_VALUE
};

constexpr const char* kStageStateNames[] = {
#define QX_GFX_NAME(name, first, other) #name,
    QX_GFX_STAGE_STATES(QX_GFX_NAME)
#undef QX_GFX_NAME
};

constexpr std::uint32_t kStageZeroDefaults[] = {
#define QX_GFX_VALUE(name, first, other) static_cast<std::uint32_t>(first),
    QX_GFX_STAGE_STATES(QX_GFX_VALUE)
#undef QX_GFX_VALUE
};

constexpr std::uint32_t kStageOtherDefaults[] = {
#define QX_GFX_VALUE(name, first, other) static_cast<std::uint32_t>(other),
    QX_GFX_STAGE_STATES(QX_GFX_VALUE)
#undef QX_GFX_VALUE
};

// Written by hand, so the order has to follow TransformState: an enumerator inserted in the middle
// would shift the names after it.
constexpr const char* kTransformNames[] = {"World",    "View",     "Projection", "Texture0",
                                           "Texture1", "Texture2", "Texture3",   "Texture4",
                                           "Texture5", "Texture6", "Texture7"};

}  // namespace

const char* renderStateName(RenderState s) {
    const auto i = static_cast<std::size_t>(s);
    return i < std::size(kRenderStateNames) ? kRenderStateNames[i] : "?";
}

const char* stageStateName(StageState s) {
    const auto i = static_cast<std::size_t>(s);
    return i < std::size(kStageStateNames) ? kStageStateNames[i] : "?";
}

const char* transformName(TransformState t) {
    const auto i = static_cast<std::size_t>(t);
    return i < std::size(kTransformNames) ? kTransformNames[i] : "?";
}

std::uint32_t defaultRenderState(RenderState s) {
    const auto i = static_cast<std::size_t>(s);
    return i < std::size(kRenderStateDefaults) ? kRenderStateDefaults[i] : 0;
}

std::uint32_t defaultStageState(int stage, StageState s) {
    const auto i = static_cast<std::size_t>(s);
    if (i >= std::size(kStageZeroDefaults)) {
        return 0;
    }
    // The list holds 0 for this state in both columns, so the answer comes from the stage before
    // the tables are read: stage 3 gets 3.
    if (s == StageState::TexCoordIndex) {
        return static_cast<std::uint32_t>(stage);
    }
    return stage == 0 ? kStageZeroDefaults[i] : kStageOtherDefaults[i];
}

std::uint32_t floatBits(float f) {
    std::uint32_t bits = 0;
    // Copying the bytes keeps the bit pattern, 0x3F800000 for 1.0f; a cast would convert the value
    // to 1.
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

float bitsFloat(std::uint32_t bits) {
    float f = 0.0f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

int fvfStride(std::uint32_t f) {
    int size = 0;
    switch (f & fvf::PositionMask) {
    case fvf::Xyz: size = 12; break;
    case fvf::XyzRhw: size = 16; break;
    // Also reached when both position bits are set (0x006).
    default: return 0;
    }
    if ((f & fvf::Normal) != 0) size += 12;
    if ((f & fvf::PSize) != 0) size += 4;
    if ((f & fvf::Diffuse) != 0) size += 4;
    if ((f & fvf::Specular) != 0) size += 4;
    // Xyz | Normal | Tex1 (0x112) gives 12 + 12 + 8 = 32 bytes.
    return size + 8 * fvfTexCount(f);
}

std::uint32_t primitiveVertexCount(PrimitiveType type, std::uint32_t n) {
    // Strips and fans add a constant, so without this an empty draw would need 1 or 2 vertices.
    if (n == 0) {
        return 0;
    }
    switch (type) {
    case PrimitiveType::PointList: return n;
    case PrimitiveType::LineList: return 2 * n;
    case PrimitiveType::LineStrip: return n + 1;
    case PrimitiveType::TriangleList: return 3 * n;
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan: return n + 2;
    }
    return 0;
}

}  // namespace gfx
