#pragma once
// The joint record: the text block of an aircraft model file that follows a part whose
// joint type is not 0. The model loader reads a keyword and the type; the record itself
// is eight lines read word by word in a fixed order:
//   bi1 <i> bi2 <i>
//   anchor <x y z>
//   axis1 <x y z>
//   axis2 <x y z>
//   maxAngle <f> targetVel <f> fMax <f> fudgeFactor <f>
//   inputs <n> then n pairs <channel weight>
//   <springRate> <springRate2> <springOn>
//   gear <gear> <gearSpeed> <retractDelay> <extendDelay> <anchorFromPart> <hideWhenRetracted>
// Keywords must be the ones the writer puts there. A record that ends early, holds a
// word that is not a number where one belongs, a value that is not finite, a part index
// outside its craft, the root part as the part that hangs, a joint of a part to itself,
// a negative input count or a channel outside 0..7 is refused whole, with the reason. A
// joint holds four inputs: of a longer list the first four are kept and the rest are
// read and dropped. Decoding only: whether the parts exist and the axes suit the joint
// type is the joint's to judge.

#include <array>
#include <cstdint>
#include <string>

#include "engine/sys/token_reader.h"
#include "platform/d3dx/math.h"

namespace flight {

inline constexpr int kMaxJointInputs = 4;

struct JointInput {
    std::int32_t channel = 0;  // control channel 0..7
    std::int32_t weight = 1;

    bool operator==(const JointInput&) const = default;
};

// Every value of the record, with the values of a new joint.
struct JointRecord {
    std::int32_t bi1 = 0;  // the part hung on
    std::int32_t bi2 = 0;  // the part that hangs
    d3dx::Vector3 anchor{};  // model-file coordinates
    d3dx::Vector3 axis1{1.0f, 0.0f, 0.0f};
    d3dx::Vector3 axis2{0.0f, 1.0f, 0.0f};
    float maxAngle = 30.0f;  // degrees
    float targetVel = 0.0f;
    float fMax = 0.0f;
    float fudgeFactor = 0.1f;
    std::int32_t inputCount = 0;  // 0..kMaxJointInputs
    std::array<JointInput, kMaxJointInputs> inputs{};
    float springRate = 1.0f;
    float springRate2 = 1.0f;
    bool springOn = false;
    bool gear = false;
    float gearSpeed = 1.0f;  // rad/s
    float retractDelay = 0.0f;  // s
    float extendDelay = 0.0f;  // s
    bool anchorFromPart = false;
    bool hideWhenRetracted = true;

    bool operator==(const JointRecord&) const = default;
};

// The record from "bi1" on. On a refusal `record` is unchanged, `error` says why, and
// the reader stands somewhere inside the record.
[[nodiscard]] bool readJointRecordText(sys::TokenReader& in, JointRecord& record, std::string& error);

// The type alone on a line, then the eight lines; every item is followed by one space
// and every line ends with a line end. Floats take the shortest form that reads back as
// the same float, so a written record reads back unchanged.
void writeJointRecordText(std::string& out, std::int32_t jointType, const JointRecord& record);

}  // namespace flight
