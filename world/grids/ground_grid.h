#pragma once
// Answers every question about the ground: its height and normal under a point, the plane of
// the ground triangle there, and the contacts of collision shapes with it. The triangles of the
// terrain meshes are kept in a fixed 200 x 200 grid over the terrain's extent, each cell listing
// the triangles that overlap it seen from above. An optional bump image adds variations that
// repeat every metre, and the ground may repeat endlessly in x and z. Filled once per landscape,
// read-only afterwards; main thread only.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/base/status.h"
#include "platform/d3dx/math.h"

namespace d3dx {
class Mesh;
}

namespace world {

class CollisionModel;
struct CollisionContacts;

// The triangle's plane with its normal pointing up (b >= 0), and three edge planes with
// horizontal normals pointing outward: (x, z) lies over the triangle when a·x + c·z + d <= 0
// for all three.
struct GroundTriangle {
    d3dx::Plane plane;
    d3dx::Plane edges[3];
};

// The red channel of a bump picture, row by row, `width` bytes a row. Fewer bytes than
// width x height leave the missing texels at the middle height.
struct GroundBumpImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::span<const std::uint8_t> red;
};

class GroundGrid {
public:
    static constexpr std::int32_t kCells = 200;
    // Limits on sizes that come from landscape files.
    static constexpr std::int32_t kMaxTriangles = 1 << 22;
    static constexpr std::int32_t kMaxBumpSize = 4096;

    // Null when the capacity is negative or above kMaxTriangles, or the bounds are not finite
    // or inverted. Equal bounds make an empty grid whose ground is flat at height 0.
    [[nodiscard]] static std::unique_ptr<GroundGrid> groundGridCreate(std::int32_t capacity, float minX, float maxX,
                                                                      float minZ, float maxZ);

    // Adds the faces of a terrain mesh, three 16-bit indices each, positions in world space.
    // Degenerate and vertical faces are skipped, and so is a face with an index outside the
    // positions (E_INVALIDARG). Faces past the capacity are refused (E_OUTOFMEMORY); the ones
    // before them stay.
    [[nodiscard]] Status addGroundMesh(std::span<const d3dx::Vector3> positions, std::span<const std::uint16_t> indices);
    // The same for a terrain mesh's buffers, locked for reading; a failed lock adds nothing and
    // its status is passed on.
    [[nodiscard]] Status addGroundMesh(d3dx::Mesh& mesh);

    // The plane of the first triangle under (x, z) in the cell's list, or the flat plane
    // (0, 1, 0, 0) outside the grid (borders included) and where no triangle covers the point.
    [[nodiscard]] d3dx::Plane groundPlaneAt(float x, float z) const;
    // Ground height under the wrapped point, without the bump.
    [[nodiscard]] float groundHeightAt(float x, float z) const;
    // The same, also giving the plane's normal.
    [[nodiscard]] float groundHeightNormalAt(d3dx::Vector3& normal, float x, float z) const;
    // -(a·x + c·z + d) / b, or 0 for a vertical plane.
    [[nodiscard]] static float planeHeightAt(float x, float z, const d3dx::Plane& plane);

    // Unchanged without repeat; with it minX + fmod(x - minX + width, width), so points down to
    // one width below minX wrap onto the grid.
    [[nodiscard]] float wrapGroundX(float x) const;
    [[nodiscard]] float wrapGroundZ(float z) const;

    // Bump height at a point; 0 without a bump image.
    [[nodiscard]] float bumpAt(float x, float z) const;
    // Heights red / 255 x scale - scale / 2 from a square image (its width gives the side).
    // Null changes nothing; an image wider than kMaxBumpSize is refused. Rows the image lacks
    // stay at 0.
    [[nodiscard]] Status setBumpImage(const GroundBumpImage* image, float scale);

    // Appends the contacts of the model's world shapes with the ground (normals pointing up
    // out of the ground, positive depths): one per sphere that reaches below the ground plane,
    // one per box corner below the ground. Shapes are taken while at most kContactSoftLimit
    // contacts are stored. True when any contact was added.
    bool groundContacts(CollisionContacts& out, CollisionModel& model) const;

    // Column of x (row of z), -1 outside minX..maxX; maxX itself gives 200.
    [[nodiscard]] std::int32_t cellColumn(float x) const;
    [[nodiscard]] std::int32_t cellRow(float z) const;

    void setRepeat(bool on) { repeat_ = on; }
    [[nodiscard]] bool repeat() const { return repeat_; }
    [[nodiscard]] std::int32_t capacity() const { return capacity_; }
    [[nodiscard]] std::int32_t triangleCount() const { return static_cast<std::int32_t>(triangles_.size()); }
    [[nodiscard]] const GroundTriangle& triangle(std::int32_t index) const {
        return triangles_[static_cast<std::size_t>(index)];
    }
    // Triangle indices of a cell in list order (empty outside 0..199).
    [[nodiscard]] std::vector<std::int32_t> cellTriangles(std::int32_t column, std::int32_t row) const;
    [[nodiscard]] float minX() const { return minX_; }
    [[nodiscard]] float maxX() const { return maxX_; }
    [[nodiscard]] float minZ() const { return minZ_; }
    [[nodiscard]] float maxZ() const { return maxZ_; }
    [[nodiscard]] std::int32_t bumpSize() const { return bumpSize_; }

private:
    GroundGrid(std::int32_t capacity, float minX, float maxX, float minZ, float maxZ);

    struct CellNode {
        std::int32_t triangle;
        std::int32_t next;
    };

    void enterIntoCells(std::int32_t index, const d3dx::Vector3 (&p)[3]);
    void enterIntoCell(std::int32_t cell, std::int32_t triangle);
    // First face of the cell's list over (x, z), edges widened by `tolerance` metres.
    [[nodiscard]] const GroundTriangle* findInCell(std::int32_t cell, float x, float z, float tolerance) const;
    [[nodiscard]] static std::int32_t cellIndex(std::int32_t column, std::int32_t row) { return column * kCells + row; }

    float minX_;
    float minZ_;
    float width_;
    float depth_;
    float maxX_;
    float maxZ_;
    float cellWidth_;
    float cellDepth_;
    // First and last list node of each cell, -1 when empty.
    std::vector<std::int32_t> cellHead_;
    std::vector<std::int32_t> cellTail_;
    std::vector<CellNode> cellNodes_;
    std::vector<GroundTriangle> triangles_;
    std::int32_t capacity_;
    bool repeat_ = false;
    std::vector<float> bump_;
    std::int32_t bumpSize_ = 0;
};

}  // namespace world
