#pragma once
// The texel tests the splat renderer makes over a terrain tile: which texels of a texture
// spanning the whole terrain (0..1 in u and v) lie under a tile or one of its faces, and
// whether any of them has alpha above 0 ("covered" in a layer's alpha map, "shadowed" in
// the terrain shadow map). Alpha is read by the texture's own format; a format without
// alpha counts as fully opaque, and one whose texels cannot be read (block-compressed or
// unknown), or a texture that cannot be locked, counts as covered everywhere, so that no
// triangle under visible alpha is ever left out. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/mesh/mesh.h"
#include "platform/base/pixel_format.h"
#include "platform/d3dx/math.h"
#include "platform/gfx/device.h"

namespace world {

// A rectangle of texel columns x0..x1 and rows y0..y1, both ends included.
struct TexelRect {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;

    bool operator==(const TexelRect&) const = default;
};

// The smallest and largest texture coordinates of a set of vertices.
struct UvBounds {
    d3dx::Vector2 minimum{};
    d3dx::Vector2 maximum{};
};

// The texels of a width x height texture under the coordinates: x0 = trunc(W min u),
// y0 = trunc(H min v), x1 = trunc(W max u + 0.5), y1 = trunc(H max v + 0.5), each held
// inside the texture (a coordinate of 1.0 or beyond gives the last column or row, one
// below 0 or not a number the first). None for a texture without texels.
[[nodiscard]] std::optional<TexelRect> texelRectOf(const UvBounds& uv, int width, int height);

// Alpha 0..255 of one texel stored in `format` (the bytes of one texel); 255 for formats
// without alpha and -1 for formats whose texels this cannot read.
[[nodiscard]] int texelAlpha(pixel::Format format, const std::uint8_t* texel);

// The coordinates of every vertex of the mesh; none for a mesh without vertices.
[[nodiscard]] std::optional<UvBounds> meshUvBounds(const mesh::Mesh& tile);

// Level 0 of a texture locked for reading, for as long as this lives.
class TexelReader {
public:
    // Not readable() when the texture is null or cannot be locked.
    explicit TexelReader(gfx::Texture* texture);
    ~TexelReader();
    TexelReader(const TexelReader&) = delete;
    TexelReader& operator=(const TexelReader&) = delete;

    // The texture could be locked and its format read texel by texel.
    [[nodiscard]] bool readable() const { return bits != nullptr && bytesPerTexel > 0; }
    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    // Some texel of the rectangle has alpha above 0; true whatever the rectangle when the
    // texels cannot be read.
    [[nodiscard]] bool anyAlphaIn(const TexelRect& rect) const;

private:
    gfx::Texture* texture = nullptr;
    const std::uint8_t* bits = nullptr;
    int pitch = 0;
    int width_ = 0;
    int height_ = 0;
    int bytesPerTexel = 0;
    pixel::Format format = pixel::Format::Unknown;
};

// Some texel under the tile's texture coordinates has alpha above 0. False without a
// texture or for a tile without vertices; true when the texture cannot be read.
[[nodiscard]] bool tileHasAlpha(const mesh::Mesh& tile, gfx::Texture* texture);

// The tile's faces under which some texel of the texture has alpha above 0, each face
// tested on its own texel rectangle, as a new mesh of the tile's materials (without
// textures: the sub-meshes are drawn with whatever texture a pass has set) and the faces'
// own subsets, normals recomputed. `out` is left as it was when no face qualifies or the
// mesh cannot be built.
void buildMaskedSubMesh(std::unique_ptr<mesh::Mesh>& out, mesh::Mesh& tile, gfx::Texture* texture,
                        gfx::Device& device, mesh::TextureSource& textures);

}  // namespace world
