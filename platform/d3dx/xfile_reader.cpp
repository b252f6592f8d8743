/*
 * Turns the bytes of a text ".x" file into one mesh and its material list. tokenize cuts the text
 * into views of the input, Parser walks them once from front to back and builds a tree of Frames
 * holding RawMeshes, and mergeFrame flattens that tree into a Merged, from which
 * createMeshFromArrays builds the mesh. The tokens own no text, so the input bytes must outlive
 * the parser. Failures travel up as false with one message, and the caller's result is assigned
 * only at the very end.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "platform/d3dx/xfile.h"

namespace d3dx {
namespace {

// Nesting deeper than this is refused rather than recursed into.
constexpr int kMaxDepth = 64;
// A polygon may not have more corners than this.
constexpr std::uint32_t kMaxPolygonCorners = 1024;

enum class TokenKind { Word, String, Open, Close };

// The text is a view into the file's bytes. For a String it leaves out the quotes, so it may be
// empty; a Word has at least one character.
struct Token {
    TokenKind kind;
    std::string_view text;
};

bool isSeparator(char c) { return c == ',' || c == ';'; }
// Zero bytes count as white space, so padding between tokens or at the end of the file does no
// harm.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == '\0'; }

// Commas and semicolons separate list items; the reader relies on counts instead, so
// they are dropped like white space (exporters disagree on how many they write).
bool tokenize(std::string_view text, std::vector<Token>& tokens, std::string& error) {
    // For example, "3;1.0,2.0;;" gives the three words 3, 1.0 and 2.0, and the doubled semicolon
    // leaves no trace.
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (isSpace(c) || isSeparator(c)) {
            ++i;
        } else if (c == '#' || (c == '/' && i + 1 < text.size() && text[i + 1] == '/')) {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '{' || c == '}') {
            tokens.push_back({c == '{' ? TokenKind::Open : TokenKind::Close, text.substr(i, 1)});
            ++i;
        } else if (c == '"') {
            // A string runs to the next quote, even across line ends. There are no escapes, so a
            // backslash in a path stays as it is.
            const std::size_t end = text.find('"', i + 1);
            if (end == std::string_view::npos) {
                error = "unterminated string";
                return false;
            }
            tokens.push_back({TokenKind::String, text.substr(i + 1, end - i - 1)});
            i = end + 1;
        } else {
            // The branches above have ruled out every character that ends a word, so at least one
            // is taken here; openObject relies on that when it reads front(). Comment marks count
            // only where a token starts, so "a#b" is one word.
            const std::size_t start = i;
            while (i < text.size() && !isSpace(text[i]) && !isSeparator(text[i]) && text[i] != '{' &&
                   text[i] != '}' && text[i] != '"') {
                ++i;
            }
            tokens.push_back({TokenKind::Word, text.substr(start, i - start)});
        }
    }
    return true;
}

// One Mesh object as the file gives it, with polygons not yet cut into triangles. A triangle
// followed by a quad has faceStarts 0,3,7 and seven corners.
struct RawMesh {
    std::vector<Vector3> positions;
    // Polygons as corner lists: faceStarts[f] .. faceStarts[f + 1] in corners.
    std::vector<std::uint32_t> faceStarts{0};
    std::vector<std::uint32_t> corners;
    std::vector<Vector3> normals;
    std::vector<std::uint32_t> normalCorners;  // same layout as corners, when normals exist
    // Either empty or one entry per position, which parseTexCoords enforces.
    std::vector<Vector2> texCoords;
    std::vector<MeshMaterial> materials;
    // Either empty or one entry per face, each an index into `materials`; parseMaterialList fills
    // the two together.
    std::vector<std::uint32_t> faceMaterials;

    // faceStarts begins with a single 0, so a mesh without faces gives 0 here instead of wrapping
    // around.
    [[nodiscard]] std::uint32_t faceCount() const { return static_cast<std::uint32_t>(faceStarts.size() - 1); }
};

struct Frame {
    Matrix local = matrixIdentity();
    std::vector<RawMesh> meshes;
    // A std::vector member may name its own enclosing, still incomplete type since C++17.
    std::vector<Frame> children;
};

// A parser for a single pass over the tokens. `pos` only moves forward and never beyond the end,
// which keeps the subtraction in remaining() from wrapping. Methods return false after recording a
// reason, and callers stop at once, so a failed parser is not usable further.
class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : tokens(std::move(tokens)) {}

    bool parseFile(Frame& root);
    [[nodiscard]] const std::string& errorText() const { return error; }

private:
    bool fail(const char* what) {
        // The first message is kept, as it lies closest to the cause.
        if (error.empty()) error = what;
        return false;
    }
    [[nodiscard]] bool atEnd() const { return pos >= tokens.size(); }
    [[nodiscard]] std::size_t remaining() const { return tokens.size() - pos; }
    [[nodiscard]] bool peek(TokenKind kind) const { return !atEnd() && tokens[pos].kind == kind; }

    bool readFloat(float& out);
    bool readCount(std::uint32_t& out, std::size_t tokensPerItem);
    bool readIndex(std::uint32_t& out, std::size_t limit);
    bool openObject(std::string_view& name);
    bool skipBlock();
    bool skipObjectOrReference();
    bool expectClose();

    bool parseFrameBody(Frame& frame, int depth);
    bool parseMatrix(Matrix& m);
    bool parseMesh(RawMesh& mesh);
    bool parseFaces(std::uint32_t faceCount, std::size_t vertexLimit, std::vector<std::uint32_t>& starts,
                    std::vector<std::uint32_t>& corners);
    bool parseNormals(RawMesh& mesh);
    bool parseTexCoords(RawMesh& mesh);
    bool parseMaterialList(RawMesh& mesh);
    bool parseMaterial(MeshMaterial& material);

    std::vector<Token> tokens;
    std::size_t pos = 0;
    std::string error;
    // Filled by parseFile from Material objects at the top level and read by parseMaterialList, so
    // a material has to stand in the file before the first reference to it.
    std::unordered_map<std::string, MeshMaterial> namedMaterials;
};

bool Parser::readFloat(float& out) {
    if (!peek(TokenKind::Word)) return fail("number expected");
    std::string_view t = tokens[pos].text;
    // std::from_chars does not accept a leading plus sign.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    float value = 0.0f;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // The whole word must be used up, so "1.0x" is refused. from_chars also reads "inf" and "nan",
    // which isfinite turns away before they reach the geometry.
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(value)) return fail("bad number");
    out = value;
    ++pos;
    return true;
}

// A count must be backed by at least tokensPerItem tokens per item still in the file,
// so a hostile count never sizes an allocation.
bool Parser::readCount(std::uint32_t& out, std::size_t tokensPerItem) {
    if (!peek(TokenKind::Word)) return fail("count expected");
    const std::string_view t = tokens[pos].text;
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (ec != std::errc() || end != t.data() + t.size()) return fail("bad count");
    ++pos;
    // The count itself has been passed already, so only the tokens after it are weighed. With 2000
    // left and 3 per item, at most 666 items are accepted. Dividing avoids the overflow that value
    // * tokensPerItem could have.
    if (tokensPerItem > 0 && value > remaining() / tokensPerItem) return fail("count larger than the file");
    out = value;
    return true;
}

bool Parser::readIndex(std::uint32_t& out, std::size_t limit) {
    std::uint32_t value = 0;
    // Passing 0 switches off the size check, since an index says nothing about how many tokens
    // follow.
    if (!readCount(value, 0)) return false;
    if (value >= limit) return fail("index out of range");
    out = value;
    return true;
}

// Reads "[name] [<guid>] {" after an object's type word.
bool Parser::openObject(std::string_view& name) {
    name = {};
    while (peek(TokenKind::Word)) {
        // The first word that does not begin with '<' becomes the name, and further words are
        // passed over. The name stays empty when there is none.
        if (name.empty() && tokens[pos].text.front() != '<') name = tokens[pos].text;
        ++pos;
    }
    if (!peek(TokenKind::Open)) return fail("'{' expected");
    ++pos;
    return true;
}

// Skips to the end of the block whose '{' has been read.
bool Parser::skipBlock() {
    // Braces inside quotes do not upset the depth, because tokenize has made them part of a String
    // token.
    int depth = 1;
    while (!atEnd()) {
        const TokenKind kind = tokens[pos++].kind;
        if (kind == TokenKind::Open) ++depth;
        if (kind == TokenKind::Close && --depth == 0) return true;
    }
    return fail("unterminated block");
}

bool Parser::skipObjectOrReference() {
    // An opening brace without a type word is a reference such as "{ name }". Anything else is
    // taken as a type word with a block, which is how templates and unknown objects are passed
    // over. The caller must have checked that a token is left.
    if (peek(TokenKind::Open)) {
        ++pos;
        return skipBlock();
    }
    std::string_view name;
    ++pos;  // the type word
    return openObject(name) && skipBlock();
}

bool Parser::expectClose() {
    if (!peek(TokenKind::Close)) return fail("'}' expected");
    ++pos;
    return true;
}

bool Parser::parseFile(Frame& root) {
    while (!atEnd()) {
        if (!peek(TokenKind::Word)) return fail("object expected");
        const std::string_view type = tokens[pos].text;
        if (type == "Frame") {
            ++pos;
            std::string_view name;
            root.children.emplace_back();
            // The reference from back() stays valid during the recursion, because nested frames
            // are added to the child's own vectors and not to this one.
            if (!openObject(name) || !parseFrameBody(root.children.back(), 1)) return false;
        } else if (type == "Mesh") {
            ++pos;
            std::string_view name;
            root.meshes.emplace_back();
            if (!openObject(name) || !parseMesh(root.meshes.back())) return false;
        } else if (type == "Material") {
            ++pos;
            std::string_view name;
            MeshMaterial material;
            if (!openObject(name) || !parseMaterial(material)) return false;
            // A later material of the same name replaces the earlier one for the references that
            // follow it.
            if (!name.empty()) namedMaterials[std::string(name)] = material;
        } else if (!skipObjectOrReference()) {
            return false;
        }
    }
    return true;
}

bool Parser::parseFrameBody(Frame& frame, int depth) {
    // parseFile starts at depth 1, so 64 nested frames are accepted and the 65th is refused. The
    // same limit bounds the recursion of mergeFrame.
    if (depth > kMaxDepth) return fail("frames nested too deeply");
    while (!peek(TokenKind::Close)) {
        if (atEnd()) return fail("unterminated frame");
        if (!peek(TokenKind::Word)) {
            if (!skipObjectOrReference()) return false;
            continue;
        }
        const std::string_view type = tokens[pos].text;
        std::string_view name;
        if (type == "FrameTransformMatrix") {
            ++pos;
            // A frame without a matrix keeps the identity, and if there are several the last one
            // counts.
            if (!openObject(name) || !parseMatrix(frame.local) || !expectClose()) return false;
        } else if (type == "Frame") {
            ++pos;
            frame.children.emplace_back();
            if (!openObject(name) || !parseFrameBody(frame.children.back(), depth + 1)) return false;
        } else if (type == "Mesh") {
            ++pos;
            frame.meshes.emplace_back();
            if (!openObject(name) || !parseMesh(frame.meshes.back())) return false;
        } else if (!skipObjectOrReference()) {
            return false;
        }
    }
    return expectClose();
}

bool Parser::parseMatrix(Matrix& m) {
    for (int i = 0; i < 16; ++i) {
        // The sixteen numbers fill the matrix row by row, so numbers 13 to 15 land in m[3][0] to
        // m[3][2], the translation for row vectors.
        if (!readFloat(m.m[i / 4][i % 4])) return false;
    }
    return true;
}

bool Parser::parseFaces(std::uint32_t faceCount, std::size_t vertexLimit, std::vector<std::uint32_t>& starts,
                        std::vector<std::uint32_t>& corners) {
    // `starts` is reset but `corners` is only appended to, so the latter must arrive empty for the
    // offsets to begin at 0. A second MeshNormals block breaks this and is then refused by the
    // comparison in parseNormals.
    starts.assign(1, 0);
    starts.reserve(std::size_t{faceCount} + 1);
    for (std::uint32_t f = 0; f < faceCount; ++f) {
        std::uint32_t n = 0;
        if (!readCount(n, 1)) return false;
        // At least three corners are needed for the fan in appendMesh to give each face a
        // triangle.
        if (n < 3 || n > kMaxPolygonCorners) return fail("a face needs 3 or more corners");
        for (std::uint32_t c = 0; c < n; ++c) {
            std::uint32_t index = 0;
            if (!readIndex(index, vertexLimit)) return false;
            corners.push_back(index);
        }
        starts.push_back(static_cast<std::uint32_t>(corners.size()));
    }
    return true;
}

bool Parser::parseMesh(RawMesh& mesh) {
    std::uint32_t vertexCount = 0;
    if (!readCount(vertexCount, 3)) return false;
    mesh.positions.resize(vertexCount);
    for (Vector3& p : mesh.positions) {
        if (!readFloat(p.x) || !readFloat(p.y) || !readFloat(p.z)) return false;
    }
    std::uint32_t faceCount = 0;
    // A face takes at least four tokens, its corner count and three indices, hence the 4. The
    // faces must be read before the nested blocks, as normals and material lists are measured
    // against them.
    if (!readCount(faceCount, 4) || !parseFaces(faceCount, vertexCount, mesh.faceStarts, mesh.corners)) return false;
    while (!peek(TokenKind::Close)) {
        if (atEnd()) return fail("unterminated mesh");
        // The type stays empty when the token is not a word, so references fall through to the
        // skipping branch.
        const std::string_view type = peek(TokenKind::Word) ? tokens[pos].text : std::string_view{};
        std::string_view name;
        bool ok = true;
        if (type == "MeshNormals") {
            ++pos;
            ok = openObject(name) && parseNormals(mesh);
        } else if (type == "MeshTextureCoords") {
            ++pos;
            ok = openObject(name) && parseTexCoords(mesh);
        } else if (type == "MeshMaterialList") {
            ++pos;
            ok = openObject(name) && parseMaterialList(mesh);
        } else {
            ok = skipObjectOrReference();
        }
        if (!ok) return false;
    }
    return expectClose();
}

bool Parser::parseNormals(RawMesh& mesh) {
    std::uint32_t normalCount = 0;
    if (!readCount(normalCount, 3)) return false;
    mesh.normals.resize(normalCount);
    for (Vector3& n : mesh.normals) {
        if (!readFloat(n.x) || !readFloat(n.y) || !readFloat(n.z)) return false;
    }
    std::uint32_t faceCount = 0;
    if (!readCount(faceCount, 4)) return false;
    if (faceCount != mesh.faceCount()) return fail("normal faces differ from the mesh's faces");
    std::vector<std::uint32_t> starts;
    if (!parseFaces(faceCount, normalCount, starts, mesh.normalCorners)) return false;
    // The total alone is not enough: the corner counts must agree face by face, so that
    // normalCorners[c] belongs to the same corner as corners[c] in splitVertices.
    if (starts != mesh.faceStarts) return fail("normal faces differ from the mesh's faces");
    // Skipping to the end of the block, where expectClose would fail, tolerates extra content
    // after the data.
    return skipBlock();
}

bool Parser::parseTexCoords(RawMesh& mesh) {
    std::uint32_t count = 0;
    if (!readCount(count, 2)) return false;
    // splitVertices looks texture coordinates up by position index, so the two counts must match.
    if (count != mesh.positions.size()) return fail("texture coordinates differ in number from the vertices");
    mesh.texCoords.resize(count);
    for (Vector2& t : mesh.texCoords) {
        if (!readFloat(t.x) || !readFloat(t.y)) return false;
    }
    return skipBlock();
}

bool Parser::parseMaterialList(RawMesh& mesh) {
    std::uint32_t materialCount = 0;
    std::uint32_t indexCount = 0;
    if (!readCount(materialCount, 1) || !readCount(indexCount, 1)) return false;
    if (materialCount == 0) return fail("a material list without materials");
    std::vector<std::uint32_t> indices(indexCount);
    for (std::uint32_t& index : indices) {
        if (!readIndex(index, materialCount)) return false;
    }
    // Exporters may list fewer indexes than faces; the last one stands for the rest.
    mesh.faceMaterials.assign(mesh.faceCount(), indices.empty() ? 0u : indices.back());
    // With five faces and the indices 0,1 the result is 0,1,1,1,1. Indices beyond the face count
    // are dropped, and an empty list gives every face material 0.
    std::copy_n(indices.begin(), std::min<std::size_t>(indices.size(), mesh.faceCount()), mesh.faceMaterials.begin());
    mesh.materials.clear();
    while (!peek(TokenKind::Close)) {
        if (atEnd()) return fail("unterminated material list");
        if (peek(TokenKind::Open)) {
            ++pos;
            if (!peek(TokenKind::Word)) return fail("material name expected");
            // A reference is resolved by copying the material, so redefining the name later does
            // not change this mesh.
            const auto found = namedMaterials.find(std::string(tokens[pos].text));
            if (found == namedMaterials.end()) return fail("reference to an unknown material");
            ++pos;
            if (!expectClose()) return false;
            mesh.materials.push_back(found->second);
        } else if (tokens[pos].text == "Material") {
            ++pos;
            std::string_view name;
            MeshMaterial material;
            if (!openObject(name) || !parseMaterial(material)) return false;
            mesh.materials.push_back(material);
        } else if (!skipObjectOrReference()) {
            return false;
        }
    }
    // The indices were checked against materialCount before the materials were read, so there must
    // be at least that many for each index to have one. Surplus materials are cut off below.
    if (mesh.materials.size() < materialCount) return fail("fewer materials than the list names");
    mesh.materials.resize(materialCount);
    return expectClose();
}

bool Parser::parseMaterial(MeshMaterial& material) {
    Color& d = material.diffuse;
    Color& s = material.specular;
    Color& e = material.emissive;
    // Eleven numbers in fixed order: diffuse with alpha, power, then specular and emissive without
    // alpha. No ambient colour is read, so that member keeps its initial value.
    if (!readFloat(d.r) || !readFloat(d.g) || !readFloat(d.b) || !readFloat(d.a) || !readFloat(material.power) ||
        !readFloat(s.r) || !readFloat(s.g) || !readFloat(s.b) || !readFloat(e.r) || !readFloat(e.g) ||
        !readFloat(e.b)) {
        return false;
    }
    s.a = 1.0f;
    e.a = 1.0f;
    while (!peek(TokenKind::Close)) {
        if (atEnd()) return fail("unterminated material");
        if (peek(TokenKind::Word) && tokens[pos].text == "TextureFilename") {
            ++pos;
            std::string_view name;
            if (!openObject(name)) return false;
            if (!peek(TokenKind::String)) return fail("texture file name expected");
            const std::string_view file = tokens[pos++].text;
            // An empty file name counts as no texture, so users of the material need to test only
            // the optional.
            if (file.empty()) {
                material.textureFilename.reset();
            } else {
                material.textureFilename = std::string(file);
            }
            if (!expectClose()) return false;
        } else if (!skipObjectOrReference()) {
            return false;
        }
    }
    return expectClose();
}

// ---- assembling the merged mesh ------------------------------------------------------

struct Merged {
    std::vector<MeshVertex> vertices;
    // Kept at 32 bits while meshes are appended; loadMeshFromX narrows them once the vertex limit
    // has been enforced.
    std::vector<std::uint32_t> indices;
    std::vector<std::uint32_t> attributes;
    std::vector<MeshMaterial> materials;
};

MeshMaterial defaultMaterial() {
    MeshMaterial m;
    m.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    m.specular = {0.0f, 0.0f, 0.0f, 1.0f};
    m.emissive = {0.0f, 0.0f, 0.0f, 1.0f};
    return m;
}

// Normals go through the inverse transpose, so a scaled frame keeps them perpendicular.
Matrix normalMatrix(const Matrix& world) {
    const auto inverse = matrixInverse(world);
    // For a frame scaled by 2 along x this scales normals by 0.5 along x. A matrix without an
    // inverse, such as a scale of zero, falls back to the world matrix itself.
    return inverse ? matrixTranspose(*inverse) : world;
}

// The vertices of one mesh: a position keeps its place when it is used with a single
// normal; each further normal it is used with appends a copy.
void splitVertices(const RawMesh& raw, std::vector<MeshVertex>& vertices, std::vector<std::uint32_t>& cornerVertex) {
    // Each position first gets the vertex of the same number, so the file's corner indices can
    // serve as vertex indices unchanged.
    vertices.resize(raw.positions.size());
    for (std::size_t i = 0; i < raw.positions.size(); ++i) {
        vertices[i].position = raw.positions[i];
        if (!raw.texCoords.empty()) vertices[i].texCoord = raw.texCoords[i];
    }
    cornerVertex = raw.corners;
    if (raw.normalCorners.empty()) return;
    // The 64-bit signed type leaves -1 free to mean "no normal yet" beside every 32-bit normal
    // index.
    std::vector<std::int64_t> firstNormal(raw.positions.size(), -1);
    std::unordered_map<std::uint64_t, std::uint32_t> copies;
    for (std::size_t c = 0; c < raw.corners.size(); ++c) {
        const std::uint32_t p = raw.corners[c];
        const std::uint32_t n = raw.normalCorners[c];
        if (firstNormal[p] < 0) {
            firstNormal[p] = n;
            vertices[p].normal = raw.normals[n];
        } else if (firstNormal[p] != n) {
            // Position and normal index share one key: position 5 with normal 9 is
            // 0x0000000500000009. In a mesh of 8 positions, if 5 was first used with normal 7,
            // this pair appends vertex 8, and later corners with the same pair reuse it.
            const std::uint64_t key = (std::uint64_t{p} << 32) | n;
            const auto [it, inserted] = copies.try_emplace(key, static_cast<std::uint32_t>(vertices.size()));
            if (inserted) {
                MeshVertex copy = vertices[p];
                copy.normal = raw.normals[n];
                vertices.push_back(copy);
            }
            cornerVertex[c] = it->second;
        }
    }
}

bool appendMesh(const RawMesh& raw, const Matrix& world, Merged& merged, std::string& error) {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> cornerVertex;
    splitVertices(raw, vertices, cornerVertex);
    // Checked after splitting, since the copies count towards the limit too. It also ensures that
    // no merged index exceeds 65535.
    if (merged.vertices.size() + vertices.size() > kMaxMeshVertices) {
        error = "more vertices than 16-bit indices address";
        return false;
    }
    const Matrix normals = normalMatrix(world);
    for (MeshVertex& v : vertices) {
        v.position = vec3TransformCoord(v.position, world);
        v.normal = vec3Normalize(vec3TransformNormal(v.normal, normals));
    }
    std::vector<std::uint32_t> triangles;
    std::vector<std::uint32_t> triangleFaces;
    for (std::uint32_t f = 0; f < raw.faceCount(); ++f) {
        // Cuts each polygon into a fan around its first corner, giving n - 2 triangles: a quad
        // 0,1,2,3 becomes 0,1,2 and 0,2,3. This suits convex polygons.
        for (std::uint32_t c = raw.faceStarts[f] + 1; c + 1 < raw.faceStarts[f + 1]; ++c) {
            triangles.insert(triangles.end(), {cornerVertex[raw.faceStarts[f]], cornerVertex[c], cornerVertex[c + 1]});
            triangleFaces.push_back(f);
        }
    }
    // The computation uses the transformed positions, so the results are already in the merged
    // mesh's space and replace whatever the loop above left in the normals.
    if (raw.normalCorners.empty()) {
        std::vector<Vector3> positions(vertices.size());
        std::vector<Vector3> computed(vertices.size());
        std::transform(vertices.begin(), vertices.end(), positions.begin(), [](const MeshVertex& v) { return v.position; });
        computeAreaWeightedNormals(positions, triangles, computed);
        for (std::size_t i = 0; i < vertices.size(); ++i) vertices[i].normal = computed[i];
    }
    // Both bases must be taken before anything is appended. If earlier meshes brought 100 vertices
    // and 2 materials, index 4 becomes 104 and face material 1 becomes attribute 3.
    const auto vertexBase = static_cast<std::uint32_t>(merged.vertices.size());
    const auto materialBase = static_cast<std::uint32_t>(merged.materials.size());
    merged.vertices.insert(merged.vertices.end(), vertices.begin(), vertices.end());
    for (const std::uint32_t index : triangles) merged.indices.push_back(vertexBase + index);
    for (const std::uint32_t face : triangleFaces) {
        merged.attributes.push_back(materialBase + (raw.faceMaterials.empty() ? 0u : raw.faceMaterials[face]));
    }
    if (raw.materials.empty()) {
        // A mesh without a list gives its faces attribute materialBase + 0, so it must add one
        // material, or those faces would pick up the next mesh's first one.
        merged.materials.push_back(defaultMaterial());
    } else {
        merged.materials.insert(merged.materials.end(), raw.materials.begin(), raw.materials.end());
    }
    return true;
}

bool mergeFrame(const Frame& frame, const Matrix& parent, Merged& merged, std::string& error) {
    // Row vectors: the frame's own transform applies first, then its parents'.
    const Matrix world = frame.local * parent;
    // A frame's own meshes are appended before those of its children, and this order decides the
    // material numbering.
    for (const RawMesh& mesh : frame.meshes) {
        if (!appendMesh(mesh, world, merged, error)) return false;
    }
    for (const Frame& child : frame.children) {
        if (!mergeFrame(child, world, merged, error)) return false;
    }
    return true;
}

// The header is 16 bytes in four fields of four. Bytes 4 to 7 are not compared, so any version is
// accepted.
bool checkHeader(std::span<const std::uint8_t> bytes, std::string& error) {
    if (bytes.size() < 16 || std::memcmp(bytes.data(), "xof ", 4) != 0) {
        error = "not an .x file";
        return false;
    }
    if (std::memcmp(bytes.data() + 8, "txt ", 4) != 0) {
        error = "only text .x files are read";
        return false;
    }
    // Either float size is accepted and then has no effect, since readFloat parses the text into a
    // float in both cases.
    if (std::memcmp(bytes.data() + 12, "0032", 4) != 0 && std::memcmp(bytes.data() + 12, "0064", 4) != 0) {
        error = "unknown float size";
        return false;
    }
    return true;
}

}  // namespace

Status loadMeshFromX(std::span<const std::uint8_t> bytes, XMeshFile& out, std::string& error) {
    error.clear();
    if (!checkHeader(bytes, error)) return D3DXERR_INVALIDDATA;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()) + 16, bytes.size() - 16);
    std::vector<Token> tokens;
    if (!tokenize(text, tokens, error)) return D3DXERR_INVALIDDATA;
    Parser parser(std::move(tokens));
    Frame root;
    if (!parser.parseFile(root)) {
        error = parser.errorText();
        return D3DXERR_INVALIDDATA;
    }
    Merged merged;
    if (!mergeFrame(root, matrixIdentity(), merged, error)) return D3DXERR_INVALIDDATA;
    // Meshes without faces are valid to the parser, so a file holding nothing else is turned away
    // here with a clear message.
    if (merged.attributes.empty()) {
        error = "no triangles in the file";
        return D3DXERR_INVALIDDATA;
    }
    // The narrowing loses nothing, because appendMesh has kept the vertex total to 65536 or fewer.
    const std::vector<std::uint16_t> indices(merged.indices.begin(), merged.indices.end());
    XMeshFile result;
    const Status s = createMeshFromArrays(merged.vertices, indices, merged.attributes, result.mesh);
    if (failed(s)) {
        error = "mesh could not be built";
        return s;
    }
    result.materials = std::move(merged.materials);
    // The last step, after everything that can fail, so `out` receives the mesh and its matching
    // materials together.
    out = std::move(result);
    return S_OK;
}

}  // namespace d3dx
