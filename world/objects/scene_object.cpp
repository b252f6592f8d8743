/*
 * Places an object, keeps its bounding sphere in step with its mesh and scale, and answers culling
 * and level-of-detail questions from that sphere. Reading a record drives the set-up: values, then
 * mesh, world matrix, collision model and face sorter, where later steps use what earlier ones
 * stored. The culling methods share boundCentre, boundRadius and distanceKey, so a change of
 * position or scale counts only after updateWorldMatrix, and the distance tests need
 * updateDistanceKey to have run.
 */
#include "world/objects/scene_object.h"

#include <algorithm>
#include <limits>

#include "world/culling/cull_tree_frustum.h"
#include "world/scene/scene_services.h"
#include "world/collision/shape_file.h"

namespace world {
namespace {

MeshBounds boundsOf(const mesh::Mesh& m) {
    MeshBounds b;
    b.minimum = m.boundsMin();
    b.maximum = m.boundsMax();
    b.centre = m.boundingCentre();
    b.radius = m.boundingRadius();
    return b;
}

bool differsFromOne(d3dx::Vector3 s) { return s.x != 1.0f || s.y != 1.0f || s.z != 1.0f; }

// Yaw about the world Y axis, then pitch about the X axis turned by the yaw, then roll
// about the Z axis turned by both: row vectors, so the first factor acts first.
d3dx::Matrix placementRotation(d3dx::Vector3 angles) {
    // The angles are taken as x = yaw, y = pitch, z = roll. With a yaw of a quarter turn, turnedX
    // becomes (0, 0, -1) and turnedZ (1, 0, 0), and the pitch then acts about that turned X axis.
    const d3dx::Matrix yaw = d3dx::matrixRotationY(angles.x);
    const d3dx::Vector3 turnedX = d3dx::vec3TransformNormal({1.0f, 0.0f, 0.0f}, yaw);
    const d3dx::Vector3 turnedZ = d3dx::vec3TransformNormal({0.0f, 0.0f, 1.0f}, yaw);
    const d3dx::Matrix pitch = d3dx::matrixRotationAxis(turnedX, angles.y);
    const d3dx::Vector3 rollAxis = d3dx::vec3TransformNormal(turnedZ, pitch);
    const d3dx::Matrix roll = d3dx::matrixRotationAxis(rollAxis, angles.z);
    return yaw * pitch * roll;
}

}  // namespace

SceneObject::SceneObject() { SceneObject::setModel(nullptr); }

SceneObject::SceneObject(mesh::Mesh* model) { SceneObject::setModel(model); }

SceneObject::~SceneObject() = default;

void SceneObject::drawOwnShadowMaps(DrawLayer&) {}
void SceneObject::drawOwnShadow(DrawLayer&) {}
void SceneObject::distanceFade() {}
void SceneObject::update(float) {}
void SceneObject::animate(float) {}
void SceneObject::onCollision(const CollisionContacts&, SceneObject*) {}
void SceneObject::afterLoad() {}

bool SceneObject::canCollideWith(const SceneObject& other) const { return !noCollide && !other.noCollide; }

// With a mesh, the sphere set here is in mesh coordinates; updateWorldMatrix has to follow before
// it is used for culling.
void SceneObject::setModel(mesh::Mesh* model) {
    mesh = model;
    if (model) {
        meshBounds = boundsOf(*model);
        boundCentre = model->boundingCentre();
        boundRadius = model->boundingRadius();
    } else {
        meshBounds = MeshBounds{};
        boundCentre = {};
        boundRadius = 1.0f;
    }
    boundRadiusSq = boundRadius * boundRadius;
}

d3dx::Matrix SceneObject::rotationMatrix() const {
    return placementRotation(rotation) * d3dx::matrixTranslation(position.x, position.y, position.z);
}

void SceneObject::updateWorldMatrix() {
    // The clamp is written back to the object, so a scale of 0.01 or a negative one becomes 0.05,
    // and that is also what baseRecord returns afterwards.
    scale.x = std::max(scale.x, kMinObjectScale);
    scale.y = std::max(scale.y, kMinObjectScale);
    scale.z = std::max(scale.z, kMinObjectScale);
    if (differsFromOne(scale)) {
        scaled = true;
    }
    worldMatrix = d3dx::matrixScaling(scale.x, scale.y, scale.z) * rotationMatrix();
    if (mesh) {
        boundCentre = d3dx::vec3TransformCoord(mesh->boundingCentre(), worldMatrix);
        shadowCentre = boundCentre;
        // The largest component keeps the sphere around the whole mesh under uneven scale: radius
        // 2 with scale (1, 3, 1) gives 6.
        boundRadius = mesh->boundingRadius() * std::max({scale.x, scale.y, scale.z});
        boundRadiusSq = boundRadius * boundRadius;
    }
}

// Both values are squared: radius 2 seen from 20 units away gives 400 / 4 = 100.
float SceneObject::distanceRatio() const {
    if (boundRadiusSq > 0.0f) {
        return distanceKey / boundRadiusSq;
    }
    return distanceKey > 0.0f ? std::numeric_limits<float>::infinity() : 0.0f;
}

void SceneObject::frustumCull(const CullFrustum& frustum) {
    if (!mesh) {
        visible = false;
        return;
    }
    if (viewCulled) {
        return;
    }
    // This overwrites `visible`, so the hiding done by updateDistanceKey lasts only if that runs
    // after this test.
    visible = !frustum.sphereOutsideFrustum(boundCentre, boundRadius);
    viewCulled = true;
}

void SceneObject::reflectionCull(const CullFrustum& frustum, const d3dx::Matrix& mirror,
                                 const d3dx::Plane& clipPlane) {
    if (!mesh) {
        reflectionVisible = false;
        return;
    }
    if (reflectionCulled) {
        return;
    }
    if (scene && distanceRatio() > scene->cullRatio()) {
        reflectionVisible = false;
        return;
    }
    const d3dx::Vector3 mirrored = d3dx::vec3TransformCoord(boundCentre, mirror);
    // A mirrored sphere is dropped once its centre lies more than its radius on the positive side
    // of the plane: radius 3 keeps distance 2 and drops 4. This takes a plane with a unit normal.
    reflectionVisible = d3dx::planeDotCoord(clipPlane, mirrored) <= boundRadius &&
                        !frustum.sphereOutsideFrustum(mirrored, boundRadius);
    reflectionCulled = true;
}

void SceneObject::updateDistanceKey(d3dx::Vector3 eye) {
    distanceKey = d3dx::vec3LengthSq(boundCentre - eye);
    if (scene && distanceRatio() > scene->cullRatio()) {
        visible = false;
    }
}

void SceneObject::selectShadowLod() {
    if (!scene) {
        return;
    }
    // Thresholds for levels 3, 2, 1, 0: the smallest one that the ratio stays below wins.
    static constexpr float kPanorama[4] = {400000.0f, 240000.0f, 80000.0f, 32000.0f};
    static constexpr float kOther[4] = {10000.0f, 4500.0f, 1500.0f, 500.0f};
    const float* thresholds = scene->hasPanorama() ? kPanorama : kOther;
    const float q = distanceRatio();
    // The thresholds fall, so each later match overwrites a higher level. Without a panorama, q =
    // 1000 is below 10000, 4500 and 1500 but not 500 and ends at level 1; 10000 or more stays at
    // -1.
    shadowLod = -1;
    for (int i = 0; i < 4; ++i) {
        if (q < thresholds[i]) {
            shadowLod = 3 - i;
        }
    }
}

void SceneObject::loadCollisionModel(std::unique_ptr<CollisionModel>& out, const sys::ContentFolder& folder,
                                     std::string_view name, const mesh::Mesh* model) {
    if (!model) {
        return;
    }
    std::unique_ptr<CollisionModel> built = loadCollisionModelFor(folder, name, boundsOf(*model));
    if (differsFromOne(scale)) {
        scaled = true;
        // The scale goes into the model itself and the transform carries only rotation and
        // translation, or the size would be applied twice.
        built->scale(scale);
        const d3dx::Matrix placement = rotationMatrix();
        built->setTransform(placement);
        built->setTransform(placement);
    } else {
        // Twice, so that the first swept test sees no motion.
        built->setTransform(worldMatrix);
        built->setTransform(worldMatrix);
    }
    out = std::move(built);
}

void SceneObject::createFaceSorter(SceneServices& sceneServices) {
    // When no points are found, a set faceSorted stays set, and drawGeometry then draws in a
    // single pass without sorting.
    faceSorter.reset();
    mesh::MeshFacePoints* points = mesh ? sceneServices.facePointsFor(*mesh) : nullptr;
    if (!points) {
        return;
    }
    faceSorter = std::make_unique<mesh::FaceSorter>(*points);
    faceSorter->setSorterMatrix(worldMatrix);
    faceSorted = true;
}

namespace {

// Visits each field of the shared record with the object's field of the same meaning.
template <typename Object, typename Record, typename Visit>
void pairRecordFields(Object& o, Record& r, Visit visit) {
    // One list serves both directions: the caller's lambda decides which side is assigned, so a
    // field added here is copied both ways.
    visit(o.alphaBlend, r.alphaBlend);
    visit(o.alphaTest, r.alphaTest);
    visit(o.faceSorted, r.faceSorted);
    visit(o.modelName, r.modelName);
    visit(o.position, r.position);
    visit(o.rotation, r.rotation);
    visit(o.scale, r.scale);
    visit(o.terFlag, r.terFlag);
    visit(o.terValue, r.terValue);
    visit(o.twoSided, r.twoSided);
    visit(o.specular, r.specular);
    visit(o.lit, r.lit);
}

}  // namespace

BaseRecord SceneObject::baseRecord() const {
    BaseRecord r;
    pairRecordFields(*this, r, [](const auto& field, auto& value) { value = field; });
    return r;
}

void SceneObject::applyBaseRecord(const BaseRecord& r) {
    pairRecordFields(*this, r, [](auto& field, const auto& value) { field = value; });
}

void SceneObject::writeObjectRecord(RecordWriter& out) const {
    if (!writesRecord) {
        return;
    }
    writeBaseRecord(out, typeName(type), baseRecord());
}

Status SceneObject::readObjectRecord(sys::TokenReader& in, SceneServices& sceneServices, std::string& error) {
    BaseRecord record = baseRecord();
    if (!readBaseRecord(in, record, error)) {
        return E_FAIL;
    }
    applyBaseRecord(record);
    // The name stays as read, so the record writes back the same.
    setModel(isNullName(modelName) ? nullptr : sceneServices.getMesh(modelName));
    // The matrix has to follow setModel, which leaves the sphere in mesh coordinates, and come
    // before the collision model and the face sorter, which are placed with it.
    updateWorldMatrix();
    loadCollisionModel(collisionModel, sceneServices.currentFolder(), modelName, mesh);
    if (faceSorted) {
        createFaceSorter(sceneServices);
    }
    return S_OK;
}

}  // namespace world
