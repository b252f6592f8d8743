/*
 * Builds the settings a program starts with and hands out the one global copy. The constructor
 * fills the controller table by device range, copies it to the previous-frame table and then binds
 * the keys; loading later overwrites only what the store holds.
 */
#include "app/settings.h"

namespace app {

namespace {

// Each of the four channels gets an axis of its own among 0 to 3.
void mapTransmitterChannels(input::ControllerRecord& record) {
    record.setChannelAxis(1, 2);
    record.setChannelAxis(3, 1);
    record.setChannelAxis(4, 0);
    record.setChannelAxis(2, 3);
}

input::ControllerRecord serialDefaults() {
    input::ControllerRecord record;
    mapTransmitterChannels(record);
    record.inverted[1] = 1;
    for (int axis = 0; axis < 4; ++axis) {
        record.setAxisCalibration(axis, 75, 165, 120);
    }
    return record;
}

input::ControllerRecord transmitterPortDefaults() {
    input::ControllerRecord record;
    mapTransmitterChannels(record);
    record.inverted[1] = 1;
    // The third value need not lie midway: axis 1 has 530, while the middle of 390 and 700 is 545.
    record.setAxisCalibration(0, 370, 710, 540);
    record.setAxisCalibration(1, 390, 700, 530);
    record.setAxisCalibration(2, 390, 700, 540);
    record.setAxisCalibration(3, 380, 700, 540);
    record.smoothing = 1;
    return record;
}

input::ControllerRecord joystickDefaults() {
    input::ControllerRecord record;
    record.setChannelAxis(1, 6);
    record.setChannelAxis(3, 1);
    record.setChannelAxis(4, 0);
    record.setChannelAxis(2, 5);
    // Covers every axis, not just the first four, because the channels above use axes 5 and 6.
    for (int axis = 0; axis < input::kAxisCount; ++axis) {
        record.setAxisCalibration(axis, -1000, 1000, 0);
    }
    return record;
}

}  // namespace

Settings::Settings() {
    // Starts at 1: the keyboard's record keeps its own construction defaults.
    for (int c = kFirstSerialController; c < kTransmitterPortController; ++c) {
        controllers[c] = serialDefaults();
    }
    controllers[kTransmitterPortController] = transmitterPortDefaults();
    for (int c = kFirstJoystickController; c < kControllerCount; ++c) {
        controllers[c] = joystickDefaults();
    }
    // Must follow the loops, or the previous frame would start with blank records.
    previousControllers = controllers;
    defaultKeyBindings(*this);
}

void defaultKeyBindings(Settings& settings) {
    // DirectInput scan codes; the arrows and right Ctrl are extended keys.
    static constexpr std::array<std::int32_t, kActionCount> kKeys = {
        22, 36, 208, 200, 203, 205, 35, 37, 19, 157, 57, 16, 63, 64, 47, 28, 34};
    for (int action = 0; action < kActionCount; ++action) {
        settings.keyBindings[action] = KeyBinding{kBindKey, kKeys[action]};
    }
}

void assignSettings(Settings& target, const Settings& source) { target = source; }

input::TransmitterDevicePaths transmitterDevicePaths(const Settings& settings) {
    return input::TransmitterDevicePaths{settings.serialDevicePaths, settings.pulseDevicePath};
}

Settings& globalSettings() {
    static Settings settings;
    return settings;
}

}  // namespace app
