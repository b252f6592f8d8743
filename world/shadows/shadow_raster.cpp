/*
 * Turns triangles into a softened shadow image in two stages. Drawing transforms vertices to
 * integer pixels and ORs filled row spans into a 1-bit mask, so successive draws add up until
 * shadowRasterClear. Uploading reads that mask: coarse looks up pixels two at a time in
 * pairPatterns_, while medium and fine expand it to bytes, count covered neighbours with sliding
 * sums and look the count up in a ramp. The tables come from setRasterDarkness, so a new darkness
 * shows only after another upload, with no redraw needed.
 */
#include "world/shadows/shadow_raster.h"

#include "engine/image/texture.h"
#include "platform/d3dx/mesh.h"
#include "platform/gfx/resources.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace world {
namespace {

// Single-precision constants in a double product: with them the 5 x 5 ramp tops out one
// below the darkness (63 for 64, 95 for 96), as the shadows were tuned; float arithmetic
// would round the product up to the darkness itself.
constexpr float kNinth = 0.11111111f;
constexpr float kTwentyFifth = 0.04f;

// Truncates to a whole alpha and puts it in the high byte, leaving luminance 0. With darkness 64
// and 5 of 9 pixels covered, 320 * kNinth is 35.55, so alpha is 35 and the texel 0x2300.
std::uint16_t rampTexel(int count, int darkness, float step) {
    const double alpha = static_cast<double>(count * darkness) * static_cast<double>(step);
    return static_cast<std::uint16_t>(static_cast<int>(alpha) << 8);
}

// x of a boundary edge at row y; a horizontal edge sits at its start.
int edgeX(RasterPoint from, RasterPoint to, int y) {
    const int dy = to.y - from.y;
    if (dy == 0) return from.x;
    // Integer division drops the fraction toward the edge's start: from (10, 2) to (20, 5), row 3
    // gives 10 + 1 * 10 / 3 = 13.
    return from.x + (y - from.y) * (to.x - from.x) / dy;
}

// Raster coordinate of a transformed value: rounded, then kept one pixel inside every
// edge so the spreads never read past the raster. False for a value that is not a number.
bool toRasterCoordinate(float value, int size, int& out) {
    // Has to come before the clamp: a NaN compares false with both limits, so clamp would hand it
    // through, and converting it to int is undefined. Infinities need no such test, since the
    // clamp brings them into range before the conversion.
    if (std::isnan(value)) return false;
    const double v = std::clamp(static_cast<double>(value) + 0.5, 1.0, static_cast<double>(size - 2));
    out = static_cast<int>(v);
    return true;
}

}  // namespace

int normalizedShadowSize(int size) {
    // Doubles up from the minimum: 100 goes 32, 64, 128, and a zero or negative size stays at 32.
    int edge = kMinShadowRasterSize;
    while (edge < size && edge < kMaxShadowRasterSize) edge *= 2;
    return edge;
}

ShadowUpload shadowUploadForLevel(int level, int blurBias) {
    const long k = static_cast<long>(level) + blurBias;
    if (k <= 0) return ShadowUpload::Fine;
    if (k == 1) return ShadowUpload::Medium;
    return ShadowUpload::Coarse;
}

std::unique_ptr<ShadowRaster> ShadowRaster::shadowRasterCreate(int size) {
    return std::make_unique<ShadowRaster>(normalizedShadowSize(size));
}

ShadowRaster::ShadowRaster(int normalizedSize)
    : size_(normalizedShadowSize(normalizedSize)) {
    const auto pixels = static_cast<std::size_t>(size_) * static_cast<std::size_t>(size_);
    coverageMask_.assign(pixels / 32, 0u);
    coverageBytes_.assign(pixels, 0);
    rowSums_.assign(pixels, 0);
    setRasterDarkness(64);
}

void ShadowRaster::setRasterDarkness(int darkness) {
    darkness_ = std::clamp(darkness, 0, 255);
    const auto d = static_cast<std::uint32_t>(darkness_);
    for (std::uint32_t p = 0; p < 4; ++p) {
        // Bit 0 of p is the left pixel of a pair and sets the alpha of the upper 16-bit texel, bit
        // 1 that of the lower. Darkness 64 gives 0, 0x40000000, 0x00004000 and 0x40004000.
        pairPatterns_[p] = ((p & 1) ? d << 24 : 0) + ((p & 2) ? d << 8 : 0);
    }
    for (int n = 0; n < 10; ++n) ramp10_[n] = rampTexel(n, darkness_, kNinth);
    for (int n = 0; n < 26; ++n) ramp26_[n] = rampTexel(n, darkness_, kTwentyFifth);
}

void ShadowRaster::shadowRasterClear() {
    // Only the mask needs clearing; the spread uploads rewrite what they read of the byte and sum
    // buffers.
    std::fill(coverageMask_.begin(), coverageMask_.end(), 0u);
}

bool ShadowRaster::isCovered(int x, int y) const {
    if (x < 0 || y < 0 || x >= size_ || y >= size_) return false;
    // The lowest bit is the leftmost pixel: with an edge of 64, pixel (37, 2) is bit 5 of word 2 *
    // 2 + 1 = 5.
    const std::uint32_t word = coverageMask_[static_cast<std::size_t>(y) * wordsPerRow() + x / 32];
    return ((word >> (x % 32)) & 1u) != 0;
}

void ShadowRaster::drawTriangles(std::span<const std::byte> vertices, std::span<const std::uint16_t> indices,
                                 std::uint32_t triangleCount, const d3dx::Matrix& rasterFromObject,
                                 bool twoSided) {
    constexpr std::size_t kStride = 32;
    const std::size_t vertexCount = vertices.size() / kStride;
    const std::size_t triangles = std::min<std::size_t>(triangleCount, indices.size() / 3);
    for (std::size_t t = 0; t < triangles; ++t) {
        RasterPoint p[3];
        bool usable = true;
        for (int corner = 0; corner < 3 && usable; ++corner) {
            const std::size_t index = indices[t * 3 + corner];
            if (index >= vertexCount) {
                usable = false;
                break;
            }
            d3dx::Vector3 position;
            std::memcpy(&position, vertices.data() + index * kStride, sizeof position);
            const d3dx::Vector3 pixel = d3dx::vec3TransformCoord(position, rasterFromObject);
            usable = toRasterCoordinate(pixel.x, size_, p[corner].x) &&
                     toRasterCoordinate(pixel.y, size_, p[corner].y);
        }
        if (!usable) continue;
        rasterizeTriangle(p[0], p[1], p[2]);
        // rasterizeTriangle drops one winding, so a triangle with area is filled by just one of
        // the two calls.
        if (twoSided) rasterizeTriangle(p[2], p[1], p[0]);
    }
}

void ShadowRaster::shadowRasterDrawModel(const d3dx::Mesh& mesh, const d3dx::Matrix& rasterFromObject,
                                         bool twoSided) {
    drawTriangles(std::as_bytes(mesh.vertices()), mesh.indices(), mesh.faceCount(), rasterFromObject, twoSided);
}

void ShadowRaster::rasterizeTriangle(RasterPoint p0, RasterPoint p1, RasterPoint p2) {
    // Keeps the products below and the row loop small whatever a caller passes.
    for (RasterPoint* p : {&p0, &p1, &p2}) {
        p->x = std::clamp(p->x, 0, size_ - 1);
        p->y = std::clamp(p->y, 0, size_ - 1);
    }
    // Compares the two halves of a cross product to find the winding. Points (1,1), (5,1), (1,5)
    // give -16 > 0, false, and are drawn; in reverse order they give 0 > -16 and are dropped.
    // Equality passes, so a triangle collapsed to a line can still leave pixels.
    if ((p0.x - p1.x) * (p2.y - p1.y) > (p0.y - p1.y) * (p2.x - p1.x)) return;
    const RasterPoint v[3] = {p0, p1, p2};
    // All corners on one row: the edge walk below would take its ends from two of them and could
    // miss the third, so the extremes are used directly.
    if (p0.y == p1.y && p1.y == p2.y) {
        fillSpan(p0.y, std::min({p0.x, p1.x, p2.x}), std::max({p0.x, p1.x, p2.x}));
        return;
    }
    // Top vertex: the smallest y; of two on the top row, the one the other follows.
    int top = 0;
    for (int i = 1; i < 3; ++i) {
        if (v[i].y < v[top].y) top = i;
    }
    // With two corners on the top row this picks the left one as T, given the winding kept above,
    // so the flat edge runs from T to S.
    if (v[(top + 2) % 3].y == v[top].y) top = (top + 2) % 3;
    const RasterPoint t = v[top];
    const RasterPoint s = v[(top + 1) % 3];
    const RasterPoint p = v[(top + 2) % 3];

    // The left boundary runs from T toward P, the right one from T toward S; the one that
    // reaches the middle vertex first goes on along the edge between P and S. With a flat
    // top the right boundary is that edge from the start.
    RasterPoint leftFrom = t, leftTo = p;
    RasterPoint rightFrom = t, rightTo = s;
    const bool flatTop = s.y == t.y;
    if (flatTop) {
        rightFrom = s;
        rightTo = p;
    }
    const int middleY = std::min(p.y, s.y);
    const int bottomY = std::max(p.y, s.y);
    for (int y = t.y; y <= bottomY; ++y) {
        // The switch happens on the middle row itself, where the new edge starts at its own
        // corner, so neither edge is evaluated past its end. With a flat bottom (P and S level)
        // the left edge becomes horizontal and edgeX returns P's x.
        if (y == middleY && !flatTop) {
            if (p.y <= s.y) {
                leftFrom = p;
                leftTo = s;
            } else {
                rightFrom = s;
                rightTo = p;
            }
        }
        fillSpan(y, edgeX(leftFrom, leftTo, y), edgeX(rightFrom, rightTo, y));
    }
}

void ShadowRaster::fillSpan(int y, int left, int right) {
    if (left > right || y < 0 || y >= size_) return;
    left = std::max(left, 0);
    right = std::min(right, size_ - 1);
    std::uint32_t* row = coverageMask_.data() + static_cast<std::size_t>(y) * wordsPerRow();
    const int firstWord = left / 32;
    const int lastWord = right / 32;
    // Both ends are inclusive: columns 5 to 9 give 0xFFFFFFE0 & 0x3FF = 0x3E0, bits 5 to 9. The
    // shift counts stay within 0..31, as a shift by 32 would be undefined.
    const std::uint32_t leftMask = ~0u << (left % 32);
    const std::uint32_t rightMask = ~0u >> (31 - right % 32);
    if (firstWord == lastWord) {
        row[firstWord] |= leftMask & rightMask;
        return;
    }
    row[firstWord] |= leftMask;
    for (int w = firstWord + 1; w < lastWord; ++w) row[w] = ~0u;
    row[lastWord] |= rightMask;
}

bool ShadowRaster::fits(const ShadowTexels& texels) const {
    return texels.bits != nullptr && texels.width >= size_ && texels.height >= size_ &&
           texels.pitchBytes >= size_ * 2;
}

void ShadowRaster::uploadCoarse(const ShadowTexels& texels) const {
    if (!fits(texels)) return;
    const auto n = static_cast<std::size_t>(size_);
    std::vector<std::uint16_t> row(n, 0);
    for (int y = 0; y < size_; ++y) {
        if (y == 0 || y == size_ - 1) {
            std::fill(row.begin(), row.end(), std::uint16_t{0});
        } else {
            const std::uint32_t* words = coverageMask_.data() + static_cast<std::size_t>(y) * wordsPerRow();
            for (int x = 0; x < size_; x += 2) {
                // x is even, so both bits of the pair lie in the same word.
                const std::uint32_t pair = pairPatterns_[(words[x / 32] >> (x % 32)) & 3u];
                // Pixel x lands in the high texel of the pair, at column size-1-x.
                row[n - 2 - x] = static_cast<std::uint16_t>(pair & 0xFFFFu);
                row[n - 1 - x] = static_cast<std::uint16_t>(pair >> 16);
            }
            // Needed even though drawTriangles keeps clear of the edges: rasterizeTriangle can be
            // called directly with points in the outermost columns.
            row.front() = 0;
            row.back() = 0;
        }
        std::memcpy(texels.bits + static_cast<std::ptrdiff_t>(y) * texels.pitchBytes, row.data(), n * 2);
    }
}

void ShadowRaster::expandMaskToBytes() {
    for (int y = 0; y < size_; ++y) {
        const std::uint32_t* words = coverageMask_.data() + static_cast<std::size_t>(y) * wordsPerRow();
        std::uint8_t* row = coverageBytes_.data() + static_cast<std::size_t>(y) * size_;
        // Mirroring is done here, so writeSpread can work in texel column order.
        for (int x = 0; x < size_; ++x) row[size_ - 1 - x] = static_cast<std::uint8_t>((words[x / 32] >> (x % 32)) & 1u);
    }
}

void ShadowRaster::uploadMedium(const ShadowTexels& texels) {
    if (!fits(texels)) return;
    expandMaskToBytes();
    writeSpread(texels, 1, ramp10_);
}

void ShadowRaster::uploadFine(const ShadowTexels& texels) {
    if (!fits(texels)) return;
    expandMaskToBytes();
    writeSpread(texels, 2, ramp26_);
}

void ShadowRaster::upload(ShadowUpload quality, const ShadowTexels& texels) {
    switch (quality) {
    case ShadowUpload::Fine: uploadFine(texels); break;
    case ShadowUpload::Medium: uploadMedium(texels); break;
    case ShadowUpload::Coarse: uploadCoarse(texels); break;
    }
}

// Texels within `radius` of an edge are 0; every other one is ramp[count of covered bytes
// in the (2 radius + 1) square around it]. Counts slide: each row's horizontal sums are
// added to running column sums as the square's lower edge reaches them and taken off
// again as its upper edge passes.
void ShadowRaster::writeSpread(const ShadowTexels& texels, int radius, std::span<const std::uint16_t> ramp) {
    const auto n = static_cast<std::size_t>(size_);
    for (std::size_t y = 0; y < n; ++y) {
        const std::uint8_t* bytes = coverageBytes_.data() + y * n;
        std::uint8_t* sums = rowSums_.data() + y * n;
        int sum = 0;
        // Starts the window one short, so that the add at x = radius completes it; for radius 2
        // that is bytes 0 to 3, then byte 4.
        for (int x = 0; x < 2 * radius; ++x) sum += bytes[x];
        for (int x = radius; x < size_ - radius; ++x) {
            sum += bytes[x + radius];
            sums[x] = static_cast<std::uint8_t>(sum);
            sum -= bytes[x - radius];
        }
    }
    std::vector<int> columnSums(n, 0);
    std::vector<std::uint16_t> row(n, 0);
    const auto addRow = [&](int y, int sign) {
        const std::uint8_t* sums = rowSums_.data() + static_cast<std::size_t>(y) * n;
        for (int x = radius; x < size_ - radius; ++x) columnSums[x] += sign * sums[x];
    };
    for (int y = 0; y < 2 * radius; ++y) addRow(y, 1);
    const auto writeRow = [&](int y) {
        std::memcpy(texels.bits + static_cast<std::ptrdiff_t>(y) * texels.pitchBytes, row.data(), n * 2);
    };
    std::fill(row.begin(), row.end(), std::uint16_t{0});
    for (int y = 0; y < radius; ++y) writeRow(y);
    for (int y = radius; y < size_ - radius; ++y) {
        // Add, read, take off: this order keeps exactly 2 * radius + 1 rows in the sums while a
        // row is written. The count then peaks at 9 or 25, the last index of the matching ramp.
        // With darkness 64 and radius 1, a straight shadow edge covering 6 of 9 pixels gives 384 *
        // kNinth = 42.67, alpha 42.
        addRow(y + radius, 1);
        // The first and last `radius` entries of row are not assigned here and keep their 0, which
        // makes the side borders.
        for (int x = radius; x < size_ - radius; ++x) row[x] = ramp[static_cast<std::size_t>(columnSums[x])];
        writeRow(y);
        addRow(y - radius, -1);
    }
    std::fill(row.begin(), row.end(), std::uint16_t{0});
    for (int y = size_ - radius; y < size_; ++y) writeRow(y);
}

Status ShadowRaster::upload(ShadowUpload quality, gfx::Texture& texture) {
    gfx::SurfaceDesc desc;
    const Status described = texture.levelDesc(0, desc);
    if (failed(described)) return described;
    if (desc.format != gfx::Format::A8L8 || desc.width < static_cast<std::uint32_t>(size_) ||
        desc.height < static_cast<std::uint32_t>(size_)) {
        return S_OK;
    }
    gfx::LockedRect locked;
    const Status lockedStatus = texture.lockRect(0, locked);
    if (failed(lockedStatus)) return lockedStatus;
    upload(quality, ShadowTexels{static_cast<std::byte*>(locked.bits), locked.pitch, static_cast<int>(desc.width),
                                 static_cast<int>(desc.height)});
    // The unlock's status becomes the result, so a failure can be reported after the texels were
    // written.
    return texture.unlockRect(0);
}

Status ShadowRaster::upload(ShadowUpload quality, image::Texture& texture) {
    return upload(quality, texture.textureInterface());
}

Status ShadowRaster::shadowRasterUploadCoarse(image::Texture& texture) { return upload(ShadowUpload::Coarse, texture); }
Status ShadowRaster::shadowRasterUploadMedium(image::Texture& texture) { return upload(ShadowUpload::Medium, texture); }
Status ShadowRaster::shadowRasterUploadFine(image::Texture& texture) { return upload(ShadowUpload::Fine, texture); }

}  // namespace world
