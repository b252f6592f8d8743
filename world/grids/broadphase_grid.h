#pragma once
// A uniform grid over the horizontal plane whose cells list the objects whose bounding
// circles cover them. The Scene keeps a static grid (filled once after loading) and a dynamic
// one (refilled every fixed step) of the same geometry; the physics step asks them for the
// candidate pairs of the swept collision test, each pair once per step. Cells hold references
// only. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/d3dx/math.h"
#include "world/culling/object_list.h"

namespace world {

class SceneObject;

// Receives the candidate pairs of a query; the Scene's collidePair.
class PairCollider {
public:
    virtual ~PairCollider() = default;
    // `b` may be `a` itself, which the receiver ignores.
    virtual void collidePair(SceneObject& a, SceneObject& b) = 0;
};

// A cell range, first and last inclusive. Empty when a first index exceeds its last.
struct GridCellRange {
    std::int32_t firstColumn = 0;
    std::int32_t lastColumn = -1;
    std::int32_t firstRow = 0;
    std::int32_t lastRow = -1;

    [[nodiscard]] bool empty() const { return firstColumn > lastColumn || firstRow > lastRow; }
};

class BroadphaseGrid {
public:
    // Cell counts above this are refused: the counts come from landscape files.
    static constexpr std::int64_t kMaxCells = 1 << 20;

    // Null when a count is not positive, the cells would exceed kMaxCells, or the origin and
    // extents are not finite with positive extents.
    [[nodiscard]] static std::unique_ptr<BroadphaseGrid> broadphaseGridCreate(std::int32_t columns, std::int32_t rows,
                                                                              float originX, float originZ,
                                                                              float width, float depth);

    // Cells truncated toward zero, not clamped: an object 0.3 left of the grid still starts
    // in column 0. Empty for a centre or radius that is not a number.
    [[nodiscard]] std::optional<GridCellRange> gridCellRange(float x, float z, float radius) const;

    // Registers the object under every cell its bounding circle covers and stores the clamped
    // range in it. An object beside the grid is not registered and keeps its range fields.
    void gridInsert(SceneObject& object);
    // Removes the object from the cells of its stored range; the range stays in the object.
    void gridRemove(SceneObject& object);

    // Hands every object sharing a cell with `object` that is neither gridDone nor gridTested
    // to `collider` once, marking it gridTested, then marks `object` gridDone. Returns the
    // clamped range to clear afterwards; empty (and nothing marked) for an object beside the
    // grid.
    GridCellRange gridQueryPairs(PairCollider& collider, SceneObject& object);
    // Clears gridTested on every object in the cells of the range; an empty range or one
    // wholly beside the grid touches nothing.
    void gridClearTested(const GridCellRange& range);

    // Cell number of a point strictly inside the grid, -1 elsewhere.
    [[nodiscard]] std::int32_t cellOf(float x, float z) const;
    // First node of the cell's list; null outside the grid or for an empty cell.
    [[nodiscard]] ObjectListNode* cellObjects(std::int32_t column, std::int32_t row) const;

    // Whether a sphere at `point` touches the collision model of an object registered in the
    // point's cell; physics bodies are passed over. False beside the grid.
    [[nodiscard]] bool pointInsideObject(d3dx::Vector3 point, float radius) const;

    [[nodiscard]] std::int32_t cellCount() const { return columns_ * rows_; }
    [[nodiscard]] std::int32_t columns() const { return columns_; }
    [[nodiscard]] std::int32_t rows() const { return rows_; }
    [[nodiscard]] float originX() const { return originX_; }
    [[nodiscard]] float originZ() const { return originZ_; }
    [[nodiscard]] float width() const { return width_; }
    [[nodiscard]] float depth() const { return depth_; }
    [[nodiscard]] float cellWidth() const { return cellWidth_; }
    [[nodiscard]] float cellDepth() const { return cellDepth_; }

private:
    BroadphaseGrid(std::int32_t columns, std::int32_t rows, float originX, float originZ, float width, float depth);

    [[nodiscard]] bool besideGrid(const GridCellRange& range) const;
    // The part of the range that lies on the grid.
    [[nodiscard]] GridCellRange clampToGrid(const GridCellRange& range) const;
    [[nodiscard]] ObjectList& cell(std::int32_t column, std::int32_t row) {
        return cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                      static_cast<std::size_t>(column)];
    }
    // Calls visit(list) for every cell of a range already clamped to the grid, row by row.
    template <class Visit>
    void forEachCell(const GridCellRange& cells, Visit visit) {
        for (std::int32_t row = cells.firstRow; row <= cells.lastRow; ++row) {
            for (std::int32_t column = cells.firstColumn; column <= cells.lastColumn; ++column) {
                visit(cell(column, row));
            }
        }
    }

    std::vector<ObjectList> cells_;
    float originX_;
    float originZ_;
    float width_;
    float depth_;
    std::int32_t columns_;
    std::int32_t rows_;
    float cellWidth_;
    float cellDepth_;
};

}  // namespace world
