/*
 * Defines the vocabulary the devices and the drawing code share. The two X lists are the single
 * source for states: here they become enums, and types.cpp expands them again into name and
 * default tables, so one new row extends all of these together. A state travels as a plain 32-bit
 * word, which DeviceState stores in arrays indexed by the enum, while the small namespaces below
 * name the values such a word can hold. A vertex format is also one word, from which fvfStride and
 * fvfTexCount derive the layout. The records start from member defaults, many of them zero, so a
 * caller fills in what it needs.
 */
#pragma once
// Values and records of the graphics device: render and texture-stage states with
// their values, vertex formats, lights, materials, viewports, caps and presentation
// parameters. Shaped after the fixed-function device the drawing code was written
// for, so that code reads as designed. Only pixel formats keep stored numbers
// (pixel::Format); every other enum here is our own numbering and never stored.

#include <cstdint>

#include "platform/base/pixel_format.h"
#include "platform/d3dx/math.h"

namespace gfx {

using pixel::Format;

// ---- render states -------------------------------------------------------------
// X(name, default value). Defaults are those of a freshly created device.
#define QX_GFX_RENDER_STATES(X)                                          \
    X(ZEnable, 1)                                                        \
    X(FillMode, 3)                                                       \
    X(ShadeMode, 2)                                                      \
    X(ZWriteEnable, 1)                                                   \
    X(AlphaTestEnable, 0)                                                \
    X(LastPixel, 1)                                                      \
    X(SrcBlend, 2)                                                       \
    X(DestBlend, 1)                                                      \
    X(CullMode, 3)                                                       \
    X(ZFunc, 4)                                                          \
    X(AlphaRef, 0)                                                       \
    X(AlphaFunc, 8)                                                      \
    X(DitherEnable, 0)                                                   \
    X(AlphaBlendEnable, 0)                                               \
    X(FogEnable, 0)                                                      \
    X(SpecularEnable, 0)                                                 \
    X(FogColor, 0)                                                       \
    X(FogTableMode, 0)                                                   \
    X(FogStart, 0x00000000u)        /* 0.0f */                           \
    X(FogEnd, 0x3F800000u)          /* 1.0f */                           \
    X(FogDensity, 0x3F800000u)      /* 1.0f */                           \
    X(EdgeAntialias, 0)                                                  \
    X(ZBias, 0)                                                          \
    X(RangeFogEnable, 0)                                                 \
    X(StencilEnable, 0)                                                  \
    X(StencilFail, 1)                                                    \
    X(StencilZFail, 1)                                                   \
    X(StencilPass, 1)                                                    \
    X(StencilFunc, 8)                                                    \
    X(StencilRef, 0)                                                     \
    X(StencilMask, 0xFFFFFFFFu)                                          \
    X(StencilWriteMask, 0xFFFFFFFFu)                                     \
    X(TextureFactor, 0xFFFFFFFFu)                                        \
    X(Clipping, 1)                                                       \
    X(Lighting, 1)                                                       \
    X(Ambient, 0)                                                        \
    X(FogVertexMode, 0)                                                  \
    X(ColorVertex, 1)                                                    \
    X(LocalViewer, 1)                                                    \
    X(NormalizeNormals, 0)                                               \
    X(DiffuseMaterialSource, 1)                                          \
    X(SpecularMaterialSource, 2)                                         \
    X(AmbientMaterialSource, 0)                                          \
    X(EmissiveMaterialSource, 0)                                         \
    X(VertexBlend, 0)                                                    \
    X(ClipPlaneEnable, 0)                                                \
    X(PointSize, 0x3F800000u)                                            \
    X(IndexedVertexBlendEnable, 0)                                       \
    X(ColorWriteEnable, 0xF)                                             \
    X(BlendOp, 1)

// The enumerators number from 0 in list order, which makes them array indices. The defaults in the
// list are raw numbers that match the namespaces below: CullMode 3 is cull::Ccw, ZFunc 4 is
// cmp::LessEqual, AlphaFunc 8 is cmp::Always, ColorWriteEnable 0xF is all four channels.
// Renumbering one of those namespaces would silently change the defaults.
enum class RenderState : std::uint32_t {
#define QX_GFX_ENUM(name, value) name,
    QX_GFX_RENDER_STATES(QX_GFX_ENUM)
#undef QX_GFX_ENUM
    Count
};
// Count follows the last expanded row, so this grows with the list, and with it
// DeviceState::renderStates.
inline constexpr int kRenderStateCount = static_cast<int>(RenderState::Count);

// ---- texture-stage states (the sampler states live here too, per stage) ---------
// X(name, default of stage 0, default of the other stages). TexCoordIndex defaults
// to the stage's own number and is set apart.
#define QX_GFX_STAGE_STATES(X)                                           \
    X(ColorOp, 4, 1)                                                     \
    X(ColorArg1, 2, 2)                                                   \
    X(ColorArg2, 1, 1)                                                   \
    X(AlphaOp, 2, 1)                                                     \
    X(AlphaArg1, 2, 2)                                                   \
    X(AlphaArg2, 1, 1)                                                   \
    X(BumpEnvMat00, 0, 0)                                                \
    X(BumpEnvMat01, 0, 0)                                                \
    X(BumpEnvMat10, 0, 0)                                                \
    X(BumpEnvMat11, 0, 0)                                                \
    X(TexCoordIndex, 0, 0)                                               \
    X(AddressU, 1, 1)                                                    \
    X(AddressV, 1, 1)                                                    \
    X(AddressW, 1, 1)                                                    \
    X(BorderColor, 0, 0)                                                 \
    X(MagFilter, 1, 1)                                                   \
    X(MinFilter, 1, 1)                                                   \
    X(MipFilter, 0, 0)                                                   \
    X(MipMapLodBias, 0, 0)                                               \
    X(MaxMipLevel, 0, 0)                                                 \
    X(MaxAnisotropy, 1, 1)                                               \
    X(BumpEnvLScale, 0, 0)                                               \
    X(BumpEnvLOffset, 0, 0)                                              \
    X(TextureTransformFlags, 0, 0)                                       \
    X(ColorArg0, 1, 1)                                                   \
    X(AlphaArg0, 1, 1)                                                   \
    X(ResultArg, 1, 1)

// In a fresh device stage 0 has ColorOp 4 (top::Modulate) with arguments 2 and 1 (ta::Texture and
// ta::Current), so it multiplies the texture by the incoming colour. The other stages have ColorOp
// 1 (top::Disable), which ends the chain after stage 0.
enum class StageState : std::uint32_t {
#define QX_GFX_ENUM(name, first, other) name,
    QX_GFX_STAGE_STATES(QX_GFX_ENUM)
#undef QX_GFX_ENUM
    Count
};
inline constexpr int kStageStateCount = static_cast<int>(StageState::Count);
// Sizes the per-stage arrays of DeviceState. It has to agree with the Texture0 to Texture7 entries
// of TransformState, which are listed by hand.
inline constexpr int kMaxTextureStages = 8;

[[nodiscard]] const char* renderStateName(RenderState s);
[[nodiscard]] const char* stageStateName(StageState s);
[[nodiscard]] std::uint32_t defaultRenderState(RenderState s);
[[nodiscard]] std::uint32_t defaultStageState(int stage, StageState s);

// Float-valued states (FogStart, FogEnd, PointSize, BumpEnvMat*, MipMapLodBias) travel
// as the bits of the float.
[[nodiscard]] std::uint32_t floatBits(float f);
// The inverse of floatBits. A float state must go through this pair: storing the integer 1 in
// FogEnd would read back as about 1.4e-45, not 1.0.
[[nodiscard]] float bitsFloat(std::uint32_t bits);

// ---- state values ----------------------------------------------------------------
namespace cull { enum : std::uint32_t { None = 1, Cw = 2, Ccw = 3 }; }
namespace cmp {
// Numbered from 1, so 0 is not a comparison. The value being tested stands on the left: Less
// passes when the new depth is below the stored one.
enum : std::uint32_t { Never = 1, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
}
namespace blend {
// The defaults, SrcBlend One and DestBlend Zero, give source * 1 + destination * 0, a plain
// overwrite even when blending is on.
enum : std::uint32_t {
    Zero = 1, One, SrcColor, InvSrcColor, SrcAlpha, InvSrcAlpha, DestAlpha, InvDestAlpha,
    DestColor, InvDestColor, SrcAlphaSat
};
}
namespace blendop { enum : std::uint32_t { Add = 1, Subtract, RevSubtract, Min, Max }; }
namespace fog { enum : std::uint32_t { None = 0, Exp, Exp2, Linear }; }
namespace fill { enum : std::uint32_t { Point = 1, Wireframe, Solid }; }
namespace shade { enum : std::uint32_t { Flat = 1, Gouraud }; }
namespace stencilop {
// The Sat forms stop at the ends of the stencil range, while Incr and Decr wrap round: on an 8-bit
// buffer IncrSat leaves 255 at 255 and Incr turns it into 0.
enum : std::uint32_t { Keep = 1, Zero, Replace, IncrSat, DecrSat, Invert, Incr, Decr };
}
// Where lighting takes each material colour from.
namespace mcs { enum : std::uint32_t { Material = 0, Color1, Color2 }; }
namespace colorwrite { enum : std::uint32_t { Red = 1, Green = 2, Blue = 4, Alpha = 8 }; }

namespace top {
// The numbers run without gaps, so DotProduct3 is 19. They are not shift counts for texopcaps
// throughout; see the note there.
enum : std::uint32_t {
    Disable = 1, SelectArg1, SelectArg2, Modulate, Modulate2x, Modulate4x, Add, AddSigned,
    AddSigned2x, Subtract, AddSmooth, BlendDiffuseAlpha, BlendTextureAlpha, BlendFactorAlpha,
    BlendTextureAlphaPm, BlendCurrentAlpha, BumpEnvMap, BumpEnvMapLuminance, DotProduct3
};
}
namespace ta {
// An argument is one selector in the low four bits, with modifiers added above it. Texture |
// Complement is 0x12: masking with SelectMask gives 2, Texture, and the 0x10 bit asks for one
// minus its value. Compare selectors only after masking.
enum : std::uint32_t {
    Diffuse = 0, Current = 1, Texture = 2, TFactor = 3, Specular = 4, Temp = 5,
    SelectMask = 0xF, Complement = 0x10, AlphaReplicate = 0x20
};
}
namespace address { enum : std::uint32_t { Wrap = 1, Mirror, Clamp, Border }; }
namespace filter { enum : std::uint32_t { None = 0, Point, Linear, Anisotropic }; }
// TexCoordIndex: the set index in the low 16 bits, a generation mode above.
namespace tci {
// 0x20001 splits into mode 0x20000, coordinates generated from the camera-space position, and set
// index 1. A plain index such as 1 has mode PassThru and uses the vertex's own set.
enum : std::uint32_t {
    PassThru = 0, CameraSpaceNormal = 0x10000, CameraSpacePosition = 0x20000,
    CameraSpaceReflectionVector = 0x30000, ModeMask = 0xFFFF0000u
};
}
// TextureTransformFlags: how many output coordinates, and the divide by the last.
namespace ttff { enum : std::uint32_t { Disable = 0, Count1, Count2, Count3, Count4, Projected = 256 }; }

// ---- vertex formats ----------------------------------------------------------------
// A flexible vertex format is a set of these bits; the vertex's fields come in this
// order: position (XYZ, 3 floats, or XYZRHW, 4 floats), normal (3 floats), point size,
// diffuse (ARGB u32), specular (ARGB u32), then the texture sets (2 floats each).
namespace fvf {
// Two parts of this word are numbers, not flags, and need masking before a comparison. The
// position is the field under PositionMask, and the texture count is a four-bit number: Tex3
// (0x300) equals Tex1 | Tex2, so testing for the Tex1 bit would also match three sets. The
// remaining bits are independent flags.
enum : std::uint32_t {
    Xyz = 0x002, XyzRhw = 0x004, PositionMask = 0x00E,
    Normal = 0x010, PSize = 0x020, Diffuse = 0x040, Specular = 0x080,
    TexCountMask = 0xF00, TexCountShift = 8,
    Tex0 = 0x000, Tex1 = 0x100, Tex2 = 0x200, Tex3 = 0x300, Tex4 = 0x400
};
}
[[nodiscard]] constexpr int fvfTexCount(std::uint32_t f) {
    return static_cast<int>((f & fvf::TexCountMask) >> fvf::TexCountShift);
}
// Size in bytes of one vertex; 0 for a format without position.
[[nodiscard]] int fvfStride(std::uint32_t f);

// Lists spend fresh vertices on each primitive, while strips and fans reuse earlier ones: 4
// triangles take 12 vertices as a list but 6 as a strip or fan.
enum class PrimitiveType : std::uint32_t {
    PointList = 1, LineList, LineStrip, TriangleList, TriangleStrip, TriangleFan
};
// Vertices used by primitiveCount primitives of a type.
[[nodiscard]] std::uint32_t primitiveVertexCount(PrimitiveType type, std::uint32_t primitiveCount);

// The values are tags, not sizes; an index takes 2 bytes for Index16 and 4 for Index32.
enum class IndexFormat : std::uint32_t { Index16 = 101, Index32 = 102 };

// ---- transforms -------------------------------------------------------------------
enum class TransformState : std::uint32_t {
    // These index DeviceState::transforms and kTransformNames in types.cpp. The texture entries
    // must stay consecutive, because textureTransform reaches them by adding the stage to
    // Texture0.
    World, View, Projection, Texture0, Texture1, Texture2, Texture3, Texture4, Texture5, Texture6,
    Texture7, Count
};
// Stage 2 gives 3 + 2 = 5, Texture2. The stage is not checked and must be 0 to 7: stage 8 would
// give Count, one past the end of the transforms array.
[[nodiscard]] constexpr TransformState textureTransform(int stage) {
    return static_cast<TransformState>(static_cast<int>(TransformState::Texture0) + stage);
}
[[nodiscard]] const char* transformName(TransformState t);

// ---- resources ----------------------------------------------------------------------
enum class Pool : std::uint32_t { Default, Managed, SystemMem, Scratch };
namespace usage {
enum : std::uint32_t { RenderTarget = 0x1, DepthStencil = 0x2, WriteOnly = 0x8, Dynamic = 0x200 };
}
namespace lock { enum : std::uint32_t { ReadOnly = 0x10, NoOverwrite = 0x1000, Discard = 0x2000 }; }
enum class ResourceType : std::uint32_t { Surface = 1, Texture = 3, CubeTexture = 5, VertexBuffer = 6, IndexBuffer = 7 };
enum class CubeFace : std::uint32_t { PositiveX, NegativeX, PositiveY, NegativeY, PositiveZ, NegativeZ };

// With exclusive right and bottom edges the width is right - left: {10, 20, 74, 52} covers 64 x 32
// pixels. The default rectangle is empty.
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;   // exclusive
    std::int32_t bottom = 0;  // exclusive
};

// Step between rows by pitch, not by width times pixel size, since rows may be padded. In a 4x4
// block format texel row 9 lies in block row 2, which starts at bits + 2 * pitch.
struct LockedRect {
    std::int32_t pitch = 0;   // bytes per row (per row of 4x4 blocks for compressed formats)
    void* bits = nullptr;
};

struct SurfaceDesc {
    Format format = Format::Unknown;
    ResourceType type = ResourceType::Surface;
    std::uint32_t usage = 0;
    Pool pool = Pool::Managed;
    std::uint32_t size = 0;  // bytes of the level
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// ---- clears -------------------------------------------------------------------------
namespace clearflag { enum : std::uint32_t { Target = 1, ZBuffer = 2, Stencil = 4 }; }

// ---- viewport, material, lights -------------------------------------------------------
struct Viewport {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Projected depth 0 to 1 is mapped onto minZ to maxZ: with 0.5 and 1.0, a depth of 0.5 ends up
    // as 0.75.
    float minZ = 0.0f;
    float maxZ = 1.0f;
};

struct Material {
    d3dx::Color diffuse;
    d3dx::Color ambient;
    d3dx::Color specular;
    d3dx::Color emissive;
    // The exponent of the specular highlight; larger values make it smaller and sharper.
    float power = 0.0f;
};

enum class LightType : std::uint32_t { Point = 1, Spot, Directional };

// The type decides which fields count. Position, range and attenuation serve point and spot
// lights, direction serves spot and directional ones, and falloff, theta and phi shape the spot
// cone only. Brightness at distance d is divided by attenuation0 + attenuation1 * d + attenuation2
// * d * d, so 1, 0.5 and 0 halve it at d = 2. All three default to 0, which suits the default
// directional light, but a point or spot light must set at least one.
struct Light {
    LightType type = LightType::Directional;
    d3dx::Color diffuse;
    d3dx::Color specular;
    d3dx::Color ambient;
    d3dx::Vector3 position;
    d3dx::Vector3 direction;
    float range = 0.0f;
    float falloff = 0.0f;
    float attenuation0 = 0.0f;
    float attenuation1 = 0.0f;
    float attenuation2 = 0.0f;
    // Theta is the full angle of the fully lit inner cone and phi that of the outer cone, both in
    // radians; falloff shapes the fade between them.
    float theta = 0.0f;
    float phi = 0.0f;
};
// A limit on lights in use at once, not the size of the light store: DeviceState keeps lights in a
// map keyed by index.
inline constexpr int kMaxActiveLights = 8;
// Sizes DeviceState::clipPlanes, so index 0 is the only one that fits.
inline constexpr int kMaxClipPlanes = 1;

// ---- adapters, modes, presentation ----------------------------------------------------
struct DisplayMode {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t refreshRate = 0;  // Hz; 0 when the display does not say
    Format format = Format::Unknown;
};

enum class SwapEffect : std::uint32_t { Discard = 1, Flip, Copy };
namespace presentinterval { enum : std::uint32_t { Default = 0, One = 1, Immediate = 0x80000000u }; }
namespace presentflag { enum : std::uint32_t { LockableBackBuffer = 1 }; }
// How vertices are processed; our devices process them the same either way.
namespace behaviour {
enum : std::uint32_t { SoftwareVertexProcessing = 0x20, HardwareVertexProcessing = 0x40, MixedVertexProcessing = 0x80 };
}

struct PresentParameters {
    // Zero here, like Unknown in backBufferFormat, means not chosen yet; completePresentParameters
    // replaces it.
    std::uint32_t backBufferWidth = 0;
    std::uint32_t backBufferHeight = 0;
    Format backBufferFormat = Format::Unknown;
    std::uint32_t backBufferCount = 0;
    std::uint32_t multiSampleType = 0;
    SwapEffect swapEffect = SwapEffect::Discard;
    bool windowed = true;
    // When this is false, autoDepthStencilFormat has no effect.
    bool enableAutoDepthStencil = false;
    Format autoDepthStencilFormat = Format::Unknown;
    std::uint32_t flags = 0;
    std::uint32_t fullScreenRefreshRateHz = 0;
    std::uint32_t fullScreenPresentationInterval = presentinterval::Default;
};

namespace texturecaps { enum : std::uint32_t { Pow2 = 0x2, Alpha = 0x4, Projected = 0x400, CubeMap = 0x800, MipMap = 0x4000 }; }
namespace rastercaps { enum : std::uint32_t { FogTable = 0x100, ZBias = 0x4000, MipMapLodBias = 0x2000 }; }
// Filtering of minified, mip-level and magnified lookups.
namespace filtercaps {
enum : std::uint32_t {
    MinPoint = 1u << 0, MinLinear = 1u << 1, MipPoint = 1u << 2, MipLinear = 1u << 3,
    MagPoint = 1u << 4, MagLinear = 1u << 5
};
}
namespace addresscaps { enum : std::uint32_t { Wrap = 1u << 0, Mirror = 1u << 1, Clamp = 1u << 2, Border = 1u << 3 }; }
namespace texopcaps {
// A bit is 1 << (operation - 1) up to BlendCurrentAlpha, operation 16 at bit 15. After that the
// two numberings part: BumpEnvMap is operation 17 but bit 21, and DotProduct3 is 19 but bit 23.
// Pick the bit by name instead of shifting by a top value.
enum : std::uint32_t {
    Disable = 1u << 0, SelectArg1 = 1u << 1, SelectArg2 = 1u << 2, Modulate = 1u << 3,
    Modulate2x = 1u << 4, Modulate4x = 1u << 5, Add = 1u << 6, AddSigned = 1u << 7,
    Subtract = 1u << 9, BlendDiffuseAlpha = 1u << 11, BlendTextureAlpha = 1u << 12,
    BlendFactorAlpha = 1u << 13, BlendCurrentAlpha = 1u << 15, BumpEnvMap = 1u << 21,
    DotProduct3 = 1u << 23
};
}

// What the device can do; read once after creation.
struct Caps {
    // Each word of bits is read with its namespace above. Fields start at 0, so one that is left
    // unset reads as a missing ability or a limit of nothing.
    std::uint32_t adapterOrdinal = 0;
    std::uint32_t textureCaps = 0;
    std::uint32_t rasterCaps = 0;
    std::uint32_t textureOpCaps = 0;
    std::uint32_t textureFilterCaps = 0;
    std::uint32_t textureAddressCaps = 0;
    std::uint32_t maxTextureWidth = 0;
    std::uint32_t maxTextureHeight = 0;
    // Counts blending stages, while the next field counts textures bound together; a stage can
    // work without a texture, so the two may differ.
    std::uint32_t maxTextureBlendStages = 0;
    std::uint32_t maxSimultaneousTextures = 0;
    std::uint32_t maxActiveLights = 0;
    std::uint32_t maxUserClipPlanes = 0;
    std::uint32_t maxPrimitiveCount = 0;
    std::uint32_t maxVertexIndex = 0;
    std::uint32_t maxStreams = 0;
    float maxPointSize = 0.0f;
};

}  // namespace gfx
