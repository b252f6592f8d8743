#pragma once
// Collision shapes: a sphere, or a convex box of eight corner points with six face planes
// that can be switched off one by one. A CollisionModel keeps each shape twice, in model
// space and in world space; the world form is rebuilt lazily from the model form for the
// model's current transform. Main (physics) thread only.

#include "platform/d3dx/math.h"
#include "world/collision/collision_contacts.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>

namespace sys {
class TokenReader;
}

namespace world {

// The bounds of an object's mesh: its axis-aligned box and its bounding sphere. The sphere
// is passed on its own because a mesh's sphere is not the sphere around its box.
struct MeshBounds {
    d3dx::Vector3 minimum;
    d3dx::Vector3 maximum;
    d3dx::Vector3 centre;
    float radius = 0.0f;

    // Bounds of a box alone: the sphere is the one through its corners.
    [[nodiscard]] static MeshBounds fromBox(d3dx::Vector3 minimum, d3dx::Vector3 maximum);
};

// Stored numbers of the shape file.
enum class ShapeType : std::int32_t { Sphere = 0, Generic = 4 };

class CollisionShape {
public:
    virtual ~CollisionShape() = default;

    [[nodiscard]] ShapeType type() const { return shapeType; }
    // Bounding sphere of the shape.
    [[nodiscard]] d3dx::Vector3 centre() const { return centrePoint; }
    [[nodiscard]] float radius() const { return sphereRadius; }
    // The world form matches the model's current transform.
    [[nodiscard]] bool isTransformed() const { return transformed; }
    // Marks the world form stale (a new transform is coming).
    virtual void invalidate() { transformed = false; }

    // Builds the shape around a mesh.
    virtual void initFromModel(const MeshBounds& bounds) = 0;
    // Writes this (model-space) shape into `target`, a shape of the same type, for the
    // transform m; nothing happens while the target is already up to date.
    virtual void transformTo(CollisionShape& target, const d3dx::Matrix& m) const = 0;
    // Appends the contacts of this shape with `other` (normals toward this shape); true
    // when any was added.
    virtual bool contacts(const CollisionShape& other, CollisionContacts& out) const = 0;
    [[nodiscard]] virtual bool overlaps(const CollisionShape& other) const = 0;

    // Shape file record, the line with keyword and type included.
    virtual void write(std::ostream& out) const = 0;
    // Reads the values after the keyword and type. False, leaving the shape unusable,
    // when the text runs out or the values are not a usable shape (not finite, a negative
    // radius, a box without volume).
    [[nodiscard]] virtual bool read(sys::TokenReader& in) = 0;
    // `target` must have the same type; mismatched targets are left alone.
    virtual void copyTo(CollisionShape& target) const = 0;

    virtual void mirrorX() = 0;
    virtual void mirrorY() = 0;
    virtual void mirrorZ() = 0;
    virtual void scale(d3dx::Vector3 s) = 0;
    virtual void transformInPlace(const d3dx::Matrix& m) = 0;
    [[nodiscard]] virtual bool containsPoint(d3dx::Vector3 p) const = 0;

protected:
    explicit CollisionShape(ShapeType type) : shapeType(type) {}
    // Concrete shapes copy as values; copying through the base would slice.
    CollisionShape(const CollisionShape&) = default;
    CollisionShape& operator=(const CollisionShape&) = default;

    d3dx::Vector3 centrePoint;
    float sphereRadius = 0.0f;
    ShapeType shapeType;
    bool transformed = false;
};

class SphereShape final : public CollisionShape {
public:
    SphereShape() : CollisionShape(ShapeType::Sphere) {}
    SphereShape(d3dx::Vector3 centre, float radius);

    void initFromModel(const MeshBounds& bounds) override;
    void transformTo(CollisionShape& target, const d3dx::Matrix& m) const override;
    bool contacts(const CollisionShape& other, CollisionContacts& out) const override;
    [[nodiscard]] bool overlaps(const CollisionShape& other) const override;
    void write(std::ostream& out) const override;
    [[nodiscard]] bool read(sys::TokenReader& in) override;
    void copyTo(CollisionShape& target) const override;
    void mirrorX() override { centrePoint.x = -centrePoint.x; }
    void mirrorY() override { centrePoint.y = -centrePoint.y; }
    void mirrorZ() override { centrePoint.z = -centrePoint.z; }
    void scale(d3dx::Vector3 s) override;
    void transformInPlace(const d3dx::Matrix&) override {}
    [[nodiscard]] bool containsPoint(d3dx::Vector3 p) const override;
};

struct BoxEdge {
    d3dx::Vector3 start;
    d3dx::Vector3 vector;  // from start to the end corner
};

class GenericShape final : public CollisionShape {
public:
    GenericShape() : CollisionShape(ShapeType::Generic) {}

    // The axis-aligned box from minimum to maximum, all planes enabled.
    void setBox(d3dx::Vector3 minimum, d3dx::Vector3 maximum);
    // Any eight points in the corner numbering of world/collision_box_tables.h.
    void setCorners(const std::array<d3dx::Vector3, 8>& points);

    [[nodiscard]] const std::array<d3dx::Vector3, 8>& corners() const { return cornerPoints; }
    // Unit outward normals: p is outside face i when planeDotCoord(planes()[i], p) > 0.
    [[nodiscard]] const std::array<d3dx::Plane, 6>& planes() const { return facePlanes; }
    // Recomputed from the corners when they changed since the last call.
    [[nodiscard]] const std::array<BoxEdge, 12>& edges() const;
    [[nodiscard]] bool planeEnabled(int face) const { return enabled[static_cast<std::size_t>(face)]; }
    void setPlaneEnabled(int face, bool on) { enabled[static_cast<std::size_t>(face)] = on; }

    void invalidate() override;
    void initFromModel(const MeshBounds& bounds) override;
    void transformTo(CollisionShape& target, const d3dx::Matrix& m) const override;
    bool contacts(const CollisionShape& other, CollisionContacts& out) const override;
    [[nodiscard]] bool overlaps(const CollisionShape& other) const override;
    void write(std::ostream& out) const override;
    [[nodiscard]] bool read(sys::TokenReader& in) override;
    void copyTo(CollisionShape& target) const override;
    void mirrorX() override;
    void mirrorY() override;
    void mirrorZ() override;
    void scale(d3dx::Vector3 s) override;
    void transformInPlace(const d3dx::Matrix& m) override;
    [[nodiscard]] bool containsPoint(d3dx::Vector3 p) const override;

    // False for a box that cannot take part in the tests: corners that are not finite,
    // a face whose three corners do not span a plane, or a centre not strictly inside
    // every face (flat or inside-out boxes).
    [[nodiscard]] bool hasVolume() const;

private:
    void rebuild();
    void computePlanes();
    template <std::size_t N>
    void mirror(const std::array<std::array<int, 2>, N>& pairs, int axis);

    std::array<d3dx::Plane, 6> facePlanes{};
    mutable std::array<BoxEdge, 12> edgeList{};
    std::array<d3dx::Vector3, 8> cornerPoints{};
    mutable bool edgesValid = false;
    std::array<bool, 6> enabled{true, true, true, true, true, true};
};

// A new shape of the given type.
[[nodiscard]] std::unique_ptr<CollisionShape> makeCollisionShape(ShapeType type);

}  // namespace world
