#pragma once
// Every user choice of the program, with its default. One global object, built with the
// defaults before the program starts, loaded from the settings store before the window opens
// and saved at exit and after a successful login. Screens and the flight code read and write
// the fields directly; option screens keep a working copy (plain assignment copies every
// field). Main thread only.

#include <array>
#include <cstdint>
#include <string>

#include "engine/input/controller_record.h"
#include "engine/input/transmitters.h"

namespace app {

inline constexpr int kControllerCount = 14;  // 0 keyboard, 1-4 serial, 5 transmitter port, 6-13 joysticks
inline constexpr int kKeyboardController = 0;
inline constexpr int kFirstSerialController = 1;
inline constexpr int kTransmitterPortController = 5;
inline constexpr int kFirstJoystickController = 6;
inline constexpr int kActionCount = 17;

// Text field sizes in bytes, terminating zero included, as the store holds them.
inline constexpr std::size_t kLanguageNameBytes = 256;
inline constexpr std::size_t kUserNameBytes = 21;
inline constexpr std::size_t kPasswordBytes = 13;
inline constexpr std::size_t kDevicePathBytes = 256;
inline constexpr std::size_t kServiceHostBytes = 256;
inline constexpr std::size_t kUpdateKeyBytes = 129;

// An action's input. Kind 0: a key, code = DirectInput scan code. Kinds 1 button, 2 axis,
// 3 point-of-view hat: low byte of the code the controller number (1-4 serial, 5 port,
// 6 and up joystick), next byte the button, axis or hat index from 0.
struct KeyBinding {
    std::int32_t kind = 0;
    std::int32_t code = 0;
    bool operator==(const KeyBinding&) const = default;
};

inline constexpr std::int32_t kBindKey = 0;
inline constexpr std::int32_t kBindButton = 1;
inline constexpr std::int32_t kBindAxis = 2;
inline constexpr std::int32_t kBindHat = 3;

// A remembered login ("M" is the login screen's, "F" is kept but unused). The password is a
// secret: it never goes to a log, the screen or the settings file in the clear.
struct RememberedLogin {
    bool remember = false;
    std::string userName;  // at most 20 bytes
    std::string password;  // at most 12 bytes
    bool operator==(const RememberedLogin&) const = default;
};

struct Settings {
    Settings();  // every default, then defaultKeyBindings

    // General
    bool firstUse = true;
    std::int32_t programVersion = 106;  // 1.06
    std::int32_t adapterIndex = 0;
    std::int32_t displayModeIndex = -1;  // not stored
    std::int32_t displayWidth = -1;
    std::int32_t displayHeight = -1;
    std::int32_t displayFormat = -1;  // a pixel format number ("Res Pix")
    std::int32_t displayRefreshHz = -1;
    bool windowed = true;       // the mode the window is in now; saved as "Windowed"
    bool startWindowed = true;  // "Windowed" as read at start
    bool immediatePresentation = false;
    std::int32_t windowX = 0;
    std::int32_t windowY = 0;
    std::int32_t windowWidth = 0;
    std::int32_t windowHeight = 0;
    std::string languageName = "English";  // at most 255 bytes
    std::int32_t languageIndex = -1;       // not stored
    // Where the online service answers: "host" or "host:port" (port 80 when none is given).
    std::string serviceHost = "localhost";
    // The Ed25519 public key, in hexadecimal, that a downloaded update must be signed with.
    // Empty: no update is ever started.
    std::string updateKey;

    // Graphics quality levels (0 off) and the maxima the device allows (not stored).
    std::int32_t envMapping = 0;
    std::int32_t envMappingMax = 2;
    std::int32_t reflections = 0;
    std::int32_t reflectionsMax = 4;
    std::int32_t wavyReflections = 0;
    std::int32_t wavyReflectionsMax = 1;
    std::int32_t terrainBumpmapping = 1;
    std::int32_t bumpMappingMax = 1;
    std::int32_t terrainDetail = 0;
    std::int32_t terrainDetailMax = 1;
    std::int32_t shadowDetail = 0;
    std::int32_t sceneryDetail = 1;  // not stored
    std::int32_t particleFx = 1;
    std::int32_t terrainExtent = 0;
    std::int32_t objectVisibility = 2;
    std::int32_t largeTextures = 1;  // not stored
    std::int32_t largeTexturesMax = 1;

    // Sound; volumes 0..100
    bool soundOn = true;
    std::int32_t soundFxVolume = 100;
    std::int32_t engineVolume = 90;
    std::int32_t musicVolume = 92;

    std::array<RememberedLogin, 2> logins{};  // 0 "M", 1 "F"

    struct SinglePilot {
        std::int32_t controller = 0;
        std::int32_t aircraft = 47;
        std::int32_t landscape = 0;
        bool photo = false;
        std::int32_t view = 3;
        std::int32_t startPosition = 0;
        float customPosX = 0.0f;
        float customPosZ = 0.0f;
        float customOrientX = 0.0f;
        float customOrientY = 0.0f;
        float customOrientZ = 1.0f;
        std::int32_t multicamSize = 0;
        std::int32_t multicamPos = 0;
        std::int32_t multicamView = 0;
        bool dials = true;
        bool toggleGear = true;
        bool toggleFlaps = true;
        bool operator==(const SinglePilot&) const = default;
    } singlePilot;

    struct TwoPilot {
        std::int32_t aircraft1 = 47;
        std::int32_t aircraft2 = 47;
        std::int32_t controller1 = 5;
        std::int32_t controller2 = 0;
        std::int32_t landscape = 0;
        bool photo = false;
        std::int32_t view1 = 0;
        std::int32_t view2 = 0;
        bool quarveling = true;
        bool visualHelp = true;
        bool operator==(const TwoPilot&) const = default;
    } twoPilot;

    // Views
    std::int32_t fieldOfView = 100;  // "FOV", the zoom of the ground views, 20..150
    float standZoomM = 50.0f;
    float chaseViewM = 10.0f;

    struct Wind {
        std::int32_t strength = 3;  // mph
        std::int32_t direction = 0; // degrees
        std::int32_t variability = 50;
        std::int32_t turbulence = 50;
        std::int32_t gradient = 20;
        std::int32_t falloff = 200;
        std::int32_t pressure = 997;
        float windX = 0.0f;
        float windZ = 1.0f;
        float thermalStrength = 1.0f;
        bool showIcon = true;
        bool operator==(const Wind&) const = default;
    } wind;

    struct Failures {
        bool unlimitedFuel = false;
        std::int32_t fuelTank = 100;
        std::int32_t engine = 0;
        std::int32_t airframe = 0;
        std::int32_t servo = 0;
        std::int32_t gear = 0;
        std::int32_t transmitter = 0;
        bool indestructible = false;
        bool autoRestarts = false;
        bool operator==(const Failures&) const = default;
    } failures;

    // Calibrated current values (stored, but for the keyboard's) and the previous frame's.
    std::array<input::ControllerRecord, kControllerCount> controllers;
    std::array<input::ControllerRecord, kControllerCount> previousControllers;

    std::array<KeyBinding, kActionCount> keyBindings{};

    // Where the transmitter interfaces are: COM1 to COM4, and the pulse-timing device of the
    // transmitter port (empty: there is none).
    std::array<std::string, 4> serialDevicePaths{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"};
    std::string pulseDevicePath;

    bool operator==(const Settings&) const = default;
};

// The 17 default bindings, all keys: U, J, Down, Up, Left, Right, H, K, R, right Ctrl, Space,
// Q, F5, F6, V, Return, G.
void defaultKeyBindings(Settings& settings);

// Copies every field; the option screens work on such a copy.
void assignSettings(Settings& target, const Settings& source);

// The device paths in the form openTransmitters takes them.
[[nodiscard]] input::TransmitterDevicePaths transmitterDevicePaths(const Settings& settings);

// The program's one settings object.
[[nodiscard]] Settings& globalSettings();

}  // namespace app
