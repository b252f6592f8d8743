/*
 * Converts a mesh between its in-memory form and the bytes of a .qxx file. Decoding passes one
 * reader through the counts, the arrays and the materials, so these steps must keep the file's
 * order; they fill a local mesh that replaces the caller's only when all have passed. Encoding
 * checks the whole mesh first, then writes the same layout front to back. Field order and float
 * byte order each have a routine per direction, and the two must change together.
 */
#include "engine/mesh/qxx_format.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/sys/names.h"
#include "platform/base/byte_io.h"

namespace mesh {
namespace {

// File order of a vertex's eight floats.
enum Field { U, NY, NX, Y, NZ, V, Z, X };

// The value at place f of the file order; 7, or any value without a case, gives position.x.
// setField must map the same places, or a written mesh reads back with its components swapped.
float field(const d3dx::MeshVertex& v, int f) {
    switch (f) {
    case U: return v.texCoord.x;
    case NY: return v.normal.y;
    case NX: return v.normal.x;
    case Y: return v.position.y;
    case NZ: return v.normal.z;
    case V: return v.texCoord.y;
    case Z: return v.position.z;
    default: return v.position.x;
    }
}

void setField(d3dx::MeshVertex& v, int f, float value) {
    switch (f) {
    case U: v.texCoord.x = value; break;
    case NY: v.normal.y = value; break;
    case NX: v.normal.x = value; break;
    case Y: v.position.y = value; break;
    case NZ: v.normal.z = value; break;
    case V: v.texCoord.y = value; break;
    case Z: v.position.z = value; break;
    default: v.position.x = value; break;
    }
}

using byteio::ByteReader;

// A line up to the byte 10, which is consumed; false when there is none within the limit.
bool readLine(ByteReader& r, std::string& out) {
    std::string line;
    // The bound is inclusive because the end byte takes a turn too: 511 characters and then the 10
    // make 512 reads. A 512th character uses up the loop and the line is refused.
    for (std::size_t i = 0; i <= kMaxQxxLineLength; ++i) {
        const std::uint8_t c = r.u8();
        if (!r.ok()) return false;
        if (c == 10) {
            out = std::move(line);
            return true;
        }
        line.push_back(static_cast<char>(c));
    }
    return false;
}

void putColor(byteio::ByteWriter& w, const d3dx::Color& c) {
    for (const float f : {c.r, c.g, c.b, c.a}) w.f32(f);
}

d3dx::Color readColor(ByteReader& r) {
    d3dx::Color c;
    c.r = r.f32();
    c.g = r.f32();
    c.b = r.f32();
    c.a = r.f32();
    return c;
}

// An absent name and an empty one are both written as "NULL", so such a material comes back from
// decodeQxx with the name "NULL" rather than none.
std::string qxxTextureLine(const d3dx::MeshMaterial& material) {
    return material.textureFilename && !material.textureFilename->empty() ? *material.textureFilename : "NULL";
}

bool fail(std::string& error, const char* what) {
    error = what;
    return false;
}

bool readCounts(ByteReader& r, QxxMesh& m, std::string& error) {
    (void)r.u32();
    const std::uint32_t vertices = r.u32();
    const std::uint32_t triangles = r.u32();
    const std::uint32_t materials = r.u32();
    if (vertices == 0 || triangles == 0 || materials == 0) return fail(error, "empty mesh");
    if (vertices > d3dx::kMaxMeshVertices) return fail(error, "more vertices than 16-bit indices address");
    // Each name line takes at least its end byte.
    const std::uint64_t needed = qxxSizeBeforeNames(vertices, triangles) + std::uint64_t{materials} * (1 + 68) - 16;
    // The 16 header bytes are already read, so they are not part of the need: 3 vertices, 1
    // triangle and 1 material take 96 + 6 + 1 + 1 + 1 + 68 = 173 more bytes. The sum is 64-bit, so
    // large counts cannot wrap it, and it is tested before the resizes, which would otherwise
    // allocate whatever the header claims.
    if (!r.ok() || needed > r.remaining()) return fail(error, "counts larger than the file");
    m.vertices.resize(vertices);
    m.indices.resize(std::size_t{triangles} * 3);
    m.attributes.resize(triangles);
    m.materials.resize(materials);
    return true;
}

bool readArrays(ByteReader& r, QxxMesh& m, std::string& error) {
    for (d3dx::MeshVertex& v : m.vertices) {
        for (int f = 0; f < 8; ++f) setField(v, f, readQxxFloat(r.u32()));
    }
    for (std::uint16_t& index : m.indices) {
        index = r.u16();
        if (index >= m.vertices.size()) return fail(error, "index past the vertices");
    }
    for (std::uint8_t& a : m.attributes) {
        a = r.u8();
        if (a >= m.materials.size()) return fail(error, "triangle material past the materials");
    }
    // Anything before the byte 10 is dropped, up to the line limit; encodeQxx writes nothing
    // there.
    std::string rest;
    if (!readLine(r, rest)) return fail(error, "missing line end after the attributes");
    return true;
}

bool readMaterials(ByteReader& r, QxxMesh& m, std::string& error) {
    for (d3dx::MeshMaterial& material : m.materials) {
        std::string name;
        if (!readLine(r, name)) return fail(error, "texture name line missing or too long");
        // Lines ended by CR LF lose the CR; a line of only a CR counts as empty and leaves the
        // material without a name.
        if (!name.empty() && name.back() == '\r') name.pop_back();
        if (!name.empty()) material.textureFilename = std::move(name);
    }
    // readCounts allowed just one byte for each name line, so the 17 floats of 4 bytes per
    // material are checked again once the real names are consumed.
    if (r.remaining() < m.materials.size() * 68) return fail(error, "material values missing");
    for (d3dx::MeshMaterial& material : m.materials) {
        material.ambient = readColor(r);
        material.diffuse = readColor(r);
        material.specular = readColor(r);
        material.emissive = readColor(r);
        material.power = r.f32();
    }
    return r.ok() || fail(error, "material values missing");
}

}  // namespace

bool isQxxName(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    return dot != std::string_view::npos && sys::equalsNoCase(name.substr(dot), ".qxx");
}

// Byte b0 (least significant) .. b3 are stored as b2 b0 b3 b1.
std::uint32_t writeQxxFloat(float value) {
    // 1.0f is 0x3F800000, so b3 = 0x3F, b2 = 0x80 and the others are 0; the stored word is
    // 0x003F0080.
    const std::uint32_t b = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t b0 = b & 0xFF, b1 = (b >> 8) & 0xFF, b2 = (b >> 16) & 0xFF, b3 = b >> 24;
    return b2 | b0 << 8 | b3 << 16 | b1 << 24;
}

float readQxxFloat(std::uint32_t stored) {
    // Takes each byte back from its place: 0x003F0080 has s0 = 0x80 and s2 = 0x3F, which go to
    // bits 16 and 24 and give 0x3F800000 again.
    const std::uint32_t s0 = stored & 0xFF, s1 = (stored >> 8) & 0xFF, s2 = (stored >> 16) & 0xFF, s3 = stored >> 24;
    return std::bit_cast<float>(s1 | s3 << 8 | s0 << 16 | s2 << 24);
}

Status decodeQxx(std::span<const std::uint8_t> bytes, QxxMesh& out, std::string& error) {
    error.clear();
    if (bytes.size() < 16) {
        error = "shorter than its header";
        return E_FAIL;
    }
    ByteReader r(bytes);
    QxxMesh m;
    if (!readCounts(r, m, error) || !readArrays(r, m, error) || !readMaterials(r, m, error)) return E_FAIL;
    out = std::move(m);
    return S_OK;
}

Status encodeQxx(const QxxMesh& m, std::vector<std::uint8_t>& out) {
    // Everything is checked before the first byte is written, so a refused mesh leaves out
    // untouched.
    if (m.materials.empty() || m.materials.size() > kMaxQxxMaterials || m.indices.size() % 3 != 0 ||
        m.attributes.size() != m.indices.size() / 3 || m.vertices.size() > d3dx::kMaxMeshVertices) {
        return E_INVALIDARG;
    }
    for (const std::uint16_t index : m.indices) {
        if (index >= m.vertices.size()) return E_INVALIDARG;
    }
    for (const std::uint8_t a : m.attributes) {
        if (a >= m.materials.size()) return E_INVALIDARG;
    }
    for (const d3dx::MeshMaterial& material : m.materials) {
        const std::string name = qxxTextureLine(material);
        // A line feed inside a name would end its line early and shift the names after it by one.
        if (name.size() > kMaxQxxLineLength || name.find('\n') != std::string::npos) return E_INVALIDARG;
    }
    std::vector<std::uint8_t> b;
    b.reserve(qxxSizeBeforeNames(m.vertices.size(), m.attributes.size()) + m.materials.size() * 80);
    byteio::ByteWriter w(b);
    w.u32(0);
    w.u32(static_cast<std::uint32_t>(m.vertices.size()));
    w.u32(static_cast<std::uint32_t>(m.attributes.size()));
    w.u32(static_cast<std::uint32_t>(m.materials.size()));
    for (const d3dx::MeshVertex& v : m.vertices) {
        for (int f = 0; f < 8; ++f) w.u32(writeQxxFloat(field(v, f)));
    }
    for (const std::uint16_t index : m.indices) w.u16(index);
    w.bytes(m.attributes);
    w.u8(10);
    for (const d3dx::MeshMaterial& material : m.materials) {
        w.chars(qxxTextureLine(material));
        w.u8(10);
    }
    // The values come after all the names, as readMaterials expects, so this loop cannot be merged
    // with the one above.
    for (const d3dx::MeshMaterial& material : m.materials) {
        putColor(w, material.ambient);
        putColor(w, material.diffuse);
        putColor(w, material.specular);
        putColor(w, material.emissive);
        w.f32(material.power);
    }
    out = std::move(b);
    return S_OK;
}

}  // namespace mesh
