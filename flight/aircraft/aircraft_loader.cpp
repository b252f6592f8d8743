/*
 * Builds a craft from its folder, stopping at the first fatal fault with a return code and a
 * reason in `error`. loadAircraft finds the folder and the model file, checks the size before
 * parsing anything, takes the header word and hands the same token reader on to readAircraftModel,
 * which continues from there. Each part joins the craft together with its joint before the next is
 * read, so that a record can be checked against those before it; placing waits until all are in.
 * Mounts, gun sound and smoke picture come last, and the craft can do without them.
 */
#include "flight/aircraft/aircraft_loader.h"

#include <vector>

#include "engine/sound/sound_3d.h"
#include "flight/aircraft/model_file.h"
#include "flight/aircraft/part_kinds.h"

namespace flight {
namespace {

// Reads a whole file as text, byte for byte. On failure `text` is left as it was and `error` names
// the file.
bool readText(const sys::ContentFolder& folder, std::string_view name, std::string& text, std::string& error) {
    std::vector<std::uint8_t> bytes;
    const sys::NameError e = folder.readFile(name, bytes);
    if (e != sys::NameError::None) {
        error = folder.pathForNotice(name) + ": " + sys::nameErrorText(e);
        return false;
    }
    text.assign(bytes.begin(), bytes.end());
    return true;
}

// The integer of "err.dat" against the model file's length.
bool sizeCheckHolds(const sys::ContentFolder& folder, std::string_view modelFile, const std::string& model,
                    std::string& error) {
    std::string text;
    if (!readText(folder, kSizeCheckFileName, text, error)) return false;
    sys::TokenReader in(text);
    std::int64_t check = 0;
    if (!in.value(check)) {
        error = folder.pathForNotice(kSizeCheckFileName) + " holds no integer";
        return false;
    }
    // The expected number is computed from the length in bytes alone, so the model need not be
    // parsed for it.
    if (check != modelSizeCheck(model.size())) {
        error = folder.pathForNotice(kSizeCheckFileName) + " does not match " + folder.pathForNotice(modelFile) +
                ": the model file was changed";
        return false;
    }
    return true;
}

// One part record of the kind read before it, checked against the parts before it.
int readOnePart(sys::TokenReader& in, Aircraft& craft, const PartAssets& assets, const BodyGraphics& graphics,
                std::string& error) {
    // The count before adding is the index this part will have, and the number used in every
    // message about it.
    const int index = craft.partCount();
    const std::string which = "part " + std::to_string(index);
    std::int32_t kind = 0;
    if (!readPartHeader(in, kind, error)) {
        error = which + ": " + error;
        return kAircraftRefused;
    }
    std::unique_ptr<PhysicsBody> part = makeModelPart(kind, craft.world(), graphics);
    if (!part) {
        error = which + " is of kind " + std::to_string(kind) + ", which this program does not fly";
        return kAircraftRefused;
    }
    // The part reads its own record, since what follows the header depends on its kind. The reader
    // moves on, so the order of these reads is the order in the file.
    if (part->readPartRecord(in, assets, craft, error) != S_OK) {
        error = which + ": " + error;
        return kAircraftRefused;
    }
    // The root hangs on nothing, every other part on one before it: the part tree has
    // no loops and every parent exists.
    const bool parentOk = index == 0 ? part->parentIndex == 0 : part->parentIndex < index;
    if (!parentOk) {
        error = which + " hangs on part " + std::to_string(part->parentIndex) + ", which " +
                (index == 0 ? "the root cannot" : "is not read before it");
        return kAircraftRefused;
    }
    // Handed over before its joint is read, because readJoint looks the child up in the craft by
    // index.
    if (craft.addPart(part) != 0) {
        error = which + " is one part or engine more than a craft holds";
        return kAircraftRefused;
    }
    std::int32_t jointType = 0;
    if (!readJointType(in, jointType, error)) {
        error = which + ": " + error;
        return kAircraftRefused;
    }
    // Type 0 means no joint record follows: the part keeps its parent index but no joint ties it.
    if (jointType == 0) return 0;
    if (index == 0) {
        error = "the root part has a joint, but hangs on nothing";
        return kAircraftRefused;
    }
    // The type has already been taken from the reader, so it is passed along and readJoint goes on
    // with the rest.
    if (craft.readJoint(jointType, index, in, error) != 0) {
        error = which + "'s joint: " + error;
        return kAircraftRefused;
    }
    return 0;
}

}  // namespace

// Fills the craft as it reads, so after a refusal the header values and the parts read so far stay
// in it.
int readAircraftModel(sys::TokenReader& in, Aircraft& craft, const PartAssets& parts, const BodyGraphics& graphics,
                      std::string& error) {
    ModelHeader header;
    std::int32_t partCount = 0;
    if (!readModelHeader(in, header, partCount, error)) {
        return kAircraftRefused;
    }
    craft.craftKind = header.craftKind;
    craft.headerValue = header.headerValue;
    craft.category = header.category;
    craft.startsOnWater = header.startList;
    craft.yawDamping = header.yawDamping;
    craft.secondDamping = header.secondDamping;
    craft.modelPairs = header.pairs;
    for (std::int32_t i = 0; i < partCount; ++i) {
        if (readOnePart(in, craft, parts, graphics, error) != 0) return kAircraftRefused;
    }
    // Needs the full set of parts and joints: bodies get their model pose first, then the joints
    // are made between them.
    craft.placeParts();
    (void)craft.controlBlock.readControlSection(in);
    // The section's own result is dropped above; a reader that ran out or failed shows here
    // instead.
    if (!in.ok()) {
        error = "model file ends inside its control section";
        return kAircraftRefused;
    }
    return 0;
}

// The two failures differ for loadAircraft: it goes on after a missing file and gives up only on
// -1. A missing file sets no `error`.
int readMounts(Aircraft& craft, const sys::ContentFolder& aircraftFolder, std::string& error) {
    if (!aircraftFolder.exists(kMountFileName)) {
        return kAircraftRefused;
    }
    std::string text;
    if (!readText(aircraftFolder, kMountFileName, text, error)) return -1;
    sys::TokenReader in(text);
    // Parsed into a local first, so that a bad file leaves the craft's mounts and guns untouched.
    MountFile mounts;
    if (!readMountFile(in, mounts, error)) return -1;
    craft.mountCount = static_cast<std::int32_t>(mounts.mountPoints.size());
    for (std::size_t i = 0; i < mounts.mountPoints.size(); ++i) craft.mountPoints[i] = mounts.mountPoints[i];
    craft.gunCount = static_cast<std::int32_t>(mounts.guns.size());
    for (std::size_t i = 0; i < mounts.guns.size(); ++i) {
        craft.gunPositions[i] = mounts.guns[i].position;
        craft.gunDirections[i] = mounts.guns[i].direction;
    }
    craft.viewPoint = mounts.viewPoint;
    return 0;
}

int loadAircraft(Aircraft& craft, std::string_view name, const AircraftAssets& assets, std::string& error) {
    craft.soundSystem = assets.soundSystem;
    std::string folderName;
    // A slash would reach into a nested folder, so only a direct child of the models folder is
    // taken. The message shows the name as given, since the normalised one may not exist.
    if (sys::normaliseName(name, folderName) != sys::NameError::None || folderName.find('/') != std::string::npos ||
        !assets.modelsFolder.exists(folderName)) {
        error = "no aircraft folder " + assets.modelsFolder.pathForNotice(name);
        return kAircraftFolderFailed;
    }
    const sys::ContentFolder folder = assets.modelsFolder.subfolder(folderName);
    const std::string modelFile = folderName + std::string(kModelFileExtension);
    std::string model;
    // A missing model file counts as a folder failure, while one that is there but cannot be read
    // is refused.
    if (!folder.exists(modelFile)) {
        error = "no model file " + folder.pathForNotice(modelFile);
        return kAircraftFolderFailed;
    }
    if (!readText(folder, modelFile, model, error)) {
        return kAircraftRefused;
    }
    // Before any parsing, so a model that fails the check never touches the parts of the craft.
    if (!sizeCheckHolds(folder, modelFile, model, error)) {
        return kAircraftFolderFailed;
    }
    sys::TokenReader in(model);
    std::string word;
    if (!in.word(word) || word != kModelHeaderWord) {
        error = folder.pathForNotice(modelFile) + " does not begin with \"" + std::string(kModelHeaderWord) + "\"";
        return kAircraftRefused;
    }
    // The pictures and sounds folders lie beside the models folder, hence one level up.
    const sys::ContentFolder dataFolder(assets.modelsFolder.path().parent_path());
    const sys::ContentFolder pictures = dataFolder.subfolder(kPicturesFolderName);
    // Part files come from the aircraft's own folder, the graphics from the shared pictures.
    const PartAssets partAssets{assets.device, assets.textures, folder};
    const BodyGraphics graphics{assets.device, assets.textures, pictures};
    if (readAircraftModel(in, craft, partAssets, graphics, error) != 0) {
        error = folder.pathForNotice(modelFile) + ": " + error;
        return kAircraftRefused;
    }
    // Kept apart from `error`, which takes it over only when the load really fails.
    std::string mountError;
    if (readMounts(craft, folder, mountError) == -1) {
        error = mountError;
        return kAircraftRefused;
    }
    if (assets.soundSystem) {
        auto gunSound = std::make_unique<sound::Sound3D>();
        // The sound is given to the craft only once it has a buffer; otherwise gunSound stays as
        // it was and the guns fire without it.
        if (gunSound->load(kGunSoundName, assets.soundSystem, dataFolder.subfolder(kSoundsFolderName)) == S_OK &&
            gunSound->hasBuffer()) {
            craft.gunSound = std::move(gunSound);
        }
    }
    if (craft.gunSmoke) {
        // Without its picture the smoke is simply not seen.
        (void)craft.gunSmoke->buildBillboard(kGunSmokePicture, pictures);
        craft.gunSmoke->textureName = kGunSmokePicture;
    }
    // A header with a part count of 0 passes readAircraftModel, so the empty craft is caught here.
    if (!craft.rootBody()) {
        error = folder.pathForNotice(modelFile) + " holds no part";
        return kAircraftRefused;
    }
    // Last, as it measures the meshes at the poses placeParts gave them.
    craft.craftBounds();
    return 0;
}

}  // namespace flight
