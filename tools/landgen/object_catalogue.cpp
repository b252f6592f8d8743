/*
 * Builds the meshes of the landscape's objects by file name and writes them together with their
 * shape files and textures. A table maps each name to a function that assembles the mesh from
 * primitives, most of them through the small helpers above it. Writing goes object by object, mesh
 * first and then its shape file if it has one, while the texture names are collected in a set. The
 * skins are painted last, so a texture shared by several objects is made once. The first failure
 * ends the run and leaves the files written until then in place.
 */
#include "tools/landgen/object_catalogue.h"

#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <sstream>

#include "tools/assets/asset_file.h"
#include "tools/landgen/object_skins.h"
#include "tools/landgen/sky_pictures.h"

namespace landgen {
namespace {

using d3dx::Vector3;
using meshgen::makeBox;
using meshgen::makeCone;
using meshgen::makeCylinder;
using meshgen::makeSphere;

constexpr float kPi = std::numbers::pi_v<float>;
const d3dx::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// Takes the translation first, as most parts need nothing else, and puts the values into
// PartPlacement's own order of scale, rotation, translation.
PartPlacement at(Vector3 translation, Vector3 scale = {1, 1, 1}, Vector3 rotation = {}) {
    return {scale, rotation, translation};
}

d3dx::MeshVertex vertex(Vector3 p, Vector3 n, float u, float v) { return {p, n, {u, v}}; }

// A flat rectangle facing +y, `repeatU` x `repeatV` texture repeats, centred on the origin.
void flatQuad(MeshBuilder& b, float sizeX, float sizeZ, float repeatU, float repeatV, int material) {
    const Vector3 up{0, 1, 0};
    const float x = sizeX / 2;
    const float z = sizeZ / 2;
    // The corners run round the rectangle from -x, +z. The texture's v is 0 at the +z end and
    // grows toward -z. The two triangles share no vertices, so a quad costs six.
    const auto a = vertex({-x, 0, z}, up, 0, 0);
    const auto c = vertex({x, 0, z}, up, repeatU, 0);
    const auto d = vertex({x, 0, -z}, up, repeatU, repeatV);
    const auto e = vertex({-x, 0, -z}, up, 0, repeatV);
    b.triangle(a, c, d, up, material);
    b.triangle(a, d, e, up, material);
}

// A picture standing in the x-y plane from y = 0, facing -z.
void standingQuad(MeshBuilder& b, float width, float height, int material) {
    const Vector3 n{0, 0, -1};
    const float x = width / 2;
    // v is 0 at the top and 1 on the ground, so the picture stands upright. There are faces toward
    // -z only, none toward +z.
    const auto a = vertex({-x, height, 0}, n, 0, 0);
    const auto c = vertex({x, height, 0}, n, 1, 0);
    const auto d = vertex({x, 0, 0}, n, 1, 1);
    const auto e = vertex({-x, 0, 0}, n, 0, 1);
    b.triangle(a, c, d, n, material);
    b.triangle(a, d, e, n, material);
}

// A pitched roof over a box of `width` (x) by `length` (z) whose eaves stand at `eaves`.
void pitchedRoof(MeshBuilder& b, float width, float length, float eaves, float ridgeHeight, int material) {
    // The roof hangs 0.4 m over the walls on every side. A house 10 wide and 8 long with eaves at
    // 6 and a ridge of 3.5 gets x = 5.4, z = 4.4 and top = 9.5.
    const float x = width / 2 + 0.4f;
    const float z = length / 2 + 0.4f;
    const float top = eaves + ridgeHeight;
    // Each serves both as the vertices' normal and as the outward side for the winding. As only
    // the sign matters for the winding, one slanting direction does for any pitch.
    const Vector3 left{-1, 1, 0};
    const Vector3 right{1, 1, 0};
    b.triangle(vertex({-x, eaves, -z}, left, 0, 1), vertex({0, top, -z}, left, 0, 0), vertex({0, top, z}, left, 1, 0), left, material);
    b.triangle(vertex({-x, eaves, -z}, left, 0, 1), vertex({0, top, z}, left, 1, 0), vertex({-x, eaves, z}, left, 1, 1), left, material);
    b.triangle(vertex({x, eaves, -z}, right, 0, 1), vertex({0, top, z}, right, 1, 0), vertex({0, top, -z}, right, 0, 0), right, material);
    b.triangle(vertex({x, eaves, -z}, right, 0, 1), vertex({x, eaves, z}, right, 1, 1), vertex({0, top, z}, right, 1, 0), right, material);
    // The gables.
    for (const float side : {-1.0f, 1.0f}) {
        const Vector3 n{0, 0, side};
        // The gables stand flush with the end walls, 0.4 m inside the roof's edge, and close the
        // triangle between the eaves and the ridge.
        const float gz = side * (length / 2);
        b.triangle(vertex({-width / 2, eaves, gz}, n, 0, 1), vertex({width / 2, eaves, gz}, n, 1, 1),
                   vertex({0, top, gz}, n, 0.5f, 0), n, material);
    }
}

// A ring about the z axis: major radius `ring`, tube radius `tube`.
meshgen::Primitive torus(float ring, float tube, int segments, int sides) {
    meshgen::Primitive p;
    // Both loops run one step past the last segment, so the first ring and the first side are
    // stored again at the seam. The texture coordinates can then reach 1 there and need not jump
    // back to 0. With 24 segments and 8 sides that makes 25 * 9 = 225 vertices.
    for (int i = 0; i <= segments; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        for (int j = 0; j <= sides; ++j) {
            const float t = 2 * kPi * static_cast<float>(j) / static_cast<float>(sides);
            const Vector3 centre{ring * std::cos(a), ring * std::sin(a), 0};
            // The tube's angle t tips the normal from the ring's radius toward z. It has unit
            // length, so the vertex lies exactly `tube` from the tube's centre line.
            const Vector3 n{std::cos(t) * std::cos(a), std::cos(t) * std::sin(a), std::sin(t)};
            p.vertices.push_back({centre + n * tube, n,
                                  {static_cast<float>(i) / static_cast<float>(segments),
                                   static_cast<float>(j) / static_cast<float>(sides)}});
        }
    }
    const int stride = sides + 1;
    for (int i = 0; i < segments; ++i) {
        for (int j = 0; j < sides; ++j) {
            // a and d are neighbours on one ring, b and c the same two on the next. With a stride
            // of 9, segment 1 and side 0 give a = 9, b = 18, c = 19, d = 10. The indices are 16
            // bits wide, which limits how finely the torus can be divided.
            const auto a = static_cast<std::uint16_t>(i * stride + j);
            const auto b = static_cast<std::uint16_t>(a + stride);
            const auto c = static_cast<std::uint16_t>(b + 1);
            const auto d = static_cast<std::uint16_t>(a + 1);
            for (const std::array<std::uint16_t, 3> t : {std::array<std::uint16_t, 3>{a, b, c}, std::array<std::uint16_t, 3>{a, c, d}}) {
                const Vector3 pa = p.vertices[t[0]].position;
                const Vector3 n = d3dx::vec3Cross(p.vertices[t[1]].position - pa, p.vertices[t[2]].position - pa);
                // The sum of the three vertex normals points out of the tube, so the winding is
                // settled against it in the way MeshBuilder::triangle() does with its outward
                // direction.
                const Vector3 out = p.vertices[t[0]].normal + p.vertices[t[1]].normal + p.vertices[t[2]].normal;
                const bool swap = d3dx::vec3Dot(n, out) < 0.0f;
                p.indices.insert(p.indices.end(), {t[0], swap ? t[2] : t[1], swap ? t[1] : t[2]});
            }
        }
    }
    return p;
}

// The walls are material 0 and the roof material 1, in both roof forms; the tower adds a part by
// that number. The origin lies on the ground in the middle of the floor, so the box is raised by
// half its height.
CatalogueMesh building(float width, float height, float length, const char* walls, const char* roof, bool pitched) {
    CatalogueMesh m;
    const int wall = m.mesh.material(makeMaterial(kWhite, walls));
    const int top = m.mesh.material(makeMaterial(kWhite, roof));
    m.mesh.add(makeBox(width, height, length), at({0, height / 2, 0}), wall);
    if (pitched) {
        pitchedRoof(m.mesh, width, length, height, width * 0.35f, top);
    } else {
        // A flat roof is a slab 0.6 m thick that stands out 0.5 m beyond each wall.
        m.mesh.add(makeBox(width + 1, 0.6f, length + 1), at({0, height + 0.3f, 0}), top);
    }
    // One box of the walls' outline up to the very top of the roof, without the overhang. A
    // pitched house 10 wide and 6 high is therefore solid up to 9.5 over its full width, beside
    // the ridge as well.
    m.shapeFile = shapeFileOf({boxShape({-width / 2, 0, -length / 2}, {width / 2, height + (pitched ? width * 0.35f : 0.6f), length / 2})});
    return m;
}

CatalogueMesh windmillBody() {
    // Hub at the origin: the tower reaches down to the ground 13 m below.
    CatalogueMesh m;
    const int stone = m.mesh.material(makeMaterial(kWhite, "stone.bmp"));
    const int wood = m.mesh.material(makeMaterial(kWhite, "wood.bmp"));
    m.mesh.add(makeCone(4.5f, 24.0f, 16), at({0, -7.0f, 0}, {1, 1, 1}), stone);
    m.mesh.add(makeCylinder(3.2f, 3.0f, 16), at({0, -1.0f, 0}), wood);
    m.mesh.add(makeCone(3.6f, 3.0f, 16), at({0, 1.5f, 0}), wood);
    // Cylinders are made along y; the quarter turn about x lays this one along z. It reaches from
    // z = -0.35 to -2.85, toward the sails at -3.
    m.mesh.add(makeCylinder(0.4f, 2.5f, 8), at({0, 0, -1.6f}, {1, 1, 1}, {kPi / 2, 0, 0}), wood);
    m.shapeFile = shapeFileOf({boxShape({-3.5f, -13, -3.5f}, {3.5f, 3, 3.5f})});
    return m;
}

CatalogueMesh windmillRotor() {
    // Four sails in the x-y plane in front of the cap, turning about the z axis.
    CatalogueMesh m;
    const int sail = m.mesh.material(makeMaterial(kWhite, "sail.tga"));
    const int wood = m.mesh.material(makeMaterial(kWhite, "wood.bmp"));
    for (int i = 0; i < 4; ++i) {
        const float a = kPi / 2 * static_cast<float>(i);
        // Sails are 9 m long with their middle 5.5 m from the axis, so they reach from 1 m to 10
        // m.
        const Vector3 mid{std::cos(a) * 5.5f, std::sin(a) * 5.5f, -3.0f};
        // The box is long in y, so a sail that points in direction a is turned by a - 90 degrees.
        // The first has a = 0 and is turned by -90 degrees to lie along +x.
        m.mesh.add(makeBox(1.8f, 9.0f, 0.15f), at(mid, {1, 1, 1}, {0, 0, a - kPi / 2}), sail);
    }
    m.mesh.add(makeCylinder(0.6f, 0.8f, 8), at({0, 0, -3.0f}, {1, 1, 1}, {kPi / 2, 0, 0}), wood);
    // Two crossed bars as long as the sails, 10 m each way, for the rotor as modelled, before any
    // turning.
    m.shapeFile = shapeFileOf({boxShape({-10, -1, -3.3f}, {10, 1, -2.7f}), boxShape({-1, -10, -3.3f}, {1, 10, -2.7f})});
    return m;
}

CatalogueMesh turbineBody() {
    CatalogueMesh m;
    const int metal = m.mesh.material(makeMaterial(kWhite, "metal.bmp"));
    // The hub is the origin: 30 m of tower centred at -15 run from 0 down to -30. marsDesign()
    // places turbines with their origin 30 m up, so the two heights belong together.
    m.mesh.add(makeCylinder(1.0f, 30.0f, 12), at({0, -15.0f, 0}), metal);
    // The housing reaches from z = -1.7 to 3.3, the same span as the second box of the shape
    // below.
    m.mesh.add(makeBox(2.0f, 2.0f, 5.0f), at({0, 0, 0.8f}), metal);
    m.shapeFile = shapeFileOf({boxShape({-1.2f, -30, -1.2f}, {1.2f, 1, 1.2f}), boxShape({-1, -1, -1.7f}, {1, 1, 3.3f})});
    return m;
}

CatalogueMesh turbineRotor() {
    CatalogueMesh m;
    const int metal = m.mesh.material(makeMaterial(kWhite, "metal.bmp"));
    for (int i = 0; i < 3; ++i) {
        // Three blades a third of a turn apart, set as in windmillRotor(). They reach from 0.5 m
        // to 14.5 m, so with the hub at 30 m the tips pass 15.5 m above the tower's foot.
        const float a = 2 * kPi / 3 * static_cast<float>(i);
        const Vector3 mid{std::cos(a) * 7.5f, std::sin(a) * 7.5f, -2.0f};
        m.mesh.add(makeBox(0.9f, 14.0f, 0.2f), at(mid, {1, 1, 1}, {0, 0, a - kPi / 2}), metal);
    }
    // The hub closes the gap between the blades' plane at z = -2 and the front of the housing at
    // -1.7. The rotor has no shape text, so no .shp file is written for it.
    m.mesh.add(makeSphere(0.9f, 6, 10), at({0, 0, -2.0f}), metal);
    return m;
}

CatalogueMesh tree(const char* picture, float width, float height) {
    CatalogueMesh m;
    const int leaves = m.mesh.material(makeMaterial(kWhite, picture));
    standingQuad(m.mesh, width, height, leaves);
    // Only a post 1 m square is solid, up to four fifths of the height: 11.2 m for the 14 m pine.
    // The rest of the picture can be passed through.
    m.shapeFile = shapeFileOf({boxShape({-0.5f, 0, -0.5f}, {0.5f, height * 0.8f, 0.5f})});
    return m;
}

CatalogueMesh decal(float width, float length, float repeatV, const char* picture) {
    CatalogueMesh m;
    // The picture is laid once across the width and repeatV times along the length; the runway's 9
    // repeats over 560 m make about 62 m each. A decal gets no shape text.
    flatQuad(m.mesh, width, length, 1.0f, repeatV, m.mesh.material(makeMaterial(kWhite, picture)));
    return m;
}

// The shape's material is number 0, which callers use again when they add a further part.
CatalogueMesh single(const meshgen::Primitive& shape, const PartPlacement& placement, const char* picture) {
    CatalogueMesh m;
    m.mesh.add(shape, placement, m.mesh.material(makeMaterial(kWhite, picture)));
    return m;
}

// A missile `s` times the size a model aircraft carries (36 cm long, 4 cm across, fins
// 6 cm across), nose along +z. Carried and in flight it weighs as the box of its bounds,
// so its motor drives it only at that small size.
CatalogueMesh missileShape(float s) {
    CatalogueMesh m;
    const int skin = m.mesh.material(makeMaterial(kWhite, "missile.bmp"));
    // In units of s the body reaches from z = -0.17 to 0.13 and the cone goes on to 0.19, together
    // the 0.36 of the length. The quarter turn about x brings +y to +z, so the cone's tip points
    // forward. The fins end level with the tail at -0.17.
    m.mesh.add(makeCylinder(0.02f * s, 0.3f * s, 12), at({0, 0, -0.02f * s}, {1, 1, 1}, {kPi / 2, 0, 0}), skin);
    m.mesh.add(makeCone(0.02f * s, 0.06f * s, 12), at({0, 0, 0.16f * s}, {1, 1, 1}, {kPi / 2, 0, 0}), skin);
    m.mesh.add(makeBox(0.06f * s, 0.004f * s, 0.05f * s), at({0, 0, -0.145f * s}), skin);
    m.mesh.add(makeBox(0.004f * s, 0.06f * s, 0.05f * s), at({0, 0, -0.145f * s}), skin);
    return m;
}

CatalogueMesh missile() { return missileShape(1.0f); }

// The lying form: a missile shown six times its size on a wooden rack, to be seen from the air.
CatalogueMesh missileOnRack() {
    CatalogueMesh m = missileShape(6.0f);
    const int wood = m.mesh.material(makeMaterial(kWhite, "wood.bmp"));
    // The origin stays on the missile's axis, with the underside of the rack 0.45 m below it. The
    // rack's top at -0.15 lies a little above the lower fin's edge at -0.18, so the missile rests
    // in the wood and does not float over it.
    m.mesh.add(makeBox(0.8f, 0.3f, 2.2f), at({0, -0.3f, 0}), wood);
    return m;
}

CatalogueMesh waterSheet(const WaterDesign& water) {
    CatalogueMesh m;
    // The alpha of 0.8 lets the ground show through the sheet where the material's alpha is used
    // for blending.
    const int brine = m.mesh.material(makeMaterial({1, 1, 1, 0.8f}, kBrineTextureName));
    // One repeat for every 40 m, whatever the sheet's size; a width of 260 m gives 6.5. The sheet
    // lies at y = 0 of its own mesh, so the water level has to come from where it is placed.
    flatQuad(m.mesh, water.widthM, water.depthM, water.widthM / 40.0f, water.depthM / 40.0f, brine);
    return m;
}

using Maker = std::function<CatalogueMesh(const LandscapeDesign&)>;

// The table is built on the first call and kept. It holds functions and not meshes, so nothing is
// assembled until its name is asked for. The key is also the file name, whose extension decides
// the format in MeshBuilder::write(). Only the water sheet reads the design; the others ignore it.
const std::map<std::string, Maker>& makers() {
    static const std::map<std::string, Maker> all{
        {"hangar.x", [](const auto&) { return building(40, 12, 30, "hangar.bmp", "metal.bmp", false); }},
        {"house.x", [](const auto&) { return building(10, 6, 8, "house.bmp", "roof.bmp", true); }},
        {"barn.x", [](const auto&) { return building(14, 8, 20, "barn.bmp", "roof.bmp", true); }},
        {"tower.x",
         [](const auto&) {
             CatalogueMesh m = building(5, 14, 5, "house.bmp", "metal.bmp", false);
             // The wider top room spans 14.5 to 17.5 m and takes the roof's material, number 1 in
             // building().
             m.mesh.add(makeBox(7, 3, 7), at({0, 16, 0}), 1);
             // Replaces the shape from building(), which would end at 14.6 m and be only 5 m wide.
             // The new box is as wide as the top room all the way down.
             m.shapeFile = shapeFileOf({boxShape({-3.5f, 0, -3.5f}, {3.5f, 17.5f, 3.5f})});
             return m;
         }},
        {"habitat.x",
         [](const auto&) {
             // A sphere of radius 10 pressed to 8 m in height, with its centre on the ground, so
             // only the upper half shows as a dome.
             CatalogueMesh m = single(makeSphere(10, 10, 20), at({0, 0, 0}, {1, 0.8f, 1}), "habitat.bmp");
             // The shape cannot be flattened, so a radius of 9 lies between the dome's 10 m across
             // and its 8 m up.
             m.shapeFile = shapeFileOf({sphereShape({0, 0, 0}, 9.0f)});
             return m;
         }},
        {"mast.x",
         [](const auto&) {
             CatalogueMesh m = single(makeCylinder(0.4f, 25, 8), at({0, 12.5f, 0}), "metal.bmp");
             // A dish near the mast's top, tipped by 63 degrees; it uses material 0 from single().
             // The shape below covers the pole alone.
             m.mesh.add(makeCone(2.5f, 1.2f, 16), at({0, 25, 0}, {1, 1, 1}, {kPi * 0.35f, 0, 0}), 0);
             m.shapeFile = shapeFileOf({boxShape({-0.6f, 0, -0.6f}, {0.6f, 26, 0.6f})});
             return m;
         }},
        {"boulder.x",
         [](const auto&) {
             // Half sizes of 3.9, 2.4 and 3 m about a centre 1.2 m up: the stone shows 3.6 m above
             // its origin and sinks 1.2 m below it, which hides its underside on uneven ground.
             CatalogueMesh m = single(makeSphere(3, 6, 9), at({0, 1.2f, 0}, {1.3f, 0.8f, 1}), "rock.bmp");
             m.shapeFile = shapeFileOf({sphereShape({0, 1.2f, 0}, 2.6f)});
             return m;
         }},
        {"chimney.x", [](const auto&) { return single(makeBox(0.8f, 2, 0.8f), at({0, -1, 0}), "stone.bmp"); }},
        {"vent.x", [](const auto&) { return single(makeCone(5, 2.5f, 16), at({0, 0.5f, 0}), "rock.bmp"); }},
        {"mill.x", [](const auto&) { return windmillBody(); }},
        {"mill2.x", [](const auto&) { return windmillRotor(); }},
        {"turbine.x", [](const auto&) { return turbineBody(); }},
        {"turbine2.x", [](const auto&) { return turbineRotor(); }},
        {"pine.x", [](const auto&) { return tree("pine.tga", 7, 14); }},
        {"oak.x", [](const auto&) { return tree("oak.tga", 10, 12); }},
        {"shrub.x", [](const auto&) { return tree("shrub.tga", 3, 3); }},
        {"runway.x", [](const auto&) { return decal(30, 560, 9, "runway.tga"); }},
        {"helipad.x", [](const auto&) { return decal(14, 14, 1, "helipad.tga"); }},
        {"fuel.x", [](const auto&) { return single(makeCylinder(0.8f, 1.8f, 16), at({0, 0, 0}), "fuel.bmp"); }},
        {"ammo.x", [](const auto&) { return single(makeBox(1.8f, 1.0f, 1.1f), at({0, 0, 0}), "ammo.bmp"); }},
        {"repair.x", [](const auto&) { return single(makeBox(1.4f, 1.4f, 1.4f), at({0, 0, 0}), "repair.bmp"); }},
        {"checkpoint.x", [](const auto&) { return single(torus(3.0f, 0.35f, 24, 8), at({0, 0, 0}), "checkpoint.bmp"); }},
        {"medal.x",
         [](const auto&) { return single(makeCylinder(1.2f, 0.25f, 20), at({0, 0, 0}, {1, 1, 1}, {kPi / 2, 0, 0}), "medal.bmp"); }},
        {"missile.x", [](const auto&) { return missile(); }},
        {"missilePickup.x", [](const auto&) { return missileOnRack(); }},
        {"brine.x", [](const LandscapeDesign& d) { return waterSheet(d.water); }},
    };
    return all;
}

// Uses the stream's default format, with six significant digits and no trailing zeros: 17.5 stays
// 17.5, and 10.0 becomes 10.
std::string number(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

std::string point(const char* keyword, Vector3 p) {
    return std::string("    ") + keyword + " " + number(p.x) + " " + number(p.y) + " " + number(p.z) + "\n";
}

}  // namespace

// Puts a 2 before the last dot, so mill.x becomes mill2.x and turbine.x becomes turbine2.x, the
// names under which makers() keeps the rotors. A new body with a rotor needs its second entry
// named the same way.
std::string rotorMeshName(const std::string& body) {
    const std::size_t dot = body.rfind('.');
    return dot == std::string::npos ? body + "2" : body.substr(0, dot) + "2" + body.substr(dot);
}

// l is the corner with the smallest coordinates and h the one with the largest; they are not
// sorted here.
std::string boxShape(Vector3 l, Vector3 h) {
    std::string text = "GENERIC 4\n";
    // First the four corners at the smaller z, then the four at the larger z in the same order
    // round the face, so point n and point n + 4 share an edge. Keep this order when editing.
    for (const Vector3 c : {Vector3{h.x, h.y, l.z}, Vector3{h.x, l.y, l.z}, Vector3{l.x, l.y, l.z}, Vector3{l.x, h.y, l.z},
                            Vector3{h.x, h.y, h.z}, Vector3{h.x, l.y, h.z}, Vector3{l.x, l.y, h.z}, Vector3{l.x, h.y, h.z}}) {
        text += point("POINT:", c);
    }
    return text + "    PLANES_ENABLED: 1 1 1 1 1 1\n";
}

std::string sphereShape(Vector3 centre, float radiusM) {
    return "SPHERE 0\n" + point("CENTER_POSITION:", centre) + "    RADIUS: " + number(radiusM) + "\n";
}

// The count in the first line is taken from the list itself, so it agrees with the blocks that
// follow.
std::string shapeFileOf(const std::vector<std::string>& shapes) {
    std::string text = "SHAPES: " + std::to_string(shapes.size()) + "\n";
    for (const std::string& s : shapes) text += "\n" + s;
    return text;
}

// The name must match a key exactly, extension and case included; otherwise the answer is empty.
// Each call assembles a new mesh, so the caller may change what it gets.
std::optional<CatalogueMesh> catalogueMesh(const std::string& name, const LandscapeDesign& design) {
    const auto it = makers().find(name);
    if (it == makers().end()) return std::nullopt;
    return it->second(design);
}

bool writeCatalogueMeshes(const std::set<std::string>& names, const LandscapeDesign& design,
                          const std::filesystem::path& folder, std::string& error) {
    std::set<std::string> textures;
    for (const std::string& name : names) {
        std::optional<CatalogueMesh> made = catalogueMesh(name, design);
        if (!made) {
            error = "the object catalogue holds no mesh " + name;
            return false;
        }
        if (!made->mesh.write(folder / name, error)) return false;
        // An object without shape text gets no .shp file, and one already lying in the folder is
        // not removed.
        if (!made->shapeFile.empty()) {
            // The shape file takes the mesh's name with another extension: hangar.x is joined by
            // hangar.shp.
            const std::string shapeName = std::filesystem::path(name).replace_extension(".shp").string();
            const std::vector<std::uint8_t> bytes(made->shapeFile.begin(), made->shapeFile.end());
            if (!assets::writeFileAtomically(folder / shapeName, bytes)) {
                error = "cannot write " + (folder / shapeName).string();
                return false;
            }
        }
        for (const d3dx::MeshMaterial& m : made->mesh.materials()) {
            // The brine's picture is left out, so it is not asked of writeObjectSkin() and has to
            // be made separately. Materials without a texture are passed over as well.
            if (m.textureFilename && *m.textureFilename != kBrineTextureName) textures.insert(*m.textureFilename);
        }
    }
    // The set has each name once: metal.bmp is painted a single time though hangar, mast and
    // turbine all use it.
    for (const std::string& texture : textures) {
        if (!writeObjectSkin(folder, texture, error)) return false;
    }
    return true;
}

}  // namespace landgen
