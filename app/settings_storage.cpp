/*
 * Moves the settings to and from the registry store through a single map of keys and values. Each
 * section function opens its key, names its values in order and closes the key, while the visitor
 * it is given decides whether a value is read or written. Loading walks the map with the reader,
 * then repairs the ranges and copies the controllers to the previous frame; saving walks it with
 * the writer over a copy. A false result from opening or closing a key ends the walk, whereas a
 * single bad value does not.
 */
#include "app/settings_storage.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/registry/registry_key.h"

namespace app {

namespace {

constexpr Direction kBoth = Direction::Both;

bool visitGeneral(Settings& s, SettingsVisitor& v) {
    // No value may be visited before its key is open, so a failure leaves this section's fields
    // untouched.
    if (!v.beginKey("General")) return false;
    // The reader skips this one, so the running program keeps its own version number whatever an
    // older run stored.
    v.dword("Version", s.programVersion, Direction::WriteOnly);
    v.flag("First Use", s.firstUse, kBoth);
    v.dword("Graphics Card", s.adapterIndex, kBoth);
    v.dword("Res W", s.displayWidth, kBoth);
    v.dword("Res H", s.displayHeight, kBoth);
    v.dword("Res Pix", s.displayFormat, kBoth);
    v.dword("Res Hz", s.displayRefreshHz, kBoth);
    // Saving takes the mode the window is in now; loading fills only startWindowed and leaves
    // windowed as it is.
    v.splitFlag("Windowed", s.windowed, s.startWindowed);
    v.flag("Immediate Mode", s.immediatePresentation, kBoth);
    // Read back too, so that a language chosen in one run is the language of the next.
    v.text("Language", s.languageName, kLanguageNameBytes);
    v.dword("Window X", s.windowX, kBoth);
    v.dword("Window Y", s.windowY, kBoth);
    v.dword("Window W", s.windowWidth, kBoth);
    v.dword("Window H", s.windowHeight, kBoth);
    v.text("Service Host", s.serviceHost, kServiceHostBytes);
    v.text("Update Key", s.updateKey, kUpdateKeyBytes);
    return v.endKey();
}

bool visitSound(Settings& s, SettingsVisitor& v) {
    if (!v.beginKey("Sound")) return false;
    v.flag("Sound", s.soundOn, kBoth);
    v.dword("Sound FX Volume", s.soundFxVolume, kBoth);
    v.dword("Engine FX Volume", s.engineVolume, kBoth);
    v.dword("Music FX Volume", s.musicVolume, kBoth);
    return v.endKey();
}

bool visitGraphics(Settings& s, SettingsVisitor& v) {
    if (!v.beginKey("Graphics")) return false;
    v.dword("Env Mapping", s.envMapping, kBoth);
    v.dword("Reflections", s.reflections, kBoth);
    v.dword("Wavy Reflections", s.wavyReflections, kBoth);
    v.dword("Terrain Detail", s.terrainDetail, kBoth);
    v.dword("Terrain Bumpmapping", s.terrainBumpmapping, kBoth);
    v.dword("Shadow Detail", s.shadowDetail, kBoth);
    v.dword("Particle FX", s.particleFx, kBoth);
    v.dword("Terrain Extent", s.terrainExtent, kBoth);
    v.dword("Object Visibility", s.objectVisibility, kBoth);
    return v.endKey();
}

// The prefix keeps the two logins apart inside one key: "M" gives "M Remember Me", "MLU" and
// "MLP". Names must fit 32 bytes with their zero, or snprintf cuts them.
void visitLogin(RememberedLogin& login, const char* prefix, SettingsVisitor& v) {
    char name[32];
    std::snprintf(name, sizeof name, "%s Remember Me", prefix);
    v.flag(name, login.remember, kBoth);
    std::snprintf(name, sizeof name, "%sLU", prefix);
    v.paddedText(name, login.userName, kUserNameBytes);
    std::snprintf(name, sizeof name, "%sLP", prefix);
    v.protectedText(name, login.password, kPasswordBytes);
}

bool visitSinglePilot(Settings& s, SettingsVisitor& v) {
    if (!v.beginKey("Single Pilot")) return false;
    // The logins have no key of their own; they share this one with the flight choices.
    visitLogin(s.logins[0], "M", v);
    visitLogin(s.logins[1], "F", v);
    auto& p = s.singlePilot;
    v.dword("Aircraft", p.aircraft, kBoth);
    v.dword("Landscape", p.landscape, kBoth);
    v.flag("Photo", p.photo, kBoth);
    v.dword("Controller", p.controller, kBoth);
    v.dword("View", p.view, kBoth);
    v.dword("Start Position", p.startPosition, kBoth);
    v.real("Custom Pos X", p.customPosX);
    v.real("Custom Pos Z", p.customPosZ);
    v.real("Custom Orient X", p.customOrientX);
    v.real("Custom Orient Y", p.customOrientY);
    v.real("Custom Orient Z", p.customOrientZ);
    v.dword("Multicam Size", p.multicamSize, kBoth);
    v.dword("Multicam Pos", p.multicamPos, kBoth);
    v.dword("Multicam View", p.multicamView, kBoth);
    v.flag("Dials", p.dials, kBoth);
    // Read back too: a toggle changed in one run stays changed in the next.
    v.flag("Toggle Gear", p.toggleGear, kBoth);
    v.flag("Toggle Flaps", p.toggleFlaps, kBoth);
    return v.endKey();
}

bool visitTwoPilot(Settings& s, SettingsVisitor& v) {
    if (!v.beginKey("Two Pilot")) return false;
    auto& p = s.twoPilot;
    v.dword("Aircraft 1", p.aircraft1, kBoth);
    v.dword("Aircraft 2", p.aircraft2, kBoth);
    v.dword("Landscape", p.landscape, kBoth);
    v.flag("Photo", p.photo, kBoth);
    v.dword("Controller 1", p.controller1, kBoth);
    v.dword("Controller 2", p.controller2, kBoth);
    v.dword("View 1", p.view1, kBoth);
    v.dword("View 2", p.view2, kBoth);
    v.flag("Quarveling", p.quarveling, kBoth);
    v.flag("Visual Help", p.visualHelp, kBoth);
    return v.endKey();
}

bool visitViews(Settings& s, SettingsVisitor& v) {
    if (!v.beginKey("Views")) return false;
    v.dword("FOV", s.fieldOfView, kBoth);
    v.real("Stand Zoom", s.standZoomM);
    v.real("Chase View", s.chaseViewM);
    return v.endKey();
}

bool visitWind(Settings& s, SettingsVisitor& v) {
    if (!v.beginKey("Wind")) return false;
    auto& w = s.wind;
    v.dword("Strength", w.strength, kBoth);
    v.dword("Direction", w.direction, kBoth);
    v.dword("Variability", w.variability, kBoth);
    v.dword("Turbulence", w.turbulence, kBoth);
    v.dword("Gradient", w.gradient, kBoth);
    v.dword("Falloff", w.falloff, kBoth);
    v.dword("Pressure", w.pressure, kBoth);
    v.real("Wind X", w.windX);
    v.real("Wind Z", w.windZ);
    v.real("Thermal Strength", w.thermalStrength);
    v.flag("Show Icon", w.showIcon, kBoth);
    return v.endKey();
}

bool visitFailures(Settings& s, SettingsVisitor& v) {
    if (!v.beginKey("Failures")) return false;
    auto& f = s.failures;
    v.flag("Unlimited Fuel", f.unlimitedFuel, kBoth);
    v.dword("Fuel Tank", f.fuelTank, kBoth);
    v.dword("Engine", f.engine, kBoth);
    v.dword("Airframe", f.airframe, kBoth);
    v.dword("Servo", f.servo, kBoth);
    v.dword("Gear", f.gear, kBoth);
    v.dword("Transmitter", f.transmitter, kBoth);
    // The stored name is spelt differently from the field. Changing it would leave values already
    // saved unread.
    v.flag("Indestructable", f.indestructible, kBoth);
    v.flag("Auto Restarts", f.autoRestarts, kBoth);
    return v.endKey();
}

bool visitControllers(Settings& s, SettingsVisitor& v) {
    if (!v.beginKey("Controllers")) return false;
    // Index 0, the keyboard, has no stored record; the names run from "Controller 1" to
    // "Controller 13".
    for (int c = 1; c < kControllerCount; ++c) {
        char name[32];
        std::snprintf(name, sizeof name, "Controller %d", c);
        v.record(name, s.controllers[c]);
    }
    // Port names count from 1 and the array from 0, so "COM1 Device" goes with element 0.
    for (int port = 1; port <= 4; ++port) {
        char name[32];
        std::snprintf(name, sizeof name, "COM%d Device", port);
        v.text(name, s.serialDevicePaths[static_cast<std::size_t>(port - 1)], kDevicePathBytes);
    }
    v.text("Pulse Device", s.pulseDevicePath, kDevicePathBytes);
    return v.endKey();
}

bool visitKeys(Settings& s, SettingsVisitor& v) {
    if (!v.beginKey("Keys")) return false;
    // The last digit tells kind (0) from code (1), so names stay distinct: action 1 uses "Key 10"
    // and "Key 11", action 12 "Key 120" and "Key 121".
    for (int action = 0; action < kActionCount; ++action) {
        char name[32];
        std::snprintf(name, sizeof name, "Key %d0", action);
        v.dword(name, s.keyBindings[action].kind, kBoth);
        std::snprintf(name, sizeof name, "Key %d1", action);
        v.dword(name, s.keyBindings[action].code, kBoth);
    }
    return v.endKey();
}

// Fixes the stored byte order whatever the machine's own is: 300 becomes 44, 1, 0, 0.
std::array<std::uint8_t, 4> littleEndian(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
}

std::uint32_t fromLittleEndian(const std::array<std::uint8_t, 4>& b) {
    // The top byte is widened to unsigned before its shift, since a byte promotes to a signed int
    // and a value of 128 or more would reach the sign bit. The other three stay below it.
    return b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t{b[3]} << 24);
}

// Copies at most fieldBytes - 1 bytes, so the last byte stays zero: in a 13-byte field, a 12-byte
// text is followed by one zero, a 3-byte text by ten. fieldBytes must be at least 1, or the
// subtraction wraps.
std::vector<std::uint8_t> padded(const std::string& text, std::size_t fieldBytes) {
    std::vector<std::uint8_t> bytes(fieldBytes, 0);
    std::copy_n(text.begin(), std::min(text.size(), fieldBytes - 1), bytes.begin());
    return bytes;
}

// Takes the bytes before the first zero. The search leaves out the last byte, so a field without
// an earlier zero yields all its bytes but that one. The vector must not be empty, because end() -
// 1 is formed regardless.
std::string textOf(const std::vector<std::uint8_t>& bytes) {
    const auto end = std::find(bytes.begin(), bytes.end() - 1, std::uint8_t{0});
    return std::string(bytes.begin(), end);
}

void wipe(std::vector<std::uint8_t>& bytes) { std::fill(bytes.begin(), bytes.end(), std::uint8_t{0}); }

// Stops at the first key that cannot be opened or kept.
class KeyWalker : public SettingsVisitor {
public:
    // One key object serves all sections in turn, so each section has to end before the next
    // begins.
    explicit KeyWalker(registry::Store& store) : key(store, registry::Root::LocalMachine) {}
    bool beginKey(const char* keyName) override {
        // Remembered so that endKey can tell which section is finishing; the reader depends on it.
        current = keyName;
        return key.open(std::string(kSettingsKeyPath) + "\\" + keyName);
    }
    bool endKey() override { return key.close(); }

protected:
    registry::RegistryKey key;
    std::string current;
};

// The value calls return nothing, so only beginKey and endKey can end a save.
class SettingsWriter : public KeyWalker {
public:
    using KeyWalker::KeyWalker;
    // The direction is ignored, as both kinds are written. The cast keeps the bit pattern: -1 is
    // stored as 0xFFFFFFFF and comes back as -1.
    void dword(const char* name, std::int32_t& field, Direction) override {
        key.writeDword(name, static_cast<std::uint32_t>(field));
    }
    void flag(const char* name, bool& field, Direction) override { writeFlag(name, field); }
    void splitFlag(const char* name, const bool& writtenFrom, bool&) override { writeFlag(name, writtenFrom); }
    void real(const char* name, float& field) override {
        // Storing the bits rather than a printed number brings the exact float back: 1.0 is
        // 0x3F800000, stored as 0, 0, 128, 63.
        key.writeBinary(name, littleEndian(std::bit_cast<std::uint32_t>(field)));
    }
    void text(const char* name, std::string& field, std::size_t fieldBytes) override {
        // Leaves room for the terminating zero within fieldBytes: a 256-byte field keeps at most
        // 255 bytes of text.
        key.writeText(name, std::string_view(field).substr(0, fieldBytes - 1));
    }
    void paddedText(const char* name, std::string& field, std::size_t fieldBytes) override {
        // The full field is written even for a short or empty text, because the reader accepts
        // only exactly fieldBytes bytes.
        key.writeBinary(name, padded(field, fieldBytes));
    }
    void protectedText(const char* name, std::string& field, std::size_t fieldBytes) override {
        auto bytes = padded(field, fieldBytes);
        key.writeProtected(name, bytes);
        wipe(bytes);
    }
    void record(const char* name, input::ControllerRecord& record) override {
        key.writeBinary(name, record.toBytes());
    }

private:
    // Flags are one binary byte, not a dword; readFlag asks for exactly that size.
    void writeFlag(const char* name, bool value) {
        const std::uint8_t byte = value ? 1 : 0;
        key.writeBinary(name, std::span(&byte, 1));
    }
};

// A field changes only once its value has been read in the expected form, so whatever the caller
// put there beforehand, normally the defaults, stands in for missing values.
class SettingsReader : public KeyWalker {
public:
    // The settings must be the same object the walk visits, since endKey writes to it directly,
    // and must outlive the reader.
    SettingsReader(registry::Store& store, Settings& settings) : KeyWalker(store), settings(settings) {}
    bool endKey() override {
        // Done at the end of the section because the stored record may have just replaced the
        // smoothing setting. When the key cannot be opened, this is not reached.
        if (current == "Controllers") {
            settings.controllers[kTransmitterPortController].smoothing = 1;
        }
        return KeyWalker::endKey();
    }
    void dword(const char* name, std::int32_t& field, Direction direction) override {
        std::array<std::uint8_t, 4> b{};
        // The direction is tested first, so a write-only value is not even looked up. Reading into
        // a local array keeps a failed read from disturbing the field.
        if (direction == Direction::Both && key.readExact(name, b)) {
            field = static_cast<std::int32_t>(fromLittleEndian(b));
        }
    }
    void flag(const char* name, bool& field, Direction direction) override {
        if (direction == Direction::Both) {
            readFlag(name, field);
        }
    }
    // Takes no direction: it is read on every load, into the second field only.
    void splitFlag(const char* name, const bool&, bool& readInto) override { readFlag(name, readInto); }
    void real(const char* name, float& field) override {
        std::array<std::uint8_t, 4> b{};
        if (key.readExact(name, b)) {
            field = std::bit_cast<float>(fromLittleEndian(b));
        }
    }
    void text(const char* name, std::string& field, std::size_t fieldBytes) override {
        (void)key.readText(name, fieldBytes, field);
    }
    void paddedText(const char* name, std::string& field, std::size_t fieldBytes) override {
        // Sized before the read, since readExact is asked to fill the whole buffer.
        std::vector<std::uint8_t> bytes(fieldBytes);
        if (key.readExact(name, bytes)) {
            field = textOf(bytes);
        }
    }
    void protectedText(const char* name, std::string& field, std::size_t fieldBytes) override {
        std::vector<std::uint8_t> bytes;
        // The size is known only after unsealing. Comparing it with the field size also keeps an
        // empty result away from textOf, which needs at least one byte.
        if (key.readProtected(name, bytes) && bytes.size() == fieldBytes) {
            field = textOf(bytes);
        }
        wipe(bytes);
    }
    void record(const char* name, input::ControllerRecord& record) override {
        std::array<std::uint8_t, input::kControllerRecordBytes> bytes{};
        // A record goes through fromBytes only when all its bytes were read. Its result is
        // dropped, so a refused record does not stop the controllers after it.
        if (key.readExact(name, bytes)) {
            (void)record.fromBytes(bytes);
        }
    }

private:
    void readFlag(const char* name, bool& field) {
        std::array<std::uint8_t, 1> b{};
        if (key.readExact(name, b)) {
            // Any byte other than zero counts as true, though the writer stores only 0 or 1.
            field = b[0] != 0;
        }
    }
    Settings& settings;
};

// lo must not exceed hi; std::clamp has no defined result otherwise.
void clampInt(std::int32_t& v, std::int32_t lo, std::int32_t hi) { v = std::clamp(v, lo, hi); }

// Catches NaN as well as both infinities. A clamp would let NaN through, since every ordered
// comparison with it is false.
void finiteOr(float& v, float fallback) {
    if (!std::isfinite(v)) {
        v = fallback;
    }
}

// A key needs a code from 1 to 255. The other kinds pack controller and index: 518 is 0x0206,
// controller 6 with index 2. The index is not checked against what the device has.
bool validBinding(const KeyBinding& b) {
    if (b.kind == kBindKey) {
        return b.code > 0 && b.code <= 255;
    }
    if (b.kind < kBindButton || b.kind > kBindHat) {
        return false;
    }
    const std::int32_t controller = b.code & 0xFF;
    // The whole code is tested as well as its low byte, since -250 also has a low byte of 6.
    // Controller 0 is refused because the keyboard is bound through the key kind.
    return b.code >= 0 && b.code <= 0xFFFF && controller >= 1 && controller < kControllerCount;
}

}  // namespace

bool visitSettingsStorage(Settings& s, SettingsVisitor& v) {
    // Each && stops the walk at the first false, so later sections are not visited. Loader and
    // saver both come through here, which keeps their names and order alike.
    return visitGeneral(s, v) && visitSound(s, v) && visitGraphics(s, v) && visitSinglePilot(s, v) &&
           visitTwoPilot(s, v) && visitViews(s, v) && visitWind(s, v) && visitFailures(s, v) &&
           visitControllers(s, v) && visitKeys(s, v);
}

bool loadSettings(Settings& settings, registry::Store& store) {
    SettingsReader reader(store, settings);
    const bool complete = visitSettingsStorage(settings, reader);
    // Runs even after an incomplete walk, because the keys read before the failure may hold values
    // out of range.
    clampLoadedSettings(settings);
    // Follows the load so that the previous frame starts equal to the current one, not to the
    // defaults.
    settings.previousControllers = settings.controllers;
    return complete;
}

bool saveSettings(const Settings& settings, registry::Store& store) {
    // The visitor takes its fields by non-const reference for the reader's sake, so the walk needs
    // an object it may change.
    Settings copy = settings;
    SettingsWriter writer(store);
    return visitSettingsStorage(copy, writer);
}

// Numbers with two limits move to the nearer one, so a volume of 130 becomes 100. Where no nearest
// value makes sense, as with NaN or a bad binding, the default from d is used.
void clampLoadedSettings(Settings& s) {
    const Settings d;
    // Only negative values are corrected here; no upper limit is applied to the adapter, nor to
    // aircraft and landscapes below.
    s.adapterIndex = std::max(s.adapterIndex, 0);
    clampInt(s.envMapping, 0, 2);
    clampInt(s.reflections, 0, 4);
    clampInt(s.wavyReflections, 0, 1);
    clampInt(s.terrainDetail, 0, 1);
    clampInt(s.terrainBumpmapping, 0, 1);
    clampInt(s.shadowDetail, 0, 1);
    clampInt(s.particleFx, 0, 1);
    clampInt(s.terrainExtent, 0, 1);
    clampInt(s.objectVisibility, 0, 2);
    clampInt(s.soundFxVolume, 0, 100);
    clampInt(s.engineVolume, 0, 100);
    clampInt(s.musicVolume, 0, 100);

    auto& sp = s.singlePilot;
    // Keeps the choice a valid index into the controller arrays, 0 to 13.
    clampInt(sp.controller, 0, kControllerCount - 1);
    sp.aircraft = std::max(sp.aircraft, 0);
    sp.landscape = std::max(sp.landscape, 0);
    clampInt(sp.view, 0, 3);
    // -1 is allowed and kept; -2 or lower goes back to the default, 0.
    if (sp.startPosition < -1) {
        sp.startPosition = d.singlePilot.startPosition;
    }
    // Only finiteness is checked, so any finite position or orientation passes unchanged.
    finiteOr(sp.customPosX, d.singlePilot.customPosX);
    finiteOr(sp.customPosZ, d.singlePilot.customPosZ);
    finiteOr(sp.customOrientX, d.singlePilot.customOrientX);
    finiteOr(sp.customOrientY, d.singlePilot.customOrientY);
    finiteOr(sp.customOrientZ, d.singlePilot.customOrientZ);

    auto& tp = s.twoPilot;
    tp.aircraft1 = std::max(tp.aircraft1, 0);
    tp.aircraft2 = std::max(tp.aircraft2, 0);
    tp.landscape = std::max(tp.landscape, 0);
    clampInt(tp.controller1, 0, kControllerCount - 1);
    clampInt(tp.controller2, 0, kControllerCount - 1);
    clampInt(tp.view1, 0, 3);
    clampInt(tp.view2, 0, 3);

    clampInt(s.fieldOfView, 20, 150);
    finiteOr(s.standZoomM, d.standZoomM);
    finiteOr(s.chaseViewM, d.chaseViewM);
    finiteOr(s.wind.windX, d.wind.windX);
    finiteOr(s.wind.windZ, d.wind.windZ);
    finiteOr(s.wind.thermalStrength, d.wind.thermalStrength);

    // Each binding is judged alone, so one bad entry does not reset the rest: action 3 stored as
    // key 0 gets its default, 200, back. Two actions sharing an input are not detected.
    for (int action = 0; action < kActionCount; ++action) {
        if (!validBinding(s.keyBindings[action])) {
            s.keyBindings[action] = d.keyBindings[action];
        }
    }
}

}  // namespace app
