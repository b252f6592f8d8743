/*
 * Checks how shape text becomes a collision model, how a model is written back, and what an object
 * gets when its shape file is missing or broken. readShapeFile works on text and reports failure
 * through a null result and an error message. loadCollisionModelFor starts from a mesh name, looks
 * for the shape file in the content folder, and falls back to one box built from the mesh bounds.
 * The malformed cases go through both, so a refusal and its fallback are checked together.
 */
#include "world/collision/shape_file.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace world {
namespace {

using d3dx::Vector3;

// The extents differ between the axes and are not symmetric in y, so swapped axes or signs in the
// fallback box show up in the corner checks.
const MeshBounds kMeshBounds = MeshBounds::fromBox({-2, 0, -1}, {2, 3, 1});

// In the writer's own layout, so reading and writing it again must give the same text.
const char* const kTwoShapes =
    "SHAPES: 2\n"
    "\n"
    "SPHERE 0\n"
    "    CENTER_POSITION: 0.5 1.25 -3\n"
    "    RADIUS: 0.75\n"
    "\n"
    "GENERIC 4\n"
    "    POINT: 1 1 -1\n"
    "    POINT: 1 -1 -1\n"
    "    POINT: -1 -1 -1\n"
    "    POINT: -1 1 -1\n"
    "    POINT: 1 1 1\n"
    "    POINT: 1 -1 1\n"
    "    POINT: -1 -1 1\n"
    "    POINT: -1 1 1\n"
    "    PLANES_ENABLED: 1 0 1 1 1 1 \n"
    "\n";

// The write-back is compared as exact text, including the trailing space after the plane flags.
// The point tested at y 1.9 is 0.65 above the sphere's centre, within its radius of 0.75, and its
// z of -3 puts it outside the box, so only the sphere contains it.
TEST(ShapeFileTest, ReadsBothShapeTypesAndWritesThemBackUnchanged) {
    std::string error;
    const auto model = readShapeFile(kTwoShapes, kMeshBounds, error);
    ASSERT_NE(model, nullptr) << error;
    ASSERT_EQ(model->shapeCount(), 2);

    const CollisionShape& sphere = model->localShape(0);
    EXPECT_EQ(sphere.type(), ShapeType::Sphere);
    EXPECT_FLOAT_EQ(sphere.centre().y, 1.25f);
    EXPECT_FLOAT_EQ(sphere.radius(), 0.75f);

    const auto& box = static_cast<const GenericShape&>(model->localShape(1));
    EXPECT_EQ(box.type(), ShapeType::Generic);
    // Flags map to planes by position: the second of "1 0 1 1 1 1" is the zero, so plane 1 alone
    // is off.
    EXPECT_FALSE(box.planeEnabled(1));  // the maximum-z face
    EXPECT_TRUE(box.planeEnabled(0));
    EXPECT_TRUE(box.containsPoint({0.9f, -0.9f, 0.9f}));

    // The world copies are ready for the identity pose, and the bounding sphere is the mesh's.
    EXPECT_TRUE(model->containsPoint({0.5f, 1.9f, -3}));
    EXPECT_FLOAT_EQ(model->radius(), kMeshBounds.radius);

    EXPECT_EQ(writeShapeFile(*model), kTwoShapes);
}

TEST(ShapeFileTest, TinySphereRadiusIsKeptAsWritten) {
    std::string error;
    // The short labels and the single line are accepted, so neither the full label names nor the
    // line breaks of the written layout are required.
    const auto model = readShapeFile("S 1 SPHERE 0 C: 0 0 0 R: 0.001", kMeshBounds, error);
    ASSERT_NE(model, nullptr) << error;
    EXPECT_FLOAT_EQ(model->localShape(0).radius(), 0.001f);
}

TEST(ShapeFileTest, CountAbove128IsCutAt128) {
    std::string text = "SHAPES: 130\n";
    for (int i = 0; i < 130; ++i) text += "SPHERE 0 C: 0 0 0 R: 1\n";
    std::string error;
    const auto model = readShapeFile(text, kMeshBounds, error);
    ASSERT_NE(model, nullptr) << error;
    EXPECT_EQ(model->shapeCount(), kMaxCollisionShapes);

    // The shapes past the cut are never read, so a broken tail does not matter.
    std::string cut = "SHAPES: 1000\n";
    // 128 whole records and then a truncated one, under a header that claims 1000. The count must
    // be cut before reading starts, or the file would be refused for having fewer shapes than it
    // counts.
    for (int i = 0; i < 128; ++i) cut += "SPHERE 0 C: 0 0 0 R: 1\n";
    cut += "SPHERE 0 C: 0 0";
    EXPECT_NE(readShapeFile(cut, kMeshBounds, error), nullptr);
}

struct BadFileCase {
    const char* name;
    const char* text;
};

// GoogleTest finds this through the argument's type, so a failure shows the case name instead of
// the struct's raw bytes.
void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

class BadShapeFileTest : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(BadShapeFileTest, IsRefusedAndTheObjectGetsItsMeshBox) {
    std::string error;
    EXPECT_EQ(readShapeFile(GetParam().text, kMeshBounds, error), nullptr);
    EXPECT_FALSE(error.empty());

    testsupport::TempFolder folder;
    folder.write("hangar.shp", GetParam().text);
    const auto model = loadCollisionModelFor(sys::ContentFolder(folder.path()), "hangar.x", kMeshBounds);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->shapeCount(), 1);
    // The cast below is valid only for a generic shape, so a wrong type has to end the test here.
    ASSERT_EQ(model->localShape(0).type(), ShapeType::Generic);
    const auto& box = static_cast<const GenericShape&>(model->localShape(0));
    // Corners 0 and 6 are diagonally opposite, so together they fix all six bounds: 0 has maximum
    // x and y with minimum z, and 6 the reverse. It is the order in which the file format lists
    // its points.
    EXPECT_EQ(box.corners()[0].x, 2.0f);
    EXPECT_EQ(box.corners()[0].y, 3.0f);
    EXPECT_EQ(box.corners()[0].z, -1.0f);
    EXPECT_EQ(box.corners()[6].x, -2.0f);
    EXPECT_EQ(box.corners()[6].y, 0.0f);
    EXPECT_EQ(box.corners()[6].z, 1.0f);
}

// One bad shape discards the whole file, even after a good one. 1e40 is a valid number in text but
// exceeds the largest float, about 3.4e38. The flat box has every corner at y 0 and so encloses no
// volume.
INSTANTIATE_TEST_SUITE_P(
    Malformed, BadShapeFileTest,
    ::testing::Values(BadFileCase{"empty", ""}, BadFileCase{"no_count", "SHAPES:"},
                      BadFileCase{"count_zero", "SHAPES: 0"}, BadFileCase{"count_negative", "SHAPES: -3"},
                      BadFileCase{"count_not_a_number", "SHAPES: many"},
                      BadFileCase{"fewer_shapes_than_counted", "S 2 SPHERE 0 C: 0 0 0 R: 1"},
                      BadFileCase{"truncated_sphere", "S 1 SPHERE 0 C: 0 0"},
                      BadFileCase{"truncated_flags", "S 1 GENERIC 4 P: 1 1 -1 P: 1 -1 -1 P: -1 -1 -1 P: -1 1 -1 "
                                                     "P: 1 1 1 P: 1 -1 1 P: -1 -1 1 P: -1 1 1 F: 1 1 1"},
                      BadFileCase{"unknown_type", "S 1 CONE 2 C: 0 0 0 R: 1"},
                      BadFileCase{"negative_radius", "S 1 SPHERE 0 C: 0 0 0 R: -1"},
                      BadFileCase{"nan_centre", "S 1 SPHERE 0 C: 0 nan 0 R: 1"},
                      BadFileCase{"infinite_radius", "S 1 SPHERE 0 C: 0 0 0 R: inf"},
                      BadFileCase{"overflowing_radius", "S 1 SPHERE 0 C: 0 0 0 R: 1e40"},
                      BadFileCase{"infinite_corner", "S 1 GENERIC 4 P: 1 1 -1 P: 1 -1 -1 P: -1 -1 -1 P: -1 1 -1 "
                                                     "P: 1 1 inf P: 1 -1 1 P: -1 -1 1 P: -1 1 1 F: 1 1 1 1 1 1"},
                      BadFileCase{"flat_box", "S 1 GENERIC 4 P: 1 0 -1 P: 1 0 -1 P: -1 0 -1 P: -1 0 -1 "
                                              "P: 1 0 1 P: 1 0 1 P: -1 0 1 P: -1 0 1 F: 1 1 1 1 1 1"},
                      BadFileCase{"all_corners_equal", "S 1 GENERIC 4 P: 1 1 1 P: 1 1 1 P: 1 1 1 P: 1 1 1 "
                                                       "P: 1 1 1 P: 1 1 1 P: 1 1 1 P: 1 1 1 F: 1 1 1 1 1 1"},
                      BadFileCase{"good_shape_then_bad", "S 2 SPHERE 0 C: 0 0 0 R: 1 SPHERE 0 C: 0 0 0 R: -2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShapeFileTest, LoadsTheShapeFileBesideTheMesh) {
    testsupport::TempFolder folder;
    // The case differs from the name derived from "tower.x", so the lookup must ignore case.
    folder.write("Tower.SHP", kTwoShapes);
    const auto model = loadCollisionModelFor(sys::ContentFolder(folder.path()), "tower.x", kMeshBounds);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->shapeCount(), 2);

    // No shed.shp exists, and a missing file leads to the same single box as a malformed one.
    const auto fallback = loadCollisionModelFor(sys::ContentFolder(folder.path()), "shed.x", kMeshBounds);
    ASSERT_NE(fallback, nullptr);
    ASSERT_EQ(fallback->shapeCount(), 1);
    EXPECT_EQ(fallback->localShape(0).type(), ShapeType::Generic);

    std::string error;
    // A path that climbs out of the content folder gives no model. Unlike loadCollisionModelFor,
    // loadShapeFile has no box to fall back on, so the caller must handle null.
    EXPECT_EQ(loadShapeFile(sys::ContentFolder(folder.path()), "../tower.shp", kMeshBounds, error), nullptr);
    EXPECT_FALSE(error.empty());
}

// Only the text after the last dot is replaced, so "a.b.x" keeps "a.b", and a folder prefix stays
// in place. A name without a dot keeps nothing: "tree" becomes just ".shp".
TEST(ShapeFileTest, ShapeFileNameReplacesTheLastExtension) {
    EXPECT_EQ(shapeFileNameFor("tree.x"), "tree.shp");
    EXPECT_EQ(shapeFileNameFor("a.b.x"), "a.b.shp");
    EXPECT_EQ(shapeFileNameFor("tree"), ".shp");
    EXPECT_EQ(shapeFileNameFor("objects\\mill.qxx"), "objects\\mill.shp");
}

}  // namespace
}  // namespace world
