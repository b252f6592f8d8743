/*
 * Runs a small two-triangle mesh through encodeQxx and decodeQxx and checks both the bytes in
 * between and the mesh that comes back. The sample feeds encoded, and patched and truncated damage
 * that encoding to make the malformed files. A refused file must give E_FAIL, a message and an
 * output mesh whose materials are left as they were. Further tests pin the float transform, the
 * line ends in names, the cost of huge counts and the meshes the encoder turns down.
 */
#include "engine/mesh/qxx_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/address_space_cap.h"

namespace mesh {
namespace {

// Two triangles, two materials: the first textured, the second not.
QxxMesh sample() {
    QxxMesh m;
    m.vertices = {{{1.5f, -2.0f, 3.25f}, {0.0f, 1.0f, 0.0f}, {0.125f, 0.75f}},
                  {{-1.0f, 0.0f, 1e-7f}, {0.6f, 0.0f, 0.8f}, {1.0f, 0.0f}},
                  {{100.0f, 200.0f, -300.0f}, {0.0f, 0.0f, -1.0f}, {0.5f, 0.5f}},
                  {{0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {2.0f, -1.0f}}};
    m.indices = {0, 1, 2, 2, 3, 0};
    // One material index per triangle. The first is 1 so that a byte check can tell it from a
    // zeroed or swapped pair.
    m.attributes = {1, 0};
    m.materials.resize(2);
    m.materials[0].diffuse = {1.0f, 0.5f, 0.25f, 1.0f};
    m.materials[0].ambient = m.materials[0].diffuse;
    m.materials[0].specular = {0.1f, 0.2f, 0.3f, 0.4f};
    m.materials[0].power = 12.0f;
    m.materials[0].textureFilename = "Skin.TGA";
    m.materials[1].diffuse = {0.0f, 1.0f, 0.0f, 0.5f};
    m.materials[1].emissive = {0.0f, 0.0f, 0.0f, 0.0f};
    return m;
}

// A failed encode is reported with EXPECT, because ASSERT cannot be used in a function that
// returns a value. The caller then still gets whatever bytes were produced.
std::vector<std::uint8_t> encoded(const QxxMesh& m) {
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(encodeQxx(m, bytes), S_OK);
    return bytes;
}

TEST(QxxFormat, WritesTheLayoutAndReadsItBack) {
    const QxxMesh m = sample();
    const auto bytes = encoded(m);
    const std::uint64_t beforeNames = qxxSizeBeforeNames(4, 2);
    EXPECT_EQ(beforeNames, 16u + 32u * 4u + 6u * 2u + 2u + 1u);
    // The total is 159 bytes up to the names, 14 for the two name lines and 136 for the materials,
    // 309 in all. A material takes 68 bytes, the size of four colours of four floats plus the
    // power.
    ASSERT_EQ(bytes.size(), beforeNames + std::strlen("Skin.TGA\nNULL\n") + 2 * 68);
    EXPECT_EQ(bytes[beforeNames - 1], 10);
    EXPECT_EQ(std::string(bytes.begin() + beforeNames, bytes.begin() + beforeNames + 14), "Skin.TGA\nNULL\n");
    // The header's counts and the attribute bytes are stored plain.
    EXPECT_EQ(bytes[4], 4);
    EXPECT_EQ(bytes[8], 2);
    EXPECT_EQ(bytes[12], 2);
    // Stepping back over the line end and both attribute bytes gives 159 - 3 = 156, the first
    // triangle's attribute.
    EXPECT_EQ(bytes[beforeNames - 3], 1);
    // The first vertex float is u = 0.125, stored through the byte transform.
    std::uint32_t u = 0;
    std::memcpy(&u, bytes.data() + 16, 4);
    EXPECT_NE(u, std::bit_cast<std::uint32_t>(0.125f));
    EXPECT_EQ(readQxxFloat(u), 0.125f);

    QxxMesh back;
    std::string error;
    ASSERT_EQ(decodeQxx(bytes, back, error), S_OK) << error;
    ASSERT_EQ(back.vertices.size(), m.vertices.size());
    // Exact float comparison is right here, since the transform moves bytes about without rounding
    // anything.
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
        EXPECT_EQ(back.vertices[i].position, m.vertices[i].position);
        EXPECT_EQ(back.vertices[i].normal, m.vertices[i].normal);
        EXPECT_EQ(back.vertices[i].texCoord, m.vertices[i].texCoord);
    }
    EXPECT_EQ(back.indices, m.indices);
    EXPECT_EQ(back.attributes, m.attributes);
    ASSERT_EQ(back.materials.size(), 2u);
    EXPECT_EQ(back.materials[0].diffuse, m.materials[0].diffuse);
    EXPECT_EQ(back.materials[0].specular, m.materials[0].specular);
    EXPECT_EQ(back.materials[0].power, 12.0f);
    EXPECT_EQ(back.materials[0].textureFilename, "Skin.TGA");
    EXPECT_EQ(back.materials[1].diffuse, m.materials[1].diffuse);
    // A material without a texture is written "NULL", which reads back as that name.
    EXPECT_EQ(back.materials[1].textureFilename, "NULL");
}

TEST(QxxFormat, TransformRearrangesEveryByteAndIsUndone) {
    for (const std::uint32_t bits : {0x01020304u, 0xDEADBEEFu, 0x3F800000u, 0x80000001u}) {
        const float value = std::bit_cast<float>(bits);
        const std::uint32_t stored = writeQxxFloat(value);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(readQxxFloat(stored)), bits);
    }
    // Numbering the bytes 1 to 4 from the lowest shows where each one goes: from the lowest up,
    // the stored value holds 3, 1, 4, 2, so none keeps its place.
    EXPECT_EQ(writeQxxFloat(std::bit_cast<float>(0x04030201u)), 0x02040103u);
}

TEST(QxxFormat, NameLinesLoseACarriageReturnAndEmptyLinesGiveNoName) {
    auto bytes = encoded(sample());
    const std::uint64_t names = qxxSizeBeforeNames(4, 2);
    const std::string crlf = "Skin.TGA\r\n\n";
    std::vector<std::uint8_t> edited(bytes.begin(), bytes.begin() + names);
    edited.insert(edited.end(), crlf.begin(), crlf.end());
    // The materials are the last 136 bytes however long the names are, so they can be taken from
    // the end and put after the edited names.
    edited.insert(edited.end(), bytes.end() - 2 * 68, bytes.end());
    QxxMesh back;
    std::string error;
    ASSERT_EQ(decodeQxx(edited, back, error), S_OK) << error;
    EXPECT_EQ(back.materials[0].textureFilename, "Skin.TGA");
    EXPECT_FALSE(back.materials[1].textureFilename.has_value());
}

// Patches one byte range of a good file.
std::vector<std::uint8_t> patched(std::size_t offset, std::vector<std::uint8_t> with) {
    auto bytes = encoded(sample());
    // Overwriting in place keeps the file at 309 bytes, so the patch must fit inside it.
    std::copy(with.begin(), with.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    return bytes;
}

std::vector<std::uint8_t> truncated(std::size_t keep) {
    auto bytes = encoded(sample());
    // A keep beyond the encoded size would append zeros instead of cutting.
    bytes.resize(keep);
    return bytes;
}

struct BadQxx {
    // Becomes part of the test's name, so it must be unique and hold just letters, digits and
    // underscores.
    const char* name;
    std::vector<std::uint8_t> bytes;
};

class QxxMalformedTest : public ::testing::TestWithParam<BadQxx> {};

TEST_P(QxxMalformedTest, IsRefused) {
    QxxMesh out;
    // Seven differs from the sample's two materials, so a decoder that cleared or filled the
    // output before failing would be caught.
    out.materials.resize(7);
    std::string error;
    EXPECT_EQ(decodeQxx(GetParam().bytes, out, error), E_FAIL);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(out.materials.size(), 7u);
}

constexpr std::size_t kIndexOffset = 16 + 32 * 4;
constexpr std::size_t kAttributeOffset = kIndexOffset + 12;

// Each patch breaks one rule of the 309-byte sample. A count of 65535 vertices would need about 2
// MB, and 0x00010001 is 65537 vertices. The second index becomes 4 where the vertices are 0 to 3,
// and the first attribute becomes 2 where the materials are 0 and 1. The last case replaces the
// line end at offset 158, just before the names.
INSTANTIATE_TEST_SUITE_P(
    Files, QxxMalformedTest,
    ::testing::Values(BadQxx{"empty", {}}, BadQxx{"header_only", truncated(16)},
                      BadQxx{"cut_in_vertices", truncated(100)}, BadQxx{"cut_in_names", truncated(kAttributeOffset + 5)},
                      BadQxx{"cut_in_materials", truncated(encoded(sample()).size() - 1)},
                      BadQxx{"vertex_count_past_size", patched(4, {0xFF, 0xFF, 0x00, 0x00})},
                      BadQxx{"too_many_vertices", patched(4, {0x01, 0x00, 0x01, 0x00})},
                      BadQxx{"huge_triangle_count", patched(8, {0xFF, 0xFF, 0xFF, 0xFF})},
                      BadQxx{"huge_material_count", patched(12, {0xFF, 0xFF, 0xFF, 0x7F})},
                      BadQxx{"no_materials", patched(12, {0, 0, 0, 0})},
                      BadQxx{"no_vertices", patched(4, {0, 0, 0, 0})},
                      BadQxx{"index_past_vertices", patched(kIndexOffset + 2, {4, 0})},
                      BadQxx{"attribute_past_materials", patched(kAttributeOffset, {2})},
                      BadQxx{"no_line_end", patched(kAttributeOffset + 2, {'x'})}),
    [](const auto& info) { return std::string(info.param.name); });

// A few hundred bytes claiming the largest counts are refused from the counts alone,
// far inside the fixture's address-space cap.
TEST(QxxFormat, HugeCountsAreRefusedWithoutALargeAllocation) {
    // At seven bytes a triangle, three 2-byte indices and an attribute, the second file claims
    // about 30 GB.
    for (const auto& bytes : {patched(4, {0xFF, 0xFF, 0x00, 0x00}), patched(8, {0xFF, 0xFF, 0xFF, 0xFF}),
                              patched(12, {0xFF, 0xFF, 0xFF, 0x7F})}) {
        EXPECT_TRUE(testsupport::withinAddressSpace(testsupport::kDecoderAddressSpaceCap, [&bytes] {
            QxxMesh out;
            std::string error;
            return decodeQxx(bytes, out, error) == E_FAIL && out.vertices.empty();
        }));
    }
}

TEST(QxxFormat, EncoderRefusesWhatTheFormatCannotHold) {
    std::vector<std::uint8_t> bytes;
    QxxMesh many = sample();
    // An attribute is one byte, so it can name materials 0 to 255; 256 materials fit and 257 do
    // not.
    many.materials.resize(257);
    EXPECT_EQ(encodeQxx(many, bytes), E_INVALIDARG);
    many.materials.resize(256);
    EXPECT_EQ(encodeQxx(many, bytes), S_OK);

    QxxMesh none = sample();
    none.materials.clear();
    none.attributes = {0, 0};
    EXPECT_EQ(encodeQxx(none, bytes), E_INVALIDARG);

    QxxMesh newline = sample();
    // A line end closes a name in the file, so this one would read back as two names.
    newline.materials[0].textureFilename = "a\nb.tga";
    EXPECT_EQ(encodeQxx(newline, bytes), E_INVALIDARG);

    QxxMesh attribute = sample();
    attribute.attributes[0] = 2;
    EXPECT_EQ(encodeQxx(attribute, bytes), E_INVALIDARG);
}

}  // namespace
}  // namespace mesh
