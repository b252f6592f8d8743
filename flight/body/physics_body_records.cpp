// The records of a physics body: the part record of a model file and the BODY record
// of a landscape.

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "flight/body/physics_body.h"
#include "flight/pilot/pilot_base.h"
#include "world/objects/object_record.h"
#include "world/scene/scene_services.h"

namespace flight {
namespace {

// Density of the sphere that a part after the root weighs as, and of the box a BODY
// object of a landscape weighs as.
constexpr dReal kPartSphereDensity = 1.0;
constexpr dReal kBodyBoxDensity = 2.0;
constexpr float kBodyFloatVal = 0.3f;
// The least mass (kg) and inertia components (kg m^2) of a part after the root that has
// no sphere to weigh as.
constexpr float kMinPartMassKg = 0.01f;
constexpr float kMinPartInertia = 1e-5f;

// The BODY record's own values after the shared record.
struct BodyExtras {
    float mass = 1.0f;
    d3dx::Vector3 inertia{};
    std::int32_t material = kMaterialOrdinary;
};

bool readKeyword(sys::TokenReader& in, std::string_view expected, std::string& error) {
    std::string w;
    if (!in.word(w)) {
        error = "BODY record ends before \"" + std::string(expected) + "\"";
        return false;
    }
    if (w != expected) {
        error = "BODY record has \"" + w + "\" where \"" + std::string(expected) + "\" belongs";
        return false;
    }
    return true;
}

bool readFinite(sys::TokenReader& in, float& out, std::string_view what, std::string& error) {
    float v = 0.0f;
    if (!in.value(v) || !std::isfinite(v)) {
        error = "BODY record has no finite number for " + std::string(what);
        return false;
    }
    out = v;
    return true;
}

bool readBodyExtras(sys::TokenReader& in, BodyExtras& out, std::string& error) {
    BodyExtras e;
    std::int64_t material = 0;
    if (!readKeyword(in, "MASS", error) || !readFinite(in, e.mass, "MASS", error) ||
        !readKeyword(in, "MOI", error) || !readFinite(in, e.inertia.x, "MOI", error) ||
        !readFinite(in, e.inertia.y, "MOI", error) || !readFinite(in, e.inertia.z, "MOI", error) ||
        !readKeyword(in, "MAT", error)) {
        return false;
    }
    if (!in.value(material) || material < INT32_MIN || material > INT32_MAX) {
        error = "BODY record has no integer for MAT";
        return false;
    }
    e.material = static_cast<std::int32_t>(material);
    out = e;
    return true;
}

}  // namespace

PartRecord PhysicsBody::partRecord() const {
    PartRecord r;
    r.name = name;
    r.parentIndex = parentIndex;
    r.partCode = partCode;
    r.subCode = subCode;
    r.soundName = soundName;
    r.inc = inc;
    r.di = di;
    r.sweep = sweep;
    r.density = density;
    r.densityDist = densityDist;
    r.dinc = dinc;
    r.ddi = ddi;
    r.ddensity = ddensity;
    r.ddensityDist = ddensityDist;
    r.area = area;
    r.linDamp = linDamp;
    r.angDamp = angDamp;
    r.maxForce = maxForce;
    r.maxTorque = maxTorque;
    r.darea = darea;
    r.dlinDamp = dlinDamp;
    r.dangDamp = dangDamp;
    r.dmaxForce = dmaxForce;
    r.dmaxTorque = dmaxTorque;
    r.liftCo = liftCo;
    r.dragCo = dragCo;
    r.defLiftCo = defLiftCo;
    r.defDragCo = defDragCo;
    r.maxDragCo = maxDragCo;
    r.defMaxDragCo = defMaxDragCo;
    r.material = material;
    r.engEffect = engEffect;
    r.defEngEffect = defEngEffect;
    r.surfaceVolume = surfaceVolume;
    r.floatVal = floatVal;
    r.reflectivity = reflectivity;
    r.alpha = alphaBlend;
    r.hide = hide;
    r.useColl = useColl;
    r.distanceCull = distanceCull;
    r.offset = offset;
    r.centreOffset = centreOffset;
    r.defCentreOffset = defCentreOffset;
    r.mass = mass;
    r.defMass = defMass;
    r.inertia = inertia;
    r.defInertia = defInertia;
    r.passive = passive;
    r.inputCount = inputCount;
    for (std::size_t i = 0; i < kMaxPartInputs; ++i) {
        r.inputs[i] = {inputChannel[i], inputWeight[i]};
    }
    r.mirrorIndex = mirrorIndex;
    r.recordSpare = recordSpare;
    return r;
}

void PhysicsBody::applyPartRecord(const PartRecord& r) {
    name = r.name;
    parentIndex = r.parentIndex;
    partCode = r.partCode;
    subCode = r.subCode;
    soundName = r.soundName;
    inc = r.inc;
    di = r.di;
    sweep = r.sweep;
    density = r.density;
    densityDist = r.densityDist;
    dinc = r.dinc;
    ddi = r.ddi;
    ddensity = r.ddensity;
    ddensityDist = r.ddensityDist;
    area = r.area;
    linDamp = r.linDamp;
    angDamp = r.angDamp;
    maxForce = r.maxForce;
    maxTorque = r.maxTorque;
    darea = r.darea;
    dlinDamp = r.dlinDamp;
    dangDamp = r.dangDamp;
    dmaxForce = r.dmaxForce;
    dmaxTorque = r.dmaxTorque;
    liftCo = r.liftCo;
    dragCo = r.dragCo;
    defLiftCo = r.defLiftCo;
    defDragCo = r.defDragCo;
    maxDragCo = r.maxDragCo;
    defMaxDragCo = r.defMaxDragCo;
    material = r.material;
    engEffect = r.engEffect;
    defEngEffect = r.defEngEffect;
    surfaceVolume = r.surfaceVolume;
    floatVal = r.floatVal;
    reflectivity = r.reflectivity;
    alphaBlend = r.alpha;
    alphaTest = r.alpha;
    twoSided = r.alpha;
    hide = r.hide;
    useColl = r.useColl;
    distanceCull = r.distanceCull;
    offset = r.offset;
    centreOffset = r.centreOffset;
    defCentreOffset = r.defCentreOffset;
    mass = r.mass;
    defMass = r.defMass;
    inertia = r.inertia;
    defInertia = r.defInertia;
    passive = r.passive;
    inputCount = r.inputCount;
    for (std::size_t i = 0; i < kMaxPartInputs; ++i) {
        if (static_cast<std::int32_t>(i) < r.inputCount) {
            inputChannel[i] = r.inputs[i].channel;
            inputWeight[i] = r.inputs[i].weight;
        }
    }
    mirrorIndex = r.mirrorIndex;
    recordSpare = r.recordSpare;
}

Status PhysicsBody::readPartRecord(sys::TokenReader& in, const PartAssets& assets, PilotBase& partOwner,
                                   std::string& error) {
    PartRecord record = partRecord();
    if (!readPartRecordText(in, record, error)) {
        return E_FAIL;
    }
    // Parts are added as they are read, so only the root finds no part 0. The root moves
    // by the mass of its record, which must be one ODE can hold; every later part weighs
    // as the sphere of its mesh, whatever its record says.
    const bool root = partOwner.getPart(0) == nullptr;
    if (root && !hasPositiveMass(record)) {
        error = "part record of the root part has a mass or an inertia that is not above 0";
        return E_FAIL;
    }
    owner = &partOwner;
    partFolder = assets.folder;
    applyPartRecord(record);
    setBodySound(partOwner.soundSystem);
    loadPartMesh(assets);
    orientPart(di, inc, sweep);
    setBodyPosition(modelPosition);
    setBodyRotation(partRotation);
    if (root) {
        (void)setBodyMass(mass, inertia);
    } else if (!applySphereMassFromMesh()) {
        // No sphere (no mesh, or a box whose sides sum to 0): the record's values, each
        // raised to its least.
        (void)setBodyMass(std::max(mass, kMinPartMassKg),
                          {std::max(inertia.x, kMinPartInertia), std::max(inertia.y, kMinPartInertia),
                           std::max(inertia.z, kMinPartInertia)});
    }
    // Parts are fused into their parents while the craft is whole, whatever the record says.
    useColl = false;
    readBackMass();
    return S_OK;
}

void PhysicsBody::loadPartMesh(const PartAssets& assets) {
    std::unique_ptr<mesh::Mesh> loaded;
    std::string file;
    if (assets.device && assets.textures) {
        for (const char* extension : {".x", ".qxx"}) {
            file = name + extension;
            if (mesh::loadMesh(loaded, *assets.device, *assets.textures, assets.folder, file) == S_OK) {
                break;
            }
        }
    }
    setOwnedModel(std::move(loaded));
    if (mesh) {
        loadCollisionModel(collisionModel, assets.folder, file, mesh);
    }
}

bool PhysicsBody::applySphereMassFromMesh() {
    if (!mesh) {
        return false;
    }
    const d3dx::Vector3 extent = mesh->boundsMax() - mesh->boundsMin();
    const dReal radius = (static_cast<dReal>(extent.x) + extent.y + extent.z) / 3.0;
    // A box whose sides sum to nothing has no sphere.
    if (!(radius > 0.0)) {
        return false;
    }
    dMass dm;
    dMassSetSphere(&dm, kPartSphereDensity, radius);
    if (!dMassCheck(&dm)) {
        return false;
    }
    dBodySetMass(body, &dm);
    return true;
}

Status PhysicsBody::writePartRecord(std::string& out, bool saveMesh) {
    writePartRecordText(out, kind, partRecord());
    if (saveMesh && mesh) {
        return mesh->saveMesh(partFolder, name + ".x");
    }
    return S_OK;
}

void PhysicsBody::writeObjectRecord(world::RecordWriter& out) const {
    if (!writesRecord) {
        return;
    }
    SceneObject::writeObjectRecord(out);
    static constexpr std::string_view kValueEnd = " \t";
    out.put("MASS");
    out.putValue(mass);
    out.put(kValueEnd);
    out.put("MOI");
    out.putValue(inertia);
    out.put(kValueEnd);
    out.put("MAT");
    out.putValue(material);
    out.put(kValueEnd);
}

Status PhysicsBody::readObjectRecord(sys::TokenReader& in, world::SceneServices& sceneServices, std::string& error) {
    // The whole record is checked on a copy of the reader first, so that a refusal
    // leaves the body exactly as it was.
    sys::TokenReader probe = in;
    world::BaseRecord base = baseRecord();
    BodyExtras extras;
    if (!world::readBaseRecord(probe, base, error) || !readBodyExtras(probe, extras, error)) {
        return E_FAIL;
    }
    const Status read = SceneObject::readObjectRecord(in, sceneServices, error);
    if (read != S_OK || !readBodyExtras(in, extras, error)) {
        return read != S_OK ? read : E_FAIL;
    }
    writesRecord = true;
    scene = &sceneServices;
    mass = extras.mass;
    inertia = extras.inertia;
    setBodyPosition(position);
    // The rotation alone: a scaled object's world matrix is no rotation.
    setBodyRotation(rotationMatrix());
    useColl = true;
    floatVal = kBodyFloatVal;
    dMass dm;
    bool boxTaken = false;
    if (mesh) {
        const d3dx::Vector3 side = mesh->boundsMax() - mesh->boundsMin();
        dMassSetBox(&dm, kBodyBoxDensity, side.x, side.y, side.z);
        boxTaken = dMassCheck(&dm) != 0;
    }
    if (boxTaken) {
        dBodySetMass(body, &dm);
    } else {
        // No model (or a flat one) to weigh: the record's own mass moves the body.
        const float keptMass = mass;
        const d3dx::Vector3 keptInertia = inertia;
        (void)setBodyMass(mass, inertia);
        mass = keptMass;
        inertia = keptInertia;
    }
    // Every landscape body is of the ordinary material, whatever its record says.
    material = kMaterialOrdinary;
    return S_OK;
}

}  // namespace flight
