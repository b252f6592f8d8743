// Feeds arbitrary text to the readers of the wing, engine and rotor records as the model
// loader walks a model file: a part header, then the part of that kind (tanks as tanks,
// plain bodies for the rest), until the text fails. The first byte's lowest bit picks
// the craft kind (rotor-disc or propeller), which changes the rotor's curves and the
// engine's inertia. A refused record must say why and leave the part as it was; an accepted one
// holds values its kind can fly with and writes out a record that reads back to itself
// (a fixed-pitch rotor after one more round, as its written planform is its propeller's).

#include <ode/ode.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "flight/body/physics_body.h"
#include "flight/parts/airfoil_part.h"
#include "flight/parts/engine_part.h"
#include "flight/parts/fuel_tank_part.h"
#include "flight/parts/rotor_part.h"
#include "flight/pilot/pilot_base.h"

namespace {

// Bodies live until their world ends, so each input gets a world of its own.
struct OdeWorld {
    OdeWorld() : world(dWorldCreate()) {}
    ~OdeWorld() { dWorldDestroy(world); }
    OdeWorld(const OdeWorld&) = delete;
    OdeWorld& operator=(const OdeWorld&) = delete;
    dWorldID world;
};

class Craft final : public flight::PilotBase {
public:
    flight::PhysicsBody* getPart(int index) override {
        return index >= 0 && index < static_cast<int>(parts.size()) ? parts[static_cast<std::size_t>(index)].get()
                                                                    : nullptr;
    }
    std::vector<std::unique_ptr<flight::PhysicsBody>> parts;
};

std::unique_ptr<flight::PhysicsBody> makePart(dWorldID world, std::int32_t kind) {
    switch (kind) {
        case flight::kKindAirfoil: return std::make_unique<flight::AirfoilPart>(world);
        case flight::kKindEngine: return std::make_unique<flight::EnginePart>(world);
        case flight::kKindRotor: return std::make_unique<flight::RotorPart>(world);
        case flight::kKindFuelTank: return std::make_unique<flight::FuelTankPart>(world);
        default: return std::make_unique<flight::PhysicsBody>(world);
    }
}

std::string partText(flight::PhysicsBody& part) {
    std::string out;
    if (part.writePartRecord(out, false) != S_OK) __builtin_trap();
    return out;
}

bool wingHolds(const flight::AirfoilPart& w) {
    if (!(w.aspectRatio >= 1.0f && w.aspectRatio <= 15.0f && w.taperRatio >= 0.3f && w.taperRatio <= 1.0f &&
          std::isfinite(w.area))) {
        return false;
    }
    for (std::size_t i = 0; i < 2; ++i) {
        if (w.flapDrag[i] != 0.2f * w.flapLift[i]) return false;
    }
    return true;
}

bool holds(flight::PhysicsBody& part) {
    if (auto* rotor = dynamic_cast<flight::RotorPart*>(&part)) {
        return wingHolds(*rotor) && rotor->spinDirection == -1.0f && rotor->drivingEngineIndex >= 0 &&
               rotor->drivingEngineIndex < flight::kMaxCraftParts && rotor->effectiveGearRatio() > 0.0f &&
               std::isfinite(rotor->mass);
    }
    if (auto* wing = dynamic_cast<flight::AirfoilPart*>(&part)) return wingHolds(*wing);
    if (auto* engine = dynamic_cast<flight::EnginePart*>(&part)) {
        return engine->engineType >= flight::kEngineFuel && engine->engineType <= flight::kEngineTurbine &&
               engine->tankIndex >= 0 && engine->tankIndex < flight::kMaxCraftParts && engine->idleRpm == 1000.0f &&
               std::isfinite(engine->engineInertia) && engine->engineInertia > 0.0f;
    }
    return true;
}

// The part `text` makes for `craft` (not added to it); traps when it is refused.
std::string reread(dWorldID world, Craft& craft, std::int32_t kind, const std::string& text) {
    sys::TokenReader in(text);
    std::int32_t againKind = 0;
    std::string error;
    if (!flight::readPartHeader(in, againKind, error) || againKind != kind) __builtin_trap();
    auto part = makePart(world, kind);
    if (part->readPartRecord(in, {}, craft, error) != S_OK || !holds(*part)) __builtin_trap();
    return partText(*part);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = dInitODE2(0) != 0;
    if (!started) __builtin_trap();
    const OdeWorld ode;
    Craft craft;
    craft.craftKind = size > 0 && (data[0] & 1) ? 3 : 1;
    sys::TokenReader in(std::string_view(reinterpret_cast<const char*>(data), size));
    std::int32_t kind = 0;
    std::string error;
    while (craft.parts.size() < flight::kMaxCraftParts && flight::readPartHeader(in, kind, error)) {
        auto part = makePart(ode.world, kind);
        const std::string fresh = partText(*part);
        if (part->readPartRecord(in, {}, craft, error) != S_OK) {
            if (error.empty() || partText(*part) != fresh || part->owner != nullptr) __builtin_trap();
            break;
        }
        if (part->owner != &craft || !holds(*part)) __builtin_trap();
        // Kinds without a class of their own here are written as plain bodies.
        const std::int32_t writtenKind = part->kind;
        const std::string written = partText(*part);
        std::string again = reread(ode.world, craft, writtenKind, written);
        if (writtenKind == flight::kKindRotor) {
            const std::string third = reread(ode.world, craft, writtenKind, again);
            if (third != again) __builtin_trap();
        } else if (again != written) {
            __builtin_trap();
        }
        part->index = static_cast<int>(craft.parts.size());
        craft.parts.push_back(std::move(part));
    }
    // Parts go before the world, as the physics scene deletes them.
    craft.parts.clear();
    return 0;
}
