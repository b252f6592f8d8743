/*
 * Reads a scene file's object records word by word and fills the Scene with the objects they
 * describe. Each pass of the loop takes a leading word, then either skips a comment or has one
 * record made, read and added. Skipping a record goes by the text offset noted right after its
 * type name, since the object's own reading may have run on into later lines.
 */
#include "world/landscape/landscape_records.h"

#include <string>

#include "platform/base/log.h"

namespace world {
namespace {

constexpr const char* kLogTag = "landscape";

bool isTerrain(std::int32_t typeId) {
    return typeId == static_cast<std::int32_t>(ObjectType::TerSplat) ||
           typeId == static_cast<std::int32_t>(ObjectType::TerSquare);
}

// Skips words up to and including the closing "*/"; false when the text ends first.
bool skipBlockComment(sys::TokenReader& in) {
    std::string word;
    while (in.word(word)) {
        if (word == "*/") return true;
    }
    return false;
}

// Built and run within one expression by readObjectRecords; it holds references and a view, so
// everything passed in must outlive the run.
class RecordLoop {
public:
    RecordLoop(SceneText& text, Scene& scene, const ObjectFactory& factory, const RecordFolders& folders,
               std::string_view fileName, const std::function<void(SceneObject&)>& onTerrainTile)
        : text(text), scene(scene), factory(factory), folders(folders), fileName(fileName),
          onTerrainTile(onTerrainTile) {}

    void run() {
        std::string word;
        while (text.reader().word(word)) {
            // A comment mark counts only as a whole word: "//note" is taken as a leading word, and
            // the word after it as a type name.
            if (word == "//") {
                text.resumeAfterLine(text.offset());
            } else if (word == "/*") {
                // An unclosed block comment uses up the rest of the text, so the loop ends with
                // the objects added so far.
                if (!skipBlockComment(text.reader())) return;
            } else if (!readRecord()) {
                return;
            }
        }
    }

private:
    // After the leading word. False once the text has ended.
    bool readRecord() {
        std::string name;
        if (!text.reader().word(name)) return false;
        const std::size_t recordAt = text.offset();
        const std::int32_t id = typeFromName(name);
        std::unique_ptr<SceneObject> object;
        // Kinds that are not read and kinds the factory makes nothing for both leave `object`
        // null, and the line is skipped without a log entry.
        if (recordIsRead(id, scene.settings.sceneryObjects)) object = factory.createObject(id);
        if (!object) {
            text.resumeAfterLine(recordAt);
            return true;
        }
        std::string error;
        if (isTerrain(id)) scene.setCurrentFolder(folders.terrain);
        const Status status = object->readObjectRecord(text.reader(), scene, error);
        // Put back before the status is looked at, so a refused terrain record cannot leave the
        // terrain folder current for the next one.
        if (isTerrain(id)) scene.setCurrentFolder(folders.landscape);
        // The reader's state is tested as well, for an object that reports success although the
        // text ran out.
        if (failed(status) || !text.reader().ok()) {
            // Deleted here: an object cut off by the end of the file is not added with
            // the defaults of the values it lacks.
            object.reset();
            const char* reason = !error.empty() ? error.c_str() : "the text ends inside the record";
            qxlog::write(qxlog::Level::Warning, kLogTag, "%.*s line %d: %s record dropped: %s",
                         static_cast<int>(fileName.size()), fileName.data(), text.lineOf(recordAt), name.c_str(),
                         reason);
            text.resumeAfterLine(recordAt);
            return true;
        }
        object->scene = &scene;
        // Taken before the add, as `object` may no longer own the object afterwards.
        SceneObject& added = *object;
        if (!scene.addObject(object)) {
            qxlog::writeOnce(qxlog::Level::Warning, kLogTag, "%.*s: the object table is full; further objects dropped",
                             static_cast<int>(fileName.size()), fileName.data());
            return true;
        }
        if (added.type == ObjectType::TerSplat && onTerrainTile) onTerrainTile(added);
        // The reader stays where the object stopped and the next word counts as a leading word, so
        // an object must read its record to the last value.
        return true;
    }

    SceneText& text;
    Scene& scene;
    const ObjectFactory& factory;
    const RecordFolders& folders;
    std::string_view fileName;
    const std::function<void(SceneObject&)>& onTerrainTile;
};

}  // namespace

bool recordIsRead(std::int32_t typeId, bool sceneryObjects) {
    // The range is checked before the cast, so an id outside the table never reaches madeByTypeId.
    if (typeId < 0 || typeId >= kObjectTypeCount || !madeByTypeId(static_cast<ObjectType>(typeId))) return false;
    if (sceneryObjects) return true;
    switch (static_cast<ObjectType>(typeId)) {
        case ObjectType::TerSplat:
        case ObjectType::TerSquare:
        case ObjectType::SkyDome:
        case ObjectType::SkyBox:
        case ObjectType::Sun:
        case ObjectType::Clouds:
        case ObjectType::Water:
        case ObjectType::WaterRef:
        case ObjectType::Decal:
        case ObjectType::Pickup:
        case ObjectType::Missile:
            return true;
        default:
            return false;
    }
}

void readObjectRecords(SceneText& text, Scene& scene, const ObjectFactory& factory, const RecordFolders& folders,
                       std::string_view fileName, const std::function<void(SceneObject&)>& onTerrainTile) {
    RecordLoop(text, scene, factory, folders, fileName, onTerrainTile).run();
}

}  // namespace world
