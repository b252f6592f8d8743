#pragma once
// The meshes a landscape's records name, each with the shape file beside it where a box
// of its bounds would collide badly, and the textures their materials name. Meshes stand
// on their local origin (y up) unless they turn about it: a windmill's body and rotor
// have their hub at the origin, pickups are centred on it.

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/landgen/landscape_design.h"
#include "tools/landgen/mesh_builder.h"

namespace landgen {

struct CatalogueMesh {
    MeshBuilder mesh;
    // The ".shp" text, empty when the mesh bounds serve.
    std::string shapeFile;
};

// The mesh of that file name for the design (the water sheet is sized by it); none for a
// name the catalogue does not hold.
[[nodiscard]] std::optional<CatalogueMesh> catalogueMesh(const std::string& name, const LandscapeDesign& design);

// The rotor a windmill's body takes, "2" before the extension ("mill.x" -> "mill2.x").
[[nodiscard]] std::string rotorMeshName(const std::string& body);

// The ".shp" texts of one box and one sphere, and a file of such shapes.
[[nodiscard]] std::string boxShape(d3dx::Vector3 low, d3dx::Vector3 high);
[[nodiscard]] std::string sphereShape(d3dx::Vector3 centre, float radiusM);
[[nodiscard]] std::string shapeFileOf(const std::vector<std::string>& shapes);

// Writes every mesh of `names` with its shape file, and the textures they name; false
// with the reason on the first failure.
[[nodiscard]] bool writeCatalogueMeshes(const std::set<std::string>& names, const LandscapeDesign& design,
                                        const std::filesystem::path& folder, std::string& error);

}  // namespace landgen
