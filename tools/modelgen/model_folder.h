#pragma once
// Writing an aircraft's model folder the way the loader reads it: the model file through
// the parts' own record writers (the part record, a kind's own values, the joint record),
// its size check in "err.dat", the mount file, and one mesh per part beside them. Every
// file is written to a temporary file and renamed over the old one.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "flight/aircraft/model_file.h"
#include "flight/body/physics_body.h"
#include "flight/pilot/control_block.h"
#include "tools/meshgen/primitives.h"

namespace modelgen {

// One part: the body that writes its record (of its kind, values set), the joint type
// and record that hang it on its parent (type 0: none), and its mesh.
struct PartSpec {
    std::unique_ptr<flight::PhysicsBody> part;
    std::int32_t jointType = 0;
    // The joint's record after its type, as the joint's writer puts it; empty for none.
    std::string jointRecord;
    meshgen::Primitive mesh;
    d3dx::MeshMaterial material;
};

struct ModelSpec {
    std::string name;
    flight::ModelHeader header;
    std::vector<PartSpec> parts;
    flight::ControlBlock controls;
    flight::MountFile mounts;
};

// The model file's text.
[[nodiscard]] std::string modelFileText(const ModelSpec& model);
// The folder `name` in `modelsFolder` with everything the loader reads; false with the
// reason when a file cannot be written.
[[nodiscard]] bool writeModelFolder(const std::filesystem::path& modelsFolder, const ModelSpec& model,
                                    std::string& error);

}  // namespace modelgen
