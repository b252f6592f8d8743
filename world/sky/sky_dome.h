#pragma once
// The sky of a landscape as an elliptical dome over the world origin, built at load time
// from a ring count and a segment count and covered with one texture ("dome.qxi") whose
// coordinates the record scales and shifts. Owned by its Scene; main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/mesh/mesh.h"
#include "world/sky/sky_object.h"

namespace world {

// The dome's texture, looked up in the folder its record is read from.
inline constexpr const char* kDomeTexture = "dome.qxi";

class SkyDome final : public SkyObject {
public:
    explicit SkyDome(SkyGraphics graphics);
    ~SkyDome() override;

    // Unlit, unfogged, without depth writes, the texture coordinates scaled and shifted
    // through stage 0's texture transform and mirrored at their edges; every state is put
    // back to the frame's afterwards.
    void drawGeometry(DrawLayer& layer) override;
    // The same mirrored in the plane, writing depth.
    void drawReflected(DrawLayer& layer, const d3dx::Plane& mirrorPlane) override;
    // TYPE, SIZE, RES and TEX groups; nothing when writesRecord is clear.
    void writeObjectRecord(RecordWriter& out) const override;
    // SIZE radius height, RES rings segments, TEX scale offset, then the mesh. A record
    // that ends early, holds a value that is not a finite number or asks for a dome that
    // cannot be built (see domeShapeError) is refused with E_FAIL and changes nothing. A
    // mesh that the device cannot build leaves the dome without one, drawing nothing.
    [[nodiscard]] Status readObjectRecord(sys::TokenReader& in, SceneServices& sceneServices,
                                          std::string& error) override;

    // The dome mesh from the fields, its texture looked up in `folder`, replacing the
    // one held, and the bounding sphere of radius domeRadius at the origin. E_INVALIDARG,
    // with the old mesh dropped, for a shape domeShapeError refuses.
    [[nodiscard]] Status buildDomeMesh(const sys::ContentFolder& folder);

    float domeRadius = 10000.0f;   // horizontal radius of the rim
    float domeHeight = 3000.0f;    // apex above the rim
    float domeTexScale = 1.0f;     // u' = scale u + offset, and v alike
    float domeTexOffset = 0.0f;
    std::int32_t domeRings = 4;    // rings of vertices below the apex, the last one the rim
    std::int32_t domeSegments = 41;  // vertices per ring, the last one closing it

private:
    [[nodiscard]] float skyExtent() const override { return domeRadius; }
    [[nodiscard]] Status makeDomeMesh(const sys::ContentFolder& folder);
    void drawDome(DrawLayer& layer, const d3dx::Matrix& world, bool depthWritesOff);

    std::unique_ptr<mesh::Mesh> domeMesh;
};

// Why a dome of that size and resolution cannot be built, or null when it can: the
// radius must be positive, the height not negative, at least one ring and two segments,
// and every vertex addressable by a 16-bit index.
[[nodiscard]] const char* domeShapeError(float radius, float height, std::int32_t rings, std::int32_t segments);

// Stage 0's texture transform while the dome draws: u' = scale u + offset, v' likewise.
[[nodiscard]] d3dx::Matrix domeTextureMatrix(float scale, float offset);

}  // namespace world
