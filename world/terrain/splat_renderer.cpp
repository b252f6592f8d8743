/*
 * Draws a landscape's terrain tiles as a stack of passes over the same geometry. Preparation comes
 * first: the texels under each tile decide which layers and shadow it needs, and those flags then
 * decide which sub-meshes are built. A frame's draw gathers its tiles into one shared list, which
 * the passes read in turn. The base pass lays down colour and depth, then turns depth writing off
 * for the blended passes above it. The reflected draw refills the same list and uses only the base
 * texture.
 */
#include "world/terrain/splat_renderer.h"

#include <algorithm>

#include "world/terrain/terrain_texels.h"

namespace world {
namespace {

using gfx::RenderState;
using gfx::StageState;

void stage(DrawLayer& layer, std::uint32_t index, StageState state, std::uint32_t value) {
    (void)layer.device().setTextureStageState(index, state, value);
}

// The passes switch between one and two textures, so state common to both stages is set on the
// pair to keep them from drifting apart.
void bothStages(DrawLayer& layer, StageState state, std::uint32_t value) {
    stage(layer, 0, state, value);
    stage(layer, 1, state, value);
}

void textureTransform(DrawLayer& layer, int index, const d3dx::Matrix& m) {
    (void)layer.device().setTransform(gfx::textureTransform(index), m);
}

// A missing texture becomes null, which leaves the stage without a texture instead of keeping the
// previous pass's one bound.
gfx::BaseTexture* deviceTexture(image::Texture* texture) {
    return texture ? &texture->textureInterface() : nullptr;
}

gfx::Texture* lockable(const std::unique_ptr<image::Texture>& texture) {
    return texture ? &texture->textureInterface() : nullptr;
}

// Clears the alpha of one texel; formats without alpha are left as they are.
void clearTexelAlpha(pixel::Format format, std::uint8_t* texel) {
    using pixel::Format;
    // Texels lie in memory with the low byte first, so alpha sits in the last byte of each format.
    // An A4R4G4B4 texel 0xF3A7 is stored as A7 F3; masking the second byte with 0x0F gives 03,
    // hence 0x03A7 with its colour intact.
    switch (format) {
        case Format::A8R8G8B8:
            texel[3] = 0;
            break;
        case Format::A8L8:
            texel[1] = 0;
            break;
        case Format::A8:
            texel[0] = 0;
            break;
        case Format::A4R4G4B4:
            texel[1] &= 0x0F;
            break;
        case Format::A1R5G5B5:
            texel[1] &= 0x7F;
            break;
        default:
            break;
    }
}

// The bounds are inclusive and height counts like the other axes. With a margin of 100 and a box
// from 0 to 500 in x, an eye at x = -100 is inside and one at -101 is not.
bool insideGrownBox(d3dx::Vector3 p, d3dx::Vector3 low, d3dx::Vector3 high, float margin) {
    return p.x >= low.x - margin && p.x <= high.x + margin && p.y >= low.y - margin && p.y <= high.y + margin &&
           p.z >= low.z - margin && p.z <= high.z + margin;
}

}  // namespace

SplatRenderer::SplatRenderer() {
    tiles.reserve(kMaxSplatTiles);
    drawing.reserve(kMaxSplatTiles);
}

SplatRenderer::~SplatRenderer() = default;

bool SplatRenderer::addSplatTile(TerrainSplat& tile) {
    if (tileCount() >= kMaxSplatTiles) {
        return false;
    }
    tiles.push_back(&tile);
    return true;
}

// The order of adding matters: a layer's index picks its slot in every tile's flags and
// sub-meshes, and later layers are blended over earlier ones. A layer added after preparation
// stays undrawn until the tiles are marked and prepared again.
bool SplatRenderer::addSplatLayer(std::string name, std::unique_ptr<image::Texture> texture,
                                  std::unique_ptr<image::Texture> alphaMap) {
    if (layerCount() >= kMaxSplatLayers) {
        return false;
    }
    layers.push_back(SplatLayer{std::move(name), std::move(texture), std::move(alphaMap)});
    return true;
}

TerrainSplat* SplatRenderer::tile(int index) const {
    return index >= 0 && index < tileCount() ? tiles[static_cast<std::size_t>(index)] : nullptr;
}

// ---- preparation ----

void SplatRenderer::markTileCoverage() {
    for (TerrainSplat* t : tiles) {
        if (!t->mesh) {
            continue;
        }
        SplatTileMeshes& m = t->splatMeshes();
        // Runs over every slot, not just those in use, so that slots without a layer are marked
        // empty too. With two layers, slots 2 and up get a null alpha map.
        for (int j = 0; j < kMaxSplatLayers; ++j) {
            gfx::Texture* alpha = j < layerCount() ? lockable(layers[static_cast<std::size_t>(j)].alphaMap) : nullptr;
            m.layerEmpty[static_cast<std::size_t>(j)] = !tileHasAlpha(*t->mesh, alpha);
        }
        m.hasShadow = tileHasAlpha(*t->mesh, shadowMap);
    }
}

void SplatRenderer::fadeDetailMipLevels() {
    if (!detailMap) {
        return;
    }
    gfx::Texture& texture = detailMap->textureInterface();
    // A negative level is raised to 0 before the cast, since -1 as unsigned would exceed any level
    // count and clear nothing. With four levels and a fade level of 1, levels 1 to 3 are cleared
    // and level 0 keeps its alpha.
    const auto firstLevel = static_cast<std::uint32_t>(std::max(detailFadeLevel, 0));
    for (std::uint32_t level = firstLevel; level < texture.levelCount(); ++level) {
        gfx::SurfaceDesc desc;
        gfx::LockedRect locked;
        if (failed(texture.levelDesc(level, desc)) || failed(texture.lockRect(level, locked)) || !locked.bits) {
            continue;
        }
        const int bytes = pixel::bytesPerPixel(desc.format);
        auto* bits = static_cast<std::uint8_t*>(locked.bits);
        // A format without a positive pixel size skips the loop but still reaches the unlock
        // below.
        for (std::uint32_t y = 0; bytes > 0 && y < desc.height; ++y) {
            // Rows are stepped by the pitch, which may be larger than width times pixel size.
            std::uint8_t* row = bits + static_cast<std::ptrdiff_t>(y) * locked.pitch;
            for (std::uint32_t x = 0; x < desc.width; ++x) {
                clearTexelAlpha(desc.format, row + static_cast<std::ptrdiff_t>(x) * bytes);
            }
        }
        (void)texture.unlockRect(level);
    }
}

// Relies on the flags set by markTileCoverage, so that must have run with the same layers and
// shadow map.
void SplatRenderer::prepareSplatTileMeshes(gfx::Device& device, mesh::TextureSource& textures) {
    for (TerrainSplat* t : tiles) {
        if (!t->mesh || t->isCopy()) {
            continue;
        }
        SplatTileMeshes& m = t->splatMeshes();
        for (int j = 0; j < layerCount() && j < kMaxSplatLayers; ++j) {
            const auto slot = static_cast<std::size_t>(j);
            gfx::Texture* alpha = lockable(layers[slot].alphaMap);
            // A skipped slot keeps whatever mesh it held, which is why layerPassDraw tests the
            // empty flag as well as the mesh.
            if (!alpha || m.layerEmpty[slot]) {
                continue;
            }
            // The old mesh goes before the build, so a build that yields nothing leaves a null
            // slot, which layerPassDraw skips.
            m.layerMeshes[slot].reset();
            buildMaskedSubMesh(m.layerMeshes[slot], *t->mesh, alpha, device, textures);
        }
        if (m.hasShadow && shadowMap) {
            m.shadowMesh.reset();
            buildMaskedSubMesh(m.shadowMesh, *t->mesh, shadowMap, device, textures);
        }
    }
}

// ---- drawing ----

void SplatRenderer::collectTiles(std::span<SceneObject* const> objects) {
    drawing.clear();
    for (SceneObject* object : objects) {
        auto* t = dynamic_cast<TerrainSplat*>(object);
        // The cast gives null for a null entry or another type. The limit matches the reserved
        // capacity, so filling the list never reallocates during a frame.
        if (t && t->mesh && drawing.size() < static_cast<std::size_t>(kMaxSplatTiles)) {
            drawing.push_back(t);
        }
    }
}

void SplatRenderer::renderSplats(std::span<SceneObject* const> objects, DrawLayer& layer, d3dx::Vector3 eye) {
    collectTiles(objects);
    render::RenderStateLayer& states = layer.states();
    (void)states.lightingOff();
    // Both stages read the same coordinate set; the repeats come only from the texture matrices,
    // which take effect because Count2 is set.
    bothStages(layer, StageState::TexCoordIndex, 0);
    bothStages(layer, StageState::TextureTransformFlags, gfx::ttff::Count2);
    (void)states.alphaBlendOff();

    if (basePass) {
        basePassDraw(layer);
    }
    (void)states.alphaBlendOn();
    if (layerPass) {
        layerPassDraw(layer);
    }
    if (detailMap && detailPass) {
        detailPassDraw(layer, eye);
    }
    // Drawn last so that the shadow falls on the base, the layers and the detail alike.
    if (shadowPass && shadowMap) {
        shadowPassDraw(layer);
    }

    (void)states.alphaBlendOff();
    (void)states.setTextureStage(0, nullptr);
    (void)states.setTextureStage(1, nullptr);
    // Keeps whatever matrices the passes left from acting on later draws.
    bothStages(layer, StageState::TextureTransformFlags, gfx::ttff::Disable);
    bothStages(layer, StageState::MipFilter, gfx::filter::Point);
    (void)states.lightingOn();
    stage(layer, 0, StageState::ColorOp, gfx::top::Modulate);
    (void)states.setZWrite(1);
    (void)states.setZFunc(gfx::cmp::LessEqual);
}

// Without a base texture the tiles are still drawn, so they still write the depth that the later
// passes are tested against.
void SplatRenderer::basePassDraw(DrawLayer& layer) {
    render::RenderStateLayer& states = layer.states();
    (void)states.setMaterialDiffuse(1, 1, 1, 1);
    (void)states.setMaterialAmbient(1, 1, 1, 1);
    bothStages(layer, StageState::MipFilter, gfx::filter::Point);
    (void)states.setZWrite(1);
    (void)states.setZFunc(gfx::cmp::LessEqual);
    textureTransform(layer, 0, d3dx::matrixIdentity());
    textureTransform(layer, 1, d3dx::matrixIdentity());
    (void)states.setTextureStage(0, deviceTexture(baseTexture.get()));
    (void)states.setTextureStage(1, nullptr);
    for (TerrainSplat* t : drawing) {
        (void)states.setWorld(t->worldMatrix);
        (void)states.drawMeshMaterialsOnly(*t->mesh);
    }
    // The layers and the passes after them lie on the base at the same depth.
    (void)states.setZWrite(0);
}

void SplatRenderer::layerPassDraw(DrawLayer& layer) {
    render::RenderStateLayer& states = layer.states();
    // Only the colour texture is scaled: at a repeat of 32, coordinate 0.25 becomes 8. The alpha
    // map keeps the identity and spans the terrain once.
    textureTransform(layer, 0, d3dx::matrixScaling(layerRepeat, layerRepeat, layerRepeat));
    textureTransform(layer, 1, d3dx::matrixIdentity());
    bothStages(layer, StageState::MipFilter, linearLayerMipmaps ? gfx::filter::Linear : gfx::filter::Point);
    for (int j = 0; j < layerCount(); ++j) {
        const SplatLayer& l = layers[static_cast<std::size_t>(j)];
        if (!l.texture || !l.alphaMap) {
            continue;
        }
        (void)states.setTextureStage(0, deviceTexture(l.texture.get()));
        (void)states.setTextureStage(1, deviceTexture(l.alphaMap.get()));
        // The layer's colour, shown with the alpha of the map that spans the terrain.
        stage(layer, 0, StageState::ColorOp, gfx::top::SelectArg1);
        stage(layer, 0, StageState::ColorArg1, gfx::ta::Texture);
        stage(layer, 0, StageState::ColorArg2, gfx::ta::Diffuse);
        stage(layer, 0, StageState::AlphaOp, gfx::top::Modulate);
        // Multiplies the map's alpha into stage 0's, so a map alpha of 0 hides the layer at that
        // spot.
        stage(layer, 1, StageState::AlphaOp, gfx::top::Modulate);
        stage(layer, 1, StageState::AlphaArg1, gfx::ta::Texture);
        stage(layer, 1, StageState::AlphaArg2, gfx::ta::Current);
        stage(layer, 1, StageState::ColorArg1, gfx::ta::Texture);
        stage(layer, 1, StageState::ColorArg2, gfx::ta::Current);
        // The map's colour multiplies the layer's too: white leaves it unchanged and mid grey
        // halves it.
        stage(layer, 1, StageState::ColorOp, gfx::top::Modulate);
        const auto slot = static_cast<std::size_t>(j);
        for (TerrainSplat* t : drawing) {
            const SplatTileMeshes& m = t->splatMeshes();
            // The distance compared is squared: at the default 1000000 a tile 1000 units away is
            // already left out. The negated test also rejects a key that is not a number.
            if (m.layerEmpty[slot] || !(t->distanceKey < layerDistanceSq) || !m.layerMeshes[slot]) {
                continue;
            }
            (void)states.setWorld(t->worldMatrix);
            (void)states.drawMeshSubsets(*m.layerMeshes[slot]);
        }
    }
}

void SplatRenderer::detailPassDraw(DrawLayer& layer, d3dx::Vector3 eye) {
    render::RenderStateLayer& states = layer.states();
    textureTransform(layer, 0, d3dx::matrixScaling(detailRepeat, detailRepeat, detailRepeat));
    (void)states.setTextureStage(0, deviceTexture(detailMap.get()));
    (void)states.setTextureStage(1, nullptr);
    // Linear filtering between levels makes the fade gradual: halfway between a level with alpha
    // 0.8 and a cleared one, the alpha is 0.4.
    bothStages(layer, StageState::MipFilter, gfx::filter::Linear);
    for (TerrainSplat* t : drawing) {
        if (!insideGrownBox(eye, t->boxMinimum(), t->boxMaximum(), detailMargin)) {
            continue;
        }
        (void)states.setWorld(t->worldMatrix);
        (void)states.drawMeshSubsets(*t->mesh);
    }
    bothStages(layer, StageState::MipFilter, gfx::filter::Point);
}

// Blends by source alpha: a black result with alpha 0.4 leaves 60 percent of the ground's colour.
void SplatRenderer::shadowPassDraw(DrawLayer& layer) {
    render::RenderStateLayer& states = layer.states();
    gfx::Device& device = layer.device();
    textureTransform(layer, 0, d3dx::matrixIdentity());
    textureTransform(layer, 1, d3dx::matrixIdentity());
    (void)device.setRenderState(RenderState::DestBlend, gfx::blend::InvSrcAlpha);
    (void)device.setRenderState(RenderState::SrcBlend, gfx::blend::SrcAlpha);
    (void)states.setTextureStage(0, shadowMap);
    (void)states.setTextureStage(1, nullptr);
    stage(layer, 0, StageState::MipFilter, gfx::filter::Point);
    for (TerrainSplat* t : drawing) {
        const SplatTileMeshes& m = t->splatMeshes();
        // The flag is tested besides the mesh because preparation does not drop an old shadow mesh
        // when the flag is clear.
        if (!m.hasShadow || !m.shadowMesh) {
            continue;
        }
        (void)states.setWorld(t->worldMatrix);
        (void)states.drawMeshSubsets(*m.shadowMesh);
    }
    (void)device.setRenderState(RenderState::DestBlend, gfx::blend::InvSrcAlpha);
    (void)device.setRenderState(RenderState::SrcBlend, gfx::blend::SrcAlpha);
}

// Sets up its own states, as it does not run within renderSplats. The mirror is multiplied on the
// right, so each tile is first placed in the world and then reflected.
void SplatRenderer::renderSplatsReflected(std::span<SceneObject* const> objects, DrawLayer& layer,
                                          const d3dx::Matrix& mirror) {
    collectTiles(objects);
    render::RenderStateLayer& states = layer.states();
    (void)states.lightingOff();
    bothStages(layer, StageState::TexCoordIndex, 0);
    bothStages(layer, StageState::TextureTransformFlags, gfx::ttff::Count2);
    bothStages(layer, StageState::MipFilter, gfx::filter::Point);
    (void)states.alphaBlendOff();
    (void)states.setMaterialDiffuse(1, 1, 1, 1);
    (void)states.setMaterialAmbient(1, 1, 1, 1);
    (void)states.setZWrite(1);
    (void)states.setZFunc(gfx::cmp::LessEqual);
    textureTransform(layer, 0, d3dx::matrixIdentity());
    textureTransform(layer, 1, d3dx::matrixIdentity());
    (void)states.setTextureStage(0, deviceTexture(baseTexture.get()));
    (void)states.setTextureStage(1, nullptr);
    for (TerrainSplat* t : drawing) {
        (void)states.setWorld(t->worldMatrix * mirror);
        (void)states.drawMeshMaterialsOnly(*t->mesh);
    }
    (void)states.setTextureStage(0, nullptr);
    (void)states.lightingOn();
    stage(layer, 0, StageState::ColorOp, gfx::top::Modulate);
}

}  // namespace world
