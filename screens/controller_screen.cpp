/*
 * Edits one working copy of a controller record: device readings and widget choices go into it,
 * the bars are computed from it, and only OK copies it to the global settings. A run starts with
 * begin, which settles the controller number and copies its record, and load, which builds the
 * widgets from that copy. Each frame, poll reads the devices, keys changes the controller number
 * or the calibration step, and update compares these with what was last carried out, then switches
 * device, record and texts to match. The edits live outside the widgets, so release followed by
 * load rebuilds the screen without losing them.
 */
#include "screens/controller_screen.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "app/help_links.h"
#include "app/language_table.h"
#include "app/message_screen.h"
#include "app/services.h"
#include "app/settings.h"
#include "engine/input/input_engine.h"
#include "engine/input/transmitters.h"
#include "engine/render/renderer.h"
#include "platform/gfx/device.h"
#include "screens/language_entries.h"

namespace screens {

namespace {

using app::kFirstJoystickController;
using app::kKeyboardController;
using app::kTransmitterPortController;

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kGreen = 0xFF00FF00u;
constexpr std::uint32_t kGrey = 0xFF444444u;
// Tops of the box rows as fractions of the screen height. The last one, the invert row, stands
// apart because the bars fill the gap above it.
constexpr std::array<float, ControllerScreen::kBoxRows> kRowY{0.398f, 0.431f, 0.465f, 0.498f, 0.673f};
constexpr float kBoxWidth = 0.016f;
constexpr float kBoxHeight = 0.021f;
// Reset before the centre step, so that the first reading of the range step replaces both.
constexpr std::int32_t kNoMinimumYet = 10000000;
constexpr std::int32_t kNoMaximumYet = -10000000;

// Left edge of an axis's column as a fraction of the screen width: axis 0 stands at 0.3045, axis 7
// at 0.3045 + 7 * 0.0626 = 0.7427.
float boxX(int axis) { return static_cast<float>(0.3045 + 0.0626 * axis); }

// The member whose box is ticked, or -1: a stored map naming no axis selects no box.
int tickedMember(const gui::RadioGroup* group) {
    if (group == nullptr) return -1;
    for (int i = 0; i < group->memberCount(); ++i) {
        if (group->radioGroupMember(i)->isChecked()) return i;
    }
    return -1;
}

// May be null, so callers test the result before using it.
input::InputEngine* inputEngine() { return app::services().input; }

// A held key of a channel action drives its channel to one end; the actions are tried in
// this order, so that of two opposite keys held together the later one wins.
struct KeyDrive {
    // Index into the settings' key bindings. The channel below uses the same numbers as
    // kRowChannels.
    int action;
    int channel;
    float value;
};
// With the keys of actions 2 and 3 both held, channel 3 is first set to -1000 and then to 1000,
// and stays at 1000. Reordering the entries of one channel changes which key wins.
constexpr std::array<KeyDrive, 8> kKeyDrives{{{2, 3, -1000.0f},
                                              {3, 3, 1000.0f},
                                              {4, 4, -1000.0f},
                                              {5, 4, 1000.0f},
                                              {0, 1, 1000.0f},
                                              {1, 1, -1000.0f},
                                              {7, 2, 1000.0f},
                                              {6, 2, -1000.0f}}};

}  // namespace

// Keeps a reference to the opener, which must therefore outlive the screen: each load hands it to
// a new transmitter port. The controller number is taken unchecked and brought into range by
// begin.
ControllerScreen::ControllerScreen(std::int32_t controller, ppm::PulseDeviceOpener& pulseOpener)
    : opener(pulseOpener), shown(controller) {
    backgroundName = ".\\controllerscreen.jpg";
    showBack = false;
}

// The qualified call names this class's release outright, since a destructor cannot reach an
// override in a derived class.
ControllerScreen::~ControllerScreen() { ControllerScreen::release(); }

int ControllerScreen::barValueOf(int axis) const {
    return axis >= 0 && axis < input::kAxisCount ? bars[static_cast<std::size_t>(axis)] : 0;
}

int ControllerScreen::channelChoice(int row) const {
    return row >= 0 && row < static_cast<int>(choices.size()) ? choices[static_cast<std::size_t>(row)] : -1;
}

// The box stays owned by the screen. The pointer is null before load and after release, and one
// kept across a reload dangles.
gui::CheckBox* ControllerScreen::axisBox(int row, int axis) const {
    if (row < 0 || row >= kBoxRows || axis < 0 || axis >= input::kAxisCount) return nullptr;
    return boxes[static_cast<std::size_t>(row)][static_cast<std::size_t>(axis)].get();
}

gui::RadioGroup* ControllerScreen::rowGroup(int row) const {
    return row >= 0 && row < static_cast<int>(rowGroups.size()) ? rowGroups[static_cast<std::size_t>(row)].get()
                                                                 : nullptr;
}

// True for 1 to 4, which makes c - 1 a valid index of the serial places. Callers test this before
// they index, because -1, the keyboard and the joysticks also pass through the same variables.
bool ControllerScreen::isSerial(std::int32_t c) const {
    return c >= app::kFirstSerialController && c < kTransmitterPortController;
}

// ---- begin, load, release ----------------------------------------------------------------

void ControllerScreen::begin() {
    Screen::begin();
    // Stays -1 unless OK stores a record, so leaving by Escape needs no code of its own.
    result = -1;
    bars.fill(0);
    ranges = AxisRanges{};
    input::InputEngine* in = inputEngine();
    int joysticks = 0;
    if (in != nullptr) {
        // Joysticks already open are let go first, so that the count below and the numbers from 6
        // up describe what is connected now. With two joysticks the valid controllers are 0 to 7.
        in->releaseJoysticks();
        (void)in->openJoysticks();
        joysticks = in->joystickCount();
    }
    // A number from an old settings file or a joystick unplugged since: the keyboard.
    if (shown < 0 || shown >= kFirstJoystickController + joysticks) shown = kKeyboardController;
    deviceInfo = input::JoystickInfo{};
    // A copy, so nothing edited here reaches the settings before OK.
    working = app::globalSettings().controllers[static_cast<std::size_t>(shown)];
    recordOf = shown;
    for (std::size_t row = 0; row < choices.size(); ++row) choices[row] = working.channelAxis(kRowChannels[row]);
}

// Runs at the start and again after release. It leaves shown, working, choices and recordOf alone,
// which is how edits outlive a reload. The base loads first because the widgets use its textures.
Status ControllerScreen::load() {
    if (const Status s = Screen::load(); s != S_OK) return s;
    // Both are set, so update sees no change of step and leaves the new widgets as made. A
    // calibration under way at a reload ends here without its final corrections.
    state = kIdle;
    stateShown = kIdle;
    makeWidgets();
    showRecordInWidgets();
    if (gui::Button* ok = okButton(); ok != nullptr) {
        ok->setPosition(0.842f, 0.71f);
        ok->setSize(0.123f, 0.04f);
        ok->setText(nullptr);
    }
    // No device is open yet. The -1 differs from every valid number, so the next update opens the
    // shown device even when the controller has not changed.
    applied = -1;
    // Made here, opened when first shown.
    input::TransmitterPlaces& places = input::transmitterPlaces();
    places.serial[0] = std::make_unique<input::SerialTransmitter>();
    places.port = std::make_unique<input::TransmitterPort>(opener);
    return S_OK;
}

// Positions and sizes are fractions of the screen. The boxes must join their groups in axis order,
// because the rest of the screen takes a member's index as its axis number.
void ControllerScreen::makeWidgets() {
    render::Renderer* r = app::currentRenderer();
    input::InputEngine* in = inputEngine();
    calibrate = std::make_unique<gui::Button>("Calibrate", 0.033f, 0.708f, 0.127f, 0.049f, r, blankButtonTexture(), in);
    previous = std::make_unique<gui::Button>(0.26f, 0.274f, 0.023f, 0.035f, r, buttonTexture(), in);
    next = std::make_unique<gui::Button>(0.718f, 0.274f, 0.023f, 0.035f, r, buttonTexture(), in);
    deviceText = std::make_unique<gui::TextLabel>("Controller", 0.35f, 0.274f, 0.3f, 0.035f, r, in);
    help = std::make_unique<gui::Button>(0.878f, 0.465f, 0.057f, 0.07f, r, buttonTexture(), in);
    status = std::make_unique<gui::TextLabel>(nullptr, 0.0f, 0.77f, 1.0f, 0.05f, r, in);
    status->setTextColours(kGreen, 0xFF004400u);
    for (std::size_t row = 0; row < rowGroups.size(); ++row) rowGroups[row] = std::make_unique<gui::RadioGroup>();
    for (int row = 0; row < kBoxRows; ++row) {
        for (int a = 0; a < input::kAxisCount; ++a) {
            auto& box = boxes[static_cast<std::size_t>(row)][static_cast<std::size_t>(a)];
            box = std::make_unique<gui::CheckBox>(nullptr, boxX(a), kRowY[static_cast<std::size_t>(row)], kBoxWidth,
                                                  kBoxHeight, r, uncheckedTexture(), checkedTexture(), in);
            // The invert boxes stay out of the groups: a group is for one choice among eight,
            // while several axes may be inverted at once.
            if (row < kInvertRow) rowGroups[static_cast<std::size_t>(row)]->radioGroupAdd(box.get());
        }
    }
    // The member index is the value stored in the record: 0 is off and 1 is on, although the box
    // for on stands to the left of the one for off.
    smoothing = std::make_unique<gui::RadioGroup>();
    smoothingBoxes[0] = std::make_unique<gui::CheckBox>(nullptr, 0.493f, 0.715f, kBoxWidth, kBoxHeight, r,
                                                        uncheckedTexture(), checkedTexture(), in);
    smoothingBoxes[1] = std::make_unique<gui::CheckBox>(nullptr, 0.4145f, 0.715f, kBoxWidth, kBoxHeight, r,
                                                        uncheckedTexture(), checkedTexture(), in);
    for (const auto& box : smoothingBoxes) smoothing->radioGroupAdd(box.get());
}

void ControllerScreen::showRecordInWidgets() {
    for (std::size_t row = 0; row < rowGroups.size(); ++row) {
        if (rowGroups[row] == nullptr) continue;
        // Every box is unticked first, so that a choice of -1 leaves the row empty whatever the
        // controller before had ticked. The members are used without a null test, as makeWidgets
        // has added all eight.
        for (int a = 0; a < input::kAxisCount; ++a) rowGroups[row]->radioGroupMember(a)->setChecked(false);
        rowGroups[row]->radioGroupSelect(choices[row]);
    }
    for (int a = 0; a < input::kAxisCount; ++a) {
        if (gui::CheckBox* box = axisBox(kInvertRow, a); box != nullptr) {
            box->setChecked(working.inverted[static_cast<std::size_t>(a)] != 0);
        }
    }
    // Any smoothing value other than 0 counts as on.
    if (smoothing != nullptr) smoothing->radioGroupSelect(working.smoothing != 0 ? 1 : 0);
}

// Drops widgets and transmitters but none of the edited values, so load can follow. Resetting an
// empty pointer does nothing, so a second call finds the widgets already gone without harm.
void ControllerScreen::release() {
    // The groups point at their boxes, and the widgets at the base's pictures.
    for (auto& group : rowGroups) group.reset();
    smoothing.reset();
    for (auto& row : boxes) {
        for (auto& box : row) box.reset();
    }
    for (auto& box : smoothingBoxes) box.reset();
    calibrate.reset();
    previous.reset();
    next.reset();
    deviceText.reset();
    help.reset();
    status.reset();
    Screen::release();
    input::closeTransmitters(input::transmitterPlaces());
}

// ---- poll and keys -------------------------------------------------------------------------

void ControllerScreen::poll() {
    // Every device present is read, not just the one shown, and before update, which takes its
    // axis values from these readings. A failed read is ignored here.
    Screen::poll();
    input::TransmitterPlaces& places = input::transmitterPlaces();
    for (auto& serial : places.serial) {
        if (serial != nullptr) (void)serial->readSerialTransmitter();
    }
    if (input::InputEngine* in = inputEngine(); in != nullptr) {
        for (int j = 0; j < in->joystickCount(); ++j) (void)in->pollJoystick(j);
    }
    if (places.port != nullptr) (void)places.port->readTransmitterPort();
}

void ControllerScreen::keys() {
    // Escape is the base's: one click, the screen done, the result -1.
    Screen::keys();
    // Escape has ended the screen, so a click in the same frame must not step, calibrate or store
    // as well.
    if (done) return;
    // The arrows are silent.
    if (next != nullptr && next->wasClicked()) stepNext();
    if (previous != nullptr && previous->wasClicked()) stepPrevious();
    if (calibrate != nullptr && calibrate->wasClicked()) {
        app::playClickSound();
        // The button runs through idle, centre and range and back: 0, 1, 2, 0. The click that
        // returns to idle ends the range step, so the corrections are made at that point; texts
        // and buttons follow in update.
        state = (state + 1) % 3;
        if (state == kIdle) applyCalibration();
    }
    if (okButton() != nullptr && okButton()->wasClicked()) {
        app::playClickSound();
        storeIfChannelsDiffer();
        // When two channels share an axis the screen goes on, but it has been released and loaded
        // meanwhile, so the help pointer is read from its member afresh below.
        if (done) return;
    }
    if (help != nullptr && help->wasClicked()) {
        app::playClickSound();
        app::openHelp(*this);
    }
}

// With two joysticks the modulus is 8 and the arrow runs 0, 1, 5, 6, 7, 0. Only the number changes
// here; followController acts on it in the same frame's update.
void ControllerScreen::stepNext() {
    const int joysticks = inputEngine() != nullptr ? inputEngine()->joystickCount() : 0;
    // Only COM1 is offered: every serial number goes on to the port.
    shown = isSerial(shown) ? kTransmitterPortController : (shown + 1) % (joysticks + kFirstJoystickController);
}

// The exact reverse of stepNext. The two jumps over 2 to 4 are handled first, and the rest count
// down.
void ControllerScreen::stepPrevious() {
    const int joysticks = inputEngine() != nullptr ? inputEngine()->joystickCount() : 0;
    if (isSerial(shown)) {
        shown = kKeyboardController;
    } else if (shown == kTransmitterPortController) {
        shown = app::kFirstSerialController;
    } else {
        shown -= 1;
        // Only the keyboard gets here with -1. It wraps to the last joystick, 7 with two of them,
        // or to the port, 5, with none.
        if (shown < 1) shown = joysticks + kTransmitterPortController;
    }
}

// Replaces the uncorrected ranges that measureRange wrote during the movement. Unmoved axes are
// handled last, so their zeros reach the record as they are. A lever measured from 0 to 1000 and
// resting at 20 gets the centre 500; an axis that moved from 500 to 505 gets three zeros.
void ControllerScreen::applyCalibration() {
    autoCentreAxes();
    resetUnmovedAxes();
    for (int a = 0; a < input::kAxisCount; ++a) {
        const auto i = static_cast<std::size_t>(a);
        working.setAxisCalibration(a, ranges.minimum[i], ranges.maximum[i], ranges.centre[i]);
    }
}

// The qualification is needed: inside the class the bare name finds this member, which takes no
// argument.
void ControllerScreen::autoCentreAxes() { screens::autoCentreAxes(ranges); }

void ControllerScreen::resetUnmovedAxes() { screens::resetUnmovedAxes(ranges); }

// Compares each pair of rows once. The first shared axis stops the store with a message and keeps
// the screen running with its edits; otherwise the record is stored and the screen ends with the
// controller's number.
void ControllerScreen::storeIfChannelsDiffer() {
    for (std::size_t i = 0; i < choices.size(); ++i) {
        for (std::size_t k = i + 1; k < choices.size(); ++k) {
            // Channels without an axis share nothing.
            if (choices[i] < 0 || choices[i] != choices[k]) continue;
            // The message is a screen of its own, so this one gives up its widgets and devices
            // first and takes them back with load.
            release();
            tellAxisShared(app::languageTable().entry(lang::kAxisShared));
            (void)load();
            return;
        }
    }
    app::globalSettings().controllers[static_cast<std::size_t>(shown)] = working;
    result = shown;
    done = true;
}

void ControllerScreen::tellAxisShared(const std::string& text) {
    app::MessageScreen message(text);
    (void)message.run();
}

// ---- update --------------------------------------------------------------------------------

void ControllerScreen::update() {
    // The axes are read before the widgets, so a box ticked now affects the bars from the next
    // frame on. Widgets, device and name are followed only while idle, which keeps the record and
    // the device fixed during a calibration.
    Screen::update();
    readLiveAxes();
    if (state == kIdle) {
        // The keyboard's boxes are not read, so its channel map, inversion and smoothing stay as
        // stored.
        if (shown != kKeyboardController) readWidgets();
        followController();
        nameDevice();
    }
    // Must come before measuring: on entering the range step it takes the centre, which
    // measureRange passes on to the record in the same frame.
    if (state != stateShown) followCalibrationState();
    if (state == kTakingRange) measureRange();
}

void ControllerScreen::readWidgets() {
    const int dt = frameTimeMs();
    for (std::size_t row = 0; row < rowGroups.size(); ++row) {
        if (rowGroups[row] == nullptr) continue;
        rowGroups[row]->radioGroupUpdate(dt);
        // Taken from the ticks themselves, so a row without one gives -1, and that goes into the
        // channel map as no axis.
        choices[row] = tickedMember(rowGroups[row].get());
        working.setChannelAxis(kRowChannels[row], choices[row]);
    }
    if (smoothing != nullptr) {
        smoothing->radioGroupUpdate(dt);
        working.smoothing = smoothing->radioGroupSelected() == 1 ? 1 : 0;
    }
    for (int a = 0; a < input::kAxisCount; ++a) {
        gui::CheckBox* box = axisBox(kInvertRow, a);
        if (box == nullptr) continue;
        box->update(dt);
        working.inverted[static_cast<std::size_t>(a)] = box->isChecked() ? 1 : 0;
    }
}

// Compares two marks separately, because a reload clears applied but not recordOf: the device is
// then opened again while the record stays. After an arrow click both differ, and edits of the
// former controller that were not stored are dropped.
void ControllerScreen::followController() {
    if (shown != applied) switchDevice();
    // A reload after a message or a device rebuild keeps the edits; another controller
    // starts from its stored record.
    if (shown != recordOf) {
        working = app::globalSettings().controllers[static_cast<std::size_t>(shown)];
        recordOf = shown;
        for (std::size_t row = 0; row < choices.size(); ++row) choices[row] = working.channelAxis(kRowChannels[row]);
        // The boxes must change along with the record, or the next readWidgets would write the
        // former controller's ticks into it.
        showRecordInWidgets();
    }
}

// Closes the old device before it opens the new one. After load applied is -1, which matches
// neither test, so nothing is closed. Keyboard and joysticks need nothing here, as begin has
// opened the joysticks.
void ControllerScreen::switchDevice() {
    input::TransmitterPlaces& places = input::transmitterPlaces();
    // Only the COM1 place is made here: COM2 to COM4 read nothing.
    if (isSerial(applied) && places.serial[static_cast<std::size_t>(applied - 1)] != nullptr) {
        places.serial[static_cast<std::size_t>(applied - 1)]->closeSerialTransmitter();
    }
    if (applied == kTransmitterPortController && places.port != nullptr) places.port->closeTransmitterPort();
    const app::Settings& s = app::globalSettings();
    if (isSerial(shown) && places.serial[static_cast<std::size_t>(shown - 1)] != nullptr) {
        (void)places.serial[static_cast<std::size_t>(shown - 1)]->openSerialTransmitter(
            shown, s.serialDevicePaths[static_cast<std::size_t>(shown - 1)]);
    }
    if (shown == kTransmitterPortController && places.port != nullptr) {
        (void)places.port->openTransmitterPort(s.pulseDevicePath);
    }
    // Set even when opening failed, so a missing device is tried once per switch and not in every
    // frame.
    applied = shown;
}

void ControllerScreen::nameDevice() {
    char text[50] = "";
    if (isSerial(shown)) {
        std::snprintf(text, sizeof text, "Serial Interface (COM%d)", shown);
    } else if (shown == kTransmitterPortController) {
        std::snprintf(text, sizeof text, "Parallel Interface (LPT1)");
    } else if (shown == kKeyboardController) {
        std::snprintf(text, sizeof text, "Keys");
    } else {
        // Cleared before the query, so that a failed one cannot leave the name of the joystick
        // shown before.
        deviceInfo = input::JoystickInfo{};
        if (const input::InputEngine* in = inputEngine(); in != nullptr) {
            (void)in->joystickDeviceInfo(shown - kFirstJoystickController, deviceInfo);
        }
        if (deviceInfo.productName.empty()) {
            // Joysticks count from 1 for the player: controller 6 reads as number 1.
            std::snprintf(text, sizeof text, "%s %d", "Controller", shown - 5);
        } else {
            // Longer product names are cut to 49 characters by the buffer's size.
            std::snprintf(text, sizeof text, "%s", deviceInfo.productName.c_str());
        }
    }
    name = text;
    if (calibrate != nullptr) calibrate->setVisible(shown != kKeyboardController);
    if (deviceText != nullptr) deviceText->setText(name.c_str());
}

// Runs once per change of step, not every frame; otherwise the centre would be taken again while
// the sticks move.
void ControllerScreen::followCalibrationState() {
    const app::LanguageTable& texts = app::languageTable();
    auto lockChoice = [this](bool locked) {
        // OK and both arrows are hidden while measuring, since the ranges belong to the one device
        // being moved.
        for (gui::Button* b : {okButton(), previous.get(), next.get()}) {
            if (b != nullptr) b->setVisible(!locked);
        }
    };
    if (state == kIdle) {
        if (status != nullptr) status->setText(nullptr);
        if (calibrate != nullptr) calibrate->setText("Calibrate");
        lockChoice(false);
    } else if (state == kTakingCentre) {
        if (status != nullptr) status->setText(texts.entry(lang::kCentreSticks).c_str());
        if (calibrate != nullptr) calibrate->setText(texts.entry(lang::kTakeCentre).c_str());
        lockChoice(true);
        ranges.minimum.fill(kNoMinimumYet);
        ranges.maximum.fill(kNoMaximumYet);
    } else {
        // Taken at the click that ends the centre step, when the sticks are meant to be at rest,
        // and not at the click that began it.
        for (int a = 0; a < input::kAxisCount; ++a) ranges.centre[static_cast<std::size_t>(a)] = rawAxis(a);
        if (status != nullptr) status->setText(texts.entry(lang::kMoveSticks).c_str());
        if (calibrate != nullptr) calibrate->setText("End");
    }
    stateShown = state;
}

// Widens each axis's range by this frame's reading: 512, then 30, then 990 leave a minimum of 30
// and a maximum of 990.
void ControllerScreen::measureRange() {
    for (int a = 0; a < input::kAxisCount; ++a) {
        const auto i = static_cast<std::size_t>(a);
        const int raw = rawAxis(a);
        ranges.minimum[i] = std::min(ranges.minimum[i], raw);
        ranges.maximum[i] = std::max(ranges.maximum[i], raw);
        // At once, so the bars show the new calibration while the sticks move.
        working.setAxisCalibration(a, ranges.minimum[i], ranges.maximum[i], ranges.centre[i]);
    }
}

// The uncalibrated reading of the shown device. The keyboard and a device that is not there give
// 0, so callers need no test of their own.
int ControllerScreen::rawAxis(int axis) const {
    const input::TransmitterPlaces& places = input::transmitterPlaces();
    if (shown >= kFirstJoystickController) {
        const input::InputEngine* in = inputEngine();
        return in != nullptr ? in->joystickAxis(shown - kFirstJoystickController, axis) : 0;
    }
    if (isSerial(shown)) {
        const input::SerialTransmitter* serial = places.serial[static_cast<std::size_t>(shown - 1)].get();
        return serial != nullptr ? serial->serialChannel(axis) : 0;
    }
    if (shown == kTransmitterPortController && places.port != nullptr) {
        // Widths are far below 2^31 in any sensible unit; a wild one must not wrap negative.
        return static_cast<int>(std::min<std::uint32_t>(places.port->transmitterPortChannel(axis),
                                                        std::numeric_limits<std::int32_t>::max()));
    }
    return 0;
}

void ControllerScreen::readLiveAxes() {
    // Saved before the new readings overwrite it, because smoothing works from the last frame's
    // record and this one's.
    previousRecord = working;
    const input::TransmitterPlaces& places = input::transmitterPlaces();
    if (shown == kKeyboardController) {
        readKeyboardChannels();
    } else if (shown == kTransmitterPortController) {
        if (places.port != nullptr) places.port->feedControllerRecord(working);
    } else if (shown >= kFirstJoystickController ||
               (isSerial(shown) && places.serial[static_cast<std::size_t>(shown - 1)] != nullptr)) {
        for (int a = 0; a < input::kAxisCount; ++a) working.setRawAxis(a, rawAxis(a));
    }
    // The transmitter port is smoothed whatever the record says. The bars come after this step, so
    // they show the smoothed values.
    if (working.smoothing != 0 || shown == kTransmitterPortController) input::smoothChannels(previousRecord, working);
    for (int a = 0; a < input::kAxisCount; ++a) bars[static_cast<std::size_t>(a)] = barValue(working.axisValue(a));
}

void ControllerScreen::readKeyboardChannels() {
    // All channels return to 0 first, so a released key lets its channel go back to the middle,
    // and without an input engine they stay there.
    for (int c = 0; c < input::kChannelCount; ++c) working.setChannelValue(c, 0.0f);
    const input::InputEngine* in = inputEngine();
    if (in == nullptr) return;
    const app::Settings& s = app::globalSettings();
    for (const KeyDrive& drive : kKeyDrives) {
        const app::KeyBinding& b = s.keyBindings[static_cast<std::size_t>(drive.action)];
        // Only keys move the keyboard's channels; isKeyDown reads any code outside 0..255 as up.
        if (b.kind == app::kBindKey && in->isKeyDown(b.code)) working.setChannelValue(drive.channel, drive.value);
    }
}

// ---- render --------------------------------------------------------------------------------

void ControllerScreen::render() {
    Screen::render();
    render::Renderer* r = app::currentRenderer();
    if (r == nullptr || r->device() == nullptr) return;
    if (calibrate != nullptr) {
        (void)calibrate->draw(r, kWhite);
        // Under the mouse the button is drawn a second time with the other texture. The blank one
        // is put back at once, as the next frame's first draw relies on it.
        if (calibrate->isMouseOver()) {
            calibrate->setTexture(buttonTexture());
            app::drawButton(*calibrate);
            calibrate->setTexture(blankButtonTexture());
        }
    }
    for (gui::Button* b : {help.get(), previous.get(), next.get()}) {
        if (b != nullptr) app::drawButton(*b);
    }
    if (deviceText != nullptr) (void)deviceText->draw(r, kWhite);
    if (status != nullptr) (void)status->draw(r, kGreen);
    // After the base has drawn, because the bars replace the pixels beneath them and a later
    // background would cover them.
    drawBars(*r);
    for (auto& row : boxes) {
        for (auto& box : row) {
            if (box == nullptr) continue;
            const std::uint32_t colour = box->isMouseOver() ? kGreen : kWhite;
            (void)box->drawCheckBox(r, colour, colour);
        }
    }
    if (smoothing != nullptr) (void)smoothing->drawRadioGroup(r, kWhite, kWhite, kGrey, kGrey);
}

void ControllerScreen::drawBars(render::Renderer& r) const {
    std::array<gfx::Rect, input::kAxisCount> rects{};
    std::uint32_t count = 0;
    for (int a = 0; a < input::kAxisCount; ++a) {
        const BarRect bar = barRect(a, bars[static_cast<std::size_t>(a)], r.screenWidth(), r.screenHeight());
        // Empty bars are left out and the others packed to the front, since clear takes the first
        // count rectangles.
        if (bar.height <= 0 || bar.width <= 0) continue;
        rects[count++] = gfx::Rect{bar.x, bar.y, bar.x + bar.width, bar.y + bar.height};
    }
    // Filled as rectangles of the back buffer, unblended; the buffer itself is never locked.
    if (count > 0) (void)r.device()->clear(count, rects.data(), gfx::clearflag::Target, kBarColour, 1.0f, 0);
}

}  // namespace screens
