/*
 * Turns fixed-function drawing state into GLSL 3.30 source. makeShaderKey reduces the device
 * state, vertex format and bound texture kinds to a ShaderKey holding what shapes the program
 * text; values such as colours and matrices stay uniforms. The vertex and fragment generators then
 * read the key alone, so both must be given the same key for their varyings to match. The helpers
 * return GLSL fragments that share local names such as `eyePos`, `normal`, `current` and `bump`,
 * which makes the order in which the pieces are joined part of the contract.
 */
#include "platform/gfx/gl/shader_gen.h"

#include <cstring>

namespace gfx::gl {

namespace {

// The position kinds are values of one field, not independent flags, so the masked field is
// compared as a whole.
bool pretransformed(std::uint32_t f) { return (f & fvf::PositionMask) == fvf::XyzRhw; }

// A material colour source only counts when the vertex carries that colour.
std::uint32_t resolveSource(std::uint32_t source, bool colorVertex, std::uint32_t f) {
    // Falling back to the material also keeps the shader from naming `aDiffuse` or `aSpecular`
    // when the vertex format does not declare them.
    if (!colorVertex) return mcs::Material;
    if (source == mcs::Color1 && (f & fvf::Diffuse) != 0) return mcs::Color1;
    if (source == mcs::Color2 && (f & fvf::Specular) != 0) return mcs::Color2;
    return mcs::Material;
}

std::string n(std::uint32_t v) { return std::to_string(v); }

}  // namespace

// Each field is widened to 32 bits and appended in a fixed order, so no struct padding gets into
// the result and equal keys give equal bytes. A new field that changes the shader text must be
// added here too, or two different programs would share the same bytes. The byte order is the
// machine's own.
std::string ShaderKey::bytes() const {
    std::string out;
    auto put = [&out](std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); };
    put(fvf);
    put(lighting);
    for (auto t : lightTypes) put(t);
    put(specular);
    put(localViewer);
    put(normalizeNormals);
    put(diffuseSource);
    put(specularSource);
    put(ambientSource);
    put(emissiveSource);
    put(fogMode);
    put(alphaFunc);
    put(clipPlane);
    put(flatShade);
    put(constantDiffuse);
    // The count goes ahead of the stages, and entries beyond it are left out. Each stage adds
    // eleven 32-bit values, so two stages add 88 bytes.
    put(static_cast<std::uint32_t>(stageCount));
    for (int i = 0; i < stageCount; ++i) {
        const StageKey& s = stages[static_cast<std::size_t>(i)];
        for (std::uint32_t v : {s.colorOp, s.colorArg1, s.colorArg2, s.alphaOp, s.alphaArg1, s.alphaArg2, s.resultArg,
                                s.texCoordIndex, s.transformFlags, static_cast<std::uint32_t>(s.texture),
                                static_cast<std::uint32_t>(s.signedTexture)}) {
            put(v);
        }
    }
    return out;
}

// Packs enabled lights to the front in the container's order and drops those beyond
// kMaxActiveLights. If it holds lights 0, 3 and 5 with 3 disabled, slots 0 and 1 point to lights 0
// and 5. The slot, not the light's own index, is what the shader uses to index its light arrays.
// The pointers refer into `state` and last only as long as its entries do.
int activeLights(const DeviceState& state, std::array<const Light*, kMaxActiveLights>& out) {
    int count = 0;
    out.fill(nullptr);
    for (const auto& [index, slot] : state.lights) {
        if (slot.enabled && count < kMaxActiveLights) {
            out[static_cast<std::size_t>(count++)] = &slot.light;
        }
    }
    return count;
}

namespace {
// Modifier bits are masked off, so a complemented or alpha-replicated texture still counts.
bool argIsTexture(std::uint32_t arg) { return (arg & ta::SelectMask) == ta::Texture; }

// Whether the stage's operations take the stage's texture as an argument.
bool readsTexture(const DeviceState& st, int stage) {
    const std::uint32_t colourOp = st.ts(stage, StageState::ColorOp);
    const std::uint32_t alphaOp = st.ts(stage, StageState::AlphaOp);
    const auto reads = [&](std::uint32_t op, StageState arg1, StageState arg2) {
        // An argument the operation ignores does not count: SelectArg1 with the texture only in
        // argument 2 reads no texture.
        if (op == top::Disable) return false;
        return (op != top::SelectArg2 && argIsTexture(st.ts(stage, arg1))) ||
               (op != top::SelectArg1 && argIsTexture(st.ts(stage, arg2)));
    };
    return reads(colourOp, StageState::ColorArg1, StageState::ColorArg2) ||
           reads(alphaOp, StageState::AlphaArg1, StageState::AlphaArg2);
}
}  // namespace

// Settings that cannot affect the program are left at the key's defaults, so states that differ
// only in, say, material sources while lighting is off yield the same key and can share a program.
ShaderKey makeShaderKey(const DeviceState& st, std::uint32_t f, const std::array<TextureKind, kMaxTextureStages>& bound) {
    ShaderKey k;
    k.fvf = f;
    const bool rhw = pretransformed(f);
    // Pre-transformed vertices are already in screen space and have no eye-space position to
    // light.
    k.lighting = !rhw && st.rs(RenderState::Lighting) != 0;
    if (k.lighting) {
        std::array<const Light*, kMaxActiveLights> lights{};
        const int count = activeLights(st, lights);
        // The types fill the array from the front in the order activeLights gives; lightingCode
        // takes the first zero as the end of the list.
        for (int i = 0; i < count; ++i) {
            k.lightTypes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(lights[static_cast<std::size_t>(i)]->type);
        }
        k.localViewer = st.rs(RenderState::LocalViewer) != 0;
        k.normalizeNormals = st.rs(RenderState::NormalizeNormals) != 0;
        const bool colorVertex = st.rs(RenderState::ColorVertex) != 0;
        k.diffuseSource = resolveSource(st.rs(RenderState::DiffuseMaterialSource), colorVertex, f);
        k.specularSource = resolveSource(st.rs(RenderState::SpecularMaterialSource), colorVertex, f);
        k.ambientSource = resolveSource(st.rs(RenderState::AmbientMaterialSource), colorVertex, f);
        k.emissiveSource = resolveSource(st.rs(RenderState::EmissiveMaterialSource), colorVertex, f);
    }
    // Kept outside the lighting block because it also decides whether the fragment shader adds an
    // unlit vertex's own specular colour.
    k.specular = st.rs(RenderState::SpecularEnable) != 0;
    if (st.rs(RenderState::FogEnable) != 0) {
        // Table fog wins over vertex fog when both are set. Either way the factor is worked out
        // per fragment, so the key needs just one mode; values past Linear turn fog off.
        const std::uint32_t table = st.rs(RenderState::FogTableMode);
        k.fogMode = table != fog::None ? table : st.rs(RenderState::FogVertexMode);
        if (k.fogMode > fog::Linear) k.fogMode = fog::None;
    }
    if (st.rs(RenderState::AlphaTestEnable) != 0) {
        k.alphaFunc = st.rs(RenderState::AlphaFunc);
    }
    // Only plane 0 is supported, hence the test of the lowest bit.
    k.clipPlane = !rhw && (st.rs(RenderState::ClipPlaneEnable) & 1u) != 0;
    k.flatShade = st.rs(RenderState::ShadeMode) == shade::Flat;
    for (int i = 0; i < kMaxTextureStages; ++i) {
        const std::uint32_t op = st.ts(i, StageState::ColorOp);
        // The first disabled or unknown operation ends the cascade, even if later stages are
        // enabled. The accepted stages are thus contiguous from 0.
        if (op == top::Disable || op < top::Disable || op > top::DotProduct3) {
            break;
        }
        // The drawing code sets every stage to modulate its texture with the diffuse
        // colour and binds a texture only where it wants one: a later stage that would
        // read a texture it does not have ends the cascade, as the hardware it was
        // written for did, instead of replacing the textured colour by the diffuse one.
        // Stage 0 keeps reading an unbound texture as white.
        if (i > 0 && bound[static_cast<std::size_t>(i)] == TextureKind::None && readsTexture(st, i)) {
            break;
        }
        StageKey& s = k.stages[static_cast<std::size_t>(i)];
        s.colorOp = op;
        s.colorArg1 = st.ts(i, StageState::ColorArg1);
        s.colorArg2 = st.ts(i, StageState::ColorArg2);
        s.alphaOp = st.ts(i, StageState::AlphaOp);
        s.alphaArg1 = st.ts(i, StageState::AlphaArg1);
        s.alphaArg2 = st.ts(i, StageState::AlphaArg2);
        // Anything other than Temp is folded into Current, so that equivalent settings do not
        // produce different keys.
        s.resultArg = st.ts(i, StageState::ResultArg) == ta::Temp ? ta::Temp : ta::Current;
        s.texCoordIndex = st.ts(i, StageState::TexCoordIndex);
        s.transformFlags = st.ts(i, StageState::TextureTransformFlags);
        s.texture = bound[static_cast<std::size_t>(i)];
        const BaseTexture* t = st.textures[static_cast<std::size_t>(i)].object;
        // V8U8 samples lie in -1..1 instead of 0..1, which mayLeaveOutClamp has to know.
        s.signedTexture = s.texture != TextureKind::None && t != nullptr && t->format() == Format::V8U8;
        k.stageCount = i + 1;
    }
    return k;
}

// ---- vertex shader ------------------------------------------------------------------

namespace {

// Returns a GLSL expression. An attribute name is valid here only because resolveSource has
// already checked that the vertex carries that colour.
std::string materialColour(std::uint32_t source, const char* uniform) {
    if (source == mcs::Color1) return "aDiffuse";
    if (source == mcs::Color2) return "aSpecular";
    return uniform;
}

// Emits the body that fills `vDiffuse` and `vSpecular`. It expects `eyePos` and `normal` to be
// declared before it in main, and works in eye space. Each light gets a block of its own braces so
// that its locals can reuse the same names.
std::string lightingCode(const ShaderKey& k) {
    std::string s;
    s += "    vec4 matD = " + materialColour(k.diffuseSource, "uMatDiffuse") + ";\n";
    s += "    vec4 matA = " + materialColour(k.ambientSource, "uMatAmbient") + ";\n";
    s += "    vec4 matS = " + materialColour(k.specularSource, "uMatSpecular") + ";\n";
    s += "    vec4 matE = " + materialColour(k.emissiveSource, "uMatEmissive") + ";\n";
    s += "    vec3 ambientSum = uAmbient.rgb;\n    vec3 diffuseSum = vec3(0.0);\n    vec3 specularSum = vec3(0.0);\n";
    // Eye space looks along +z, so a distant viewer lies towards -z for every vertex; the local
    // viewer takes the direction from the vertex to the origin instead.
    s += std::string("    vec3 toEye = ") + (k.localViewer ? "normalize(-eyePos.xyz)" : "vec3(0.0, 0.0, -1.0)") + ";\n";
    for (std::size_t i = 0; i < k.lightTypes.size(); ++i) {
        const auto type = static_cast<LightType>(k.lightTypes[i]);
        if (k.lightTypes[i] == 0) break;
        const std::string idx = "[" + std::to_string(i) + "]";
        s += "    {\n        vec3 L;\n        float atten = 1.0;\n";
        if (type == LightType::Directional) {
            // `uLightDir` points the way the light travels while `L` points from the surface to
            // the light, hence the sign. A directional light keeps an attenuation of 1.
            s += "        L = -uLightDir" + idx + ".xyz;\n";
        } else {
            s += "        vec3 d = uLightPos" + idx + ".xyz - eyePos.xyz;\n        float dist = length(d);\n";
            // A vertex exactly at the light has no direction, and dividing by zero length would
            // spoil the sums, so a fixed unit vector stands in.
            s += "        L = dist > 0.0 ? d / dist : vec3(0.0, 0.0, 1.0);\n";
            s += "        vec4 a = uLightAtt" + idx + ";\n";
            s += "        float denom = a.x + a.y * dist + a.z * dist * dist;\n";
            // `a.xyz` are the constant, linear and quadratic factors and `a.w` the range. With
            // factors 1, 0.5 and 0 at distance 2, the denominator is 2 and the light arrives at
            // half strength; beyond the range it contributes nothing.
            s += "        atten = (dist > a.w || denom <= 0.0) ? 0.0 : 1.0 / denom;\n";
            if (type == LightType::Spot) {
                s += "        vec4 sp = uLightSpot" + idx + ";\n";
                s += "        float rho = dot(-L, uLightDir" + idx + ".xyz);\n";
                // `sp.x` and `sp.y` are the cosines of the inner and outer cone, so a larger `rho`
                // is nearer the axis, and `sp.z` is the falloff exponent. For 0.9, 0.7 and
                // exponent 1, a `rho` of 0.8 gives 0.5. The lower bound on the divisor covers
                // cones of equal size.
                s += "        float spot = rho > sp.x ? 1.0 : (rho <= sp.y ? 0.0 : "
                     "pow(clamp((rho - sp.y) / max(sp.x - sp.y, 1e-6), 0.0, 1.0), sp.z));\n";
                s += "        atten *= spot;\n";
            }
        }
        // Ambient light is attenuated by distance and cone too, but does not depend on the normal.
        s += "        ambientSum += uLightAmbient" + idx + ".rgb * atten;\n";
        s += "        float ndl = max(dot(normal, L), 0.0);\n";
        s += "        diffuseSum += uLightDiffuse" + idx + ".rgb * ndl * atten;\n";
        if (k.specular) {
            s += "        vec3 H = normalize(L + toEye);\n";
            s += "        float ndh = max(dot(normal, H), 0.0);\n";
            // GLSL leaves pow(0, 0) undefined, so a power of zero is handled apart. The test on
            // `ndl` below keeps highlights off surfaces facing away from the light.
            s += "        float sp = uMatPower > 0.0 ? pow(ndh, uMatPower) : 1.0;\n";
            s += "        if (ndl > 0.0) specularSum += uLightSpecular" + idx + ".rgb * sp * atten;\n";
        }
        s += "    }\n";
    }
    // Alpha comes from the diffuse source alone; lights do not change it. The colours are clamped
    // here, before they are interpolated.
    s += "    vDiffuse = vec4(clamp(matE.rgb + ambientSum * matA.rgb + diffuseSum * matD.rgb, 0.0, 1.0), matD.a);\n";
    s += "    vSpecular = vec4(clamp(specularSum * matS.rgb, 0.0, 1.0), 0.0);\n";
    return s;
}

// The low 16 bits of the index select a coordinate set and the mode bits a generated coordinate,
// which takes precedence. Generated modes need eye-space data, so pre-transformed vertices get a
// constant instead.
std::string texCoordCode(const ShaderKey& k, int stage) {
    const StageKey& sk = k.stages[static_cast<std::size_t>(stage)];
    const std::uint32_t set = sk.texCoordIndex & 0xFFFFu;
    const std::uint32_t mode = sk.texCoordIndex & tci::ModeMask;
    const bool rhw = pretransformed(k.fvf);
    std::string src;
    if (mode == tci::CameraSpaceNormal) {
        src = rhw ? "vec4(0.0, 0.0, 0.0, 1.0)" : "vec4(normal, 1.0)";
    } else if (mode == tci::CameraSpacePosition) {
        src = rhw ? "vec4(0.0, 0.0, 0.0, 1.0)" : "vec4(eyePos.xyz, 1.0)";
    } else if (mode == tci::CameraSpaceReflectionVector) {
        src = rhw ? "vec4(0.0, 0.0, 0.0, 1.0)" : "vec4(reflect(normalize(eyePos.xyz), normalize(normal)), 1.0)";
    } else if (static_cast<int>(set) < fvfTexCount(k.fvf)) {
        // The 1 in the third component makes the third column of a texture matrix act as a
        // translation of the two-dimensional coordinate.
        src = "vec4(aTex" + n(set) + ", 1.0, 0.0)";
    } else {
        src = "vec4(0.0, 0.0, 1.0, 0.0)";
    }
    std::string s = "    vTex" + std::to_string(stage) + " = " + src + ";\n";
    // Only the low byte, the component count, decides whether the matrix applies; the projection
    // flag alone does not.
    if ((sk.transformFlags & 0xFFu) != ttff::Disable) {
        s += "    vTex" + std::to_string(stage) + " = uTexMat[" + std::to_string(stage) + "] * vTex" +
             std::to_string(stage) + ";\n";
    }
    return s;
}

}  // namespace

// Attributes are declared only if the vertex format has them, and later code must keep to the same
// conditions. Uniforms are declared regardless of use; the GLSL compiler may drop unused ones, so
// a missing location is no error.
std::string vertexShaderSource(const ShaderKey& k) {
    const bool rhw = pretransformed(k.fvf);
    const bool hasNormal = (k.fvf & fvf::Normal) != 0;
    const std::string colourQualifier = k.flatShade ? "flat " : "";
    std::string s = "#version 330 core\n";
    s += "layout(location = 0) in vec4 aPos;\n";
    if (hasNormal) s += "layout(location = 1) in vec3 aNormal;\n";
    if ((k.fvf & fvf::Diffuse) != 0) s += "layout(location = 2) in vec4 aDiffuse;\n";
    if ((k.fvf & fvf::Specular) != 0) s += "layout(location = 3) in vec4 aSpecular;\n";
    for (int i = 0; i < fvfTexCount(k.fvf); ++i) {
        s += "layout(location = " + std::to_string(kAttribTex0 + i) + ") in vec2 aTex" + std::to_string(i) + ";\n";
    }
    s += "uniform mat4 uWorld;\nuniform mat4 uWorldView;\nuniform mat4 uProj;\nuniform mat4 uNormalMat;\n";
    // The literal array sizes have to cover kMaxTextureStages here and kMaxActiveLights below,
    // since stage and light numbers index them directly.
    s += "uniform vec4 uViewport;\nuniform vec4 uClipPlane;\nuniform mat4 uTexMat[8];\n";
    s += "uniform vec4 uMatDiffuse;\nuniform vec4 uMatAmbient;\nuniform vec4 uMatSpecular;\nuniform vec4 uMatEmissive;\n";
    s += "uniform float uMatPower;\nuniform vec4 uAmbient;\n";
    s += "uniform vec4 uLightDiffuse[8];\nuniform vec4 uLightSpecular[8];\nuniform vec4 uLightAmbient[8];\n";
    s += "uniform vec4 uLightPos[8];\nuniform vec4 uLightDir[8];\nuniform vec4 uLightAtt[8];\nuniform vec4 uLightSpot[8];\n";
    // The `flat` qualifier and the varying names must agree with fragmentShaderSource, or the two
    // shaders will not link.
    s += colourQualifier + "out vec4 vDiffuse;\n" + colourQualifier + "out vec4 vSpecular;\nout float vFogDepth;\n";
    for (int i = 0; i < k.stageCount; ++i) s += "out vec4 vTex" + std::to_string(i) + ";\n";
    s += "void main() {\n";
    if (rhw) {
        // Pixel (x, y) of a pre-transformed vertex is the centre of pixel (x, y); images
        // are stored top row first, so screen rows map to GL rows unchanged.
        s += "    float w = aPos.w != 0.0 ? 1.0 / aPos.w : 1.0;\n";
        // With a viewport at 0 and 640 wide, x = 0 becomes 2 * 0.5 / 640 - 1, about -0.9984, the
        // centre of the leftmost pixel.
        s += "    vec2 ndc = vec2(2.0 * (aPos.x + 0.5 - uViewport.x) / uViewport.z - 1.0,\n"
             "                    2.0 * (aPos.y + 0.5 - uViewport.y) / uViewport.w - 1.0);\n";
        // The vertex stores 1/w. Multiplying by the recovered w cancels the hardware's divide, so
        // the position stays put while varyings are still interpolated with perspective. Depth
        // goes from 0..1 to GL's -1..1: 0.25 becomes -0.5.
        s += "    gl_Position = vec4(ndc * w, (2.0 * aPos.z - 1.0) * w, w);\n";
        s += "    vec4 eyePos = vec4(0.0, 0.0, w, 1.0);\n    vec3 normal = vec3(0.0, 0.0, 0.0);\n";
        s += "    vFogDepth = w;\n";
    } else {
        s += "    vec4 local = vec4(aPos.xyz, 1.0);\n";
        s += "    vec4 eyePos = uWorldView * local;\n";
        s += "    vec4 clip = uProj * eyePos;\n";
        // Depth 0..1 as the matrices give it; y turned so that the top row is stored first.
        s += "    gl_Position = vec4(clip.x, -clip.y, 2.0 * clip.z - clip.w, clip.w);\n";
        // A vertex without a normal gets a zero one, so every `ndl` is 0 and only emissive and
        // ambient light remain.
        s += hasNormal ? "    vec3 normal = mat3(uNormalMat) * aNormal;\n" : "    vec3 normal = vec3(0.0, 0.0, 0.0);\n";
        if (k.normalizeNormals && hasNormal) s += "    if (dot(normal, normal) > 0.0) normal = normalize(normal);\n";
        s += "    vFogDepth = eyePos.z;\n";
        // The plane is in world space, so the vertex is taken there separately. The distance has
        // an effect only while GL_CLIP_DISTANCE0 is enabled.
        if (k.clipPlane) s += "    gl_ClipDistance[0] = dot(uClipPlane, uWorld * local);\n";
    }
    if (k.lighting) {
        s += lightingCode(k);
    } else {
        // Missing colours default to white diffuse, which is neutral when modulated, and black
        // specular, which is neutral when added.
        s += (k.fvf & fvf::Diffuse) != 0 ? "    vDiffuse = aDiffuse;\n" : "    vDiffuse = vec4(1.0);\n";
        s += (k.fvf & fvf::Specular) != 0 ? "    vSpecular = aSpecular;\n" : "    vSpecular = vec4(0.0);\n";
    }
    // Has to follow the code above, since generated coordinates read `eyePos` and the final
    // `normal`.
    for (int i = 0; i < k.stageCount; ++i) s += texCoordCode(k, i);
    s += "}\n";
    return s;
}

// ---- fragment shader ----------------------------------------------------------------

namespace {

// The complement is applied before alpha replication, and its parentheses let the swizzle cover
// the whole difference: both flags on stage 0's texture give `(vec4(1.0) - tex0).aaaa`. An alpha
// operand needs no replication, as stageCode takes only its `.a`.
std::string argument(std::uint32_t arg, const std::string& tex, bool alpha) {
    std::string v;
    switch (arg & ta::SelectMask) {
    case ta::Diffuse: v = "diffuse"; break;
    case ta::Current: v = "current"; break;
    case ta::Texture: v = tex; break;
    case ta::TFactor: v = "uTFactor"; break;
    case ta::Specular: v = "specular"; break;
    case ta::Temp: v = "temp"; break;
    default: v = "current"; break;
    }
    if ((arg & ta::Complement) != 0) v = "(vec4(1.0) - " + v + ")";
    if ((arg & ta::AlphaReplicate) != 0 && !alpha) v = v + ".aaaa";
    return v;
}

// Builds a vec4 expression from which the caller picks `.rgb` or `.a`. It is not parenthesised, so
// the caller must wrap it before adding a swizzle. In the blends `mix` has the second argument
// first: a blend alpha of 1 yields argument 1.
std::string operation(std::uint32_t op, const std::string& a1, const std::string& a2, const std::string& tex) {
    switch (op) {
    case top::SelectArg1: return a1;
    case top::SelectArg2: return a2;
    case top::Modulate: return a1 + " * " + a2;
    case top::Modulate2x: return "2.0 * " + a1 + " * " + a2;
    case top::Modulate4x: return "4.0 * " + a1 + " * " + a2;
    case top::Add: return a1 + " + " + a2;
    case top::AddSigned: return a1 + " + " + a2 + " - vec4(0.5)";
    case top::AddSigned2x: return "2.0 * (" + a1 + " + " + a2 + " - vec4(0.5))";
    case top::Subtract: return a1 + " - " + a2;
    case top::AddSmooth: return a1 + " + " + a2 + " - " + a1 + " * " + a2;
    case top::BlendDiffuseAlpha: return "mix(" + a2 + ", " + a1 + ", diffuse.a)";
    case top::BlendTextureAlpha: return "mix(" + a2 + ", " + a1 + ", " + tex + ".a)";
    case top::BlendFactorAlpha: return "mix(" + a2 + ", " + a1 + ", uTFactor.a)";
    case top::BlendCurrentAlpha: return "mix(" + a2 + ", " + a1 + ", current.a)";
    case top::BlendTextureAlphaPm: return a1 + " + " + a2 + " * (1.0 - " + tex + ".a)";
    // Maps both arguments from 0..1 to -1..1 in effect, the factor 4 being 2 * 2. Two inputs of
    // (1, 0.5, 0.5) give 4 * 0.25 = 1, copied to all four channels.
    case top::DotProduct3: return "vec4(4.0 * dot((" + a1 + ").rgb - vec3(0.5), (" + a2 + ").rgb - vec3(0.5)))";
    default: return "current";
    }
}

// The text refers to a local `a` that fragmentShaderSource declares first. Because that value is
// rounded to a whole number, equality tests work on floats.
const char* comparison(std::uint32_t func) {
    switch (func) {
    case cmp::Never: return "false";
    case cmp::Less: return "a < uAlphaRef";
    case cmp::Equal: return "a == uAlphaRef";
    case cmp::LessEqual: return "a <= uAlphaRef";
    case cmp::Greater: return "a > uAlphaRef";
    case cmp::NotEqual: return "a != uAlphaRef";
    case cmp::GreaterEqual: return "a >= uAlphaRef";
    default: return "true";
    }
}

std::string sampleCode(const StageKey& sk, int stage) {
    const std::string i = std::to_string(stage);
    // No sampler is declared for such a stage, so it must not sample. White leaves the other
    // factor of a modulation unchanged.
    if (sk.texture == TextureKind::None) {
        return "    vec4 tex" + i + " = vec4(1.0);\n";
    }
    std::string s = "    vec4 tc" + i + " = vTex" + i + ";\n";
    if ((sk.transformFlags & ttff::Projected) != 0) {
        const std::uint32_t count = sk.transformFlags & 0xFFu;
        // Projection divides by the last component in use: with a count of 3, (2, 4, 2) is looked
        // up at (1, 2). Zero is skipped to avoid dividing by it.
        const char* last = count == 2 ? "y" : count == 3 ? "z" : "w";
        s += "    if (tc" + i + "." + last + " != 0.0) tc" + i + " /= tc" + i + "." + last + ";\n";
    }
    if (sk.texture == TextureKind::Cube) {
        s += "    vec4 tex" + i + " = texture(uTex" + i + ", tc" + i + ".xyz);\n";
    } else {
        // The offset left by a bump stage is used by one lookup and then cleared, so it does not
        // shift later stages as well.
        s += "    vec4 tex" + i + " = texture(uTex" + i + ", tc" + i + ".xy + bump);\n    bump = vec2(0.0);\n";
    }
    return s;
}

// Whether the stage may leave out the clamp of its result: it selects or multiplies
// values that all lie in 0..1 (every argument does but a signed texture's), and both its
// operations take its texture. The second condition is Mesa's, not arithmetic's: its
// software rasteriser's fast path for screen quads, which only a program without the
// clamp reaches, swaps red and blue of a colour that no texture enters (Mesa 22.3).
bool mayLeaveOutClamp(const StageKey& sk) {
    // Modifier bits may be ignored because the complement of a value in 0..1 is again in 0..1. A
    // disabled alpha operation matches none of the cases, so such a stage keeps its clamp.
    const auto plainWithTexture = [](std::uint32_t op, std::uint32_t arg1, std::uint32_t arg2) {
        const bool first = (arg1 & ta::SelectMask) == ta::Texture;
        const bool second = (arg2 & ta::SelectMask) == ta::Texture;
        return (op == top::SelectArg1 && first) || (op == top::SelectArg2 && second) ||
               (op == top::Modulate && (first || second));
    };
    return sk.texture != TextureKind::None && !sk.signedTexture &&
           plainWithTexture(sk.colorOp, sk.colorArg1, sk.colorArg2) &&
           plainWithTexture(sk.alphaOp, sk.alphaArg1, sk.alphaArg2);
}

std::string stageCode(const StageKey& sk, int stage) {
    const std::string i = std::to_string(stage);
    const std::string tex = "tex" + i;
    // Sampling comes first: it consumes the previous stage's `bump` before a bump stage writes a
    // new one.
    std::string s = sampleCode(sk, stage);
    if (sk.colorOp == top::BumpEnvMap || sk.colorOp == top::BumpEnvMapLuminance) {
        // The stage's signed offsets, turned by its bump matrix, move the next stage's lookup.
        s += "    bump = vec2(dot(" + tex + ".rg, uBumpMat[" + i + "].xz), dot(" + tex + ".rg, uBumpMat[" + i + "].yw));\n";
        // A bump stage produces only the offset, so `current` and `temp` pass through to the next
        // stage unchanged.
        return s;
    }
    const std::string colour =
        operation(sk.colorOp, argument(sk.colorArg1, tex, false), argument(sk.colorArg2, tex, false), tex);
    // A disabled alpha operation carries the alpha of `current` on, also when the result goes to
    // `temp`.
    const std::string alpha = sk.alphaOp == top::Disable
                                  ? std::string("current")
                                  : operation(sk.alphaOp, argument(sk.alphaArg1, tex, true),
                                              argument(sk.alphaArg2, tex, true), tex);
    const char* target = sk.resultArg == ta::Temp ? "temp" : "current";
    // Colour and alpha are both computed before the target is written, so each sees the previous
    // stage's result. The braces let every stage reuse `c` and `a`.
    s += "    {\n        vec3 c = (" + colour + ").rgb;\n        float a = (" + alpha + ").a;\n";
    if (mayLeaveOutClamp(sk)) {
        // Nothing to clamp; a program this plain is one that Mesa's software rasteriser
        // can run on its fast path for screen quads.
        s += std::string("        ") + target + " = vec4(c, a);\n    }\n";
    } else {
        // Clamping per stage matters: Modulate2x of 0.8 and 0.9 gives 1.44, and the next stage
        // must start from 1.0.
        s += std::string("        ") + target + " = clamp(vec4(c, a), 0.0, 1.0);\n    }\n";
    }
    return s;
}

}  // namespace

// The order of the steps is fixed: texture stages, specular, fog, then the alpha test. Fog
// therefore also covers the highlight, and the test sees the alpha the stages left, since neither
// step in between changes it.
std::string fragmentShaderSource(const ShaderKey& k) {
    const std::string colourQualifier = k.flatShade ? "flat " : "";
    std::string s = "#version 330 core\n";
    s += colourQualifier + "in vec4 vDiffuse;\n" + colourQualifier + "in vec4 vSpecular;\nin float vFogDepth;\n";
    for (int i = 0; i < k.stageCount; ++i) {
        const StageKey& sk = k.stages[static_cast<std::size_t>(i)];
        s += "in vec4 vTex" + std::to_string(i) + ";\n";
        // The sampler type has to match the kind of texture bound; a stage without one declares no
        // sampler, in line with sampleCode.
        if (sk.texture == TextureKind::Flat) s += "uniform sampler2D uTex" + std::to_string(i) + ";\n";
        if (sk.texture == TextureKind::Cube) s += "uniform samplerCube uTex" + std::to_string(i) + ";\n";
    }
    s += "uniform vec4 uTFactor;\nuniform vec4 uBumpMat[8];\nuniform vec4 uFog;\nuniform vec4 uFogColor;\n";
    s += "uniform float uAlphaRef;\nuniform vec4 uDiffuse;\nout vec4 fragColor;\n";
    s += std::string("void main() {\n    vec4 diffuse = ") + (k.constantDiffuse ? "uDiffuse" : "vDiffuse") +
         ";\n    vec4 specular = vSpecular;\n";
    // Starting `current` from the diffuse colour means that a key with no stages draws the plain
    // vertex colour.
    s += "    vec4 current = diffuse;\n    vec4 temp = vec4(0.0);\n    vec2 bump = vec2(0.0);\n";
    for (int i = 0; i < k.stageCount; ++i) s += stageCode(k.stages[static_cast<std::size_t>(i)], i);
    if (k.specular) s += "    current.rgb = clamp(current.rgb + specular.rgb, 0.0, 1.0);\n";
    if (k.fogMode != fog::None) {
        s += "    float depth = abs(vFogDepth);\n";
        if (k.fogMode == fog::Linear) {
            // `uFog.x` is the start and `uFog.y` the end. From 10 to 50, a depth of 20 gives 30 /
            // 40 = 0.75, the share of the object's own colour that is kept. Equal start and end
            // would divide by zero, so that case becomes a hard step.
            s += "    float f = uFog.y != uFog.x ? clamp((uFog.y - depth) / (uFog.y - uFog.x), 0.0, 1.0) : "
                 "(depth < uFog.y ? 1.0 : 0.0);\n";
        } else if (k.fogMode == fog::Exp) {
            s += "    float f = clamp(exp(-uFog.z * depth), 0.0, 1.0);\n";
        } else {
            // The remaining mode squares density times depth, so fog stays thin nearby and closes
            // in faster than with Exp.
            s += "    float f = clamp(exp(-(uFog.z * depth) * (uFog.z * depth)), 0.0, 1.0);\n";
        }
        s += "    current.rgb = mix(uFogColor.rgb, current.rgb, f);\n";
    }
    if (k.alphaFunc != cmp::Always) {
        // Compared as the 8-bit value the reference is given in.
        s += "    float a = floor(clamp(current.a, 0.0, 1.0) * 255.0 + 0.5);\n";
        s += std::string("    if (!(") + comparison(k.alphaFunc) + ")) discard;\n";
    }
    s += "    fragColor = current;\n}\n";
    return s;
}

}  // namespace gfx::gl
