/*
 * Reads and writes a tank's own line behind the shared part record, and keeps the running state
 * that engines draw on. The record supplies capacity and fillLevel; refill turns them into
 * contents and fillPercent, burn lowers both, and batteryFactor reads fillPercent. A record is
 * taken in two passes, first on a copy of the reader and then on the real one, and the tank's
 * fields are assigned only after both succeed. Loading and resetting both end in refill, which
 * also arms the low warning again.
 */
#include "flight/parts/fuel_tank_part.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

#include "flight/pilot/pilot_base.h"

namespace flight {
namespace {

constexpr std::int32_t kTankPartCode = 3;
constexpr std::int32_t kTankSubCode = 9;

// The tank's line after the part record.
struct TankLine {
    std::int32_t fuelType = kFuelTypeFuel;
    float capacity = 6.0f;
    float defCapacity = 6.0f;
    float fillLevel = 100.0f;
    float defFillLevel = 100.0f;
};

bool readKeyword(sys::TokenReader& in, std::string_view expected, std::string& error) {
    std::string w;
    if (!in.word(w)) {
        error = "tank record ends before \"" + std::string(expected) + "\"";
        return false;
    }
    if (w != expected) {
        error = "tank record has \"" + w + "\" where \"" + std::string(expected) + "\" belongs";
        return false;
    }
    return true;
}

bool readFinite(sys::TokenReader& in, std::string_view key, float& out, std::string& error) {
    float v = 0.0f;
    if (!readKeyword(in, key, error)) return false;
    if (!in.value(v) || !std::isfinite(v)) {
        error = "tank record has no finite number for " + std::string(key);
        return false;
    }
    out = v;
    return true;
}

bool readTankLine(sys::TokenReader& in, TankLine& out, std::string& error) {
    TankLine t;
    std::int64_t type = 0;
    if (!readKeyword(in, "fuelType", error)) return false;
    // Read through 64 bits so that a number too large is refused instead of being cut down by the
    // cast: 4294967297 would otherwise become 1, a fuel tank.
    if (!in.value(type) || type < INT32_MIN || type > INT32_MAX) {
        error = "tank record has no integer for fuelType";
        return false;
    }
    t.fuelType = static_cast<std::int32_t>(type);
    if (!readFinite(in, "capacity", t.capacity, error) || !readFinite(in, "dcapacity", t.defCapacity, error) ||
        !readFinite(in, "fillLevel", t.fillLevel, error) || !readFinite(in, "defFillLevel", t.defFillLevel, error)) {
        return false;
    }
    out = t;
    return true;
}

template <typename T>
void append(std::string& out, T v) {
    // The shortest text that reads back as the same value.
    std::array<char, 64> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v);
    if (ec == std::errc()) out.append(buffer.data(), end);
}

}  // namespace

FuelTankPart::FuelTankPart(dWorldID world, const BodyGraphics& graphics) : PhysicsBody(world, graphics) {
    kind = kKindFuelTank;
    partCode = kTankPartCode;
    subCode = kTankSubCode;
}

void FuelTankPart::resetBodyState() {
    PhysicsBody::resetBodyState();
    refill();
}

Status FuelTankPart::readPartRecord(sys::TokenReader& in, const PartAssets& assets, PilotBase& partOwner,
                                    std::string& error) {
    // The whole record is checked on a copy of the reader first, so that a tank line the
    // reader refuses leaves the part as it was.
    sys::TokenReader probe = in;
    // Only a place for the probe to put the part record, so that it gets past that text to the
    // tank's line; it is never applied.
    PartRecord skipped = partRecord();
    TankLine line;
    if (!readPartRecordText(probe, skipped, error) || !readTankLine(probe, line, error)) {
        return E_FAIL;
    }
    // This also moves the real reader to the start of the tank's line, so it has to run before
    // readTankLine.
    const Status base = PhysicsBody::readPartRecord(in, assets, partOwner, error);
    if (base != S_OK) {
        return base;
    }
    if (!readTankLine(in, line, error)) {
        return E_FAIL;
    }
    fuelType = line.fuelType;
    capacity = line.capacity;
    defCapacity = line.defCapacity;
    fillLevel = line.fillLevel;
    defFillLevel = line.defFillLevel;
    refill();
    return S_OK;
}

Status FuelTankPart::writePartRecord(std::string& out, bool saveMesh) {
    const Status saved = PhysicsBody::writePartRecord(out, saveMesh);
    // Keywords and their order must match readTankLine. contents and fillPercent are not written,
    // so a tank read back comes up refilled, not partly burnt.
    out += "fuelType ";
    append(out, fuelType);
    out += " capacity ";
    append(out, capacity);
    out += " dcapacity ";
    append(out, defCapacity);
    out += " fillLevel ";
    append(out, fillLevel);
    out += " defFillLevel ";
    append(out, defFillLevel);
    out += '\n';
    return saved;
}

void FuelTankPart::storeBodyDefaults() {
    PhysicsBody::storeBodyDefaults();
    defCapacity = capacity;
    defFillLevel = fillLevel;
}

void FuelTankPart::restoreBodyDefaults() {
    PhysicsBody::restoreBodyDefaults();
    // contents and fillPercent keep their values here; they follow the restored pair at the next
    // refill.
    capacity = defCapacity;
    fillLevel = defFillLevel;
}

bool FuelTankPart::burn(float rate, float dtS) {
    // At rate 0.5 and a step of 0.01 s this takes 0.5 x 1.1 x 0.01 = 0.0055.
    contents -= rate * kBurnFactor * dtS;
    // This returns before the low check, so a burn that goes from above 10 % straight to empty
    // posts only the empty message.
    if (contents <= 0.0f) {
        contents = 0.0f;
        fillPercent = 0.0f;
        if (owner) owner->postMessage(kMessageTankEmpty);
        return true;
    }
    // With capacity 6 and 0.54 left this gives 9, which is under the warning level. The test keeps
    // a capacity of 0 out of the division.
    fillPercent = capacity != 0.0f ? 100.0f / capacity * contents : 0.0f;
    if (!lowWarned && fillPercent < kLowFillPercent) {
        lowWarned = true;
        if (owner) owner->postMessage(fuelType == kFuelTypeBattery ? kMessageBatteryLow : kMessageFuelLow);
    }
    return false;
}

float FuelTankPart::batteryFactor() const {
    constexpr float kFactorPerPercent = 1.0f / kBatteryFullPowerPercent;
    // A battery at 5 % gives 0.25. The factor reaches 1 just at 20 %, so the throttle has no jump
    // there.
    if (fuelType == kFuelTypeBattery && fillPercent < kBatteryFullPowerPercent) {
        return fillPercent * kFactorPerPercent;
    }
    return 1.0f;
}

void FuelTankPart::refill() {
    fillPercent = fillLevel;
    lowWarned = false;
    // fillLevel is a percentage: capacity 6 at fillLevel 50 gives contents of 3.
    contents = capacity * 0.01f * fillLevel;
}

}  // namespace flight
