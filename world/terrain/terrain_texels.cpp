/*
 * Texture coordinates are turned into texel rectangles and searched for alpha above zero, for a
 * whole tile or face by face. TexelReader keeps the texture locked while its texels are tested,
 * and both tileHasAlpha and buildMaskedSubMesh work through it. Whatever cannot be read counts as
 * covered, so doubt leads to extra triangles instead of missing ones. buildMaskedSubMesh collects
 * the faces that pass, renumbers their vertices and hands over a new mesh once it has been built.
 */
#include "world/terrain/terrain_texels.h"

#include <algorithm>
#include <span>
#include <vector>

namespace world {
namespace {

// A texel index from a coordinate already scaled to texels, held inside 0..size-1 before
// it becomes an integer, so that no coordinate, however wild, converts out of range.
int texelIndex(float scaled, int size) {
    // The comparison is negated because every comparison with a NaN is false; a plain test for
    // below 0 would let it through to the cast.
    if (!(scaled >= 0.0f)) return 0;  // below 0, or not a number
    const auto last = static_cast<float>(size - 1);
    // Comparing as floats before the cast keeps huge values away from the integer conversion. With
    // size 256, anything from 255.0 upwards gives 255.
    if (scaled >= last) return size - 1;
    return static_cast<int>(scaled);
}

void widen(UvBounds& b, d3dx::Vector2 uv) {
    b.minimum.x = std::min(b.minimum.x, uv.x);
    b.minimum.y = std::min(b.minimum.y, uv.y);
    b.maximum.x = std::max(b.maximum.x, uv.x);
    b.maximum.y = std::max(b.maximum.y, uv.y);
}

// The indices are used unchecked, so the caller must have compared them with the vertex count.
UvBounds faceUvBounds(std::span<const d3dx::MeshVertex> vertices, std::uint16_t i0, std::uint16_t i1,
                      std::uint16_t i2) {
    UvBounds b{vertices[i0].texCoord, vertices[i0].texCoord};
    widen(b, vertices[i1].texCoord);
    widen(b, vertices[i2].texCoord);
    return b;
}

}  // namespace

std::optional<TexelRect> texelRectOf(const UvBounds& uv, int width, int height) {
    if (width <= 0 || height <= 0) {
        return std::nullopt;
    }
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    // The added half texel widens the far edges, and both ends are included. At width 256, u from
    // 0.25 to 0.499 gives columns 64 to 128, since 127.744 + 0.5 truncates to 128; without the
    // half it would end at 127.
    return TexelRect{texelIndex(w * uv.minimum.x, width), texelIndex(h * uv.minimum.y, height),
                     texelIndex(w * uv.maximum.x + 0.5f, width), texelIndex(h * uv.maximum.y + 0.5f, height)};
}

int texelAlpha(pixel::Format format, const std::uint8_t* texel) {
    using pixel::Format;
    switch (format) {
        case Format::A8R8G8B8:
            // The formats name their channels from the highest bits down and are stored low byte
            // first, so alpha sits in the last byte of the texel.
            return texel[3];
        case Format::A8L8:
            return texel[1];
        case Format::A8:
            return texel[0];
        case Format::A4R4G4B4:
            // Multiplying by 17 spreads four bits over the full range: 0 stays 0, 8 becomes 136
            // and 15 becomes 255.
            return (texel[1] >> 4) * 17;
        case Format::A1R5G5B5:
            return (texel[1] & 0x80) != 0 ? 255 : 0;
        case Format::X8R8G8B8:
        case Format::R8G8B8:
        case Format::R5G6B5:
        case Format::X1R5G5B5:
        case Format::X4R4G4B4:
        case Format::L8:
        case Format::V8U8:
            return 255;
        default:
            // The negative result is how TexelReader learns that a format cannot be read texel by
            // texel.
            return -1;
    }
}

std::optional<UvBounds> meshUvBounds(const mesh::Mesh& tile) {
    const std::span<const d3dx::MeshVertex> vertices = tile.meshInterface().vertices();
    if (vertices.empty()) {
        return std::nullopt;
    }
    // Starting from the first vertex instead of zero keeps the origin out of the bounds of a tile
    // that lies elsewhere in the texture space.
    UvBounds b{vertices[0].texCoord, vertices[0].texCoord};
    for (const d3dx::MeshVertex& v : vertices) widen(b, v.texCoord);
    return b;
}

TexelReader::TexelReader(gfx::Texture* texture) {
    gfx::SurfaceDesc desc;
    if (!texture || failed(texture->levelDesc(0, desc))) {
        return;
    }
    gfx::LockedRect locked;
    if (failed(texture->lockRect(0, locked, nullptr, gfx::lock::ReadOnly)) || !locked.bits) {
        return;
    }
    // The pointer is stored after the lock has succeeded, and the destructor unlocks only when it
    // is set, so a failed lock is never unlocked.
    this->texture = texture;
    bits = static_cast<const std::uint8_t*>(locked.bits);
    pitch = locked.pitch;
    width_ = static_cast<int>(desc.width);
    height_ = static_cast<int>(desc.height);
    format = desc.format;
    // Whether texelAlpha returns a negative value depends on the format alone, so four zero bytes
    // are enough to ask. A size of 0 makes readable() false while the lock is still released on
    // destruction.
    std::uint8_t probe[4] = {};
    bytesPerTexel = texelAlpha(format, probe) >= 0 ? pixel::bytesPerPixel(format) : 0;
}

TexelReader::~TexelReader() {
    if (texture) {
        (void)texture->unlockRect(0);
    }
}

// The rectangle is not clipped here; it must already lie inside the texture, as those from
// texelRectOf do for this reader's width and height.
bool TexelReader::anyAlphaIn(const TexelRect& rect) const {
    if (!readable()) {
        return true;
    }
    for (int y = rect.y0; y <= rect.y1; ++y) {
        // Rows are stepped by the pitch reported by the lock, which may be larger than width times
        // bytes per texel.
        const std::uint8_t* row = bits + static_cast<std::ptrdiff_t>(y) * pitch;
        for (int x = rect.x0; x <= rect.x1; ++x) {
            if (texelAlpha(format, row + static_cast<std::ptrdiff_t>(x) * bytesPerTexel) > 0) {
                return true;
            }
        }
    }
    return false;
}

bool tileHasAlpha(const mesh::Mesh& tile, gfx::Texture* texture) {
    if (!texture) {
        return false;
    }
    const std::optional<UvBounds> uv = meshUvBounds(tile);
    if (!uv) {
        return false;
    }
    const TexelReader reader(texture);
    if (!reader.readable()) {
        return true;
    }
    // One rectangle spans the whole tile, so this test is coarser than the one per face: it can be
    // true through a texel that lies under none of the faces.
    const std::optional<TexelRect> rect = texelRectOf(*uv, reader.width(), reader.height());
    return rect && reader.anyAlphaIn(*rect);
}

void buildMaskedSubMesh(std::unique_ptr<mesh::Mesh>& out, mesh::Mesh& tile, gfx::Texture* texture,
                        gfx::Device& device, mesh::TextureSource& textures) {
    const d3dx::Mesh& source = tile.meshInterface();
    const std::span<const d3dx::MeshVertex> vertices = source.vertices();
    const std::span<const std::uint16_t> indices = source.indices();
    const std::span<const std::uint32_t> attributes = source.attributes();
    const TexelReader reader(texture);
    if (!texture) {
        return;
    }

    // Each kept vertex once, by its place in the tile, so the sub-mesh never holds more
    // vertices than the tile and its 16-bit indices always reach them.
    constexpr std::uint32_t kUnused = 0xFFFFFFFFu;
    // Maps a tile vertex to its place in the sub-mesh. If the first kept face has corners 5, 9 and
    // 2 they become 0, 1 and 2, and a later face using 9 takes 1 again without a second copy.
    std::vector<std::uint32_t> newIndexOf(vertices.size(), kUnused);
    std::vector<d3dx::MeshVertex> keptVertices;
    std::vector<std::uint16_t> keptIndices;
    std::vector<std::uint32_t> keptAttributes;
    // Taking the smaller count ignores a trailing partial triangle and keeps attributes[f] in
    // range.
    const std::size_t faces = std::min<std::size_t>(indices.size() / 3, attributes.size());
    for (std::size_t f = 0; f < faces; ++f) {
        const std::uint16_t corners[3] = {indices[3 * f], indices[3 * f + 1], indices[3 * f + 2]};
        // This check must precede faceUvBounds and the lookup in newIndexOf, which both index by
        // these corners.
        if (corners[0] >= vertices.size() || corners[1] >= vertices.size() || corners[2] >= vertices.size()) {
            continue;
        }
        // With an unreadable texture the alpha test is skipped and every face with valid corners
        // is kept.
        if (reader.readable()) {
            const std::optional<TexelRect> rect =
                texelRectOf(faceUvBounds(vertices, corners[0], corners[1], corners[2]), reader.width(),
                            reader.height());
            if (!rect || !reader.anyAlphaIn(*rect)) {
                continue;
            }
        }
        for (const std::uint16_t corner : corners) {
            if (newIndexOf[corner] == kUnused) {
                newIndexOf[corner] = static_cast<std::uint32_t>(keptVertices.size());
                keptVertices.push_back(vertices[corner]);
            }
            keptIndices.push_back(static_cast<std::uint16_t>(newIndexOf[corner]));
        }
        keptAttributes.push_back(attributes[f]);
    }
    if (keptIndices.empty()) {
        return;
    }

    std::vector<d3dx::MeshMaterial> materials(tile.meshMaterials().begin(), tile.meshMaterials().end());
    // The names are cleared in this copied list, leaving the tile's own materials as they are.
    for (d3dx::MeshMaterial& m : materials) m.textureFilename.reset();
    // At least one material is needed, as materials.size() - 1 below would wrap round for an empty
    // list.
    if (materials.empty()) {
        materials.emplace_back();
    }
    // The mesh is built into a local pointer, so a failure leaves the caller's existing mesh in
    // place.
    std::unique_ptr<mesh::Mesh> built;
    if (failed(mesh::buildMesh(built, device, textures, keptVertices, keptIndices, materials, sys::ContentFolder())) ||
        !built) {
        return;
    }
    d3dx::Mesh& container = built->meshInterface();
    std::span<std::uint32_t> faceAttributes;
    // buildMesh is given no subset numbers, so they are written into the finished mesh here.
    if (!failed(container.lockAttributeBuffer(d3dx::meshlock::None, faceAttributes))) {
        const auto lastSubset = static_cast<std::uint32_t>(materials.size() - 1);
        for (std::size_t f = 0; f < faceAttributes.size() && f < keptAttributes.size(); ++f) {
            // A subset beyond the last material is held to the last one: with two materials,
            // subset 5 becomes 1.
            faceAttributes[f] = std::min(keptAttributes[f], lastSubset);
        }
        (void)container.unlockAttributeBuffer();
    }
    (void)d3dx::computeNormals(container);
    out = std::move(built);
}

}  // namespace world
