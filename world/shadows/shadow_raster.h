#pragma once
// A caster's silhouette as seen from the light: a 1-bit coverage raster filled on the
// CPU with integer triangle spans, then written into a two-channel (A8L8) texture.
// Owned by its ShadowRasterSet; main thread only.

#include "platform/base/status.h"
#include "platform/d3dx/math.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace d3dx {
class Mesh;
}
namespace gfx {
class Texture;
}
namespace image {
class Texture;
}

namespace world {

// Raster edges are powers of two in this range: the mask rows are whole 32-bit words and
// the halving of a set's levels stays exact.
inline constexpr int kMinShadowRasterSize = 32;
inline constexpr int kMaxShadowRasterSize = 1024;

// The edge a raster or a level texture of the requested size really gets: raised to the
// next power of two, then kept inside 32..1024.
[[nodiscard]] int normalizedShadowSize(int size);

// Integer raster point (pixel column, pixel row; rows grow downward).
struct RasterPoint {
    int x = 0;
    int y = 0;
};

// A CPU view of level 0 of an A8L8 texture: 16-bit texels, alpha in the high byte.
struct ShadowTexels {
    std::byte* bits = nullptr;
    int pitchBytes = 0;
    int width = 0;
    int height = 0;
};

// How much a raster is softened when it is written into its texture.
enum class ShadowUpload { Fine, Medium, Coarse };

// The upload for a shadow level: level 0 fine (5 x 5 spread), 1 medium (3 x 3), 2 and 3
// coarse. The blur bias shifts the level (positive: softer spreads give way to coarse
// ones); a shifted level below 0 counts as the finest.
[[nodiscard]] ShadowUpload shadowUploadForLevel(int level, int blurBias = 0);

class ShadowRaster {
public:
    // The edge is normalizedShadowSize(size); a new raster is empty and its darkness 64.
    [[nodiscard]] static std::unique_ptr<ShadowRaster> shadowRasterCreate(int size);
    // As shadowRasterCreate; the size is normalised here as well.
    explicit ShadowRaster(int normalizedSize);
    virtual ~ShadowRaster() = default;
    ShadowRaster(const ShadowRaster&) = delete;
    ShadowRaster& operator=(const ShadowRaster&) = delete;

    // Alpha of a covered texel, clamped to 0..255; rebuilds the patterns and ramps.
    void setRasterDarkness(int darkness);
    void shadowRasterClear();

    // Rasterises triangles of 32-byte vertices (position first, three floats) and 16-bit
    // indices; `rasterFromObject` carries object space into raster pixels (with the
    // perspective divide). Points are rounded and kept one pixel inside the edges;
    // two-sided also draws every triangle reversed. Triangles with an index past the
    // vertices or a point that is not a number are skipped.
    void drawTriangles(std::span<const std::byte> vertices, std::span<const std::uint16_t> indices,
                       std::uint32_t triangleCount, const d3dx::Matrix& rasterFromObject, bool twoSided);

    // Every triangle of the mesh, as drawTriangles.
    void shadowRasterDrawModel(const d3dx::Mesh& mesh, const d3dx::Matrix& rasterFromObject, bool twoSided);

    // One triangle of integer points, meant to lie inside 1..size-2 (points outside the
    // raster are pulled onto its edge); back-facing ones (by the raster's winding) are not
    // drawn.
    void rasterizeTriangle(RasterPoint p0, RasterPoint p1, RasterPoint p2);

    // Write the raster into the texels, mirrored in x (texel column size-1-x shows pixel
    // column x). Nothing is written when the texels are smaller than the raster.
    void uploadCoarse(const ShadowTexels& texels) const;
    void uploadMedium(const ShadowTexels& texels);
    void uploadFine(const ShadowTexels& texels);
    void upload(ShadowUpload quality, const ShadowTexels& texels);

    // The same into level 0 of an A8L8 texture. A texture of another format, or smaller
    // than the raster, is left alone (S_OK); a failed lock is passed back.
    Status shadowRasterUploadCoarse(image::Texture& texture);
    Status shadowRasterUploadMedium(image::Texture& texture);
    Status shadowRasterUploadFine(image::Texture& texture);
    Status upload(ShadowUpload quality, image::Texture& texture);
    Status upload(ShadowUpload quality, gfx::Texture& texture);

    [[nodiscard]] int size() const { return size_; }
    [[nodiscard]] int darkness() const { return darkness_; }
    [[nodiscard]] bool isCovered(int x, int y) const;
    [[nodiscard]] std::span<const std::uint32_t> coverageMask() const { return coverageMask_; }
    [[nodiscard]] const std::array<std::uint32_t, 4>& pairPatterns() const { return pairPatterns_; }
    [[nodiscard]] const std::array<std::uint16_t, 10>& ramp10() const { return ramp10_; }
    [[nodiscard]] const std::array<std::uint16_t, 26>& ramp26() const { return ramp26_; }

private:
    [[nodiscard]] int wordsPerRow() const { return size_ / 32; }
    void fillSpan(int y, int left, int right);
    void expandMaskToBytes();
    void writeSpread(const ShadowTexels& texels, int radius, std::span<const std::uint16_t> ramp);
    [[nodiscard]] bool fits(const ShadowTexels& texels) const;

    std::vector<std::uint32_t> coverageMask_;
    int size_ = 0;
    // 0 or 1 per pixel, already mirrored in x; refilled by every spread upload.
    std::vector<std::uint8_t> coverageBytes_;
    // Horizontal neighbour counts, scratch of the spread uploads.
    std::vector<std::uint8_t> rowSums_;
    std::array<std::uint32_t, 4> pairPatterns_{};
    std::array<std::uint16_t, 10> ramp10_{};
    std::array<std::uint16_t, 26> ramp26_{};
    int darkness_ = 0;
};

}  // namespace world
