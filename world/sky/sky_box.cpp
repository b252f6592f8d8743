/*
 * Builds the six sides of a sky cube from a constant table and draws them around the world origin.
 * Reading a record checks the size, stores it and rebuilds the faces; drawing then walks whichever
 * face meshes exist. Both draw paths wrap the faces in the same shared state and addressing calls,
 * and differ in the world matrix and in whether depth writing is touched.
 */
#include "world/sky/sky_box.h"

#include <cmath>
#include <numbers>

#include "platform/base/log.h"
#include "world/objects/record_groups.h"
#include "world/scene/scene_services.h"

namespace world {
namespace {

constexpr const char* kTag = "sky";

// Texture coordinates stay a thousandth inside the picture so that its edges never
// take in the border.
constexpr float kLow = 1.0f / 1024.0f;
constexpr float kHigh = 1.0f - 1.0f / 1024.0f;

struct FaceLayout {
    const char* texture;
    // Corners in units of the half edge, with their texture coordinates (0 or 1).
    float corners[4][5];
    d3dx::Vector3 normal;  // into the box
    // Two triangles that share the diagonal from corner 0 to corner 2; one pattern is the other in
    // reverse order. For a triangle a, b, c the cross product (b - a) x (c - a) points along
    // `normal`, which has to stay true if corners are reordered.
    std::uint16_t indices[6];
};

// Two winding patterns share the six faces; both turn the front toward the inside.
constexpr FaceLayout kFaces[kSkyBoxFaces] = {
    {"pos_y.bmp",
     {{-1, 1, 1, 1, 1}, {1, 1, 1, 1, 0}, {1, 1, -1, 0, 0}, {-1, 1, -1, 0, 1}},
     {0, -1, 0},
     {3, 2, 0, 0, 2, 1}},
    {"neg_y.bmp",
     {{-1, -1, 1, 1, 0}, {1, -1, 1, 1, 1}, {1, -1, -1, 0, 1}, {-1, -1, -1, 0, 0}},
     {0, 1, 0},
     {0, 2, 3, 1, 2, 0}},
    {"pos_z.bmp",
     {{-1, 1, 1, 0, 0}, {1, 1, 1, 1, 0}, {1, -1, 1, 1, 1}, {-1, -1, 1, 0, 1}},
     {0, 0, -1},
     {0, 2, 3, 1, 2, 0}},
    {"neg_z.bmp",
     {{-1, 1, -1, 1, 0}, {1, 1, -1, 0, 0}, {1, -1, -1, 0, 1}, {-1, -1, -1, 1, 1}},
     {0, 0, 1},
     {3, 2, 0, 0, 2, 1}},
    {"neg_x.bmp",
     {{-1, 1, -1, 0, 0}, {-1, 1, 1, 1, 0}, {-1, -1, 1, 1, 1}, {-1, -1, -1, 0, 1}},
     {1, 0, 0},
     {0, 2, 3, 1, 2, 0}},
    {"pos_x.bmp",
     {{1, 1, -1, 1, 0}, {1, 1, 1, 0, 0}, {1, -1, 1, 0, 1}, {1, -1, -1, 1, 1}},
     {-1, 0, 0},
     {3, 2, 0, 0, 2, 1}},
};

// The table holds 0 or 1, so 0.5 merely tells the two apart: 0 becomes 1/1024 and 1 becomes
// 1023/1024.
float inset(float unit) { return unit > 0.5f ? kHigh : kLow; }

Status buildFace(std::unique_ptr<mesh::Mesh>& out, const SkyGraphics& graphics, const FaceLayout& face, float size,
                 const sys::ContentFolder& folder) {
    d3dx::MeshVertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        const float* c = face.corners[i];
        vertices[i] = {{c[0] * size, c[1] * size, c[2] * size}, face.normal, {inset(c[3]), inset(c[4])}};
    }
    return buildSkyMesh(out, graphics, vertices, face.indices, face.texture, folder);
}

}  // namespace

SkyBox::SkyBox(SkyGraphics graphics) : SkyObject(ObjectType::SkyBox, graphics) {}

SkyBox::~SkyBox() = default;

// Indexes the table directly, so its rows must keep the order of the Face enumerators.
const char* SkyBox::faceTexture(Face face) { return kFaces[face].texture; }

Status SkyBox::buildSkyBoxFaces(const sys::ContentFolder& folder) {
    Status first = S_OK;
    for (int i = 0; i < kSkyBoxFaces; ++i) {
        // The old face goes first, so a failed build cannot leave one of the former size among the
        // new ones.
        boxFaces[i].reset();
        const Status s = buildFace(boxFaces[i], graphics, kFaces[i], boxSize, folder);
        // The loop carries on after a failure, and a later failure does not replace the first
        // status.
        if (failed(s) && !failed(first)) first = s;
    }
    placeAtOrigin(std::numbers::sqrt2_v<float> * boxSize);
    return first;
}

Status SkyBox::readObjectRecord(sys::TokenReader& in, SceneServices& sceneServices, std::string& error) {
    float size = boxSize;
    RecordGroupReader g(in, error, "SKY_BOX");
    if (!(g.keyword("SIZE") && g.number(size))) {
        return E_FAIL;
    }
    // Written as a negation so that a NaN is refused as well as zero and negatives.
    if (!(size > 0.0f)) {
        error = "SKY_BOX record asks for a box size that is not positive";
        return E_FAIL;
    }
    boxSize = size;
    const Status s = buildSkyBoxFaces(sceneServices.currentFolder());
    // A face that fails costs a warning, not the record: the new size stays and loading goes on.
    if (failed(s)) {
        qxlog::write(qxlog::Level::Warning, kTag, "a sky box face was not built (%s); it is left out",
                     statusText(s));
    }
    return S_OK;
}

void SkyBox::writeObjectRecord(RecordWriter& out) const {
    if (!writesRecord) {
        return;
    }
    writeTypeGroup(out);
    out.group("SIZE", boxSize);
}

void SkyBox::drawFaces(DrawLayer& layer, const d3dx::Matrix& world) {
    (void)layer.states().setWorld(world);
    for (const std::unique_ptr<mesh::Mesh>& face : boxFaces) {
        if (face) (void)layer.states().drawMeshWithMaterials(*face);
    }
}

void SkyBox::drawGeometry(DrawLayer& layer) {
    skyStatesOn(layer, true);
    // Clamping keeps filtering at a picture's edge from blending in its opposite edge, which would
    // show as seams along the cube.
    skyAddressing(layer, gfx::address::Clamp);
    drawFaces(layer, worldMatrix);
    skyAddressing(layer, gfx::address::Wrap);
    skyStatesOff(layer, true);
}

void SkyBox::drawReflected(DrawLayer& layer, const d3dx::Plane& mirrorPlane) {
    skyStatesOn(layer, false);
    skyAddressing(layer, gfx::address::Clamp);
    // Vectors are rows here, so the box is placed first and mirrored second.
    drawFaces(layer, worldMatrix * d3dx::matrixReflect(mirrorPlane));
    skyAddressing(layer, gfx::address::Wrap);
    skyStatesOff(layer, false);
}

}  // namespace world
