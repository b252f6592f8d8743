#include "tools/weaponsgen/weapon_meshes.h"

#include "tools/meshgen/mesh_file.h"
#include "tools/meshgen/primitives.h"

namespace weaponsgen {

bool writeBulletMesh(const std::filesystem::path& picsFolder, std::string& error) {
    d3dx::MeshMaterial tracer;
    // Glows by itself: a round is seen against a dark sky as well as a bright one. It is
    // drawn blended, at this alpha.
    tracer.diffuse = {1.0f, 0.85f, 0.3f, 0.9f};
    tracer.ambient = {1.0f, 0.85f, 0.3f, 0.9f};
    tracer.emissive = {1.0f, 0.7f, 0.2f, 0.0f};
    tracer.specular = {0.0f, 0.0f, 0.0f, 0.0f};
    return meshgen::writeMeshFile(picsFolder / kBulletMeshName,
                                  meshgen::makeBox(kTracerWidthM, kTracerWidthM, kTracerLengthM), tracer, error);
}

}  // namespace weaponsgen
