// Feeds arbitrary text to the part joint as the model loader walks a model file: the
// joint type, then the record, for a craft of three parts in an ODE world of its own. A
// refused record must say why and leave the joint as it was; an accepted one holds only
// values a joint can take, writes out and reads back to the same text, and then makes
// its ODE joints, steps, breaks and is rebuilt without ODE refusing anything.

#include <ode/ode.h>

#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "flight/body/physics_body.h"
#include "flight/parts/part_joint.h"
#include "flight/pilot/control_block.h"
#include "flight/pilot/pilot_base.h"

namespace {

// ODE ends the process on what it refuses; the target stops there at once. Its warnings
// about a step it solved badly are no fault of the joint.
void refuse(int, const char*, va_list) { __builtin_trap(); }
void ignore(int, const char*, va_list) {}

class Craft final : public flight::PilotBase {
public:
    flight::PhysicsBody* getPart(int i) override {
        return i >= 0 && i < static_cast<int>(parts.size()) ? parts[static_cast<std::size_t>(i)].get() : nullptr;
    }
    flight::PartJoint* getJoint(int i) override {
        return i >= 0 && i < flight::kMaxCraftParts ? joints[static_cast<std::size_t>(i)] : nullptr;
    }
    std::vector<std::unique_ptr<flight::PhysicsBody>> parts;
    std::array<flight::PartJoint*, flight::kMaxCraftParts> joints{};
};

bool finite(d3dx::Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool withinLimits(const flight::JointRecord& r) {
    if (r.bi1 < 0 || r.bi1 >= flight::kMaxCraftParts || r.bi2 < 1 || r.bi2 >= flight::kMaxCraftParts ||
        r.bi1 == r.bi2 || r.inputCount < 0 || r.inputCount > flight::kMaxJointInputs) {
        return false;
    }
    for (std::int32_t i = 0; i < r.inputCount; ++i) {
        const std::int32_t c = r.inputs[static_cast<std::size_t>(i)].channel;
        if (c < 0 || c >= flight::kControlChannelCount) return false;
    }
    return finite(r.anchor) && finite(r.axis1) && finite(r.axis2) && std::isfinite(r.maxAngle) &&
           std::isfinite(r.targetVel) && std::isfinite(r.fMax) && std::isfinite(r.fudgeFactor) &&
           std::isfinite(r.springRate) && std::isfinite(r.springRate2) && std::isfinite(r.gearSpeed) &&
           std::isfinite(r.retractDelay) && std::isfinite(r.extendDelay);
}

void checkRoundTrip(std::int32_t type, const flight::JointRecord& record) {
    std::string text;
    flight::writeJointRecordText(text, type, record);
    sys::TokenReader again(text);
    std::int32_t againType = 0;
    flight::JointRecord reread;
    std::string error;
    if (!again.value(againType) || againType != type || !flight::readJointRecordText(again, reread, error) ||
        !(reread == record)) {
        __builtin_trap();
    }
}

// The joint on a root, a middle part and a tip, stepped as a craft steps it.
void exercise(std::int32_t type, std::string_view text) {
    const dWorldID world = dWorldCreate();
    dWorldSetGravity(world, 0, -9.81, 0);
    {
        Craft craft;
        for (int i = 0; i < 3; ++i) {
            auto part = std::make_unique<flight::PhysicsBody>(world);
            part->owner = &craft;
            part->index = i;
            part->parentIndex = i == 0 ? 0 : i - 1;
            part->offset = {0.0f, -0.5f * static_cast<float>(i), 0.3f * static_cast<float>(i)};
            craft.parts.push_back(std::move(part));
        }
        for (auto& part : craft.parts) {
            part->resolveParentPart();
            part->placeFromOffset();
            part->setBodyPosition(part->modelPosition);
            dBodyEnable(part->body);
        }
        flight::PartJoint joint(type);
        const flight::JointRecord fresh = joint.jointRecord();
        sys::TokenReader in(text);
        std::int32_t skipped = 0;
        std::string error;
        (void)in.value(skipped);
        if (joint.readJoint(in, craft, error) != S_OK) {
            if (error.empty() || joint.part1 || !(joint.jointRecord() == fresh)) __builtin_trap();
        } else {
            if (!joint.part1 || !joint.part2 || !withinLimits(joint.jointRecord())) __builtin_trap();
            craft.joints[static_cast<std::size_t>(joint.part2->index)] = &joint;
            joint.createJoint();
            craft.controlBlock.channel(1).output = 1.0f;
            for (int s = 0; s < 5; ++s) {
                for (auto& part : craft.parts) part->bodyPhysicsStep(0.02f);
                dWorldQuickStep(world, 0.02);
                craft.parts.front()->bodyPostStep();
                joint.step(0.02f, true);
                joint.step(0.01f, false);
            }
            joint.breakJoint();
            joint.step(0.02f, true);
            joint.rebuildJoint();
            joint.step(0.02f, true);
        }
    }
    dWorldDestroy(world);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool odeReady = [] {
        if (dInitODE2(0) == 0) __builtin_trap();
        dSetErrorHandler(refuse);
        dSetDebugHandler(refuse);
        dSetMessageHandler(ignore);
        return true;
    }();
    (void)odeReady;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    sys::TokenReader in(text);
    std::int32_t type = 0;
    if (!in.value(type)) return 0;
    flight::JointRecord record;
    std::string error;
    if (!flight::readJointRecordText(in, record, error)) {
        if (error.empty() || !(record == flight::JointRecord{})) __builtin_trap();
    } else {
        if (!withinLimits(record)) __builtin_trap();
        checkRoundTrip(type, record);
    }
    exercise(type, text);
    return 0;
}
