/*
 * Turns a model spec into the text of a model file and writes the model's folder. The text is
 * built whole in memory first, since the size check is taken from its length. The folder is made
 * next to last in that chain of needs: it must exist before the text files, and the meshes follow
 * those. The first failure ends the work with its reason in `error`.
 */
#include "tools/modelgen/model_folder.h"

#include <system_error>

#include "tools/assets/asset_file.h"
#include "tools/meshgen/mesh_file.h"

namespace modelgen {
namespace {

bool writeText(const std::filesystem::path& file, const std::string& text, std::string& error) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    if (!assets::writeFileAtomically(file, {bytes, text.size()})) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace

std::string modelFileText(const ModelSpec& model) {
    std::string out;
    flight::writeModelHeader(out, model.header, static_cast<std::int32_t>(model.parts.size()));
    // Records go out in list order, which the body indices inside the joint records rely on.
    for (const PartSpec& spec : model.parts) {
        // The record only: the meshes are written beside it from their primitives.
        (void)spec.part->writePartRecord(out, false);
        // A type without a record is written as no joint too, so a half-filled spec still yields a
        // joint entry for its part.
        if (spec.jointType == 0 || spec.jointRecord.empty()) {
            flight::writeJointType(out, 0);
        } else {
            out += flight::kJointTypeWord;
            out += ' ';
            out += spec.jointRecord;
        }
    }
    flight::writeControlSection(out, model.controls);
    return out;
}

bool writeModelFolder(const std::filesystem::path& modelsFolder, const ModelSpec& model, std::string& error) {
    const std::filesystem::path folder = modelsFolder / model.name;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "cannot make " + folder.string() + ": " + ec.message();
        return false;
    }
    const std::string text = modelFileText(model);
    std::string mounts;
    flight::writeMountFile(mounts, model.mounts);
    // The || chain stops at the first failure, so `error` names that file; files written before it
    // stay in place. The size check uses the same `text` that is written, so the two agree.
    if (!writeText(folder / (model.name + std::string(flight::kModelFileExtension)), text, error) ||
        !writeText(folder / std::string(flight::kSizeCheckFileName),
                   std::to_string(flight::modelSizeCheck(text.size())) + "\n", error) ||
        !writeText(folder / std::string(flight::kMountFileName), mounts, error)) {
        return false;
    }
    // Part names become file names here: two parts of one name would write the same mesh file.
    for (const PartSpec& spec : model.parts) {
        if (!meshgen::writeMeshFile(folder / (spec.part->name + ".x"), spec.mesh, spec.material, error)) return false;
    }
    return true;
}

}  // namespace modelgen
