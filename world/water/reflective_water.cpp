/*
 * A sheet of water is built from its record as a grid mesh, moved every frame and made to answer
 * bodies that touch it. Reading a record stores the values, then setModel builds the grid, its
 * rectangle and the optional bump texture, and updateWorldMatrix derives the bounds and mirror
 * plane from them. animate scrolls the texture and, by the record's style, either steps ripples
 * between two grids or turns a bump matrix. The grid may be missing when it cannot be built, so
 * the code that uses it has to allow for null. Contacts and splashes use the water level and place
 * particles on the surface.
 */
#include "world/water/reflective_water.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "platform/base/log.h"
#include "world/objects/record_groups.h"
#include "world/scene/scene_services.h"
#include "world/water/water_bump_texture.h"
#include "world/water/water_contacts.h"

namespace world {
namespace {

constexpr const char* kTag = "water";

// Reads the record's values into `r`, which is changed only where values were read.
bool readRecordValues(RecordGroupReader& g, ReflectiveWaterRecord& r) {
    // The chain stops at the first group that fails, so the groups must come in this order, the
    // same as writeObjectRecord puts them out. Fields read before a failure have already been
    // changed in `r`.
    return g.keyword("DIM") && g.number(r.widthM) && g.number(r.depthM) &&                               //
           g.keyword("POS") && g.vector(r.position) &&                                                   //
           g.keyword("RES") && g.integer(r.columns, INT_MIN, INT_MAX) && g.integer(r.rows, INT_MIN, INT_MAX) &&
           g.keyword("BUMP") && g.integer(r.bumpWidth, INT_MIN, INT_MAX) &&                              //
           g.integer(r.bumpHeight, INT_MIN, INT_MAX) && g.number(r.bumpRepeatU) && g.number(r.bumpRepeatV) &&
           g.keyword("TEX") && g.number(r.textureRepeatU) && g.number(r.textureRepeatV) &&               //
           g.keyword("VEL") && g.vector(r.velocity) &&                                                   //
           g.keyword("STY") && g.integer(r.style, INT_MIN, INT_MAX) &&                                   //
           g.keyword("REFL") && g.number(r.reflectionAlpha) &&                                           //
           g.keyword("REFR") && g.number(r.refraction) &&                                                //
           g.keyword("TRA") && g.number(r.surfaceAlpha) &&                                               //
           g.keyword("SPD") && g.number(r.bumpSpin);
}

d3dx::MeshMaterial gridMaterial(float surfaceAlpha) {
    d3dx::MeshMaterial m;
    // The record's surface alpha goes into the material, so changing it there takes a rebuild of
    // the grid to show.
    m.diffuse = {1.0f, 1.0f, 1.0f, surfaceAlpha};
    m.ambient = {1.0f, 1.0f, 1.0f, surfaceAlpha};
    m.power = 50.0f;
    m.textureFilename = kWaterTextureName;
    return m;
}

}  // namespace

// The device and texture source are kept as references and used again at every grid rebuild, so
// both must outlive the water.
ReflectiveWater::ReflectiveWater(gfx::Device& device, mesh::TextureSource& textures,
                                 const image::DeviceContext* deviceContext)
    : device(device), textures(textures), deviceContext(deviceContext) {
    type = ObjectType::WaterRef;
    alphaBlend = true;
    terFlag = false;
    castsShadows = false;
}

ReflectiveWater::~ReflectiveWater() = default;

std::unique_ptr<ReflectiveWater> reflectiveWaterCreate(gfx::Device& device, mesh::TextureSource& textures,
                                                       const image::DeviceContext* deviceContext) {
    return std::make_unique<ReflectiveWater>(device, textures, deviceContext);
}

// Ordinary object collision is refused altogether; touching the water is answered by
// waterContacts.
bool ReflectiveWater::canCollideWith(const SceneObject&) const { return false; }

// Empty on purpose of the override: the water adds nothing when objects are drawn mirrored in a
// plane.
void ReflectiveWater::drawReflected(DrawLayer&, const d3dx::Plane&) {}

// ---- record ----

Status ReflectiveWater::readObjectRecord(sys::TokenReader& in, SceneServices& sceneServices, std::string& error) {
    // The values are read into a copy, so a malformed record leaves the present one untouched.
    ReflectiveWaterRecord read = record;
    RecordGroupReader g(in, error, "WATER_REF");
    if (!readRecordValues(g, read)) {
        return E_FAIL;
    }
    record = read;
    position = read.position;
    scene = &sceneServices;
    // The record, position and scene must be set first, because the grid is built from the record
    // and its texture is sought in the scene's folder. updateWorldMatrix follows because the bound
    // centre comes from the rectangle found here.
    setModel(nullptr);
    updateWorldMatrix();
    makeSplashEmitter(sceneServices);
    return S_OK;
}

void ReflectiveWater::writeObjectRecord(RecordWriter& out) const {
    if (!writesRecord) {
        return;
    }
    const ReflectiveWaterRecord& r = record;
    out.put("TYPE ");
    out.put(typeName(type));
    out.put(kRecordSeparator);
    writeGroup(out, "DIM", kRecordSeparator, r.widthM, r.depthM);
    // The object's current position is written, not the one in the record, so water that has been
    // moved is saved where it now stands.
    writeGroup(out, "POS", kRecordSeparator, position);
    writeGroup(out, "RES", kRecordSeparator, r.columns, r.rows);
    writeGroup(out, "BUMP", kRecordSeparator, r.bumpWidth, r.bumpHeight, r.bumpRepeatU, r.bumpRepeatV);
    writeGroup(out, "TEX", kRecordSeparator, r.textureRepeatU, r.textureRepeatV);
    writeGroup(out, "VEL", kRecordSeparator, r.velocity);
    writeGroup(out, "STY", kRecordSeparator, r.style);
    writeGroup(out, "REFL", kShortSeparator, r.reflectionAlpha);
    writeGroup(out, "REFR", kShortSeparator, r.refraction);
    writeGroup(out, "TRA", kShortSeparator, r.surfaceAlpha);
    writeGroup(out, "SPD", kShortSeparator, r.bumpSpin);
}

void ReflectiveWater::makeSplashEmitter(SceneServices& sceneServices) {
    // The emitter is made anew for each record read. The scales and slowing below are starting
    // values, which waterSplash replaces for a plunge or a skim before it spawns anything.
    splash = emitterCreate(device, textures);
    ParticleEmitter& e = *splash;
    e.intervalS = 0.0f;
    e.startScaleMin = 0.15f;
    e.startScaleMax = 0.2f;
    e.endScaleMin = 0.25f;
    e.endScaleMax = 0.35f;
    e.slowing = 0.05f;
    e.windDrift = false;
    e.scene = &sceneServices;
    e.textureName = kSplashTextureName;
    // Without its texture the splash particles are not drawn; the water stands all the same.
    (void)e.buildBillboard(kSplashTextureName, sceneServices.currentFolder());
}

// ---- grid ----

WaterGridShape ReflectiveWater::gridShape() const {
    // The horizontal position is part of the grid's shape. That is why updateWorldMatrix clears x
    // and z of the translation, which would otherwise be added on top.
    return {record.columns,       record.rows,         record.widthM,         record.depthM,
            record.position.x,    record.position.z,   record.textureRepeatU, record.textureRepeatV};
}

void ReflectiveWater::releaseGrid() {
    // The base class is made to let go of the mesh before the grid that owns it is destroyed, so
    // it is not left with a dangling pointer.
    SceneObject::setModel(nullptr);
    grid.reset();
    secondGrid.reset();
    ripple = RippleState{};
    bump.reset();
}

void ReflectiveWater::buildGrid(const sys::ContentFolder& folder) {
    const WaterGridShape shape = gridShape();
    // An unbuildable shape leaves grid null, which setModel, animateRipples and waterContacts each
    // check for.
    if (!waterGridBuildable(shape)) {
        qxlog::write(qxlog::Level::Warning, kTag,
                     "water of %d x %d vertices over %g x %g builds no grid; it is neither drawn nor touched",
                     record.columns, record.rows, static_cast<double>(record.widthM),
                     static_cast<double>(record.depthM));
        return;
    }
    std::vector<d3dx::MeshVertex> vertices;
    std::vector<std::uint16_t> indices;
    buildWaterGridArrays(shape, vertices, indices);
    const d3dx::MeshMaterial material = gridMaterial(record.surfaceAlpha);
    // Both grids come from the same arrays through this one step, so they match vertex for vertex,
    // as the ripple step between them needs. A failed build leaves the pointer it was given
    // without a usable mesh.
    const auto build = [&](std::unique_ptr<mesh::Mesh>& out) {
        if (!failed(mesh::buildMesh(out, device, textures, vertices, indices, {&material, 1}, folder)) && out) {
            (void)d3dx::computeNormals(out->meshInterface());
        }
    };
    build(grid);
    // The second grid exists for style 1 alone, where ripples need the previous heights beside the
    // new ones. If it fails to build, the first is still drawn and the surface stays without
    // ripples.
    if (grid && record.style == 1) {
        build(secondGrid);
        if (secondGrid) {
            ripple = rippleStart(vertices.size());
        }
    }
}

// The argument is ignored, since the water makes its own mesh; calling this with null means a
// rebuild. The old grid is released first, and the extents and rectangle are measured after the
// new one is in place.
void ReflectiveWater::setModel(mesh::Mesh*) {
    releaseGrid();
    buildGrid(scene ? scene->currentFolder() : sys::ContentFolder());
    SceneObject::setModel(grid.get());
    computeTextureExtents();
    rectangle = waterRectangleOf(grid.get(), worldMatrix);
    // 0.708 is just over half the square root of 2, so for a square sheet this is half the
    // diagonal: a side of 100 gives 70.8 against an exact 70.71.
    boundRadius = 0.708f * (rectangle.maxX - rectangle.minX);
    if (!grid || !deviceContext || !scene || !scene->sceneSettings().wavyReflections) {
        return;
    }
    // With ripples the bump texture has one texel per grid vertex, because animateRipples fills it
    // from the vertex normals. Style 0 takes the size given in the record.
    if (record.style == 1) {
        bump = buildBumpTexture(*deviceContext, record.columns, record.rows);
    } else if (record.style == 0) {
        bump = buildBumpTexture(*deviceContext, record.bumpWidth, record.bumpHeight);
    }
}

void ReflectiveWater::computeTextureExtents() {
    // The scroll starts again from zero, as the old offset belonged to the coordinates of the
    // previous grid.
    scrollOffset = {};
    extents = textureExtentsOf(grid.get());
}

void ReflectiveWater::updateWorldMatrix() {
    SceneObject::updateWorldMatrix();
    // The height stays in the matrix, while x and z are cleared because the grid already carries
    // them.
    worldMatrix.m[3][0] = 0.0f;
    worldMatrix.m[3][2] = 0.0f;
    const float levelM = worldMatrix.m[3][1];
    boundCentre = {(rectangle.minX + rectangle.maxX) * 0.5f, levelM, (rectangle.minZ + rectangle.maxZ) * 0.5f};
    // A point lies on the plane when y - levelM is 0: at level 3 the plane is (0, 1, 0, -3), and
    // points above the water give positive values.
    plane = {0.0f, 1.0f, 0.0f, -levelM};
}

void ReflectiveWater::updateDistanceKey(d3dx::Vector3 eye) {
    SceneObject::updateDistanceKey(eye);
    // The fixed key replaces the distance just computed, so the water's place in the sorting does
    // not depend on the eye.
    distanceKey = kReflectiveWaterDistanceKey;
}

// ---- every frame ----

void ReflectiveWater::animate(float dtSeconds) {
    // The rate turns metres into texture units, so the scroll speed does not depend on how often
    // the texture repeats. At 0.1 units per metre, 2 m/s for 0.5 s moves it by 0.1. The velocity's
    // z drives the second coordinate.
    const d3dx::Vector2 rate = textureUnitsPerMetre(extents, grid.get());
    scrollOffset.x += rate.x * record.velocity.x * dtSeconds;
    scrollOffset.y += rate.y * record.velocity.z * dtSeconds;
    wrapScroll(scrollOffset);
    if (record.style == 1) {
        animateRipples(dtSeconds);
    } else if (record.style == 0) {
        bumpTimeS += dtSeconds;
        const float a = bumpTimeS * record.bumpSpin;
        const float r = record.refraction;
        // A rotation by `a` scaled by the refraction, row by row. With a refraction of 0.1, angle
        // 0 gives (0.1, 0, 0, 0.1) and a quarter turn gives (0, -0.1, 0.1, 0).
        bumpMat = {r * std::cos(a), -r * std::sin(a), r * std::sin(a), r * std::cos(a)};
    }
}

void ReflectiveWater::animateRipples(float dtSeconds) {
    if (!grid || !secondGrid) {
        return;
    }
    // The grid drawn last frame holds the heights the new one is computed from.
    std::swap(grid, secondGrid);
    // The swap moved the ownership but not the base class's pointer, which must follow, or last
    // frame's grid would be drawn.
    mesh = grid.get();
    d3dx::Mesh& drawn = grid->meshInterface();
    d3dx::Mesh& previous = secondGrid->meshInterface();
    std::span<d3dx::MeshVertex> a, b;
    if (failed(drawn.lockVertexBuffer(d3dx::meshlock::None, a))) {
        return;
    }
    // The first buffer is already locked here, so it has to be released before leaving.
    if (failed(previous.lockVertexBuffer(d3dx::meshlock::None, b))) {
        (void)drawn.unlockVertexBuffer();
        return;
    }
    // `a` receives the new heights and `b` holds those of the last frame. The normals are
    // recomputed only after both buffers are unlocked, and the bump texture is then written from
    // those normals.
    rippleStep(a, b, record.columns, record.rows, ripple, dtSeconds);
    (void)previous.unlockVertexBuffer();
    (void)drawn.unlockVertexBuffer();
    (void)d3dx::computeNormals(drawn);
    if (bump) {
        // The ripples supply the movement themselves, so the matrix stays constant here instead of
        // turning with time as in style 0.
        bumpMat = {record.refraction, record.refraction, record.refraction, record.refraction};
        (void)writeBumpFromNormals(*bump, drawn.vertices(), record.columns, record.rows);
    }
}

// ---- contacts and splashes ----

bool ReflectiveWater::waterContacts(CollisionContacts& out, CollisionModel& model) {
    // The grid is tested first, so water that was not built touches nothing.
    return grid && waterShapeContacts(out, model, level(), rectangle);
}

void ReflectiveWater::waterSplash(d3dx::Vector3 point, d3dx::Vector3 velocity) {
    // Points more than 1 below the surface make no splash. At level 5, a point at 3.9 is ignored,
    // while one at 4.5 splashes and is lifted to 5.
    if (!splash || point.y < level() - 1.0f) {
        return;
    }
    ParticleEmitter& e = *splash;
    const d3dx::Vector3 centre{point.x, level(), point.z};
    e.boundCentre = centre;
    e.position = centre;
    e.fadeFraction = 0.0f;
    e.intervalS = 0.0f;
    e.slowing = 0.0f;
    // The plunge is tested first and returns, so a body falling faster than 2 gives no skim,
    // however fast it also moves across the surface.
    if (velocity.y < -2.0f) {
        // A plunge: a burst of droplets thrown up steeply, with the splash sound.
        const float s = std::fmin(d3dx::vec3Length(velocity), 150.0f);
        e.setEmitDirection({0.0f, 1.0f, 0.0f}, 10.0f, 70.0f);
        e.setParticleSpeed(s / 8.0f, s / 4.0f);
        e.setParticleAge(s / 60.0f + 0.2f, s * 0.025f + 0.2f);
        e.startScaleMin = 0.1f;
        e.startScaleMax = 0.15f;
        e.endScaleMin = 0.35f;
        e.endScaleMax = 0.4f;
        // The speed is above 2 here, so the count runs from 2 up to 4, which is reached at a speed
        // of 12.
        const int count = std::min(4, 2 + static_cast<int>(s / 6.0f));
        for (int i = 0; i < count; ++i) e.spawnParticle();
        if (scene) scene->playSplashSound(centre);
        return;
    }
    // A skim: one spray that grows with the speed across the surface.
    const float across = std::sqrt(velocity.x * velocity.x + velocity.z * velocity.z);
    // Written as a negation so that a speed that is not a number also ends here instead of
    // reaching the emitter.
    if (!(across > 2.0f)) {
        return;
    }
    // Everything about the spray is proportional to this capped speed. At 10 across the surface,
    // the particle has speed 2, age 0.5, a starting scale of 0.07 to 0.09 and an end scale of 0.18
    // to 0.21.
    const float h = std::fmin(across, 50.0f);
    e.setEmitDirection({0.0f, 1.0f, 0.0f}, 0.0f, 10.0f);
    e.setParticleSpeed(h * 0.2f, h * 0.2f);
    e.setParticleAge(h * 0.05f, h * 0.05f);
    e.startScaleMin = h * 0.007f;
    e.startScaleMax = h * 0.009f;
    e.endScaleMin = h * 0.018f;
    e.endScaleMax = h * 0.021f;
    e.spawnParticle();
}

}  // namespace world
