#pragma once
// The sky of a landscape as six inward-facing squares around the world origin, each with
// its own picture ("pos_y.bmp", "neg_y.bmp", "pos_z.bmp", "neg_z.bmp", "neg_x.bmp",
// "pos_x.bmp"), upright and unmirrored as seen from inside. Owned by its Scene; main
// thread only.

#include <array>
#include <memory>
#include <string>

#include "engine/mesh/mesh.h"
#include "world/sky/sky_object.h"

namespace world {

inline constexpr int kSkyBoxFaces = 6;

class SkyBox final : public SkyObject {
public:
    // The faces in field order: +Y, -Y, +Z, -Z, -X, +X.
    enum Face : int { PosY, NegY, PosZ, NegZ, NegX, PosX };

    explicit SkyBox(SkyGraphics graphics);
    ~SkyBox() override;

    // Unlit, unfogged, without depth writes and with clamped texture coordinates, each
    // face that exists in field order; every state is put back to the frame's afterwards.
    void drawGeometry(DrawLayer& layer) override;
    // The same mirrored in the plane, depth writing left as it is.
    void drawReflected(DrawLayer& layer, const d3dx::Plane& mirrorPlane) override;
    // TYPE and SIZE groups; nothing when writesRecord is clear.
    void writeObjectRecord(RecordWriter& out) const override;
    // SIZE half-edge, then the faces. A record that ends early or whose size is not a
    // finite positive number is refused with E_FAIL and changes nothing. A face the
    // device cannot build is left out.
    [[nodiscard]] Status readObjectRecord(sys::TokenReader& in, SceneServices& sceneServices,
                                          std::string& error) override;

    // The six faces from boxSize, their pictures looked up in `folder`, replacing those
    // held, and the bounding sphere of radius sqrt(2) boxSize at the origin. The first
    // failure is returned; the faces that were built stay.
    [[nodiscard]] Status buildSkyBoxFaces(const sys::ContentFolder& folder);

    // The picture of a face.
    [[nodiscard]] static const char* faceTexture(Face face);

    float boxSize = 10000.0f;  // half the edge of the box
    std::array<std::unique_ptr<mesh::Mesh>, kSkyBoxFaces> boxFaces;

private:
    [[nodiscard]] float skyExtent() const override { return boxSize; }
    void drawFaces(DrawLayer& layer, const d3dx::Matrix& world);
};

}  // namespace world
