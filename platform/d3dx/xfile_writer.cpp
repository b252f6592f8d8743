/*
 * Turns a mesh and its materials into the text form of an X file, built in one string and handed
 * over as bytes. saveMeshToX checks the material indices and texture names first, then appends
 * positions, normals, texture coordinates and the material list in that order. The small append
 * helpers share that string and each add their own separators, so their order of calls is the
 * file's grammar. The output vector is replaced at the very end, which leaves it untouched when a
 * check fails.
 */
#include <charconv>
#include <string>
#include <vector>

#include "platform/d3dx/xfile.h"

namespace d3dx {
namespace {

// Shortest text that reads back to the same float, in no locale's style.
void appendFloat(std::string& out, float value) {
    // to_chars writes no terminating zero, so the text's length comes from the end pointer; a
    // failed conversion appends nothing.
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, ec == std::errc() ? end : buffer);
}

void appendUint(std::string& out, std::uint32_t value) {
    char buffer[16];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, ec == std::errc() ? end : buffer);
}

// Items of a list are ended by ';' and separated by ',', the last item ending the list
// with ';' in place of the comma.
void appendListEnd(std::string& out, std::size_t i, std::size_t count) { out += i + 1 < count ? ",\n" : ";\n"; }

void appendFloats(std::string& out, std::initializer_list<float> values) {
    for (const float v : values) {
        appendFloat(out, v);
        out += ';';
    }
}

// A count, then one line of fields per vertex.
template <typename Fields>
void appendVertexList(std::string& out, std::span<const MeshVertex> vertices, Fields fields) {
    out += ' ';
    appendUint(out, static_cast<std::uint32_t>(vertices.size()));
    out += ";\n";
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        out += "  ";
        for (const float v : fields(vertices[i])) {
            appendFloat(out, v);
            out += ';';
        }
        // This follows the ';' of the last field, so a vertex (1, 2, 3) reads "1;2;3;," inside the
        // list and "1;2;3;;" at its end.
        appendListEnd(out, i, vertices.size());
    }
}

void appendTriangles(std::string& out, std::span<const std::uint16_t> indices) {
    // Whole triangles only: 7 indices give 2 faces and the seventh is dropped.
    const std::size_t faces = indices.size() / 3;
    appendUint(out, static_cast<std::uint32_t>(faces));
    out += ";\n";
    for (std::size_t f = 0; f < faces; ++f) {
        // Each face states its corner count first, so indices 0, 1, 2 become "3;0,1,2;" before the
        // list separator.
        out += "  3;";
        for (int c = 0; c < 3; ++c) {
            appendUint(out, indices[f * 3 + c]);
            out += c < 2 ? "," : ";";
        }
        appendListEnd(out, f, faces);
    }
}

void appendMaterial(std::string& out, const MeshMaterial& m) {
    out += "  Material {\n   ";
    // Every component ends with ';' and the colour as a whole takes one more, while the single
    // power value below takes just one.
    appendFloats(out, {m.diffuse.r, m.diffuse.g, m.diffuse.b, m.diffuse.a});
    out += ";\n   ";
    appendFloat(out, m.power);
    out += ";\n   ";
    appendFloats(out, {m.specular.r, m.specular.g, m.specular.b});
    out += ";\n   ";
    appendFloats(out, {m.emissive.r, m.emissive.g, m.emissive.b});
    out += ";\n";
    // The name goes between the quotes unescaped, which relies on saveMeshToX having passed it
    // through writableName.
    if (m.textureFilename) out += "   TextureFilename {\n    \"" + *m.textureFilename + "\";\n   }\n";
    out += "  }\n";
}

bool writableName(const std::string& name) {
    // A quote would close the string early and a line break would split it.
    return name.find_first_of("\"\r\n") == std::string::npos && !name.empty();
}

}  // namespace

Status saveMeshToX(const Mesh& mesh, std::span<const MeshMaterial> materials, std::vector<std::uint8_t>& out) {
    for (const std::uint32_t a : mesh.attributes()) {
        // Attributes index the materials: with 2 materials, 0 and 1 pass and 2 is refused.
        if (a >= materials.size()) return E_INVALIDARG;
    }
    for (const MeshMaterial& m : materials) {
        if (m.textureFilename && !writableName(*m.textureFilename)) return E_INVALIDARG;
    }
    const auto vertices = mesh.vertices();
    std::string text = "xof 0303txt 0032\n\nMesh {\n";
    appendVertexList(text, vertices, [](const MeshVertex& v) { return std::vector{v.position.x, v.position.y, v.position.z}; });
    text += " ";
    appendTriangles(text, mesh.indices());
    text += " MeshNormals {\n";
    appendVertexList(text, vertices, [](const MeshVertex& v) { return std::vector{v.normal.x, v.normal.y, v.normal.z}; });
    text += " ";
    // Normals are written one per vertex in the order of the positions, so the same indices serve
    // for both.
    appendTriangles(text, mesh.indices());
    text += " }\n MeshTextureCoords {\n";
    appendVertexList(text, vertices, [](const MeshVertex& v) { return std::vector{v.texCoord.x, v.texCoord.y}; });
    text += " }\n";

    const auto attributes = mesh.attributes();
    text += " MeshMaterialList {\n ";
    appendUint(text, static_cast<std::uint32_t>(materials.size()));
    text += ";\n ";
    appendUint(text, static_cast<std::uint32_t>(attributes.size()));
    text += ";\n";
    for (std::size_t f = 0; f < attributes.size(); ++f) {
        text += "  ";
        appendUint(text, attributes[f]);
        appendListEnd(text, f, attributes.size());
    }
    for (const MeshMaterial& m : materials) appendMaterial(text, m);
    text += " }\n}\n";
    out.assign(text.begin(), text.end());
    return S_OK;
}

}  // namespace d3dx
