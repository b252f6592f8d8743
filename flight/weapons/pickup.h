#pragma once
// Something lying or floating in a landscape that a craft takes by touching it: fuel,
// ammunition, a repair, a checkpoint that moves the craft, or a medal. Read from a
// scene file's PICKUP record, it becomes a physics body of scene type BODY (kind 8) so
// that the physics scene's contact code asks it about every touch. It spins in place and
// sparkles while shown; a touch never makes a contact joint: it posts the pickup's pilot
// message to the craft and leaves the pickup's scene index in the craft's touchedPickup,
// and the match then calls collect, scores it and tells the other machines. A taken
// pickup is hidden (the body's hide flag) and comes back after respawnTime.
//
// Its ODE body stays disabled: a pickup never falls. Computer pilots read typ, diff, the
// waypoints and the claim, and set claimed when they head for one.
// Owned by the scene's table; main thread only.

#include <ode/ode.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "flight/body/part_sound.h"
#include "flight/body/physics_body.h"
#include "flight/pilot/pilot_base.h"
#include "world/particles/particle_emitter.h"

namespace flight {

class Aircraft;

// Pickup types of the TYP value; 4 and 6 are read and do nothing.
inline constexpr std::int32_t kPickupFuel = 1;
inline constexpr std::int32_t kPickupAmmunition = 2;
inline constexpr std::int32_t kPickupRepair = 3;
inline constexpr std::int32_t kPickupCheckpoint = 5;
inline constexpr std::int32_t kPickupMedal = 7;

inline constexpr int kMaxWaypoints = 16;
// Seconds a computer pilot's claim lasts.
inline constexpr float kClaimLastsS = 5.0f;
inline constexpr const char* kCollectSoundName = "ammoclick.wav";
inline constexpr const char* kSparkleTexture = "sparkle.qxi";
// Sparkles of the burst when a pickup is taken.
inline constexpr int kBurstSparkles = 10;

// The values of a pickup's own record groups.
struct PickupFields {
    std::int32_t typ = kPickupFuel;
    d3dx::Vector3 target{0.0f, 100.0f, 0.0f};
    std::int32_t diff = 3;
    std::int32_t waypointCount = 0;
    std::array<d3dx::Vector3, kMaxWaypoints> waypoints{};
    std::array<float, kMaxWaypoints> waypointW{};
    std::int32_t medal = 0;
};

// The groups after the shared record: TYP, POS (type 5) when `withType`, then DIFF and
// WAYPOINTS, then MEDAL (type 7) when `withType`, into `out`, which keeps its values
// when the text fails them (false, the reason in `error`). Words are read, keywords not
// compared; a point is read only while the next word is its "|" separator, and the first
// kMaxWaypoints points are kept.
[[nodiscard]] bool readPickupFields(sys::TokenReader& in, bool withType, PickupFields& out, std::string& error);

// Posts `code` to the pilot: true when the pilot took it as its pending message (it was
// not dead and the code was higher than the one pending).
[[nodiscard]] bool postAccepted(PilotBase& pilot, std::int32_t code);

class Pickup : public PhysicsBody {
public:
    // A fuel pickup with its two sparkle emitters when `graphics` allows (the texture
    // comes from the graphics' folder).
    explicit Pickup(dWorldID world, const BodyGraphics& graphics = {});
    ~Pickup() override;

    // ---- scene object operations ----
    // Only a shown pickup is drawn, blended (its ring sparkles come from animate).
    bool draw(world::DrawLayer& layer) override;
    // A shown pickup that was in view spawns two ring sparkles around itself, once per
    // frame (its particles join the scene while the animation loop runs).
    void animate(float dtSeconds) override;
    // The claim times out, a taken pickup counts toward its return, a shown one spins.
    void update(float dtSeconds) override;
    // The shared record as "PICKUP", then TYP, POS (checkpoints), DIFF, WAYPOINTS and
    // MEDAL (medals).
    void writeObjectRecord(world::RecordWriter& out) const override;
    // The PICKUP record after its type name: the shared record, TYP, POS for type 5,
    // DIFF, WAYPOINTS (at most kMaxWaypoints kept; a point is read only while the next
    // word is its "|" separator, so a count larger than the points given cannot eat the
    // records after it), MEDAL for type 7. The body is placed at the record's pose, the
    // collision model scaled to `radius`, and the scene type becomes BODY. A record that
    // ends early or holds a value that is not a finite number is refused with E_FAIL and
    // leaves the pickup as it was.
    [[nodiscard]] Status readObjectRecord(sys::TokenReader& in, world::SceneServices& sceneServices,
                                          std::string& error) override;
    // The part sound as every body's, then collectSoundName (unless "noSound"), both from
    // soundFolder; a failed load leaves no collect sound, and without a soundFolder
    // nothing is loaded.
    void setBodySound(sound::SoundSystem* soundSystem) override;
    // The touch test of the contact code: always false (no contact is made).
    [[nodiscard]] bool admitsContact(PhysicsBody* other) override;
    // The collect sound's volume, 0..100.
    void setEffectsVolume(std::int32_t volume) override;

    // ---- pickup operations ----
    // True while the pickup is taken and waiting to return; once more than respawnTime
    // has passed it is shown again (and the answer is false).
    virtual bool respawnTick(float dtSeconds);
    // The pickup's effect on `craft`: fuel refills the tanks, ammunition the rounds, a
    // checkpoint moves the craft (and its chase camera) to `target`; repair and medal
    // change nothing on the craft. Those five types are then taken; every type bursts
    // kBurstSparkles sparkles and plays the collect sound at the pickup.
    virtual void collect(Aircraft& craft);
    // A part touched the pickup: while it is shown and `other` is a part of an aircraft,
    // types 1, 2, 3, 5 and 7 post 21, 22, 24, 25 and 12 + medal (medals 1..8 only) and,
    // when the craft accepted the code, store this pickup's scene index as the craft's
    // touchedPickup. Always false.
    bool pickupTouched(PhysicsBody* other);

    [[nodiscard]] bool taken() const { return hide; }
    // Where the pickup lies (its body).
    [[nodiscard]] d3dx::Vector3 pickupPosition() const { return bodyPosition(); }

    // ---- record values ----
    std::int32_t typ = kPickupFuel;
    std::int32_t waypointCount = 0;
    // A computer pilot goes only for pickups whose diff is below its skill.
    std::int32_t diff = 3;
    std::int32_t medal = 0;
    // The checkpoint's destination.
    d3dx::Vector3 target{0.0f, 100.0f, 0.0f};
    std::array<d3dx::Vector3, kMaxWaypoints> waypoints{};
    // The fourth value of each route point, kept for the computer pilot, which takes it
    // as the radius (m) within which the point counts as reached.
    std::array<float, kMaxWaypoints> waypointW{};

    // ---- state ----
    float respawnTimerS = 0.0f;
    float respawnTimeS = 30.0f;
    float spinRate = 3.0f;  // per second
    float spinAngle = 0.0f;
    // Bounding radius; the collision model is scaled to it.
    float radius = 2.03f;
    // A computer pilot heads for it; cleared kClaimLastsS after it was set.
    bool claimed = false;
    float claimTimerS = 0.0f;

    // ---- effects ----
    std::unique_ptr<world::ParticleEmitter> burstEmitter;
    std::unique_ptr<world::ParticleEmitter> ringEmitter;
    std::unique_ptr<PartSound> collectSound;
    std::string collectSoundName = kCollectSoundName;
    // Where the collect (and a missile's launch and flight) sounds are read from: the
    // "sounds" folder of the start directory, set by whoever calls setBodySound.
    sys::ContentFolder soundFolder;

protected:
    // The spinning pose of a shown pickup: about X by pi/4, then about Y by spinAngle.
    void spin(float dtSeconds);
    // The burst of sparkles and the collect sound, at the pickup.
    void collectEffects();
    [[nodiscard]] PickupFields pickupFields() const;
    void applyPickupFields(const PickupFields& fields);
    // Whether the whole record (the shared one, then the pickup's own values; without
    // TYP, POS and MEDAL for a missile) reads from a copy of `in`.
    [[nodiscard]] bool probeRecord(const sys::TokenReader& in, bool withType, std::string& error) const;
    void writeWaypoints(world::RecordWriter& out) const;
    // One pickup-form sound into `out` from soundFolder; none when it fails.
    void loadEffectSound(sound::SoundSystem* soundSystem, const std::string& name, std::unique_ptr<PartSound>& out);
    // Two sparkles of the ring around the pickup, at the current spin.
    void ringSparkles();
};

}  // namespace flight
