/*
 * Turns terrain meshes into a lookup that gives the ground plane, height and normal under a point,
 * and tests collision shapes against it. Each accepted face becomes a record with one face plane
 * and three outward edge planes, and its index goes into the list of every cell it overlaps seen
 * from above. A query wraps the point if the ground repeats, picks one cell and walks that cell's
 * list until a face covers the point, falling back to flat ground at height 0. Faces have to be
 * added before queries can find them, and the order of adding decides which of several overlapping
 * faces answers.
 */
#include "world/grids/ground_grid.h"

#include <algorithm>
#include <cmath>

#include "platform/d3dx/mesh.h"
#include "world/collision/collision_contacts.h"
#include "world/collision/collision_model.h"
#include "world/collision/collision_shape.h"

namespace world {
namespace {

// The reciprocal of GroundGrid::kCells (1 / 200 = 0.005). The two must change together, or the
// cells no longer span the terrain exactly.
constexpr float kCellFraction = 0.005f;
// A face whose upward normal component is below this has no usable height formula.
constexpr float kMinUpComponent = 0.0001f;

// Normal straight up and d = 0, so planeHeightAt yields 0 for it at every point.
constexpr d3dx::Plane kFlatGround{0.0f, 1.0f, 0.0f, 0.0f};

// The cell a point falls in is computed by division, the cell a face is entered into from the
// cell's corners; the two round differently, so a point a hair from a cell border can land in
// the neighbouring cell. Faces are entered into cells grown by this fraction of a cell, and a
// point within kEdgeToleranceM of a face's edge still finds it when no face holds it exactly:
// rounding never opens a hole to height 0 in the ground.
constexpr float kCellMarginFraction = 0.001f;
constexpr float kEdgeToleranceM = 0.001f;

bool allFinite(std::initializer_list<float> values) {
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// Edge plane through `from` whose horizontal normal points away from the triangle when the
// vertices run so that the face normal points up.
d3dx::Plane edgePlane(d3dx::Vector3 from, d3dx::Vector3 to) {
    // For an edge from (0, 0, 0) to (0, 0, 1) with the third corner at (1, 0, 0), the face normal
    // points up and this gives (-1, 0, 0), away from the triangle. Unit length matters: it makes
    // horizontalDistance a true distance that can be compared with a tolerance in metres.
    const d3dx::Vector3 normal = d3dx::vec3Normalize({from.z - to.z, 0.0f, to.x - from.x});
    return d3dx::planeFromPointNormal(from, normal);
}

float horizontalDistance(const d3dx::Plane& plane, float x, float z) { return plane.a * x + plane.c * z + plane.d; }

// Separating-line test in the horizontal plane. The shapes are apart if the whole rectangle lies
// outside one triangle edge, or the whole triangle lies outside one rectangle side. Mere touching
// counts as apart because the comparisons include 0; the margin the caller adds to the rectangle
// makes up for that.
bool overlapsRectangle(const GroundTriangle& t, const d3dx::Vector3 (&p)[3], float x0, float z0, float w, float d) {
    const float cornersX[4] = {x0, x0 + w, x0 + w, x0};
    const float cornersZ[4] = {z0, z0, z0 + d, z0 + d};
    for (const d3dx::Plane& edge : t.edges) {
        bool allOutside = true;
        for (int k = 0; k < 4 && allOutside; ++k) {
            allOutside = horizontalDistance(edge, cornersX[k], cornersZ[k]) >= 0.0f;
        }
        if (allOutside) {
            return false;
        }
    }
    const auto allVertices = [&](auto outside) {
        return outside(p[0]) && outside(p[1]) && outside(p[2]);
    };
    return !(allVertices([&](d3dx::Vector3 v) { return z0 - v.z >= 0.0f; }) ||
             allVertices([&](d3dx::Vector3 v) { return v.x - (x0 + w) >= 0.0f; }) ||
             allVertices([&](d3dx::Vector3 v) { return v.z - (z0 + d) >= 0.0f; }) ||
             allVertices([&](d3dx::Vector3 v) { return x0 - v.x >= 0.0f; }));
}

// Brings the 200 that a point exactly on the upper border yields back to the last cell, 199.
std::int32_t clampCell(std::int32_t cell) { return std::clamp(cell, 0, GroundGrid::kCells - 1); }

// Truncation toward zero; callers have checked that `value` lies in 0..kCells.
std::int32_t truncateToCell(float value) {
    return static_cast<std::int32_t>(std::clamp(value, 0.0f, static_cast<float>(GroundGrid::kCells)));
}

}  // namespace

std::unique_ptr<GroundGrid> GroundGrid::groundGridCreate(std::int32_t capacity, float minX, float maxX, float minZ,
                                                         float maxZ) {
    // Finiteness is checked explicitly because the ordering tests are false for NaN and would let
    // it through. Equal bounds pass and give cells of zero size, which cellColumn and cellRow
    // handle.
    if (capacity < 0 || capacity > kMaxTriangles || !allFinite({minX, maxX, minZ, maxZ}) || minX > maxX ||
        minZ > maxZ) {
        return nullptr;
    }
    return std::unique_ptr<GroundGrid>(new GroundGrid(capacity, minX, maxX, minZ, maxZ));
}

GroundGrid::GroundGrid(std::int32_t capacity, float minX, float maxX, float minZ, float maxZ)
    : minX_(minX),
      minZ_(minZ),
      width_(maxX - minX),
      depth_(maxZ - minZ),
      maxX_(maxX),
      maxZ_(maxZ),
      cellWidth_(width_ * kCellFraction),
      cellDepth_(depth_ * kCellFraction),
      cellHead_(kCells * kCells, -1),
      cellTail_(kCells * kCells, -1),
      capacity_(capacity) {
    // addGroundMesh never stores more than `capacity` triangles, so this one allocation lasts and
    // the array does not move while it is filled.
    triangles_.reserve(static_cast<std::size_t>(capacity));
}

Status GroundGrid::addGroundMesh(std::span<const d3dx::Vector3> positions, std::span<const std::uint16_t> indices) {
    Status result = S_OK;
    for (std::size_t face = 0; face + 2 < indices.size(); face += 3) {
        const std::uint16_t i0 = indices[face];
        const std::uint16_t i1 = indices[face + 1];
        const std::uint16_t i2 = indices[face + 2];
        if (i0 >= positions.size() || i1 >= positions.size() || i2 >= positions.size()) {
            // A bad face is remembered in the status but does not stop the loop, so the valid
            // faces after it are still added.
            result = E_INVALIDARG;
            continue;
        }
        // Tested before the face is examined, so a full grid refuses even a face that would have
        // been skipped as degenerate.
        if (triangles_.size() >= static_cast<std::size_t>(capacity_)) {
            return E_OUTOFMEMORY;
        }
        d3dx::Vector3 p[3] = {positions[i0], positions[i1], positions[i2]};
        if (!allFinite({p[0].x, p[0].y, p[0].z, p[1].x, p[1].y, p[1].z, p[2].x, p[2].y, p[2].z})) {
            continue;
        }
        const d3dx::Vector3 cross = d3dx::vec3Cross(p[1] - p[0], p[2] - p[0]);
        const float length = d3dx::vec3Length(cross);
        // The negated comparison also rejects a NaN length. The absolute value lets
        // downward-facing triangles through, which are turned over below.
        if (!(length > d3dx::kNormalizeEpsilon) || std::fabs(cross.y / length) < kMinUpComponent) {
            continue;
        }
        d3dx::Vector3 normal = cross / length;
        if (normal.y < 0.0f) {
            // Flipping the face also reverses its vertex order, so the edge planes keep
            // pointing outward and the face is still found from above.
            normal = -normal;
            std::swap(p[1], p[2]);
        }
        GroundTriangle t;
        t.plane = d3dx::planeFromPointNormal(p[0], normal);
        t.edges[0] = edgePlane(p[0], p[1]);
        t.edges[1] = edgePlane(p[1], p[2]);
        t.edges[2] = edgePlane(p[2], p[0]);
        triangles_.push_back(t);
        // The triangle has to be stored first, since enterIntoCells reads its edge planes back by
        // index. A face wholly outside the bounds enters no cell but still uses up capacity.
        enterIntoCells(static_cast<std::int32_t>(triangles_.size() - 1), p);
    }
    // One or two leftover indices form no face. They are reported only here, after all complete
    // faces have been handled.
    if (indices.size() % 3 != 0) {
        result = E_INVALIDARG;
    }
    return result;
}

Status GroundGrid::addGroundMesh(d3dx::Mesh& mesh) {
    std::span<d3dx::MeshVertex> vertices;
    if (const Status locked = mesh.lockVertexBuffer(d3dx::meshlock::ReadOnly, vertices); failed(locked)) {
        return locked;
    }
    std::span<std::uint16_t> indices;
    // From here on the vertex buffer is locked, so a failure must release it before returning.
    if (const Status locked = mesh.lockIndexBuffer(d3dx::meshlock::ReadOnly, indices); failed(locked)) {
        (void)mesh.unlockVertexBuffer();
        return locked;
    }
    // The other overload needs tightly packed positions, while the mesh interleaves them with its
    // other vertex data.
    std::vector<d3dx::Vector3> positions(vertices.size());
    std::transform(vertices.begin(), vertices.end(), positions.begin(),
                   [](const d3dx::MeshVertex& v) { return v.position; });
    const Status added = addGroundMesh(positions, indices);
    (void)mesh.unlockIndexBuffer();
    (void)mesh.unlockVertexBuffer();
    return added;
}

void GroundGrid::enterIntoCells(std::int32_t index, const d3dx::Vector3 (&p)[3]) {
    const float lowX = std::min({p[0].x, p[1].x, p[2].x});
    const float highX = std::max({p[0].x, p[1].x, p[2].x});
    const float lowZ = std::min({p[0].z, p[1].z, p[2].z});
    const float highZ = std::max({p[0].z, p[1].z, p[2].z});
    // Without this test the clamping below would move a distant face into the border cells.
    if (highX < minX_ || lowX > maxX_ || highZ < minZ_ || lowZ > maxZ_) {
        return;
    }
    // The face's bounding box narrows the search before the exact test. With minX 0 and cells 1
    // wide, a face from x = 2.3 to 4.7 tries columns 2 to 4. Limiting the box to the bounds first
    // keeps cellColumn from returning -1.
    const std::int32_t firstColumn = clampCell(cellColumn(std::max(lowX, minX_)));
    const std::int32_t lastColumn = clampCell(cellColumn(std::min(highX, maxX_)));
    const std::int32_t firstRow = clampCell(cellRow(std::max(lowZ, minZ_)));
    const std::int32_t lastRow = clampCell(cellRow(std::min(highZ, maxZ_)));
    const GroundTriangle& t = triangles_[static_cast<std::size_t>(index)];
    const float marginX = cellWidth_ * kCellMarginFraction;
    const float marginZ = cellDepth_ * kCellMarginFraction;
    for (std::int32_t column = firstColumn; column <= lastColumn; ++column) {
        for (std::int32_t row = firstRow; row <= lastRow; ++row) {
            // The corner moves out by one margin and the size grows by two, so the cell is widened
            // equally on all sides.
            const float x0 = static_cast<float>(column) * cellWidth_ + minX_ - marginX;
            const float z0 = static_cast<float>(row) * cellDepth_ + minZ_ - marginZ;
            if (overlapsRectangle(t, p, x0, z0, cellWidth_ + 2.0f * marginX, cellDepth_ + 2.0f * marginZ)) {
                enterIntoCell(cellIndex(column, row), index);
            }
        }
    }
}

// Appends at the tail, so a cell lists its faces in the order they were added and findInCell
// prefers the earliest. Nodes of all cells share one array and link by index, which stays valid
// when that array grows.
void GroundGrid::enterIntoCell(std::int32_t cell, std::int32_t triangle) {
    const auto node = static_cast<std::int32_t>(cellNodes_.size());
    cellNodes_.push_back({triangle, -1});
    const auto c = static_cast<std::size_t>(cell);
    if (cellTail_[c] < 0) {
        cellHead_[c] = node;
    } else {
        cellNodes_[static_cast<std::size_t>(cellTail_[c])].next = node;
    }
    cellTail_[c] = node;
}

std::vector<std::int32_t> GroundGrid::cellTriangles(std::int32_t column, std::int32_t row) const {
    std::vector<std::int32_t> out;
    if (column < 0 || column >= kCells || row < 0 || row >= kCells) {
        return out;
    }
    for (std::int32_t n = cellHead_[static_cast<std::size_t>(cellIndex(column, row))]; n >= 0;
         n = cellNodes_[static_cast<std::size_t>(n)].next) {
        out.push_back(cellNodes_[static_cast<std::size_t>(n)].triangle);
    }
    return out;
}

// The negated range test sends NaN to -1 as well. With bounds -100 to 100 a cell is 1 wide: x =
// 2.5 gives 102.5, truncated to column 102, and x = 100 gives 200, which callers must clamp before
// indexing. A grid of zero width puts its single valid x in column 0.
std::int32_t GroundGrid::cellColumn(float x) const {
    if (!(x >= minX_ && x <= maxX_)) {
        return -1;
    }
    return cellWidth_ > 0.0f ? truncateToCell((x - minX_) / cellWidth_) : 0;
}

std::int32_t GroundGrid::cellRow(float z) const {
    if (!(z >= minZ_ && z <= maxZ_)) {
        return -1;
    }
    return cellDepth_ > 0.0f ? truncateToCell((z - minZ_) / cellDepth_) : 0;
}

d3dx::Plane GroundGrid::groundPlaneAt(float x, float z) const {
    if (!(x > minX_ && x < maxX_ && z > minZ_ && z < maxZ_)) {
        return kFlatGround;
    }
    const std::int32_t cell = cellIndex(clampCell(cellColumn(x)), clampCell(cellRow(z)));
    if (const GroundTriangle* t = findInCell(cell, x, z, 0.0f)) {
        return t->plane;
    }
    // A second pass rather than one tolerant pass: otherwise a neighbour earlier in the list,
    // merely within the tolerance, could win over the face that really covers the point.
    if (const GroundTriangle* t = findInCell(cell, x, z, kEdgeToleranceM)) {
        return t->plane;
    }
    return kFlatGround;
}

// The edge distances are negative inside the triangle, so the point must be at most `tolerance`
// outside each of the three edges. The result points into triangles_.
const GroundTriangle* GroundGrid::findInCell(std::int32_t cell, float x, float z, float tolerance) const {
    for (std::int32_t n = cellHead_[static_cast<std::size_t>(cell)]; n >= 0;
         n = cellNodes_[static_cast<std::size_t>(n)].next) {
        const GroundTriangle& t = triangles_[static_cast<std::size_t>(cellNodes_[static_cast<std::size_t>(n)].triangle)];
        if (horizontalDistance(t.edges[0], x, z) <= tolerance && horizontalDistance(t.edges[1], x, z) <= tolerance &&
            horizontalDistance(t.edges[2], x, z) <= tolerance) {
            return &t;
        }
    }
    return nullptr;
}

// Solves a·x + b·y + c·z + d = 0 for y. The plane (0, 1, 0, -3) gives 3; b = 0 has no single
// height and would divide by zero.
float GroundGrid::planeHeightAt(float x, float z, const d3dx::Plane& plane) {
    if (plane.b == 0.0f) {
        return 0.0f;
    }
    return -(plane.a * x + plane.c * z + plane.d) / plane.b;
}

// The plane must be evaluated at the wrapped point, not the original one, because it describes the
// face only where the mesh lies. On a slope the unwrapped x or z would give a height far off.
float GroundGrid::groundHeightAt(float x, float z) const {
    const float wx = wrapGroundX(x);
    const float wz = wrapGroundZ(z);
    return planeHeightAt(wx, wz, groundPlaneAt(wx, wz));
}

float GroundGrid::groundHeightNormalAt(d3dx::Vector3& normal, float x, float z) const {
    const float wx = wrapGroundX(x);
    const float wz = wrapGroundZ(z);
    const d3dx::Plane plane = groundPlaneAt(wx, wz);
    normal = {plane.a, plane.b, plane.c};
    return planeHeightAt(wx, wz, plane);
}

// Adding one width first keeps the fmod argument positive for points slightly below minX, as fmod
// takes the sign of its first argument. With minX 0 and width 100, x = -30 becomes fmod(70, 100) =
// 70 and x = 250 becomes fmod(350, 100) = 50.
float GroundGrid::wrapGroundX(float x) const {
    if (!repeat_ || !(width_ > 0.0f)) {
        return x;
    }
    return minX_ + std::fmod(x - minX_ + width_, width_);
}

float GroundGrid::wrapGroundZ(float z) const {
    if (!repeat_ || !(depth_ > 0.0f)) {
        return z;
    }
    return minZ_ + std::fmod(z - minZ_ + depth_, depth_);
}

Status GroundGrid::setBumpImage(const GroundBumpImage* image, float scale) {
    if (!image) {
        return S_OK;
    }
    // Checked before any member changes, so a refused image leaves the previous bumps in place. A
    // positive width also protects the division by `side` below.
    if (image->width <= 0 || image->width > kMaxBumpSize || image->height < 0) {
        return E_INVALIDARG;
    }
    bumpSize_ = image->width;
    const auto side = static_cast<std::size_t>(bumpSize_);
    bump_.assign(side * side, 0.0f);
    // Only complete rows present in the data are read. With a width of 4 and 10 bytes, 10 / 4
    // gives 2 rows, and the two spare bytes are ignored.
    const std::size_t rows = std::min({side, static_cast<std::size_t>(image->height), image->red.size() / side});
    for (std::size_t j = 0; j < rows; ++j) {
        for (std::size_t i = 0; i < side; ++i) {
            // Centres the heights on 0: a scale of 0.2 maps red 0 to -0.1 and red 255 to 0.1.
            bump_[j * side + i] = static_cast<float>(image->red[j * side + i]) * (1.0f / 255.0f) * scale - scale / 2.0f;
        }
    }
    return S_OK;
}

float GroundGrid::bumpAt(float x, float z) const {
    if (bump_.empty() || !std::isfinite(x) || !std::isfinite(z)) {
        return 0.0f;
    }
    // Subtracting the floor keeps the one-metre pattern continuous below zero: x = -0.25 gives
    // 0.75, where a truncated fraction would mirror it.
    const float fx = x - std::floor(x);
    const float fz = z - std::floor(z);
    const float last = static_cast<float>(bumpSize_ - 1);
    // Adding 0.5 before truncation picks the nearest texel: with a side of 5 and a fraction of
    // 0.75, 4 x 0.75 + 0.5 = 3.5 selects index 3. The clamp keeps a fraction near 1 from reaching
    // past the last texel.
    const auto row = static_cast<std::size_t>(std::clamp(last * fz + 0.5f, 0.0f, last));
    const auto column = static_cast<std::size_t>(std::clamp(last * fx + 0.5f, 0.0f, last));
    return bump_[row * static_cast<std::size_t>(bumpSize_) + column];
}

bool GroundGrid::groundContacts(CollisionContacts& out, CollisionModel& model) const {
    bool any = false;
    // The soft limit is consulted between shapes only, so a shape once begun delivers all its
    // contacts.
    for (int i = 0; i < model.shapeCount() && !out.pastSoftLimit(); ++i) {
        const CollisionShape& shape = model.currentWorldShape(i);
        const d3dx::Vector3 centre = shape.centre();
        const float wx = wrapGroundX(centre.x);
        const float wz = wrapGroundZ(centre.z);
        d3dx::Plane plane = groundPlaneAt(wx, wz);
        plane.d += bumpAt(wx, wz);
        const float distance = plane.a * wx + plane.b * centre.y + plane.c * wz + plane.d;
        // Skips shapes whose centre is at least a radius above the plane, and those whose distance
        // is NaN.
        if (!(distance < shape.radius())) {
            continue;
        }
        if (shape.type() == ShapeType::Sphere) {
            const d3dx::Vector3 normal{plane.a, plane.b, plane.c};
            // The contact is the sphere's deepest point along the normal, placed at the real,
            // unwrapped position. On flat ground without bumps, a centre at height 0.8 and radius
            // 1 give depth 0.2. `add` stands before `any` because the short circuit would
            // otherwise skip it once a contact exists.
            any = out.add(centre - normal * shape.radius(), normal, shape.radius() - distance) || any;
        } else if (shape.type() == ShapeType::Generic) {
            // Every corner is tested, even past the soft limit: a box resting on the ground
            // must keep all its supporting corners.
            for (const d3dx::Vector3& corner : static_cast<const GenericShape&>(shape).corners()) {
                // Each corner looks up its own ground, since it may stand over another triangle
                // than the centre. The depth is the vertical gap, not the distance along the
                // normal.
                d3dx::Vector3 normal;
                const float height = groundHeightNormalAt(normal, corner.x, corner.z) +
                                     bumpAt(wrapGroundX(corner.x), wrapGroundZ(corner.z));
                if (corner.y < height) {
                    any = out.add(corner, normal, height - corner.y) || any;
                }
            }
        }
    }
    return any;
}

}  // namespace world
