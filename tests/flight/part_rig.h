#pragma once
// The flying part kinds on the body rig: parts of a kind added to a fake craft, parts
// read from record text as the model loader reads them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "flight/body/part_record.h"
#include "tests/flight/body_rig.h"

namespace flight::testrig {

// The next part of `craft` (the first is the root), made as T in the rig's world,
// awake, at the origin.
template <typename T>
T& addPart(BodyRig& rig, FakeOwner& craft, int parentIndex = 0) {
    std::unique_ptr<T> made;
    if constexpr (std::is_constructible_v<T, dWorldID, const BodyGraphics&>) {
        made = std::make_unique<T>(rig.world, rig.graphics());
    } else {
        made = std::make_unique<T>(rig.world);
    }
    T& p = *made;
    rig.bodies.push_back(std::move(made));
    p.scene = rig.scene.get();
    p.owner = &craft;
    p.index = static_cast<int>(craft.parts.size());
    p.parentIndex = craft.parts.empty() ? p.index : parentIndex;
    craft.parts.push_back(&p);
    p.resolveParentPart();
    dBodyEnable(p.body);
    return p;
}

// A whole part record of `kind`: the body's lines from `base`, then the kind's own.
inline std::string partText(std::int32_t kind, const PartRecord& base, const std::string& own) {
    std::string text;
    writePartRecordText(text, kind, base);
    return text + own;
}

// Reads a part of kind T from `text` as the model loader does (the header, then the
// part for `craft`) and adds it to the craft as addPart does, placed at its offset.
template <typename T>
T& readPart(BodyRig& rig, FakeOwner& craft, const std::string& text, const PartAssets& assets = {}) {
    auto made = std::make_unique<T>(rig.world, rig.graphics());
    T& p = *made;
    rig.bodies.push_back(std::move(made));
    sys::TokenReader in(text);
    std::int32_t kind = 0;
    std::string error;
    EXPECT_TRUE(readPartHeader(in, kind, error)) << error;
    EXPECT_EQ(p.readPartRecord(in, assets, craft, error), S_OK) << error;
    p.scene = rig.scene.get();
    p.index = static_cast<int>(craft.parts.size());
    craft.parts.push_back(&p);
    p.resolveParentPart();
    p.placeFromOffset();
    p.setBodyPosition(p.modelPosition);
    dBodyEnable(p.body);
    return p;
}

// The force and torque ODE holds on a body before the world step.
inline d3dx::Vector3 heldForce(dBodyID b) { return fromOde(dBodyGetForce(b)); }
inline d3dx::Vector3 heldTorque(dBodyID b) { return fromOde(dBodyGetTorque(b)); }

}  // namespace flight::testrig
