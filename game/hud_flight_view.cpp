/*
 * Answers the head-up display's questions about a match from a physics scene that may be absent,
 * and from fields and hooks set from outside. Slot-based aircraft queries go through playerCraft,
 * which turns a missing scene, a bad slot or an aircraft without a root part into null; the
 * callers turn that null into a neutral answer. Edge and range answers feed groundExtent into the
 * geometry functions. The two free functions at the end only build callbacks and a load context,
 * so the loading itself runs when those callbacks are called.
 */
#include "game/hud_flight_view.h"

#include <algorithm>
#include <utility>

#include "app/screen.h"
#include "app/services.h"
#include "app/settings.h"
#include "flight/weapons/missile.h"
#include "game/camera_views.h"
#include "world/grids/ground_grid.h"

namespace game {

flight::Aircraft* FlightHudView::playerCraft(int slot) const {
    // The smaller of the two counts bounds the slot, so callers may loop to kHudSlots and get null
    // for slots without a player.
    if (!scene || slot < 0 || slot >= std::min(scene->cameraPlayerCount(), kHudSlots)) return nullptr;
    flight::Aircraft* craft = scene->aircraft(slot);
    // Callers dereference rootBody() without a check of their own and rely on this test.
    return craft && craft->rootBody() ? craft : nullptr;
}

const HudPlayer* FlightHudView::player(int slot) const {
    if (slot < 0 || slot >= kHudSlots) return nullptr;
    return &players[static_cast<std::size_t>(slot)];
}

bool FlightHudView::craft(int slot, HudCraft& out) const {
    flight::Aircraft* craft = playerCraft(slot);
    // On false, out is left as the caller passed it.
    if (!craft) return false;
    const flight::PhysicsBody& root = *craft->rootBody();
    out.rootWorld = root.bodyMatrix;
    // The span may cover fewer slots than there are players, or be empty after setScene; such
    // slots fall back to the simulated pose.
    out.displayPose = static_cast<std::size_t>(slot) < displayPoses.size()
                          ? displayPoses[static_cast<std::size_t>(slot)].pose
                          : root.bodyMatrix;
    out.linearVelocity = craft->craftLinearVelocity();
    out.engineRpmPercent = craft->craftEngineRpm(0);
    out.tankFillPercent = craft->averageTankFill();
    out.ammoPercent = craft->ammoPercent();
    out.mountedPercent = craft->mountedPercent();
    out.mountedCount = craft->mountedCount;
    out.stopped = craft->stopped;
    return true;
}

void FlightHudView::setCrownAndSpoon(int slot, bool crown, bool spoon) {
    if (flight::Aircraft* craft = playerCraft(slot)) {
        craft->crown = crown;
        craft->spoon = spoon;
    }
}

bool FlightHudView::takeIncomingMissile(int slot) {
    flight::Aircraft* craft = playerCraft(slot);
    // Reading the warning also clears it, so one setting of the flag is reported once and a second
    // call gives false until it is set again. takeLockOn does the same with its own flag.
    return craft && std::exchange(craft->rootBody()->missileWarning, false);
}

bool FlightHudView::takeLockOn(int slot) {
    flight::Aircraft* craft = playerCraft(slot);
    return craft && std::exchange(craft->rootBody()->missileTracked, false);
}

int FlightHudView::missileTargetSlot(int slot) const {
    const flight::Aircraft* craft = playerCraft(slot);
    // Keeps the index mountedCount - 1 inside the mount array.
    if (!craft || craft->mountedCount <= 0 || craft->mountedCount > flight::kMaxMountPoints) return -1;
    // The mount released next is the last one filled.
    const auto* missile =
        dynamic_cast<const flight::Missile*>(craft->mounted[static_cast<std::size_t>(craft->mountedCount - 1)]);
    // The cast gives null for an empty mount as well as for a mounted object that is no missile.
    if (!missile || !missile->isLockedOn()) return -1;
    for (int other = 0; other < kHudSlots; ++other) {
        flight::Aircraft* target = playerCraft(other);
        // Targets are matched by root body address. playerCraft never yields a null root, so a
        // missile with a null target matches no slot.
        if (target && target->rootBody() == missile->currentTarget()) return other;
    }
    return -1;
}

float FlightHudView::edgeDistance(int slot) const {
    const flight::Aircraft* craft = playerCraft(slot);
    // Without an aircraft the answer is 100000, far above the -100 limit, so outOfRange is false
    // for an empty slot.
    return craft ? distanceInsideField(craft->craftPosition(), groundExtent()) : kNoEdgeDistance;
}

// The comparison is strict: 101 m outside the grid gives -101 and counts as out, exactly 100 m
// outside does not.
bool FlightHudView::outOfRange(int slot) const { return edgeDistance(slot) < kOutOfRangeM; }

// Requires a scene, which missilesInFlight checks before it gets here. The search covers the
// scene's whole aircraft list, not just the player slots, and compares bodies by address.
bool FlightHudView::mountedOnAnyCraft(const flight::PhysicsBody& body) const {
    for (int i = 0; i < scene->aircraftCount(); ++i) {
        const flight::Aircraft* craft = scene->aircraft(i);
        // The clamp keeps the loop inside the mount array whatever the count holds.
        const int count = std::clamp(craft->mountedCount, 0, flight::kMaxMountPoints);
        for (int m = 0; m < count; ++m) {
            flight::MountedObject* object = craft->mounted[static_cast<std::size_t>(m)];
            if (object && &object->mountedBody() == &body) return true;
        }
    }
    return false;
}

bool FlightHudView::missileFlying(const flight::PhysicsBody& missile) const {
    // The null test on the physics body must come before dBodyIsEnabled, which reads through the
    // pointer. The walk over all mounts comes last, so it runs only for bodies that pass the cheap
    // tests.
    return !missile.hidden && !missile.hide && missile.ownerId >= 0 && missile.body && dBodyIsEnabled(missile.body) &&
           !mountedOnAnyCraft(missile);
}

// Appends to out without clearing it, so a caller reusing the vector must empty it first.
// missileFlying is virtual, so a derived view can change which missiles are listed.
void FlightHudView::missilesInFlight(std::vector<d3dx::Vector3>& out) const {
    if (!scene) return;
    for (world::SceneObject* object : scene->sceneObjects()) {
        const flight::PhysicsBody* body = flight::asPhysicsBody(object);
        if (body && body->kind == flight::kKindMissile && missileFlying(*body)) out.push_back(body->bodyPosition());
    }
}

d3dx::Matrix FlightHudView::localCameraView() const {
    const int slot = state.viewedSlot;
    // The limit here is the number of camera records, not kHudSlots, because the slot indexes that
    // array directly.
    if (!scene || slot < 0 || slot >= world::kPlayerCameraRecords) return d3dx::matrixIdentity();
    const world::PlayerCameraRecord& record = scene->playerCameras[static_cast<std::size_t>(slot)];
    return record.viewMatrices[viewedMode(record)];
}

GroundExtent FlightHudView::groundExtent() const {
    const world::GroundGrid* grid = scene ? scene->groundGrid() : nullptr;
    // The default extent has zero size, so present() is false and distanceInsideField and
    // mapFraction take their no-grid paths.
    if (!grid) return {};
    return {grid->minX(), grid->minZ(), grid->maxX() - grid->minX(), grid->maxZ() - grid->minZ()};
}

std::string_view FlightHudView::playerName(int slot) const {
    const HudPlayer* p = player(slot);
    // The view points into the stored name and is valid only until that name is changed.
    return p ? std::string_view(p->name) : std::string_view();
}

std::uint32_t FlightHudView::playerColour(int slot) const {
    const HudPlayer* p = player(slot);
    return p ? p->colour : 0xFFFFFFFFu;
}

std::int32_t FlightHudView::playerScore(int slot) const {
    const HudPlayer* p = player(slot);
    return p ? p->score : 0;
}

void FlightHudView::setPlayerScore(int slot, std::int32_t score) {
    // player() hands out a const pointer, so the range test is repeated here; a score for a bad
    // slot is dropped.
    if (slot >= 0 && slot < kHudSlots) players[static_cast<std::size_t>(slot)].score = score;
}

int FlightHudView::playerRank(int slot) const {
    const HudPlayer* p = player(slot);
    return p ? p->rank : 0;
}

// Calling an empty std::function throws, hence the test first; the timer sink and the sender are
// guarded alike.
bool FlightHudView::actionHeld(int action) const { return actionHeldQuery && actionHeldQuery(action); }

void FlightHudView::setViewTextTimer(int timerMs) {
    // Stored before the sink runs, so a sink that asks for matchState already sees the new value.
    state.viewTextTimerMs = timerMs;
    if (viewTextTimerSink) viewTextTimerSink(timerMs);
}

bool FlightHudView::sendToPlayers(const net::NetMessage& message) { return sender && sender(message); }

std::function<Status(const sys::ContentFolder& pics, std::unique_ptr<image::Texture>& out)> ownAvatarLoader(
    const image::DeviceContext& context, std::filesystem::path folder) {
    // The context is captured by copy and the folder by move, so the loader does not depend on the
    // caller's arguments still existing when it runs.
    return [context, folder = std::move(folder)](const sys::ContentFolder& pics, std::unique_ptr<image::Texture>& out) {
        return loadAvatar(out, context, pics, folder);
    };
}

HudLoadContext flightHudLoadContext(FlightScreen& flight, std::string landscapeName,
                                    std::function<Status()> loadWorldAndPlayers, std::filesystem::path ownAvatarFolder) {
    const app::Settings& settings = app::globalSettings();
    const app::ScreenEnvironment& environment = app::screenEnvironment();
    HudLoadContext c;
    c.renderer = app::currentRenderer();
    c.input = app::services().input;
    c.startFolder = environment.startFolder;
    c.landscapeName = std::move(landscapeName);
    c.sound = {environment.sounds.system, settings.soundOn, environment.startFolder.subfolder("sounds")};
    c.effectsVolume = settings.soundFxVolume;
    c.musicVolume = settings.musicVolume;
    // Not the screens' virtual load and release: a match's own are the display's.
    c.loadFlightScreen = [&flight] { return flight.loadGauges(); };
    // The qualified name switches off virtual dispatch: a derived screen's override of release is
    // not run from here.
    c.releaseFlightScreen = [&flight] { flight.FlightScreen::release(); };
    c.flightPictures = &flight.flightPictures();
    // The device context is asked for only when a device exists; otherwise loadOwnAvatar keeps its
    // default.
    if (c.renderer != nullptr && c.renderer->device() != nullptr) {
        c.loadOwnAvatar = ownAvatarLoader(c.renderer->deviceContext(), std::move(ownAvatarFolder));
    }
    c.loadWorldAndPlayers = std::move(loadWorldAndPlayers);
    return c;
}

}  // namespace game
