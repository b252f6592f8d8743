// The Scene's level sounds: the records, the sound list of a scene file, the standard
// sounds, playing at a place and the per-frame update of the ambient sounds.

#include "world/scene/scene_sounds.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/sound/sound_system.h"
#include "engine/sys/rand15.h"
#include "platform/base/log.h"
#include "world/scene/scene.h"

namespace world {
namespace {

constexpr float kListenerRadiusM = 0.01f;
// The square of the 150 m range, 22500, lets updateAmbientSounds compare squared lengths without a
// square root.
constexpr float kHearingRangeSq = kAmbientHearingRangeM * kAmbientHearingRangeM;

// Inside [low, high] whatever the order of the bounds, and without asserting on a box of
// negative size or values that are not numbers (which pass through unchanged).
float clampInto(float value, float low, float high) {
    if (low > high) std::swap(low, high);
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

// Narrows to 32 bits by clamping. The callers do their sums in 64 bits, so an extreme interval or
// elapsed time stops at the limit instead of wrapping to the other sign.
std::int32_t saturated(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

d3dx::Vector3 nearestOnSphere(d3dx::Vector3 listener, const SceneSound& s) {
    const d3dx::Vector3 away = listener - s.position;
    const float distance = d3dx::vec3Length(away);
    // The negated test also sends a distance that is not a number back as the listener. With a
    // radius of zero or more, the vector normalised below is longer than 0.01, so it has a
    // direction. With a radius of 10 and the listener 25 from the centre, the result lies 10 from
    // the centre and 15 from the listener.
    if (!(distance > s.radiusM + kListenerRadiusM)) return listener;
    return s.position + d3dx::vec3Normalize(away) * s.radiusM;
}

d3dx::Vector3 nearestInBox(d3dx::Vector3 listener, const SceneSound& s) {
    const float halfX = s.boxSizeX * 0.5f;
    const float halfY = s.boxSizeY * 0.5f;
    const float halfZ = s.boxSizeZ * 0.5f;
    // A listener inside or on the box is clamped onto itself.
    return {clampInto(listener.x, s.position.x - halfX, s.position.x + halfX),
            clampInto(listener.y, s.position.y - halfY, s.position.y + halfY),
            clampInto(listener.z, s.position.z - halfZ, s.position.z + halfZ)};
}

// The values of one sound list record after its name, in file order.
bool readSoundValues(sys::TokenReader& in, SceneSound& s) {
    // Reading stops at the first value that fails. The words taken here must add up to
    // kSoundRecordWords, which readSoundList skips for a refused sound, so a value added to the
    // record changes that constant too.
    return in.field(s.volumeKind) && in.field(s.position.x) && in.value(s.position.y) && in.value(s.position.z) &&
           in.field(s.radiusM) && in.field(s.boxSizeX) && in.value(s.boxSizeZ) && in.value(s.boxSizeY) &&
           in.field(s.minIntervalMs) && in.value(s.maxIntervalMs);
}

}  // namespace

d3dx::Vector3 nearestSoundPoint(d3dx::Vector3 listener, const SceneSound& sound) {
    // volumeKind comes unchecked from the scene file; a number outside the enum is a legal value
    // of it and falls to the default, a point.
    switch (static_cast<SoundVolumeKind>(sound.volumeKind)) {
        case SoundVolumeKind::Sphere:
            return nearestOnSphere(listener, sound);
        case SoundVolumeKind::Box:
            return nearestInBox(listener, sound);
        default:
            return sound.position;
    }
}

// With 2000 and 5000 and r = 16384 the result is 2000 + 3000 x 16384 / 32767 = 3500. r = 0 gives
// the minimum and 32767 the maximum; swapped intervals give a negative span and still land between
// the two.
std::int32_t nextRepeatCountdown(std::int32_t minIntervalMs, std::int32_t maxIntervalMs, std::int32_t r) {
    const std::int64_t span = static_cast<std::int64_t>(maxIntervalMs) - minIntervalMs;
    // Truncated toward zero, as the division of a negative span is; the result lies
    // between the two intervals, so it fits.
    return saturated(minIntervalMs + span * r / 32767);
}

// Returns the index of the new record, or -1 when the list is full or the name is too long. Names
// are not compared, so the same file added twice gets two records that play independently.
std::int32_t Scene::addSceneSound(std::string_view fileName) {
    if (sceneSoundCount() >= kMaxSceneSounds) {
        qxlog::write(qxlog::Level::Warning, "scene", "level sound \"%.*s\" refused: %d sounds are held already",
                     static_cast<int>(std::min<std::size_t>(fileName.size(), sys::kMaxNameLength)), fileName.data(),
                     kMaxSceneSounds);
        return -1;
    }
    if (fileName.size() > sys::kMaxNameLength) {
        qxlog::write(qxlog::Level::Warning, "scene", "level sound refused: its name is longer than %zu characters",
                     sys::kMaxNameLength);
        return -1;
    }
    // The record is added even when sound is off or the load fails: the index stays good, and
    // playing it does nothing.
    auto record = std::make_unique<SceneSound>();
    record->fileName = std::string(fileName);
    if (soundSystem) {
        auto loaded = std::make_unique<sound::Sound3D>();
        if (failed(loaded->load(fileName, soundSystem, folder_.subfolder("sounds")))) {
            // Dropping the failed object keeps the rule the other methods test: a non-null sound
            // has loaded.
            loaded.reset();
        } else {
            loaded->setSoundVolume(settings.effectsVolume);
        }
        record->sound = std::move(loaded);
    }
    sounds_.push_back(std::move(record));
    return sceneSoundCount() - 1;
}

void Scene::readSoundList(sys::TokenReader& in) {
    std::int32_t count = 0;
    (void)in.field(count);
    std::string name;
    for (std::int32_t i = 0; i < count && in.ok(); ++i) {
        if (!in.word(name)) break;
        const std::int32_t index = addSceneSound(name);
        if (index < 0) {
            // The refused sound's values are still in the file; without skipping them the next
            // name would be read from the middle of this record.
            for (int word = 0; word < kSoundRecordWords; ++word) (void)in.skip();
            continue;
        }
        SceneSound& record = *sounds_[static_cast<std::size_t>(index)];
        // Read into a separate block, so a record that breaks off leaves the stored one at its
        // defaults and inactive. The fields are then copied singly, because the stored record
        // already holds its file name and sound.
        SceneSound values;
        if (!readSoundValues(in, values)) break;
        record.volumeKind = values.volumeKind;
        record.position = values.position;
        record.radiusM = values.radiusM;
        record.boxSizeX = values.boxSizeX;
        record.boxSizeZ = values.boxSizeZ;
        record.boxSizeY = values.boxSizeY;
        record.minIntervalMs = values.minIntervalMs;
        record.maxIntervalMs = values.maxIntervalMs;
        // The first play comes after the minimum interval spent in range; with a minimum of 0 and
        // a positive maximum it comes at the first update in range.
        record.countdownMs = values.minIntervalMs;
        record.active = true;
    }
    // Runs even when the list ended early. Coming last, the standard sounds get only the places
    // left: with 126 records held, the first two get indices 126 and 127 and the other two get -1.
    loadStandardSounds();
}

void Scene::loadStandardSounds() {
    for (std::size_t i = 0; i < kStandardSoundFiles.size(); ++i) {
        standardSoundIndices[i] = addSceneSound(kStandardSoundFiles[i]);
    }
}

// Any index outside the list gives null, so the -1 of a refused sound can be passed on without a
// check.
SceneSound* Scene::sceneSound(std::int32_t index) const {
    return index >= 0 && index < sceneSoundCount() ? sounds_[static_cast<std::size_t>(index)].get() : nullptr;
}

void Scene::playSoundAt(std::int32_t index, d3dx::Vector3 positionM) {
    SceneSound* record = sceneSound(index);
    // Each record has one sound object, so a request made while it still plays is dropped and the
    // running sound keeps its place.
    if (!record || !record->sound || record->sound->isSoundPlaying()) return;
    (void)record->sound->setPosition(positionM);
    record->sound->playSoundOnce();
}

void Scene::updateAmbientSounds(d3dx::Vector3 listenerM, std::int32_t elapsedMs) {
    for (const auto& record : sounds_) {
        if (!record->sound || !record->active) continue;
        sound::Sound3D& s = *record->sound;
        const d3dx::Vector3 nearest = nearestSoundPoint(listenerM, *record);
        (void)s.setPosition(nearest);
        // A distance of exactly 150 m is still in range; one that is not a number counts as out of
        // range because the test is negated. Leaving the range keeps the countdown where it was.
        if (!(d3dx::vec3LengthSq(listenerM - nearest) <= kHearingRangeSq)) {
            s.stopSoundBuffer();
            continue;
        }
        s.setSoundVolume(settings.effectsVolume);
        if (s.isSoundPlaying()) continue;
        if (!record->repeats()) {
            s.playSoundLoop();
            continue;
        }
        // The countdown runs only while the sound is in range and silent.
        record->countdownMs = saturated(static_cast<std::int64_t>(record->countdownMs) - elapsedMs);
        // A countdown of 2000 with 16 ms frames reaches 0 at the 125th silent frame in range. Time
        // beyond zero is not carried into the next countdown, which starts to run once this play
        // has ended.
        if (record->countdownMs < 1) {
            s.playSoundOnce();
            record->countdownMs = nextRepeatCountdown(record->minIntervalMs, record->maxIntervalMs, sys::rand15());
        }
    }
}

// The effects volume reaches every loaded sound at once, the silent ones included; the engine
// volume is only stored here.
void Scene::setSoundVolumes(std::int32_t effectsVolume, std::int32_t engineVolume) {
    settings.effectsVolume = std::clamp(effectsVolume, 0, 100);
    settings.engineVolume = std::clamp(engineVolume, 0, 100);
    for (const auto& record : sounds_) {
        if (record->sound) record->sound->setSoundVolume(settings.effectsVolume);
    }
}

// Empties the list, after which sceneSound answers null for every index, including those still
// held in standardSoundIndices.
void Scene::releaseSceneSounds() {
    for (auto& record : sounds_) {
        record->sound.reset();
        record.reset();
    }
    sounds_.clear();
}

}  // namespace world
