// Once per running frame: what happened to the aircraft this machine flies (its own and,
// on the host, the computer-piloted ones) becomes score changes, medal flags and the
// messages that tell the other machines, so that each event is scored and reported by
// exactly one machine.

#include "game/pilot_events.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "flight/pilot/pilot_message.h"
#include "game/match_scoring.h"
#include "game/match_screen.h"

namespace game {

namespace {

std::int32_t added(std::int32_t score, std::int32_t points) {
    const std::int64_t sum = static_cast<std::int64_t>(score) + points;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

bool isPickupEvent(std::int32_t code) {
    return code >= flight::medalMessage(1) && code <= flight::kMessageCheckpoint;
}

std::int32_t hostPickupPoints(std::int32_t code) {
    switch (code) {
        case flight::kMessageFuel:
        case flight::kMessageAmmunition: return 5;
        case flight::kMessageMissile: return 10;
        case flight::kMessageCheckpoint: return 2;
        default: return 0;
    }
}

int medalOfEvent(std::int32_t code) {
    if (code < flight::medalMessage(1) || code > flight::medalMessage(flight::kMedalCount)) return -1;
    return medalTargetIndex(code - flight::kMessageMedalBase);
}

void MatchScreen::processWorldEvents() {
    flight::PhysicsScene* scene = physicsScene();
    if (scene == nullptr) return;
    // Objects taken in this frame: a second aircraft on the same pickup scores nothing,
    // whatever the pickup's own rules say.
    std::vector<std::int32_t> takenNow;
    for (int i = 0; i < playerCount; ++i) {
        MatchPlayer& p = players[static_cast<std::size_t>(i)];
        flight::Aircraft* craft = p.aircraft;
        if (craft == nullptr || !(craft->computerPiloted || i == ownSlot)) continue;
        const flight::TimeStamp record = craft->lapTimeStamp();
        const std::int32_t code = record.code;

        if (isPickupEvent(code)) {
            const std::int32_t index = craft->touchedPickup;
            flight::PhysicsBody* object = flight::asPhysicsBody(scene->object(index));
            // Only a pickup or lying missile of this world that is still there counts: a stale
            // index scores, collects and sends nothing.
            const bool takeable = object != nullptr && object->owner == nullptr &&
                                  (object->kind == flight::kKindPickup || object->kind == flight::kKindMissile) &&
                                  std::find(takenNow.begin(), takenNow.end(), index) == takenNow.end() &&
                                  pickups->available(*object);
            if (takeable) {
                takenNow.push_back(index);
                if (isHost) {
                    p.score = added(p.score, hostPickupPoints(code));
                    pickups->collect(*object, *craft);
                }
                if (i == ownSlot) {
                    if (const int medal = medalOfEvent(code); medal >= 0) {
                        globalPilotStats().medals[static_cast<std::size_t>(medal)] = 1;
                        p.score = added(p.score, kMedalTargetPoints);
                    }
                }
                net::PickupMsg taken;
                taken.slot = static_cast<std::uint8_t>(i);
                taken.time = currentWorldStep();
                taken.objectIndex = index;
                (void)sendToPlayers(taken);
            }
        } else if (code == flight::kMessageHit) {
            const int breaker = craft->firstAttacker;
            if (breaker >= 0 && breaker < playerCount) {
                MatchPlayer& k = players[static_cast<std::size_t>(breaker)];
                k.score = added(k.score, kShotDownPoints);
                p.score = added(p.score, -kShotDownPoints);
                if (i == ownSlot) ownShotDown = true;
                if (breaker == ownSlot) {
                    ++ownKills;
                    if (i == hud->spoonHolder()) shotSpoonHolder = true;
                    markAircraftMedal(p.aircraftIndex);
                }
            } else {
                p.score = added(p.score, -kCrashPoints);
            }
            net::CrashedMsg crashed;
            crashed.slot = static_cast<std::uint8_t>(i);
            // The shooter the other machines break the aircraft up for.
            crashed.ownerSlot = static_cast<std::int8_t>(breaker >= 0 && breaker < playerCount ? breaker : -1);
            if (craft->hitByMissile != nullptr) crashed.missileIndex = craft->hitByMissile->objectIndex;
            (void)sendToPlayers(crashed);
        }

        if (craft->dead && craft->deadTime > kWreckRestartS) {
            net::RespawnMsg respawn;
            respawn.slot = static_cast<std::uint8_t>(i);
            const int breaker = craft->firstAttacker;
            if (breaker >= 0 && breaker < playerCount) {
                respawn.kind = net::RespawnMsg::kShotDown;
                respawn.killerSlot = static_cast<std::int8_t>(breaker);
            } else {
                respawn.kind = net::RespawnMsg::kCrashedAlone;
            }
            (void)sendToPlayers(respawn);
            scene->placeCraftAtStart(i);
            if (i == ownSlot) resetGear();
        }
    }
}

}  // namespace game
