/*
 * Reads and writes a computer pilot's tuning as text, driven by one table that ties each keyword
 * to a member of AiProfile. The reader and the writer walk this table in the same direction, so a
 * written file reads back into the members it came from. The load and save functions add the file
 * access around them: loading fetches all the bytes before it parses, and saving settles the path
 * before it builds the text.
 */
#include "flight/pilot/computer_pilot_profile.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <span>
#include <vector>

#include "platform/base/atomic_file.h"

namespace flight {
namespace {

// One line of the profile file. Each row sets one of the two member pointers, and both the reader
// and the writer test whole to learn which one to follow.
struct ProfileField {
    const char* keyword;
    float AiProfile::*value;        // null for the one integer
    std::int32_t AiProfile::*whole;  // null for the floats
    // Divides or scales every demand: 0 or less keeps the value held.
    bool mustBePositive;
    // A blank line follows in the written file.
    bool endsGroup;
};

// The row order is the file format: moving or inserting a row shifts the later values of existing
// files into the wrong members. A new row needs kAiProfileValueCount raised with it. A count
// larger than the number of rows would still compile, but leave rows at the end whose pointers are
// all null.
constexpr std::array<ProfileField, kAiProfileValueCount> kFields{{
    {"takeOffAngle", &AiProfile::takeOffAngle, nullptr, false, false},
    {"ailStrength", &AiProfile::ailStrength, nullptr, true, false},
    {"elevStrength", &AiProfile::elevStrength, nullptr, true, false},
    {"ruddStrength", &AiProfile::ruddStrength, nullptr, true, false},
    {"stallSpeed", &AiProfile::stallSpeed, nullptr, false, false},
    {"stallAOA", &AiProfile::stallAOA, nullptr, false, true},
    {"lookAheadTime", &AiProfile::lookAheadTime, nullptr, false, false},
    {"takeoffHeight", &AiProfile::takeoffHeight, nullptr, false, false},
    {"responseGap", &AiProfile::responseGap, nullptr, false, false},
    {"responseRate", &AiProfile::responseRate, nullptr, false, false},
    {"rollSensitivity", &AiProfile::rollSensitivity, nullptr, true, false},
    {"pitchSensitivity", &AiProfile::pitchSensitivity, nullptr, true, false},
    {"rollGain", &AiProfile::rollGain, nullptr, false, false},
    {"pitchGain", &AiProfile::pitchGain, nullptr, false, false},
    {"rollIgnoreRoll", &AiProfile::rollIgnoreRoll, nullptr, false, false},
    {"rollIgnorePitch", &AiProfile::rollIgnorePitch, nullptr, false, false},
    {"turnDistance", &AiProfile::turnDistance, nullptr, false, false},
    {"waypointGroundAvoidance", &AiProfile::waypointGroundAvoidance, nullptr, false, false},
    {"attackGroundAvoidance", &AiProfile::attackGroundAvoidance, nullptr, false, false},
    {"waypointStability", &AiProfile::waypointStability, nullptr, false, false},
    {"combatStability", &AiProfile::combatStability, nullptr, false, false},
    {"criuseThrottle", &AiProfile::criuseThrottle, nullptr, false, false},
    {"lowAngleAdjust", &AiProfile::lowAngleAdjust, nullptr, false, false},
    {"throUpAngle", &AiProfile::throUpAngle, nullptr, false, true},
    {"targetTimeOutMax", &AiProfile::targetTimeOutMax, nullptr, false, false},
    {"shootAngle", &AiProfile::shootAngle, nullptr, false, false},
    {"velocityHeightCo", &AiProfile::velocityHeightCo, nullptr, false, false},
    {"velocityTargetCo", &AiProfile::velocityTargetCo, nullptr, false, false},
    {"attackBubble", &AiProfile::attackBubble, nullptr, false, false},
    {"strikeVelocityBubble", &AiProfile::strikeVelocityBubble, nullptr, false, false},
    {"maxStrikeVelocity", &AiProfile::maxStrikeVelocity, nullptr, false, false},
    {"skillLevel", nullptr, &AiProfile::skillLevel, false, false},
    {"chicken", &AiProfile::chicken, nullptr, false, false},
    {"getOutLift", &AiProfile::getOutLift, nullptr, false, false},
    {"timeInAttackModeMax", &AiProfile::timeInAttackModeMax, nullptr, false, true},
    {"gunMinRange", &AiProfile::gunMinRange, nullptr, false, false},
    {"gunMaxRange", &AiProfile::gunMaxRange, nullptr, false, false},
    {"missileMinRange", &AiProfile::missileMinRange, nullptr, false, false},
    {"missileMaxRange", &AiProfile::missileMaxRange, nullptr, false, false},
    {"missileReleasedTimeMax", &AiProfile::missileReleasedTimeMax, nullptr, false, false},
    {"shootTimeMax", &AiProfile::shootTimeMax, nullptr, false, true},
}};

std::string fileName(std::string_view name) { return std::string(name) + kAiProfileExtension; }

}  // namespace

int readAiProfile(sys::TokenReader& in, AiProfile& profile) {
    int read = 0;
    for (const ProfileField& field : kFields) {
        // When no word is left the loop ends, so this field and those after it keep what the
        // caller put in them.
        if (!in.skip()) break;
        if (field.whole) {
            int value = profile.*field.whole;
            if (!in.value(value)) break;
            profile.*field.whole = static_cast<std::int32_t>(value);
        } else {
            float value = profile.*field.value;
            if (!in.value(value)) break;
            // A refused number is still counted and the loop goes on, which keeps the later lines
            // in step: with the defaults held, an ailStrength of 0 leaves 900 in place and the
            // next line still fills elevStrength.
            if (std::isfinite(value) && (!field.mustBePositive || value > 0.0f)) profile.*field.value = value;
        }
        ++read;
    }
    return read;
}

std::string writeAiProfile(const AiProfile& profile) {
    std::string text;
    // Room to spare: the longest keyword has 23 letters, and a float printed with %g takes at most
    // 12 characters for a finite value.
    char line[96];
    for (const ProfileField& field : kFields) {
        if (field.whole) {
            std::snprintf(line, sizeof line, "%s %d\n", field.keyword, static_cast<int>(profile.*field.whole));
        } else {
            // %g keeps six significant digits, so 65.0 is written as 65, and 0.1234567 as
            // 0.123457, which reads back slightly changed.
            std::snprintf(line, sizeof line, "%s %g\n", field.keyword, static_cast<double>(profile.*field.value));
        }
        text += line;
        if (field.endsGroup) text += '\n';
    }
    return text;
}

bool loadAiProfileFile(const sys::ContentFolder& aircraftFolder, std::string_view name, AiProfile& profile) {
    std::vector<std::uint8_t> bytes;
    // Leaves before the profile is touched, so the caller's values survive a failed read.
    if (aircraftFolder.readFile(fileName(name), bytes) != sys::NameError::None) {
        return false;
    }
    const std::string text(bytes.begin(), bytes.end());
    sys::TokenReader in(text);
    (void)readAiProfile(in, profile);
    // The count of values read is dropped: a file that is empty or cut short still answers true,
    // with the held values standing in for the rest.
    return true;
}

bool saveAiProfileFile(const sys::ContentFolder& aircraftFolder, std::string_view name, const AiProfile& profile) {
    std::filesystem::path file;
    if (aircraftFolder.resolveForWriting(fileName(name), file) != sys::NameError::None) {
        return false;
    }
    const std::string text = writeAiProfile(profile);
    // A view of the text's own storage, not a copy, so text must live until the write has
    // returned.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    return files::writeFileAtomically(file, std::span<const std::uint8_t>(bytes, text.size()), 0644);
}

}  // namespace flight
