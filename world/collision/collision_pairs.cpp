#include "world/collision/collision_pairs.h"

#include "world/collision/collision_box_tables.h"

#include <array>
#include <cmath>

namespace world {
namespace {

using d3dx::Plane;
using d3dx::Vector3;

// Start values of the nearest-plane searches; any real distance beats them.
constexpr float kFarBelow = -10000000.0f;
constexpr float kFarAbove = 10000000.0f;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

float distance(const Plane& p, Vector3 v) { return d3dx::planeDotCoord(p, v); }

Vector3 normalOf(const Plane& p) { return {p.a, p.b, p.c}; }

bool insideAdjacentFaces(const GenericShape& box, int face, Vector3 p) {
    for (int adjacent : box_tables::kAdjacentFaces[at(face)]) {
        if (distance(box.planes()[at(adjacent)], p) > 0.0f) return false;
    }
    return true;
}

bool strictlyInside(const GenericShape& box, Vector3 p) {
    for (const Plane& plane : box.planes()) {
        if (!(distance(plane, p) < 0.0f)) return false;
    }
    return true;
}

// The segment start + u * vector, u in 0..1, meets the sphere's surface.
bool segmentCrossesSphere(const BoxEdge& edge, Vector3 centre, float radius) {
    const Vector3 rel = edge.start - centre;
    const float a = d3dx::vec3Dot(edge.vector, edge.vector);
    if (a <= 0.0f) return false;
    const float b = 2.0f * d3dx::vec3Dot(edge.vector, rel);
    const float c = d3dx::vec3Dot(rel, rel) - radius * radius;
    const float disc = b * b - 4.0f * a * c;
    if (disc < 0.0f) return false;
    const float root = std::sqrt(disc);
    const float u1 = (-b - root) / (2.0f * a);
    const float u2 = (-b + root) / (2.0f * a);
    return (u1 >= 0.0f && u1 <= 1.0f) || (u2 >= 0.0f && u2 <= 1.0f);
}

// Which faces of each box lie near the other box, and which edges border two such faces:
// only those can cross the other box, so the edge tests skip the rest.
struct PairMarks {
    std::array<bool, 6> faceA{};
    std::array<bool, 6> faceB{};
    std::array<bool, 12> edgeA{};
    std::array<bool, 12> edgeB{};
};

void markOneSide(const GenericShape& own, const GenericShape& other, std::array<bool, 6>& faces,
                 std::array<bool, 12>& edges) {
    edges.fill(true);
    for (int f = 0; f < 6; ++f) {
        faces[at(f)] = std::fabs(distance(own.planes()[at(f)], other.centre())) < other.radius();
        if (!faces[at(f)]) {
            for (int e : box_tables::kFaceEdges[at(f)]) edges[at(e)] = false;
        }
    }
}

PairMarks prepareMarks(const GenericShape& a, const GenericShape& b) {
    PairMarks marks;
    markOneSide(a, b, marks.faceA, marks.edgeA);
    markOneSide(b, a, marks.faceB, marks.edgeB);
    return marks;
}

bool allCornersOutside(const Plane& plane, const GenericShape& box) {
    for (Vector3 c : box.corners()) {
        if (distance(plane, c) < 0.0f) return false;
    }
    return true;
}

bool someCornerInside(const GenericShape& corners, const GenericShape& box) {
    for (Vector3 c : corners.corners()) {
        if (strictlyInside(box, c)) return true;
    }
    return false;
}

// Calls visit(face, edge) for each marked, enabled face of `faceBox` and each marked edge
// of `edgeBox` until it returns true; true when it did.
template <typename Visit>
bool forMarkedFaceEdges(const GenericShape& faceBox, const std::array<bool, 6>& faceMarks,
                        const GenericShape& edgeBox, const std::array<bool, 12>& edgeMarks, Visit visit) {
    const auto& edges = edgeBox.edges();
    for (int f = 0; f < 6; ++f) {
        if (!faceMarks[at(f)] || !faceBox.planeEnabled(f)) continue;
        for (int e = 0; e < 12; ++e) {
            if (edgeMarks[at(e)] && visit(f, edges[at(e)])) return true;
        }
    }
    return false;
}

// Some marked edge of `edgeBox` has its ends on both sides of a marked, enabled face of `faceBox`.
bool edgesCrossFaces(const GenericShape& faceBox, const std::array<bool, 6>& faceMarks, const GenericShape& edgeBox,
                     const std::array<bool, 12>& edgeMarks) {
    return forMarkedFaceEdges(faceBox, faceMarks, edgeBox, edgeMarks, [&](int f, const BoxEdge& edge) {
        const Plane& plane = faceBox.planes()[at(f)];
        return (distance(plane, edge.start) >= 0.0f) != (distance(plane, edge.start + edge.vector) >= 0.0f);
    });
}

// The enabled plane of `box` nearest to a point inside it; -1 when every plane is off.
int nearestEnabledPlane(const GenericShape& box, Vector3 p, float& dist) {
    int best = -1;
    dist = kFarBelow;
    for (int f = 0; f < 6; ++f) {
        if (!box.planeEnabled(f)) continue;
        const float d = distance(box.planes()[at(f)], p);
        if (d > dist) {
            dist = d;
            best = f;
        }
    }
    return best;
}

// Corners of `corners` inside `box`, pushed out through the nearest enabled face of `box`;
// `sign` turns the normal so it points toward the first box of the pair.
void addCornerContacts(const GenericShape& corners, const GenericShape& box, float sign, CollisionContacts& out) {
    for (Vector3 c : corners.corners()) {
        if (!strictlyInside(box, c)) continue;
        float dist = 0.0f;
        const int face = nearestEnabledPlane(box, c, dist);
        if (face < 0) continue;
        out.add(c, d3dx::vec3NormalizeExact(normalOf(box.planes()[at(face)])) * sign, std::fabs(dist));
    }
}

struct Crossings {
    Vector3 pointSum;
    Vector3 normalSum;
    int count = 0;
};

void collectCrossings(const GenericShape& faceBox, const std::array<bool, 6>& faceMarks, const GenericShape& edgeBox,
                      const std::array<bool, 12>& edgeMarks, float sign, Crossings& crossings) {
    forMarkedFaceEdges(faceBox, faceMarks, edgeBox, edgeMarks, [&](int f, const BoxEdge& edge) {
        const Plane& plane = faceBox.planes()[at(f)];
        const float along = d3dx::planeDotNormal(plane, edge.vector);
        if (along == 0.0f) return false;  // parallel to the face
        const float u = -distance(plane, edge.start) / along;
        if (!(u >= 0.0f && u <= 1.0f)) return false;
        const Vector3 hit = edge.start + edge.vector * u;
        if (!insideAdjacentFaces(faceBox, f, hit)) return false;
        crossings.pointSum += hit;
        crossings.normalSum += d3dx::vec3NormalizeExact(normalOf(plane)) * sign;
        ++crossings.count;
        return false;
    });
}

float nearestEnabledDistance(const GenericShape& box, Vector3 p) {
    float best = kFarAbove;
    for (int f = 0; f < 6; ++f) {
        if (box.planeEnabled(f)) best = std::fmin(best, std::fabs(distance(box.planes()[at(f)], p)));
    }
    return best;
}

}  // namespace

bool spheresOverlap(Vector3 c1, float r1, Vector3 c2, float r2) {
    const float reach = r1 + r2;
    return reach * reach >= d3dx::vec3LengthSq(c1 - c2);
}

bool sphereSphereContact(const SphereShape& a, const SphereShape& b, CollisionContacts& out) {
    const Vector3 v = a.centre() - b.centre();
    const float len = d3dx::vec3Length(v);
    const float depth = a.radius() + b.radius() - len;
    if (depth < 0.0f) return false;
    const Vector3 normal = len > 0.0f ? v / len : Vector3{0.0f, 1.0f, 0.0f};
    const Vector3 point = a.centre() - normal * (a.radius() - std::fmin(depth, a.radius()));
    return out.add(point, normal, depth);
}

bool sphereBoxOverlap(const SphereShape& s, const GenericShape& box) {
    const Vector3 c = s.centre();
    const float r = s.radius();
    std::array<float, 6> d{};
    for (int f = 0; f < 6; ++f) {
        d[at(f)] = distance(box.planes()[at(f)], c);
        if (d[at(f)] > r) return false;
    }
    for (int f = 0; f < 6; ++f) {
        if (d[at(f)] >= -r && d[at(f)] <= r && insideAdjacentFaces(box, f, c)) return true;
    }
    for (const BoxEdge& edge : box.edges()) {
        if (segmentCrossesSphere(edge, c, r)) return true;
    }
    bool deepInside = true;
    for (float v : d) deepInside = deepInside && v < -r;
    if (deepInside) return true;
    for (Vector3 corner : box.corners()) {
        if (d3dx::vec3LengthSq(corner - c) < r * r) return true;
    }
    return false;
}

bool sphereBoxContacts(const SphereShape& s, const GenericShape& box, CollisionContacts& out) {
    const Vector3 c = s.centre();
    const float r = s.radius();
    int outsideCount = 0;
    Vector3 pushOut;  // sum of normal * distance over the planes the centre is outside
    int lastOutside = -1;
    int nearestFace = -1;
    float nearestDist = kFarBelow;
    for (int f = 0; f < 6; ++f) {
        const Plane& plane = box.planes()[at(f)];
        const float d = distance(plane, c);
        if (d > 0.0f) {
            if (d > r) return false;
            ++outsideCount;
            lastOutside = f;
            pushOut += normalOf(plane) * d;
        } else if (d > nearestDist) {
            nearestDist = d;
            nearestFace = f;
        }
    }
    if (outsideCount == 0) {
        if (nearestFace < 0) return false;  // distances that are not numbers
        const Vector3 normal = normalOf(box.planes()[at(nearestFace)]);
        return out.add(c - normal * nearestDist, normal, r - nearestDist);
    }
    if (outsideCount == 1) {
        const Plane& plane = box.planes()[at(lastOutside)];
        const Vector3 normal = normalOf(plane);
        return out.add(c - normal * r, normal, r - distance(plane, c));
    }
    if (outsideCount > 3) return false;
    // Edge or corner region: the distance is the one to the nearest point of the box.
    const float len = d3dx::vec3Length(pushOut);
    const float depth = r - len;
    if (depth < 0.0f || !(len > 0.0f)) return false;
    const Vector3 normal = pushOut / len;
    return out.add(c - normal * r, normal, depth);
}

bool boxBoxOverlap(const GenericShape& a, const GenericShape& b) {
    for (int f = 0; f < 6; ++f) {
        if (allCornersOutside(a.planes()[at(f)], b) || allCornersOutside(b.planes()[at(f)], a)) return false;
    }
    if (someCornerInside(a, b) || someCornerInside(b, a)) return true;
    const PairMarks marks = prepareMarks(a, b);
    return edgesCrossFaces(b, marks.faceB, a, marks.edgeA) || edgesCrossFaces(a, marks.faceA, b, marks.edgeB);
}

bool boxBoxContacts(const GenericShape& a, const GenericShape& b, CollisionContacts& out) {
    const int first = out.count;
    const PairMarks marks = prepareMarks(a, b);
    addCornerContacts(a, b, 1.0f, out);
    addCornerContacts(b, a, -1.0f, out);

    Crossings crossings;
    collectCrossings(b, marks.faceB, a, marks.edgeA, 1.0f, crossings);
    collectCrossings(a, marks.faceA, b, marks.edgeB, -1.0f, crossings);
    if (crossings.count > 0) {
        const Vector3 p = crossings.pointSum / static_cast<float>(crossings.count);
        Vector3 normal = crossings.normalSum;
        if (d3dx::vec3LengthSq(normal) < 0.001f) normal = a.centre() - p;
        float depth = nearestEnabledDistance(b, p);
        // With every face of b switched off the crossings all came from a's faces; measure
        // against those rather than report the search's start value as a depth.
        if (depth == kFarAbove) depth = nearestEnabledDistance(a, p);
        out.add(p, d3dx::vec3NormalizeExact(normal), depth);
    }
    return out.count > first;
}

}  // namespace world
