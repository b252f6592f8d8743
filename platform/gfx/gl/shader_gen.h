#pragma once
// Builds the GLSL program that stands for the fixed-function state of one draw: the
// vertex format, lighting, texture coordinate generation and transforms, the texture
// stages, fog, alpha test and the clip plane. The key holds exactly what changes the
// program's text, so equal keys share one program. Pure text work: no GL calls.

#include <array>
#include <cstdint>
#include <string>

#include "platform/gfx/state_device.h"

namespace gfx::gl {

enum class TextureKind : std::uint8_t { None, Flat, Cube };

struct StageKey {
    std::uint32_t colorOp = top::Disable;
    std::uint32_t colorArg1 = 0;
    std::uint32_t colorArg2 = 0;
    std::uint32_t alphaOp = top::Disable;
    std::uint32_t alphaArg1 = 0;
    std::uint32_t alphaArg2 = 0;
    std::uint32_t resultArg = ta::Current;
    std::uint32_t texCoordIndex = 0;
    std::uint32_t transformFlags = 0;
    TextureKind texture = TextureKind::None;
    bool signedTexture = false;  // the bound texture holds signed values (V8U8)
};

struct ShaderKey {
    std::uint32_t fvf = 0;
    bool lighting = false;
    std::array<std::uint8_t, kMaxActiveLights> lightTypes{};  // LightType per active slot, 0 empty
    bool specular = false;
    bool localViewer = true;
    bool normalizeNormals = false;
    std::uint32_t diffuseSource = mcs::Material;
    std::uint32_t specularSource = mcs::Material;
    std::uint32_t ambientSource = mcs::Material;
    std::uint32_t emissiveSource = mcs::Material;
    std::uint32_t fogMode = fog::None;
    std::uint32_t alphaFunc = cmp::Always;
    bool clipPlane = false;
    bool flatShade = false;
    // Every vertex of the draw has one diffuse colour, which the program then takes from
    // a uniform instead of interpolating it.
    bool constantDiffuse = false;
    int stageCount = 0;
    std::array<StageKey, kMaxTextureStages> stages{};

    // The key as bytes, for the program cache.
    [[nodiscard]] std::string bytes() const;
};

// The key for the device's state; the kinds of the bound textures by stage.
[[nodiscard]] ShaderKey makeShaderKey(const DeviceState& state, std::uint32_t fvf,
                                      const std::array<TextureKind, kMaxTextureStages>& bound);
// The enabled lights in index order, as the key's slots use them.
[[nodiscard]] int activeLights(const DeviceState& state, std::array<const Light*, kMaxActiveLights>& out);

[[nodiscard]] std::string vertexShaderSource(const ShaderKey& key);
[[nodiscard]] std::string fragmentShaderSource(const ShaderKey& key);

// Attribute locations of the vertex fields.
inline constexpr int kAttribPosition = 0;
inline constexpr int kAttribNormal = 1;
inline constexpr int kAttribDiffuse = 2;
inline constexpr int kAttribSpecular = 3;
inline constexpr int kAttribTex0 = 4;

}  // namespace gfx::gl
