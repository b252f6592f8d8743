/*
 * These tests check how a Settings object is saved to and loaded from a registry-style store. Most
 * follow one path: fill a Settings, pass it to saveSettings, load the store into a fresh Settings
 * and compare the two. MemoryStore and FakeStore stay in memory, while the SettingsFileTest
 * fixture uses a real file in a temporary folder. Other tests plant raw values with putRaw or make
 * a chosen key fail, to fix which fields keep their defaults, which are pulled into range and
 * where loading or saving stops.
 */
#include "app/settings.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "app/settings_storage.h"
#include "platform/registry/registry_key.h"
#include "tests/support/temp_folder.h"

namespace {

using app::Settings;

// A settings object in which every stored field differs from its default.
Settings changedSettings() {
    // Keep these values inside the ranges that loadSettings enforces, such as volumes of 0 to 100,
    // or the round trip would return an adjusted value instead of the one set here.
    Settings s;
    s.firstUse = false;
    s.adapterIndex = 1;
    s.displayWidth = 1280;
    s.displayHeight = 1024;
    s.displayFormat = 22;
    s.displayRefreshHz = 75;
    // Both flags are false on purpose: the stored value is taken from windowed and read into
    // startWindowed, so the round trip reproduces startWindowed only when the two agree.
    s.windowed = false;
    s.startWindowed = false;
    s.immediatePresentation = true;
    s.windowX = 11;
    s.windowY = -12;
    s.windowWidth = 800;
    s.windowHeight = 600;
    s.languageName = "Deutsch";
    s.serviceHost = "service.example:8047";
    s.updateKey = std::string(64, 'a');
    s.envMapping = 2;
    s.reflections = 3;
    s.wavyReflections = 1;
    s.terrainBumpmapping = 0;
    s.terrainDetail = 1;
    s.shadowDetail = 1;
    s.particleFx = 0;
    s.terrainExtent = 1;
    s.objectVisibility = 1;
    s.soundOn = false;
    s.soundFxVolume = 10;
    s.engineVolume = 20;
    s.musicVolume = 30;
    // The name has 20 characters, which with a closing zero fill the 21 bytes that the stored user
    // name takes.
    s.logins[0] = {true, "pilot_with_20_chars_", "secret123456"};
    s.logins[1] = {true, "other", "pw"};
    auto& sp = s.singlePilot;
    sp = {7, 3, 2, true, 1, -1, 1.5f, -2.25f, 0.1f, 0.2f, 0.3f, 4, 5, 6, false, false, false};
    s.twoPilot = {1, 2, 6, 7, 3, true, 2, 3, false, false};
    s.fieldOfView = 40;
    // Values such as 33.3 have no exact binary form, so comparing them with == after a load works
    // only because the float's four bytes are stored unchanged.
    s.standZoomM = 33.3f;
    s.chaseViewM = 7.77f;
    s.wind = {9, 180, 10, 11, 12, 13, 1013, 0.6f, -0.8f, 2.5f, false};
    s.failures = {true, 50, 1, 2, 3, 4, 5, true, true};
    // Record 0 is left at its default, as the round trip expects. The modulo keeps axis numbers
    // within 0 to 7 although there are more than eight controllers: controller 10 calibrates axis
    // 2 and inverts axis 3.
    for (int c = 1; c < app::kControllerCount; ++c) {
        s.controllers[c].setAxisCalibration(c % 8, -c, 100 + c, 7);
        s.controllers[c].inverted[(c + 1) % 8] = 1;
        s.controllers[c].setChannelAxis(0, c % 8);
        s.controllers[c].value[2] = 0.1f * static_cast<float>(c);
        s.controllers[c].smoothing = 1;  // 5 already smooths
    }
    for (int a = 0; a < app::kActionCount; ++a) {
        // Kinds 0 to 3 take turns. Kind 0 gets a plain code, so action 4 becomes {0, 6}; the
        // others pack a number in the high byte and controller 6 in the low byte, so action 5
        // becomes {1, 0x0506}.
        s.keyBindings[a] = {a % 4, a % 4 == 0 ? 2 + a : (a << 8) | 6};
    }
    s.serialDevicePaths[0] = "/dev/ttyUSB0";
    s.pulseDevicePath = "/dev/pulse0";
    // After a load both tables are equal, so they have to be equal here for a whole-object
    // comparison to hold.
    s.previousControllers = s.controllers;
    return s;
}

// Binary mode keeps line endings as they are on disk. A file that cannot be opened gives an empty
// string, not an error.
std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A store with no keys counts as a successful load and leaves the object as its constructor made
// it.
TEST(SettingsDefaultsTest, EmptyStoreGivesDefaults) {
    registry::MemoryStore store;
    Settings s;
    EXPECT_TRUE(app::loadSettings(s, store));
    EXPECT_EQ(s, Settings{});

    // The comparison above cannot notice a changed default, because both sides would change
    // together. These literals pin the values themselves.
    EXPECT_TRUE(s.firstUse);
    EXPECT_EQ(s.programVersion, 106);
    EXPECT_EQ(s.languageName, "English");
    EXPECT_EQ(s.displayModeIndex, -1);
    // This is a list index that may exceed the number of installed aircraft; loadStartupData later
    // turns an index outside the list into 0.
    EXPECT_EQ(s.singlePilot.aircraft, 47);
    EXPECT_EQ(s.singlePilot.view, 3);
    EXPECT_EQ(s.singlePilot.customOrientZ, 1.0f);
    EXPECT_EQ(s.twoPilot.controller1, 5);
    EXPECT_EQ(s.wind.pressure, 997);
    EXPECT_EQ(s.terrainBumpmapping, 1);
    EXPECT_EQ(s.objectVisibility, 2);
    EXPECT_EQ(s.musicVolume, 92);
    EXPECT_EQ(s.standZoomM, 50.0f);
    EXPECT_EQ(s.logins[0], app::RememberedLogin{});
    EXPECT_EQ(s.serialDevicePaths[0], "/dev/ttyS0");
    EXPECT_EQ(s.pulseDevicePath, "");

    // The position in the list is the action number. With a new action and no new entry here, the
    // array would end in a zero, and the loop would compare that with the action's default.
    const std::array<std::int32_t, app::kActionCount> keys = {22, 36, 208, 200, 203, 205, 35, 37, 19,
                                                              157, 57, 16, 63, 64, 47, 28, 34};
    for (int a = 0; a < app::kActionCount; ++a) {
        EXPECT_EQ(s.keyBindings[a], (app::KeyBinding{app::kBindKey, keys[a]})) << a;
    }
}

TEST(SettingsDefaultsTest, ControllerRecordsPerDevice) {
    const Settings s;
    EXPECT_EQ(s.controllers[0], input::ControllerRecord{});
    // Controllers 1 and 4 have to agree in everything checked here, so a change to one default
    // record needs the same change in the other.
    for (int c : {1, 4}) {
        const auto& r = s.controllers[c];
        EXPECT_EQ(r.channelAxis(1), 2);
        EXPECT_EQ(r.channelAxis(3), 1);
        EXPECT_EQ(r.channelAxis(4), 0);
        EXPECT_EQ(r.channelAxis(2), 3);
        EXPECT_EQ(r.inverted[1], 1);
        EXPECT_EQ(r.minimum[3], 75);
        EXPECT_EQ(r.maximum[3], 165);
        EXPECT_EQ(r.centre[3], 120);
        EXPECT_EQ(r.minimum[4], -1000);
        EXPECT_EQ(r.smoothing, 0);
    }
    const auto& port = s.controllers[5];
    EXPECT_EQ(port.smoothing, 1);
    EXPECT_EQ(port.minimum[1], 390);
    EXPECT_EQ(port.maximum[3], 700);
    EXPECT_EQ(port.centre[0], 540);
    const auto& joystick = s.controllers[13];
    EXPECT_EQ(joystick.channelAxis(1), 6);
    EXPECT_EQ(joystick.channelAxis(2), 5);
    EXPECT_EQ(joystick.inverted[1], 0);
    EXPECT_EQ(joystick.scaleAbove[7], 1.0f);
    EXPECT_EQ(s.previousControllers, s.controllers);
}

class SettingsFileTest : public ::testing::Test {
protected:
    // Each call builds a new store on the same folder, so a load through a second open() sees only
    // what the save put on disk, not what an earlier store held in memory.
    std::unique_ptr<registry::FileStore> open() { return registry::FileStore::open(folder.path()); }
    std::filesystem::path file() const { return folder.path() / registry::kSettingsFileName; }
    testsupport::TempFolder folder;
};

TEST_F(SettingsFileTest, RoundTripReproducesEveryStoredField) {
    const Settings saved = changedSettings();
    ASSERT_TRUE(app::saveSettings(saved, *open()));

    Settings loaded;
    ASSERT_TRUE(app::loadSettings(loaded, *open()));
    Settings expected = saved;
    // The four adjustments below are the intended differences between what is saved and what a
    // fresh object holds after loading.
    expected.programVersion = 106;  // the program's own number, written but not read
    expected.controllers[0] = Settings{}.controllers[0];
    expected.previousControllers = expected.controllers;
    expected.windowed = true;  // "Windowed" is read into the start flag only
    // Logins and controllers are compared on their own first, so that a failure in them is
    // reported separately from the comparison of the whole object.
    EXPECT_EQ(loaded.logins, expected.logins);
    EXPECT_EQ(loaded.controllers, expected.controllers);
    EXPECT_EQ(loaded, expected);

    const std::string text = fileText(file());
    for (const char* key : {"General", "Sound", "Graphics", "Single Pilot", "Two Pilot", "Views", "Wind",
                            "Failures", "Controllers", "Keys"}) {
        // The closing bracket is part of the search, so the key name has to end there and a longer
        // name with the same beginning does not count.
        EXPECT_NE(text.find(std::string("Quarvelind\\1.00\\") + key + "]"), std::string::npos) << key;
    }
}

TEST_F(SettingsFileTest, PasswordIsSealedAndNeedsItsKey) {
    Settings saved;
    saved.logins[0] = {true, "pilot", "Zq7#secret"};
    ASSERT_TRUE(app::saveSettings(saved, *open()));
    const std::string text = fileText(file());
    EXPECT_EQ(text.find("Zq7#secret"), std::string::npos);
    EXPECT_EQ(text.find("5a7137237365637265"), std::string::npos);  // nor its bytes in hex
    EXPECT_NE(text.find("\"MLP\"=sealed:"), std::string::npos);

    Settings loaded;
    ASSERT_TRUE(app::loadSettings(loaded, *open()));
    EXPECT_EQ(loaded.logins[0].password, "Zq7#secret");

    // Replaces the key file with 32 different bytes. The stream is a temporary that closes at the
    // end of the statement, so the next open() finds the new key on disk.
    std::ofstream(folder.path() / registry::kSealKeyFileName, std::ios::binary | std::ios::trunc)
        << std::string(32, '\x5a');
    Settings wrongKey;
    ASSERT_TRUE(app::loadSettings(wrongKey, *open()));
    // A password that cannot be unsealed does not fail the load: it comes back empty, while the
    // user name beside it is still read.
    EXPECT_EQ(wrongKey.logins[0].password, "");
    EXPECT_EQ(wrongKey.logins[0].userName, "pilot");
}

TEST_F(SettingsFileTest, SaveThatFailsLeavesTheOldFile) {
    ASSERT_TRUE(app::saveSettings(changedSettings(), *open()));
    const std::string before = fileText(file());
    // A folder in the place of the temporary file makes it impossible to open that file for
    // writing, so the save fails before it can replace the real one.
    std::filesystem::create_directories(file().string() + ".tmp");
    // The defaults differ from the first save, so identical text afterwards shows that nothing of
    // this second save reached the file.
    EXPECT_FALSE(app::saveSettings(Settings{}, *open()));
    EXPECT_EQ(fileText(file()), before);
}

TEST(SettingsStorageTest, FailingKeyStopsLoadingThere) {
    registry::FakeStore store;
    ASSERT_TRUE(app::saveSettings(changedSettings(), store));
    // Set only after the save, which has to get through all keys. Loading then reads General,
    // Sound, Graphics, Single Pilot, Two Pilot and Views before it meets the failure.
    store.failAtKey("Wind");
    Settings loaded;
    EXPECT_FALSE(app::loadSettings(loaded, store));
    const Settings changed = changedSettings();
    const Settings defaults;
    // Loading is not all or nothing: fields read before the failing key keep their stored values,
    // and those from that key onwards stay as they were in the target.
    EXPECT_EQ(loaded.displayWidth, changed.displayWidth);
    EXPECT_EQ(loaded.musicVolume, changed.musicVolume);
    EXPECT_EQ(loaded.reflections, changed.reflections);
    EXPECT_EQ(loaded.singlePilot, changed.singlePilot);
    EXPECT_EQ(loaded.twoPilot, changed.twoPilot);
    EXPECT_EQ(loaded.chaseViewM, changed.chaseViewM);
    EXPECT_EQ(loaded.wind, defaults.wind);
    EXPECT_EQ(loaded.failures, defaults.failures);
    EXPECT_EQ(loaded.controllers, defaults.controllers);
    EXPECT_EQ(loaded.keyBindings, defaults.keyBindings);
}

TEST(SettingsStorageTest, FailingKeyStopsSavingThere) {
    registry::FakeStore store;
    store.failAtKey("Views");
    EXPECT_FALSE(app::saveSettings(Settings{}, store));
    const auto& opened = store.openedKeys();
    // Views is the sixth key in saving order, so five are opened before it. The assertion also
    // guards back() below against an empty list.
    ASSERT_EQ(opened.size(), 5u);
    EXPECT_EQ(opened.back(), std::string("HKEY_LOCAL_MACHINE\\") + app::kSettingsKeyPath + "\\Two Pilot");
    // The five keys already written remain in the store, and none is created after the failure.
    EXPECT_EQ(store.tree().keys().size(), 5u);
}

// Writes one raw value into a key of the settings, as a damaged or hand-edited file would hold it.
void putRaw(registry::Store& store, const char* keyName, const char* name, registry::ValueType type,
            std::vector<std::uint8_t> data) {
    // The path has to match the one loadSettings opens. A value planted elsewhere would never be
    // read, and the tests that expect defaults would pass without checking anything.
    store.setValue(std::string("HKEY_LOCAL_MACHINE\\") + app::kSettingsKeyPath + "\\" + keyName, name,
                   registry::Value{type, std::move(data)});
}

// A value of the wrong size or type is skipped on its own: the load still succeeds and the field
// keeps what it had.
TEST(SettingsStorageTest, ValuesOfTheWrongSizeOrKindKeepTheField) {
    using registry::ValueType;
    registry::MemoryStore store;
    putRaw(store, "General", "Res W", ValueType::Binary, {0x00, 0x04});                  // short
    putRaw(store, "General", "Res H", ValueType::Binary, {1, 2, 3, 4, 5});              // oversized
    putRaw(store, "General", "First Use", ValueType::Dword, {0, 0, 0, 0});              // too big for a flag
    putRaw(store, "General", "Language", ValueType::String, std::vector<std::uint8_t>(300, 'a'));
    putRaw(store, "Single Pilot", "MLU", ValueType::Binary, {'a', 'b', 0});             // not 21 bytes
    putRaw(store, "Single Pilot", "MLP", ValueType::Binary, std::vector<std::uint8_t>(13, 'x'));  // not sealed
    putRaw(store, "Single Pilot", "Custom Pos X", ValueType::Binary, {0, 0, 0x80});
    putRaw(store, "Controllers", "Controller 3", ValueType::Binary, std::vector<std::uint8_t>(100, 0xff));
    // A Dword of one byte instead of four. If it were accepted, the code of action 9 would become
    // 57 instead of its default 157.
    putRaw(store, "Keys", "Key 91", ValueType::Dword, {0x39});

    Settings loaded;
    EXPECT_TRUE(app::loadSettings(loaded, store));
    EXPECT_EQ(loaded, Settings{});
}

TEST(SettingsStorageTest, GarbageFieldsArePutBackIntoRange) {
    using registry::ValueType;
    registry::MemoryStore store;
    // Stores a number as four bytes, lowest first, so 0x0314 becomes 14 03 00 00. The cast to
    // unsigned gives negative numbers a defined pattern: -1 becomes four bytes of ff.
    auto dword = [&](const char* key, const char* name, std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        putRaw(store, key, name, ValueType::Dword,
               {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u >> 16),
                static_cast<std::uint8_t>(u >> 24)});
    };
    // Well-formed numbers outside a field's range are moved to the nearest limit: 250 becomes 100,
    // -5 becomes 0 and a controller of 14 becomes 13.
    dword("Sound", "Music FX Volume", 250);
    dword("Sound", "Engine FX Volume", -5);
    dword("Graphics", "Reflections", 9);
    dword("Graphics", "Env Mapping", -1);
    dword("Single Pilot", "Controller", 14);
    dword("Single Pilot", "Aircraft", -3);
    dword("Single Pilot", "View", 7);
    dword("Two Pilot", "Controller 2", -1);
    dword("Views", "FOV", 0);
    // The digits after "Key" are the action number followed by 0 for the kind or 1 for the code,
    // so "Key 30" is the kind of action 3 and "Key 51" the code of action 5.
    dword("Keys", "Key 30", 9);       // no such kind
    dword("Keys", "Key 51", 0x1234);  // no such key
    dword("Keys", "Key 60", 1);       // a button of controller 20
    // The low byte is the controller, 0x14 or 20, and the high byte is the button, 3. Below,
    // 0x0406 likewise means controller 6 and axis 4.
    dword("Keys", "Key 61", 0x0314);
    dword("Keys", "Key 70", 2);       // axis 4 of the first joystick: kept
    dword("Keys", "Key 71", 0x0406);
    // NaN compares false with both limits, so it cannot be clamped like the other values; the
    // field has to end up with its default of 50 instead.
    const std::uint32_t nan = std::bit_cast<std::uint32_t>(std::numeric_limits<float>::quiet_NaN());
    putRaw(store, "Views", "Stand Zoom", ValueType::Binary,
           {static_cast<std::uint8_t>(nan), static_cast<std::uint8_t>(nan >> 8), static_cast<std::uint8_t>(nan >> 16),
            static_cast<std::uint8_t>(nan >> 24)});

    Settings s;
    EXPECT_TRUE(app::loadSettings(s, store));
    EXPECT_EQ(s.musicVolume, 100);
    EXPECT_EQ(s.engineVolume, 0);
    EXPECT_EQ(s.reflections, 4);
    EXPECT_EQ(s.envMapping, 0);
    EXPECT_EQ(s.singlePilot.controller, 13);
    EXPECT_EQ(s.singlePilot.aircraft, 0);
    EXPECT_EQ(s.singlePilot.view, 3);
    EXPECT_EQ(s.twoPilot.controller2, 0);
    EXPECT_EQ(s.fieldOfView, 20);
    EXPECT_EQ(s.standZoomM, 50.0f);
    const Settings d;
    // A binding with an invalid part goes back to its default as a whole, kind and code together.
    EXPECT_EQ(s.keyBindings[3], d.keyBindings[3]);
    EXPECT_EQ(s.keyBindings[5], d.keyBindings[5]);
    EXPECT_EQ(s.keyBindings[6], d.keyBindings[6]);
    EXPECT_EQ(s.keyBindings[7], (app::KeyBinding{app::kBindAxis, 0x0406}));
}

TEST(SettingsStorageTest, TransmitterPortAlwaysSmoothsAfterLoading) {
    registry::MemoryStore store;
    Settings saved;
    saved.controllers[5].smoothing = 0;
    ASSERT_TRUE(app::saveSettings(saved, store));
    Settings loaded;
    // The default is already 1, so it is cleared in the target as well as in the saved object. The
    // 1 found at the end can then come only from loadSettings.
    loaded.controllers[5].smoothing = 0;
    ASSERT_TRUE(app::loadSettings(loaded, store));
    EXPECT_EQ(loaded.controllers[5].smoothing, 1);
}

TEST(SettingsStorageTest, WindowedIsWrittenFromCurrentAndReadIntoStartFlag) {
    registry::MemoryStore store;
    Settings saved;
    // The two flags differ, so the test can tell which was written. The stored false arrives in
    // startWindowed, while windowed keeps the constructor's true.
    saved.windowed = false;  // the program ran full screen
    saved.startWindowed = true;
    ASSERT_TRUE(app::saveSettings(saved, store));
    Settings loaded;
    ASSERT_TRUE(app::loadSettings(loaded, store));
    EXPECT_TRUE(loaded.windowed);
    EXPECT_FALSE(loaded.startWindowed);
}

TEST(SettingsStorageTest, AssignCopiesEveryField) {
    Settings target;
    const Settings source = changedSettings();
    app::assignSettings(target, source);
    EXPECT_EQ(target, source);
    // The copy has just brought in changed bindings, so equality with the defaults shows that this
    // call really reset them.
    app::defaultKeyBindings(target);
    EXPECT_EQ(target.keyBindings, Settings{}.keyBindings);
}

}  // namespace
