/*
 * Turns shape text into a CollisionModel, writes a model back as text, and chooses the model an
 * object collides with. In loadCollisionModelFor the mesh name gives the file name, loadShapeFile
 * fetches the bytes and readShapeFile parses them. A failure in fetching or parsing comes back as
 * a null model with the reason in `error`; loadCollisionModelFor logs it and falls back to a box
 * of the mesh bounds.
 */
#include "world/collision/shape_file.h"

#include "engine/sys/token_reader.h"
#include "platform/base/log.h"

#include <locale>
#include <sstream>

namespace world {

std::unique_ptr<CollisionModel> readShapeFile(std::string_view text, const MeshBounds& bounds, std::string& error) {
    sys::TokenReader in(text);
    int count = 0;
    if (!in.skip() || !in.value(count)) {
        error = "no shape count";
        return nullptr;
    }
    if (count <= 0) {
        error = "no shapes";
        return nullptr;
    }
    auto model = std::make_unique<CollisionModel>(bounds);
    // The cap limits the loop, while the messages below still quote the count the file gave.
    const int toRead = count < kMaxCollisionShapes ? count : kMaxCollisionShapes;
    for (int i = 0; i < toRead; ++i) {
        int type = -1;
        if (!in.skip() || !in.value(type)) {
            error = "file ends before shape " + std::to_string(i + 1) + " of " + std::to_string(count);
            return nullptr;
        }
        // The number is checked before the cast because the shape made from it is used at once.
        if (type != static_cast<int>(ShapeType::Sphere) && type != static_cast<int>(ShapeType::Generic)) {
            error = "shape " + std::to_string(i + 1) + " has unknown type " + std::to_string(type);
            return nullptr;
        }
        auto shape = makeCollisionShape(static_cast<ShapeType>(type));
        if (!shape->read(in)) {
            // The reader's state separates the two causes: text that ran out, or values that were
            // read but refused.
            error = in.ok() ? "shape " + std::to_string(i + 1) + " is not a usable shape"
                            : "file ends inside shape " + std::to_string(i + 1);
            return nullptr;
        }
        model->addShape(std::move(shape));
    }
    model->setTransform(d3dx::matrixIdentity());
    model->setTransform(d3dx::matrixIdentity());
    return model;
}

std::string writeShapeFile(const CollisionModel& model) {
    std::ostringstream out;
    // The classic locale keeps '.' as the decimal point and leaves digits ungrouped, whatever the
    // global locale is.
    out.imbue(std::locale::classic());
    out << "SHAPES: " << model.shapeCount() << '\n' << '\n';
    for (int i = 0; i < model.shapeCount(); ++i) model.localShape(i).write(out);
    return out.str();
}

std::string shapeFileNameFor(std::string_view meshName) {
    const auto dot = meshName.rfind('.');
    const std::string_view stem = dot == std::string_view::npos ? std::string_view{} : meshName.substr(0, dot);
    return std::string(stem) + ".shp";
}

std::unique_ptr<CollisionModel> loadShapeFile(const sys::ContentFolder& folder, std::string_view shapeFileName,
                                              const MeshBounds& bounds, std::string& error) {
    std::vector<std::uint8_t> bytes;
    const sys::NameError found = folder.readFile(shapeFileName, bytes);
    if (found != sys::NameError::None) {
        error = sys::nameErrorText(found);
        return nullptr;
    }
    // The text is a view of `bytes`, not a copy, so parsing has to finish before this function
    // returns.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return readShapeFile(text, bounds, error);
}

std::unique_ptr<CollisionModel> loadCollisionModelFor(const sys::ContentFolder& folder, std::string_view meshName,
                                                      const MeshBounds& bounds) {
    const std::string name = shapeFileNameFor(meshName);
    std::string error;
    // Testing for existence first keeps a missing file silent; a file that is there but refused
    // gives the warning.
    if (folder.exists(name)) {
        if (auto model = loadShapeFile(folder, name, bounds, error)) return model;
        qxlog::write(qxlog::Level::Warning, "collision", "shape file %s refused (%s); using the mesh box",
                     name.c_str(), error.c_str());
    }
    return collisionModelFromMesh(bounds);
}

}  // namespace world
