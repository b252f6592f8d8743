/*
 * Builds, transforms, tests, mirrors and stores the two shape kinds, keeping their derived data in
 * step with their defining data. A box is defined by its corners: nearly every change to them ends
 * in rebuild(), which derives centre, radius and planes and drops the cached edges. Moving a shape
 * into world space goes through transformTo, which fills a second shape and marks it transformed,
 * so the target must be invalidated before a new transform can reach it. Contact and overlap calls
 * look at the other shape's type and hand over to the matching pair test.
 */
#include "world/collision/collision_shape.h"

#include "engine/sys/token_reader.h"
#include "world/collision/collision_box_tables.h"
#include "world/collision/collision_pairs.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace world {
namespace {

using d3dx::Vector3;

constexpr float kMinBoxExtent = 0.02f;
// Keeps a mesh of zero size from giving a sphere of zero radius.
constexpr float kMinModelSphereRadius = 0.01f;

bool finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

float largestComponent(Vector3 v) { return std::max({v.x, v.y, v.z}); }

Vector3 scaled(Vector3 v, Vector3 s) { return {v.x * s.x, v.y * s.y, v.z * s.z}; }

// Widens an axis shorter than the smallest extent evenly about its middle, so a flat
// mesh still gets a box that can be stood on.
void widen(float& low, float& high) {
    // For example, 3.0 to 3.01 has its middle at 3.005 and becomes 2.995 to 3.015. Axes already
    // long enough stay exactly as they were.
    if (high - low < kMinBoxExtent) {
        const float middle = (low + high) * 0.5f;
        low = middle - kMinBoxExtent * 0.5f;
        high = middle + kMinBoxExtent * 0.5f;
    }
}

void writeVector(std::ostream& out, const char* label, Vector3 v) {
    out << label << v.x << ' ' << v.y << ' ' << v.z << '\n';
}

// Skips the label that writeVector puts in front, then takes three numbers. On failure v may be
// partly overwritten.
bool readVector(sys::TokenReader& in, Vector3& v) {
    return in.skip() && in.value(v.x) && in.value(v.y) && in.value(v.z);
}

}  // namespace

// The radius is half the diagonal: a box from (0,0,0) to (2,4,4) has its centre at (1,2,2) and
// radius 3.
MeshBounds MeshBounds::fromBox(Vector3 minimum, Vector3 maximum) {
    const Vector3 centre = (minimum + maximum) * 0.5f;
    return {minimum, maximum, centre, d3dx::vec3Length(maximum - centre)};
}

std::unique_ptr<CollisionShape> makeCollisionShape(ShapeType type) {
    switch (type) {
        case ShapeType::Sphere:
            return std::make_unique<SphereShape>();
        case ShapeType::Generic:
            return std::make_unique<GenericShape>();
    }
    // Reached when a number outside the enum was cast to ShapeType, so callers with unchecked
    // input must test for null.
    return nullptr;
}

// ---- sphere ----------------------------------------------------------------------

SphereShape::SphereShape(Vector3 centre, float radius) : CollisionShape(ShapeType::Sphere) {
    centrePoint = centre;
    sphereRadius = radius;
}

void SphereShape::initFromModel(const MeshBounds& bounds) {
    centrePoint = bounds.centre;
    sphereRadius = std::max(bounds.radius, kMinModelSphereRadius);
}

// The radius is carried over unchanged, so m is expected to rotate and move but not to scale.
void SphereShape::transformTo(CollisionShape& target, const d3dx::Matrix& m) const {
    if (target.type() != ShapeType::Sphere || target.isTransformed()) return;
    auto& sphere = static_cast<SphereShape&>(target);
    sphere.centrePoint = d3dx::vec3TransformCoord(centrePoint, m);
    sphere.sphereRadius = sphereRadius;
    sphere.transformed = true;
}

bool SphereShape::contacts(const CollisionShape& other, CollisionContacts& out) const {
    if (other.type() == ShapeType::Sphere) {
        return sphereSphereContact(*this, static_cast<const SphereShape&>(other), out);
    }
    // With two shape types, whatever is not a sphere is cast to a box. A new type would need its
    // own branch here and in overlaps.
    return sphereBoxContacts(*this, static_cast<const GenericShape&>(other), out);
}

bool SphereShape::overlaps(const CollisionShape& other) const {
    if (other.type() == ShapeType::Sphere) {
        return spheresOverlap(centrePoint, sphereRadius, other.centre(), other.radius());
    }
    return sphereBoxOverlap(*this, static_cast<const GenericShape&>(other));
}

void SphereShape::write(std::ostream& out) const {
    out << "SPHERE " << static_cast<int>(ShapeType::Sphere) << '\n';
    writeVector(out, "    CENTER_POSITION: ", centrePoint);
    out << "    RADIUS: " << sphereRadius << '\n' << '\n';
}

// The keyword and type number that write puts first must already be consumed. A radius of zero is
// accepted.
bool SphereShape::read(sys::TokenReader& in) {
    if (!readVector(in, centrePoint) || !in.field(sphereRadius)) return false;
    transformed = false;
    return finite(centrePoint) && std::isfinite(sphereRadius) && sphereRadius >= 0.0f;
}

void SphereShape::copyTo(CollisionShape& target) const {
    if (target.type() != ShapeType::Sphere) return;
    auto& sphere = static_cast<SphereShape&>(target);
    sphere.centrePoint = centrePoint;
    sphere.sphereRadius = sphereRadius;
    sphere.transformed = transformed;
}

// A sphere cannot become an ellipsoid, so the largest factor sets the radius: (1,2,3) turns radius
// 2 into 6. For positive factors the result encloses the stretched sphere.
void SphereShape::scale(Vector3 s) {
    sphereRadius *= largestComponent(s);
    centrePoint = scaled(centrePoint, s);
}

bool SphereShape::containsPoint(Vector3 p) const {
    return d3dx::vec3LengthSq(p - centrePoint) <= sphereRadius * sphereRadius;
}

// ---- generic box -----------------------------------------------------------------

void GenericShape::setBox(Vector3 minimum, Vector3 maximum) {
    const float x0 = minimum.x, y0 = minimum.y, z0 = minimum.z;
    const float x1 = maximum.x, y1 = maximum.y, z1 = maximum.z;
    // Corners 0 to 3 lie at z0, and 4 to 7 repeat the same x and y order at z1. The box tables
    // index this numbering, so the order must not change.
    cornerPoints = {Vector3{x1, y1, z0}, Vector3{x1, y0, z0}, Vector3{x0, y0, z0}, Vector3{x0, y1, z0},
                    Vector3{x1, y1, z1}, Vector3{x1, y0, z1}, Vector3{x0, y0, z1}, Vector3{x0, y1, z1}};
    enabled.fill(true);
    rebuild();
}

// The enabled flags are left as they were, unlike in setBox.
void GenericShape::setCorners(const std::array<Vector3, 8>& points) {
    cornerPoints = points;
    rebuild();
}

// Three corners fix each plane, and their order decides which way the normal points. The fourth
// corner of a face has no influence, even when the face is not flat.
void GenericShape::computePlanes() {
    for (std::size_t f = 0; f < 6; ++f) {
        const auto& c = box_tables::kFaceCorners[f];
        facePlanes[f] = d3dx::planeFromPoints(cornerPoints[static_cast<std::size_t>(c[0])],
                                              cornerPoints[static_cast<std::size_t>(c[1])],
                                              cornerPoints[static_cast<std::size_t>(c[2])]);
    }
}

// The centre is the mean of the corners and the radius reaches the farthest one; comparing squared
// distances leaves a single square root. Call this after any direct change to the corners, or the
// planes and bounds will describe the old box.
void GenericShape::rebuild() {
    Vector3 sum;
    for (const Vector3& c : cornerPoints) sum += c;
    centrePoint = sum / 8.0f;
    float farthestSq = 0.0f;
    for (const Vector3& c : cornerPoints) farthestSq = std::max(farthestSq, d3dx::vec3LengthSq(c - centrePoint));
    sphereRadius = std::sqrt(farthestSq);
    computePlanes();
    transformed = false;
    edgesValid = false;
}

// Fills a mutable cache on first use, so this const call can write to the shape. Each vector keeps
// its full edge length and is not normalized.
const std::array<BoxEdge, 12>& GenericShape::edges() const {
    if (!edgesValid) {
        for (std::size_t e = 0; e < 12; ++e) {
            const Vector3 start = cornerPoints[static_cast<std::size_t>(box_tables::kEdgeCorners[e][0])];
            const Vector3 end = cornerPoints[static_cast<std::size_t>(box_tables::kEdgeCorners[e][1])];
            edgeList[e] = {start, end - start};
        }
        edgesValid = true;
    }
    return edgeList;
}

// Edges are dropped too, since they belong to the old pose. Corners and planes keep their old
// values until transformTo runs.
void GenericShape::invalidate() {
    transformed = false;
    edgesValid = false;
}

void GenericShape::initFromModel(const MeshBounds& bounds) {
    Vector3 low = bounds.minimum;
    Vector3 high = bounds.maximum;
    widen(low.x, high.x);
    widen(low.y, high.y);
    widen(low.z, high.z);
    setBox(low, high);
}

// Planes are derived again from the moved corners rather than transformed. The target keeps its
// own enabled flags; copyTo is what carries those across.
void GenericShape::transformTo(CollisionShape& target, const d3dx::Matrix& m) const {
    if (target.type() != ShapeType::Generic || target.isTransformed()) return;
    auto& box = static_cast<GenericShape&>(target);
    for (std::size_t i = 0; i < 8; ++i) box.cornerPoints[i] = d3dx::vec3TransformCoord(cornerPoints[i], m);
    box.centrePoint = d3dx::vec3TransformCoord(centrePoint, m);
    box.sphereRadius = sphereRadius;
    box.computePlanes();
    box.edgesValid = false;
    box.transformed = true;
}

bool GenericShape::contacts(const CollisionShape& other, CollisionContacts& out) const {
    if (other.type() == ShapeType::Generic) {
        return boxBoxContacts(*this, static_cast<const GenericShape&>(other), out);
    }
    // The pair test gives normals toward the sphere; this shape's contacts point toward it.
    const int first = out.count;
    const bool added = sphereBoxContacts(static_cast<const SphereShape&>(other), *this, out);
    // Starts at the count found on entry, so contacts already in the list keep their normals: with
    // 3 present and 1 added, only index 3 is flipped.
    for (int k = first; k < out.count; ++k) out.normals[static_cast<std::size_t>(k)] = -out.normals[static_cast<std::size_t>(k)];
    return added;
}

bool GenericShape::overlaps(const CollisionShape& other) const {
    if (other.type() == ShapeType::Generic) return boxBoxOverlap(*this, static_cast<const GenericShape&>(other));
    return sphereBoxOverlap(static_cast<const SphereShape&>(other), *this);
}

void GenericShape::write(std::ostream& out) const {
    out << "GENERIC " << static_cast<int>(ShapeType::Generic) << '\n';
    for (const Vector3& c : cornerPoints) writeVector(out, "    POINT: ", c);
    out << "    PLANES_ENABLED: ";
    for (bool on : enabled) out << (on ? 1 : 0) << ' ';
    out << '\n' << '\n';
}

bool GenericShape::read(sys::TokenReader& in) {
    for (Vector3& c : cornerPoints) {
        if (!readVector(in, c)) return false;
    }
    if (!in.skip()) return false;
    for (bool& on : enabled) {
        int flag = 0;
        if (!in.value(flag)) return false;
        // Only the lowest bit counts, so 3 enables the plane and 2 disables it.
        on = (flag & 1) != 0;
    }
    rebuild();
    // Must follow rebuild, because the check uses the new radius, centre and planes.
    return hasVolume();
}

bool GenericShape::hasVolume() const {
    for (const Vector3& c : cornerPoints) {
        if (!finite(c)) return false;
    }
    // Written as a negated comparison so that NaN fails as well; the plane test below does the
    // same.
    if (!(sphereRadius > 0.0f) || !std::isfinite(sphereRadius)) return false;
    // Thinner than this fraction of its size, a box is taken as flat.
    const float minDepth = sphereRadius * 1e-5f;
    for (const d3dx::Plane& p : facePlanes) {
        // A proper plane has a unit normal, with squared length 1, while a degenerate one has a
        // zero normal; 0.5 separates them despite rounding.
        if (d3dx::vec3LengthSq({p.a, p.b, p.c}) < 0.5f) return false;  // corners did not span a plane
        if (!(d3dx::planeDotCoord(p, centrePoint) < -minDepth)) return false;
    }
    return true;
}

// Derived data is rebuilt in the target, which therefore ends up not marked as transformed, even
// if this shape was.
void GenericShape::copyTo(CollisionShape& target) const {
    if (target.type() != ShapeType::Generic) return;
    auto& box = static_cast<GenericShape&>(target);
    box.cornerPoints = cornerPoints;
    box.enabled = enabled;
    box.rebuild();
}

// Negating one axis turns the box inside out: corner order that gave outward normals would now
// give inward ones. Swapping the paired corners first restores the numbering, so rebuild gets
// outward planes again.
template <std::size_t N>
void GenericShape::mirror(const std::array<std::array<int, 2>, N>& pairs, int axis) {
    for (const auto& pair : pairs) {
        std::swap(cornerPoints[static_cast<std::size_t>(pair[0])], cornerPoints[static_cast<std::size_t>(pair[1])]);
    }
    for (Vector3& c : cornerPoints) {
        float& v = axis == 0 ? c.x : (axis == 1 ? c.y : c.z);
        v = -v;
    }
    rebuild();
}

void GenericShape::mirrorX() { mirror(box_tables::kMirrorXPairs, 0); }
void GenericShape::mirrorY() { mirror(box_tables::kMirrorYPairs, 1); }
void GenericShape::mirrorZ() { mirror(box_tables::kMirrorZPairs, 2); }

void GenericShape::scale(Vector3 s) {
    for (Vector3& c : cornerPoints) c = scaled(c, s);
    rebuild();
}

void GenericShape::transformInPlace(const d3dx::Matrix& m) {
    for (Vector3& c : cornerPoints) c = d3dx::vec3TransformCoord(c, m);
    rebuild();
}

// Points exactly on a face count as inside. Disabled planes are tested like the others, so the
// flags do not open up the volume.
bool GenericShape::containsPoint(Vector3 p) const {
    return std::none_of(facePlanes.begin(), facePlanes.end(),
                        [p](const d3dx::Plane& plane) { return d3dx::planeDotCoord(plane, p) > 0.0f; });
}

}  // namespace world
