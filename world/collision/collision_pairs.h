#pragma once
// Overlap and contact tests between two world-space shapes. Contacts are appended to the
// caller's list with normals pointing from the second shape toward the first, and only
// for shapes that touch: a contact with a negative depth would hold two bodies apart
// before they meet.

#include "world/collision/collision_contacts.h"
#include "world/collision/collision_shape.h"

namespace world {

// Touching counts: (r1 + r2)^2 >= squared centre distance.
[[nodiscard]] bool spheresOverlap(d3dx::Vector3 c1, float r1, d3dx::Vector3 c2, float r2);

// One contact on the surface of b nearest a's centre (a's centre when b reaches past it).
// Coincident centres push along +Y with the depth of both radii.
bool sphereSphereContact(const SphereShape& a, const SphereShape& b, CollisionContacts& out);

[[nodiscard]] bool sphereBoxOverlap(const SphereShape& s, const GenericShape& box);
// One contact, normal out of the box toward the sphere. Plane flags are not consulted.
bool sphereBoxContacts(const SphereShape& s, const GenericShape& box, CollisionContacts& out);

[[nodiscard]] bool boxBoxOverlap(const GenericShape& a, const GenericShape& b);
// Up to 17 contacts: corners of either box inside the other, and one for the mean point
// where the edges of one cross the enabled faces of the other. Normals point from b to a.
bool boxBoxContacts(const GenericShape& a, const GenericShape& b, CollisionContacts& out);

}  // namespace world
