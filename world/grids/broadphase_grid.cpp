/*
 * Divides a rectangle in x and z into equal cells and lists in each cell the objects whose
 * bounding sphere's square reaches it, so that collision tests look at neighbours alone; height
 * plays no part in the cell choice. gridInsert stores the cell range in the object and gridRemove
 * uses that stored range, which still finds the entries after the object has moved. For pair
 * tests, gridQueryPairs marks the objects it has tested and returns the range it visited; passing
 * that range to gridClearTested before the next query makes them available again.
 */
#include "world/grids/broadphase_grid.h"

#include <algorithm>
#include <cmath>

#include "world/objects/scene_object.h"

namespace world {
namespace {

// Truncation toward zero of a finite value, held inside a range that no cell index reaches so
// that far-away objects stay beside the grid without overflowing the conversion.
std::int32_t truncateCell(float cells) {
    constexpr float kLimit = 1.0e9f;
    return static_cast<std::int32_t>(std::clamp(cells, -kLimit, kLimit));
}

bool finite(float v) { return std::isfinite(v); }

}  // namespace

std::unique_ptr<BroadphaseGrid> BroadphaseGrid::broadphaseGridCreate(std::int32_t columns, std::int32_t rows,
                                                                     float originX, float originZ, float width,
                                                                     float depth) {
    // The product is formed in 64 bits because, for example, 100000 by 100000 would overflow 32
    // bits before the comparison.
    if (columns <= 0 || rows <= 0 || static_cast<std::int64_t>(columns) * rows > kMaxCells) {
        return nullptr;
    }
    if (!finite(originX) || !finite(originZ) || !finite(width) || !finite(depth) || width <= 0.0f ||
        depth <= 0.0f) {
        return nullptr;
    }
    return std::unique_ptr<BroadphaseGrid>(new BroadphaseGrid(columns, rows, originX, originZ, width, depth));
}

// Relies on the checks in broadphaseGridCreate, since the counts are divisors and size the array.
// A width of 100 with 4 columns gives cells 25 wide.
BroadphaseGrid::BroadphaseGrid(std::int32_t columns, std::int32_t rows, float originX, float originZ, float width,
                               float depth)
    : cells_(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows)),
      originX_(originX),
      originZ_(originZ),
      width_(width),
      depth_(depth),
      columns_(columns),
      rows_(rows),
      cellWidth_(width / static_cast<float>(columns)),
      cellDepth_(depth / static_cast<float>(rows)) {}

// With origin 0 and cells 25 wide, x = 30 and radius 10 give 0.8 and 1.6, so columns 0 to 1. The
// result is not yet limited to the grid.
std::optional<GridCellRange> BroadphaseGrid::gridCellRange(float x, float z, float radius) const {
    const float left = (x - radius - originX_) / cellWidth_;
    const float right = (x + radius - originX_) / cellWidth_;
    const float near = (z - radius - originZ_) / cellDepth_;
    const float far = (z + radius - originZ_) / cellDepth_;
    // NaN would pass through the clamp in truncateCell and make the integer conversion undefined;
    // infinities are clamped there and need no test.
    if (std::isnan(left) || std::isnan(right) || std::isnan(near) || std::isnan(far)) {
        return std::nullopt;
    }
    return GridCellRange{truncateCell(left), truncateCell(right), truncateCell(near), truncateCell(far)};
}

// Truncation toward zero widens the near edges: a sphere ending at -0.4 cells gets lastColumn 0
// and still counts as touching the first column.
bool BroadphaseGrid::besideGrid(const GridCellRange& range) const {
    return range.lastColumn < 0 || range.firstColumn >= columns_ || range.lastRow < 0 || range.firstRow >= rows_;
}

// Call this after besideGrid has returned false; otherwise the result may be an inverted range.
// With 4 columns, -2 to 1 becomes 0 to 1.
GridCellRange BroadphaseGrid::clampToGrid(const GridCellRange& range) const {
    return {std::max(range.firstColumn, 0), std::min(range.lastColumn, columns_ - 1), std::max(range.firstRow, 0),
            std::min(range.lastRow, rows_ - 1)};
}

void BroadphaseGrid::gridInsert(SceneObject& object) {
    const std::optional<GridCellRange> range =
        gridCellRange(object.boundCentre.x, object.boundCentre.z, object.boundRadius);
    // An object beside the grid enters no cell, and its stored range stays as it was.
    if (!range || besideGrid(*range)) {
        return;
    }
    const GridCellRange cells = clampToGrid(*range);
    object.gridColMin = cells.firstColumn;
    object.gridColMax = cells.lastColumn;
    object.gridRowMin = cells.firstRow;
    object.gridRowMax = cells.lastRow;
    // Nothing here looks for an existing entry. A second insertion adds second entries and
    // overwrites the stored range, so a moved object has to be removed before it is inserted
    // again.
    forEachCell(cells, [&](ObjectList& list) { list.push(&object); });
}

void BroadphaseGrid::gridRemove(SceneObject& object) {
    // The stored range may come from a grid of another geometry or be the unregistered -1..-1;
    // only its cells on this grid are visited.
    const GridCellRange stored{object.gridColMin, object.gridColMax, object.gridRowMin, object.gridRowMax};
    if (besideGrid(stored)) {
        return;
    }
    const GridCellRange cells = clampToGrid(stored);
    forEachCell(cells, [&](ObjectList& list) { list.remove(&object); });
}

// Two flags prevent repeated tests. gridTested stops an object that spans several cells from being
// tested twice in one query, and gridDone, set at the end, keeps later queries by other objects
// from testing the same pair again.
GridCellRange BroadphaseGrid::gridQueryPairs(PairCollider& collider, SceneObject& object) {
    const std::optional<GridCellRange> range =
        gridCellRange(object.boundCentre.x, object.boundCentre.z, object.boundRadius);
    if (!range || besideGrid(*range)) {
        return GridCellRange{};
    }
    const GridCellRange cells = clampToGrid(*range);
    forEachCell(cells, [&](ObjectList& list) {
        for (ObjectListNode* node = list.first(); node; node = node->next()) {
            SceneObject& other = *node->object();
            if (!other.gridDone && !other.gridTested) {
                // The walk reads next() after this call, so the collider must not remove entries
                // from the cells being visited.
                collider.collidePair(object, other);
                other.gridTested = true;
            }
        }
    });
    object.gridDone = true;
    return cells;
}

void BroadphaseGrid::gridClearTested(const GridCellRange& range) {
    if (range.empty() || besideGrid(range)) {
        return;
    }
    const GridCellRange cells = clampToGrid(range);
    // Every object in these cells is reset, whether or not the query tested it; gridDone is left
    // alone.
    forEachCell(cells, [](ObjectList& list) {
        for (ObjectListNode* node = list.first(); node; node = node->next()) {
            node->object()->gridTested = false;
        }
    });
}

std::int32_t BroadphaseGrid::cellOf(float x, float z) const {
    // Points exactly on an edge are outside, and NaN fails the comparisons, so both give -1.
    if (!(x > originX_ && x < originX_ + width_ && z > originZ_ && z < originZ_ + depth_)) {
        return -1;
    }
    // Rounding may carry a point just inside the far edge onto the next cell.
    const std::int32_t column = std::min(truncateCell((x - originX_) / cellWidth_), columns_ - 1);
    const std::int32_t row = std::min(truncateCell((z - originZ_) / cellDepth_), rows_ - 1);
    // Cells are numbered row by row: with 4 columns, column 1 of row 2 is cell 9.
    return row * columns_ + column;
}

// Null means either an index outside the grid or an empty cell.
ObjectListNode* BroadphaseGrid::cellObjects(std::int32_t column, std::int32_t row) const {
    if (column < 0 || column >= columns_ || row < 0 || row >= rows_) {
        return nullptr;
    }
    return cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column)]
        .first();
}

bool BroadphaseGrid::pointInsideObject(d3dx::Vector3 point, float radius) const {
    // Radius 0 narrows the range to the point's own cell. That one list is enough because
    // gridInsert puts an object in each grid cell its bounding sphere's square reaches, and the
    // test below requires the point to lie within that sphere.
    const std::optional<GridCellRange> range = gridCellRange(point.x, point.z, 0.0f);
    if (!range || besideGrid(*range)) {
        return false;
    }
    const GridCellRange cells = clampToGrid(*range);
    for (ObjectListNode* node = cellObjects(cells.firstColumn, cells.firstRow); node; node = node->next()) {
        SceneObject& object = *node->object();
        if (object.type == ObjectType::Body || !object.collisionModel) {
            continue;
        }
        // The cheap squared distance comes first and spares most distant objects the shape test.
        // It uses the point alone; `radius` counts in touchesSphere.
        if (d3dx::vec3LengthSq(point - object.boundCentre) < object.boundRadiusSq &&
            object.collisionModel->touchesSphere(point, radius)) {
            return true;
        }
    }
    return false;
}

}  // namespace world
