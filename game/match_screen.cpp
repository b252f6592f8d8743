/*
 * Builds and tears down a match: it takes the players' setup, loads display, world and aircraft,
 * and fills in defaults for services the caller left out. The display drives the loading through
 * callbacks, with the world loaded before the aircraft that live in it. Players, pilots, the view
 * and the pickup lists point into that world, so they are cleared whenever it is released or
 * replaced. Code here asks physicsScene for the scene each time and handles null. Messages to
 * other players go through sendToPlayers, which picks the route by role.
 */
#include "game/match_screen.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "app/language_table.h"
#include "app/message_screen.h"
#include "app/screen.h"
#include "app/services.h"
#include "app/settings.h"
#include "app/startup_data.h"
#include "flight/weapons/missile.h"
#include "flight/weapons/pickup.h"
#include "game/aircraft_model.h"
#include "game/avatar_file.h"
#include "game/match_computer_pilot.h"
#include "game/physics_flight_world.h"
#include "platform/base/log.h"

namespace game {

namespace {

constexpr const char* kLog = "match";

// The world's own pickups and lying missiles: a pickup is taken while hidden; a missile
// can be taken while it lies (not carried, not flying, not locked on, not gone home
// hidden). A body of those kinds that is neither is nothing anyone can take.
class WorldPickupRules final : public MatchPickupRules {
public:
    // Only pickups get sounds here; a missile is passed over. With sound switched off the pickup
    // is given a null sound system but still learns its folder.
    void loadSounds(flight::PhysicsBody& object, const sound::SoundContext& sounds) override {
        auto* pickup = dynamic_cast<flight::Pickup*>(&object);
        if (pickup == nullptr) return;
        pickup->soundFolder = sounds.soundsFolder;
        pickup->setBodySound(sounds.soundOn ? sounds.system : nullptr);
    }
    [[nodiscard]] bool available(const flight::PhysicsBody& object) const override {
        // Missiles are tested first and decided completely here, so a missile that fails one of
        // the four conditions is never tried as a pickup.
        if (const auto* missile = dynamic_cast<const flight::Missile*>(&object)) {
            return !missile->hide && !missile->isMounted() && !missile->isFlying() && !missile->isLockedOn();
        }
        const auto* pickup = dynamic_cast<const flight::Pickup*>(&object);
        return pickup != nullptr && !pickup->taken();
    }
    // Does nothing for a missile, although available accepts missiles too: mounting one is not
    // handled by this method.
    void collect(flight::PhysicsBody& object, flight::Aircraft& craft) override {
        if (auto* pickup = dynamic_cast<flight::Pickup*>(&object)) pickup->collect(craft);
    }
    void seek(flight::PhysicsBody& missile, std::span<flight::PhysicsBody* const> roots) override {
        if (auto* m = dynamic_cast<flight::Missile*>(&missile)) m->seek(roots);
    }
};

// Called while the base class is being constructed, when the services member does not exist yet,
// so it has to work from the constructor's argument before that is moved away.
ppm::PulseDeviceOpener& pulseOpenerOf(const MatchServices& services) {
    return services.pulseOpener != nullptr ? *services.pulseOpener : ppm::deviceFileOpener();
}

}  // namespace

// ---- the network side's defaults: a match alone ----

void MatchNetworkSide::hostPoll(MatchScreen& match) { match.netPeerHostRead(); }
void MatchNetworkSide::clientPoll(MatchScreen& match) { match.netPeerClientRead(); }
void MatchNetworkSide::handleGameMessage(MatchScreen&, const net::NetMessage*) {}
// Shows the failure on the debug line and does nothing else; the match carries on.
void MatchNetworkSide::onConnectionLost(MatchScreen& match) { match.debugLineGeneral = "Read error!"; }
void MatchNetworkSide::checkSilentPlayers(MatchScreen&) {}
d3dx::Matrix MatchNetworkSide::remoteDisplayPose(MatchScreen&, int, const d3dx::Matrix& simulated) {
    return simulated;
}
void MatchNetworkSide::recordPositionHistory(MatchScreen&) {}
void MatchNetworkSide::beginGameOver(MatchScreen&) {}
// False in each frame: a match alone has no closing work of its own to report.
bool MatchNetworkSide::closingFrame(MatchScreen&, std::int32_t) { return false; }

// ---- the default aircraft loader ----

LoadedAircraft loadDefaultAircraftModel(flight::PhysicsScene& scene, std::int32_t aircraftIndex, std::string& error) {
    const AircraftModelContext context{app::screenEnvironment().startFolder, app::startupData().aircraftNames,
                                       &scene.device(), &scene.textureSource(), scene.soundSystem};
    flight::Aircraft* craft = nullptr;
    if (!loadAircraftModel(craft, scene, aircraftIndex, context)) {
        error = "aircraft " + std::to_string(aircraftIndex) + " does not load (the log says why)";
        // An empty result has a null aircraft, which is how loadPlayers recognises the failure;
        // the error text only goes to the log.
        return {};
    }
    // Every aircraft gets its pilot, human-flown ones too: a slot whose player leaves or
    // falls silent is handed to the computer mid-match.
    const std::string& name = context.aircraftNames[static_cast<std::size_t>(aircraftIndex)];
    return {craft, makeMatchAiPilot(scene, *craft, context.startFolder.subfolder(kModelsFolderName), name)};
}

// ---- construction ----

MatchScreen::MatchScreen(MatchServices given)
    : FlightScreen(pulseOpenerOf(given)), services(std::move(given)) {
    // From here on the pickup rules, the network side and the aircraft loader are never null, so
    // the rest of the class calls them without a check. A caller that supplies its own replaces
    // the default entirely.
    pickups = std::move(services.pickupRules);
    if (!pickups) pickups = std::make_unique<WorldPickupRules>();
    network = std::move(services.networkSide);
    if (!network) network = std::make_unique<MatchNetworkSide>();
    if (!services.loadAircraftModel) services.loadAircraftModel = loadDefaultAircraftModel;
    if (services.worldMaker) setWorldMaker(services.worldMaker);
    // Runs over each possible slot, not just those in play, because the player count is not known
    // until handOver.
    for (int slot = 0; slot < kMatchSlots; ++slot) {
        MatchPlayer& p = players[static_cast<std::size_t>(slot)];
        p.name = "Player " + std::to_string(slot + 1);
        p.colour = kSlotColours[static_cast<std::size_t>(slot)];
    }
    statsCopy = globalPilotStats();
    // The match starts in its intro.
    worldRunning = false;
    flightView.setDisplayPoses(displayPoses);
    hud = std::make_unique<HeadUpDisplay>(*this);
}

MatchScreen::~MatchScreen() {
    MatchScreen::release();
    if (uploadRequest) {
        // The order matters: the request is told to stop, then its thread is waited for, and only
        // then is the object freed. Freeing it earlier would leave a running thread with a
        // destroyed request.
        uploadRequest->cancelRequest();
        uploadRequest->joinThread();
        uploadRequest.reset();
    }
    // The display holds the sounds; it goes before the world's flight screen base.
    hud.reset();
}

void MatchScreen::handOver(const MatchSetup& setup) {
    // The player count is clamped first because it is the upper limit for the humans: a setup with
    // 0 players and 5 humans becomes 1 and 1. Places from humanPlayers upward are those a host
    // gives to computer pilots.
    playerCount = std::clamp(setup.playerCount, 1, kMatchSlots);
    viewedSlot = std::clamp(setup.viewedSlot, 0, kMatchSlots - 1);
    // The view keeps its own copy of the viewed slot, so both have to be set together.
    flightView.state.viewedSlot = viewedSlot;
    humanPlayers = std::clamp(setup.humanCount, 1, playerCount);
    setLandscapeIndex(setup.landscapeIndex);
    for (int slot = 0; slot < playerCount; ++slot) {
        const MatchPlayerSetup& from = setup.players[static_cast<std::size_t>(slot)];
        MatchPlayer& to = players[static_cast<std::size_t>(slot)];
        to.aircraftIndex = from.aircraftIndex;
        // A place handed over without a name keeps its "Player n".
        if (!from.userName.empty()) to.name = from.userName.substr(0, kMaxPlayerNameLength);
        // The rank comes from outside and is forced into 0..kRankCount - 1, so it stays a valid
        // rank number.
        to.rank = std::clamp(from.rank, 0, kRankCount - 1);
    }
    matchLengthMs = setup.matchLengthMs;
    timeLeftMs = setup.matchLengthMs;
}

// ---- loading ----

const sound::SoundContext& MatchScreen::soundContext() const {
    // Refreshed on each call, so a changed sound setting is picked up. The returned reference is
    // to one shared member: a later call also changes what an earlier caller is still holding.
    sounds = app::screenEnvironment().sounds;
    sounds.soundOn = app::globalSettings().soundOn;
    if (sounds.soundsFolder.path().empty()) sounds.soundsFolder = app::screenEnvironment().startFolder.subfolder("sounds");
    return sounds;
}

// A handler in the services takes the message over completely. Otherwise the message screen is run
// here, and this call returns only when that screen does.
void MatchScreen::showMessage(std::string_view text) {
    if (services.showMessage) {
        services.showMessage(text);
        return;
    }
    app::MessageScreen message(text);
    (void)message.run();
}

// A failed load returns before the name strip is fetched from the display and before the clock
// starts.
Status MatchScreen::load() {
    const Status s = loadMatchHud();
    if (s != S_OK) return s;
    setViewNameStrip(hud->viewNameStrip());
    const std::vector<std::string>& landscapes = app::startupData().landscapeNames;
    // An index outside the list does not stop the load; the log shows "?" instead, and
    // loadMatchHud leaves the landscape name empty.
    const bool named = landscapeIndex >= 0 && static_cast<std::size_t>(landscapeIndex) < landscapes.size();
    qxlog::write(qxlog::Level::Info, kLog, "the match on %s starts: %d players, %d people, own slot %d",
                 named ? landscapes[static_cast<std::size_t>(landscapeIndex)].c_str() : "?", playerCount, humanPlayers,
                 ownSlot);
    // The first frame's time is its own, not the load's.
    startFrameClock();
    return S_OK;
}

// Collects what the display needs and hands it callbacks, so the display decides when each stage
// runs. The callbacks capture this screen and must not be called once it is gone.
Status MatchScreen::loadMatchHud() {
    const app::Settings& settings = app::globalSettings();
    const std::vector<std::string>& landscapes = app::startupData().landscapeNames;
    HudLoadContext context;
    context.renderer = app::currentRenderer();
    context.input = app::services().input;
    context.startFolder = app::screenEnvironment().startFolder;
    if (landscapeIndex >= 0 && static_cast<std::size_t>(landscapeIndex) < landscapes.size()) {
        context.landscapeName = landscapes[static_cast<std::size_t>(landscapeIndex)];
    }
    context.sound = soundContext();
    context.effectsVolume = settings.soundFxVolume;
    context.musicVolume = settings.musicVolume;
    context.loadFlightScreen = [this] { return loadGauges(); };
    context.releaseFlightScreen = [this] { FlightScreen::release(); };
    context.flightPictures = &flightPictures();
    // Fails without a renderer or a device, since the avatar becomes a texture and needs a device
    // context to be made with.
    context.loadOwnAvatar = [](const sys::ContentFolder& pics, std::unique_ptr<image::Texture>& out) {
        const render::Renderer* r = app::currentRenderer();
        if (r == nullptr || r->device() == nullptr) return E_FAIL;
        return loadAvatar(out, r->deviceContext(), pics, avatarFolder());
    };
    // The order is fixed: loadPlayers puts aircraft into the physics scene and fails if there is
    // none. A failed world load is returned as it is and no aircraft is attempted.
    context.loadWorldAndPlayers = [this] {
        if (const Status s = loadWorld(); s != S_OK) return s;
        return loadPlayers();
    };
    return hud->loadHud(context);
}

void MatchScreen::release() {
    // Idempotent: a failed aircraft load releases, and the destruction releases again.
    if (hud) hud->releaseHud();
    // The display's view forgets the scene before the world goes.
    flightView.setScene(nullptr);
    // The view is given the display poses again after losing its scene; loadMatchWorld does the
    // same after setting a new one.
    flightView.setDisplayPoses(displayPoses);
    // The pilots hold their aircraft, which go with the world.
    for (MatchPlayer& p : players) p.pilot.reset();
    FlightScreen::release();
    // These are plain pointers into the world just released. They are cleared so that a second
    // release, or rootMatrix called between matches, finds null and not freed aircraft.
    for (MatchPlayer& p : players) {
        p.aircraft = nullptr;
        p.rootPart = nullptr;
        p.pilot.reset();
    }
    // The lists do not own their bodies, so clearing them frees nothing but the entries.
    missilePickups.clear();
    pickupObjects.clear();
}

// Null covers two cases: no world is loaded, or the world is of another kind. dynamic_cast passes
// a null pointer through as null, so no separate test is needed.
flight::PhysicsScene* MatchScreen::physicsScene() const {
    auto* physicsWorld = dynamic_cast<PhysicsFlightWorld*>(flightWorld());
    return physicsWorld != nullptr ? &physicsWorld->physics() : nullptr;
}

// Loads the landscape, then applies the pilot's view, start point and distances to its scene and
// lists what can be taken. On failure the players' pointers and both lists are already empty.
Status MatchScreen::loadMatchWorld() {
    // The old world, and every aircraft in it, goes with the load.
    for (int slot = 0; slot < playerCount; ++slot) {
        MatchPlayer& p = players[static_cast<std::size_t>(slot)];
        p.aircraft = nullptr;
        p.rootPart = nullptr;
        p.pilot.reset();
    }
    missilePickups.clear();
    pickupObjects.clear();
    flightView.setScene(nullptr);
    if (const Status s = loadFlightWorld(); s != S_OK) return s;
    flight::PhysicsScene* scene = physicsScene();
    if (scene == nullptr) {
        qxlog::write(qxlog::Level::Error, kLog, "the landscape's world is no physics scene");
        return D3DERR_NOTAVAILABLE;
    }
    flightView.setScene(scene);
    flightView.setDisplayPoses(displayPoses);
    app::Settings& settings = app::globalSettings();
    app::Settings::SinglePilot& pilot = settings.singlePilot;

    // The view keys store only 0..3; anything else is taken modulo 4 into that range.
    const int mode = ((pilot.view % 4) + 4) % 4;
    // The added 4 is for negative values: a stored view of -1 has remainder -1, plus 4 is 3, and 3
    // stays 3. A plain remainder would give a negative mode.
    scene->playerCameras[static_cast<std::size_t>(viewedSlot)].cameraMode = mode;
    // Any stored start other than the special one becomes ordinary start 0, and only the first
    // start index is set here.
    scene->startIndex[0] = pilot.startPosition == flight::kSpecialStart ? flight::kSpecialStart : 0;
    setCameraView(mode, false);

    // A custom start point outside the ground grid goes back to the origin, facing +z.
    if (const world::GroundGrid* grid = scene->groundGrid(); grid != nullptr) {
        const bool insideX = pilot.customPosX >= grid->minX() && pilot.customPosX <= grid->maxX();
        const bool insideZ = pilot.customPosZ >= grid->minZ() && pilot.customPosZ <= grid->maxZ();
        if (!insideX || !insideZ) {
            // pilot refers to the global settings, so the reset changes the setting itself and the
            // old point is not tried again with the next landscape. A point exactly on the grid's
            // edge counts as inside and is kept.
            pilot.customPosX = 0.0f;
            pilot.customPosZ = 0.0f;
            pilot.customOrientX = 0.0f;
            pilot.customOrientY = 0.0f;
            pilot.customOrientZ = 1.0f;
        }
    }
    // Only x and z come from the settings; the height of the start point is left as it is.
    scene->specialStartPoint.position.x = pilot.customPosX;
    scene->specialStartPoint.position.z = pilot.customPosZ;
    scene->specialStartPoint.direction = {pilot.customOrientX, pilot.customOrientY, pilot.customOrientZ};

    scene->standDistanceM = settings.standZoomM;
    scene->chaseDistanceM = settings.chaseViewM;
    // The square is stored beside the distance and must be changed with it, or tests using one
    // would disagree with those using the other.
    scene->chaseDistanceSq = settings.chaseViewM * settings.chaseViewM;
    applyWindSettings();

    bool overflowLogged = false;
    const sound::SoundContext& objectSounds = soundContext();
    for (world::SceneObject* object : scene->sceneObjects()) {
        flight::PhysicsBody* body = flight::asPhysicsBody(object);
        // A body with an owner is part of something else, such as a missile carried by a craft,
        // and is not listed as lying free.
        if (body == nullptr || body->owner != nullptr) continue;
        if (body->kind != flight::kKindMissile && body->kind != flight::kKindPickup) continue;
        const bool missile = body->kind == flight::kKindMissile;
        // A missile takes a place in both lists. When only the missile list is full, later
        // missiles are skipped but pickups are still added, which is why the loop continues
        // instead of ending.
        if (pickupObjects.size() >= kMaxPickups || (missile && missilePickups.size() >= kMaxMissilePickups)) {
            // The rest stay in the world; only the match's lists end.
            if (!overflowLogged) {
                qxlog::write(qxlog::Level::Warning, kLog, "the landscape holds more pickups than a match lists");
                overflowLogged = true;
            }
            continue;
        }
        if (missile) missilePickups.push_back(body);
        pickupObjects.push_back(body);
        // Reached only by listed bodies; one skipped for lack of room gets no sounds from here.
        pickups->loadSounds(*body, objectSounds);
    }
    return S_OK;
}

// Needs the scene from loadMatchWorld. Each slot gets its aircraft and pilot first; placing,
// cameras and the intro follow once all are loaded, because they use the whole set.
Status MatchScreen::loadPlayers() {
    flight::PhysicsScene* scene = physicsScene();
    if (scene == nullptr) return D3DERR_NOTAVAILABLE;
    for (int slot = 0; slot < playerCount; ++slot) {
        MatchPlayer& p = players[static_cast<std::size_t>(slot)];
        std::string error;
        LoadedAircraft loaded = services.loadAircraftModel(*scene, p.aircraftIndex, error);
        if (loaded.aircraft == nullptr) {
            qxlog::write(qxlog::Level::Error, kLog, "the aircraft of slot %d does not load: %s", slot, error.c_str());
            // One failed aircraft ends the load for all: the release also takes the aircraft
            // already loaded for earlier slots. It comes before the message, so nothing of the
            // match is left while the player reads it.
            release();
            showMessage(app::languageTable().entry(lang::kAircraftNotLoaded));
            return D3DERR_NOTAVAILABLE;
        }
        flight::Aircraft& craft = *loaded.aircraft;
        p.aircraft = &craft;
        p.pilot = std::move(loaded.pilot);
        p.rootPart = craft.rootBody();
        // On a host in slot 0 with 2 humans and 4 players, slot 0 is local, slot 1 is remote, and
        // slots 2 and 3 are computer-piloted. On a client in slot 1, slots 0, 2 and 3 are all
        // remote.
        craft.remote = slot != ownSlot;
        craft.playerId = slot;
        craft.computerPiloted = false;
        // Only the host flies computer pilots; a client sees them as network-driven.
        if (isHost && slot >= humanPlayers) {
            craft.computerPiloted = true;
            craft.remote = false;
        }
    }
    // The crafts go to their start places before the cameras are updated and the matrices below
    // are read; otherwise the intro path and the first drawn poses would use the places from
    // before the restart.
    scene->restartCrafts();
    resetGear();
    if (flightWorld() != nullptr) flightWorld()->updateCameras();
    applySoundVolumes();
    scene->stopBodySounds();

    std::vector<d3dx::Vector3> roots;
    for (int slot = 0; slot < playerCount; ++slot) {
        const d3dx::Matrix m = rootMatrix(slot);
        roots.push_back({m.m[3][0], m.m[3][1], m.m[3][2]});
    }
    IntroPathInputs inputs;
    inputs.ownRootWorld = rootMatrix(ownSlot);
    inputs.playerRootPositions = roots;
    const world::PlayerCameraRecord& own = scene->playerCameras[static_cast<std::size_t>(ownSlot)];
    // The intro path takes this eye from the camera record, so the camera update above has to come
    // first.
    inputs.ownChaseEye = own.eyes[2];
    introEndMs = buildIntroPath(cameraPath, inputs);
    // Covers slots without an aircraft too; rootMatrix gives them the identity, so no display pose
    // is left over from an earlier match.
    for (int slot = 0; slot < kMatchSlots; ++slot) displayPoses[static_cast<std::size_t>(slot)] = {rootMatrix(slot), false};
    return S_OK;
}

// A slot out of range, an empty slot and a craft without a root part all give the identity, so
// callers can ask for any slot.
d3dx::Matrix MatchScreen::rootMatrix(int slot) const {
    if (slot < 0 || slot >= kMatchSlots) return d3dx::matrixIdentity();
    const MatchPlayer& p = players[static_cast<std::size_t>(slot)];
    if (p.aircraft == nullptr) return d3dx::matrixIdentity();
    // The simulated pose: the drawn one may be a corrected aircraft's blend.
    const flight::PhysicsBody* root = p.aircraft->getPart(0);
    return root != nullptr ? root->bodyMatrix : d3dx::matrixIdentity();
}

std::int32_t MatchScreen::currentWorldStep() const {
    const flight::PhysicsScene* scene = physicsScene();
    return scene != nullptr ? scene->worldStepCount : worldStepCount();
}

// Without a physics scene the value is dropped, and currentWorldStep goes on giving the flight
// screen's own count.
void MatchScreen::setCurrentWorldStep(std::int32_t step) {
    if (flight::PhysicsScene* scene = physicsScene(); scene != nullptr) scene->worldStepCount = step;
}

// ---- run ----

std::int32_t MatchScreen::run() {
    lockWindow(true);
    const std::int32_t r = FlightScreen::run();
    // Sent however the run ended, and after the loop, so the others are told even when the match
    // was not left through leaveMatch.
    net::DisconnectMsg leaving;
    leaving.slot = static_cast<std::uint8_t>(ownSlot);
    (void)sendToPlayers(leaving);
    lockWindow(false);
    return r;
}

// An inactive connection reports success, so a match alone is not treated as a failed send. A host
// sends to all its peers; a client sends to peer 0 only.
bool MatchScreen::sendToPlayers(const net::NetMessage& message) {
    if (!active) return true;
    return isHost ? netPeerSendAll(message) : netPeerSendTo(0, message);
}

// Blocks the calling thread for half a second when connected; a match alone leaves at once. If
// this happens during run, run sends the same message again as it returns, so receivers must
// accept it twice.
void MatchScreen::leaveMatch() {
    net::DisconnectMsg leaving;
    leaving.slot = static_cast<std::uint8_t>(ownSlot);
    (void)sendToPlayers(leaving);
    // Time for the message to leave before the sockets close.
    if (active) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    done = true;
}

}  // namespace game
