// The PART_EMIT record: two file names, then GRAV, POS, DIR, ANG, SPIN, VEL, AGE, SCA,
// FREQ, SLOW and WIND, each keyword read and not compared. Angles are kept in degrees as
// written, and the direction as given, so that a record read and written again is the
// same text.

#include <climits>

#include "world/objects/record_groups.h"
#include "world/particles/particle_emitter.h"
#include "world/scene/scene_services.h"

namespace world {
namespace {

// The record's values, read into a copy so that a refused record changes nothing.
struct EmitterRecord {
    std::string model;
    std::string texture;
    d3dx::Vector3 gravity{};
    d3dx::Vector3 position{};
    d3dx::Vector3 direction{};
    float cone[2] = {};
    float spin[2] = {};
    float speed[2] = {};
    float age[3] = {};
    float scale[4] = {};
    float interval = 0.0f;
    float slowing = 0.0f;
    std::int32_t wind = 0;
};

bool readEmitterRecord(sys::TokenReader& in, EmitterRecord& r, std::string& error) {
    RecordGroupReader g(in, error, "PART_EMIT");
    return g.fileName(r.model, "model name") && g.fileName(r.texture, "texture name") &&  //
           g.keyword("GRAV") && g.vector(r.gravity) &&                                     //
           g.keyword("POS") && g.vector(r.position) &&                                     //
           g.keyword("DIR") && g.vector(r.direction) &&                                    //
           g.keyword("ANG") && g.number(r.cone[0]) && g.number(r.cone[1]) &&               //
           g.keyword("SPIN") && g.number(r.spin[0]) && g.number(r.spin[1]) &&              //
           g.keyword("VEL") && g.number(r.speed[0]) && g.number(r.speed[1]) &&             //
           g.keyword("AGE") && g.number(r.age[0]) && g.number(r.age[1]) && g.number(r.age[2]) &&
           g.keyword("SCA") && g.number(r.scale[0]) && g.number(r.scale[1]) && g.number(r.scale[2]) &&
           g.number(r.scale[3]) &&                                                         //
           g.keyword("FREQ") && g.number(r.interval) &&                                    //
           g.keyword("SLOW") && g.number(r.slowing) &&                                     //
           g.keyword("WIND") && g.integer(r.wind, INT_MIN, INT_MAX);
}

void putName(RecordWriter& out, const std::string& name) {
    out.put(name.empty() ? std::string_view("NULL") : std::string_view(name));
    out.put(kRecordSeparator);
}

}  // namespace

Status ParticleEmitter::readObjectRecord(sys::TokenReader& in, SceneServices& sceneServices, std::string& error) {
    EmitterRecord r;
    if (!readEmitterRecord(in, r, error)) {
        return E_FAIL;
    }
    modelName = std::move(r.model);
    textureName = std::move(r.texture);
    gravity = r.gravity;
    position = r.position;
    spinMinDeg = r.spin[0];
    spinMaxDeg = r.spin[1];
    setParticleSpeed(r.speed[0], r.speed[1]);
    setParticleAge(r.age[0], r.age[1]);
    fadeFraction = r.age[2];
    startScaleMin = r.scale[0];
    startScaleMax = r.scale[1];
    endScaleMin = r.scale[2];
    endScaleMax = r.scale[3];
    intervalS = r.interval;
    slowing = r.slowing;
    windDrift = r.wind != 0;

    setEmitDirection(r.direction, r.cone[0], r.cone[1]);
    // Without its quad the emitter still runs; its particles are invisible. No reason to
    // refuse the landscape.
    (void)buildBillboard(textureName, sceneServices.currentFolder());
    setModel(modelName.empty() ? nullptr : sceneServices.getMesh(modelName));
    updateWorldMatrix();
    boundCentre = position;
    return S_OK;
}

void ParticleEmitter::writeObjectRecord(RecordWriter& out) const {
    if (!writesRecord) {
        return;
    }
    out.put("TYPE ");
    out.put(typeName(type));
    out.put(kRecordSeparator);
    putName(out, modelName);
    putName(out, textureName);
    writeGroup(out, "GRAV", kRecordSeparator, gravity);
    writeGroup(out, "POS", kShortSeparator, position);
    writeGroup(out, "DIR", kRecordSeparator, givenDirection);
    writeGroup(out, "ANG", kShortSeparator, coneMinDeg, coneMaxDeg);
    writeGroup(out, "SPIN", kShortSeparator, spinMinDeg, spinMaxDeg);
    writeGroup(out, "VEL", kShortSeparator, speedMinMps, speedMaxMps);
    writeGroup(out, "AGE", kShortSeparator, lifeMinS, lifeMaxS, fadeFraction);
    writeGroup(out, "SCA", kShortSeparator, startScaleMin, startScaleMax, endScaleMin, endScaleMax);
    writeGroup(out, "FREQ", kShortSeparator, intervalS);
    writeGroup(out, "SLOW", kShortSeparator, slowing);
    writeGroup(out, "WIND", kShortSeparator, windDrift);
}

}  // namespace world
