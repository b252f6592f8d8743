/*
 * Turns key codes, bindings and action numbers into the texts the key configuration shows. One
 * table of keys serves both keyName and captureKeyOrder, so a key that can be captured has a name,
 * and the order of its rows is the order of capture. bindingText sends keys to keyName and unpacks
 * the other kinds from the bytes of their code, while actionName takes its first eight names from
 * the language table and the rest from fixed texts. A value outside the known ranges gives
 * "Unknown" rather than an error.
 */
#include "screens/binding_texts.h"

#include <algorithm>
#include <cstdio>

#include "app/language_table.h"
#include "app/settings.h"
#include "screens/language_entries.h"

namespace screens {

namespace {

// One row of the key table. kNamedKeyCount must equal the number of rows: a missing row would
// leave code 0 with a null name, which keyName would then try to turn into a string.
struct NamedKey {
    int code;
    const char* name;
};

// Capture order: letters, digits, keypad digits, the keypad's other keys, function keys,
// the navigation block, then the rest of the main block.
constexpr std::array<NamedKey, kNamedKeyCount> kNamedKeys{{
    {30, "A"},          {48, "B"},          {46, "C"},         {32, "D"},           {18, "E"},
    {33, "F"},          {34, "G"},          {35, "H"},         {23, "I"},           {36, "J"},
    {37, "K"},          {38, "L"},          {50, "M"},         {49, "N"},           {24, "O"},
    {25, "P"},          {16, "Q"},          {19, "R"},         {31, "S"},           {20, "T"},
    {22, "U"},          {47, "V"},          {17, "W"},         {45, "X"},           {21, "Y"},
    {44, "Z"},          {11, "0"},          {2, "1"},          {3, "2"},            {4, "3"},
    {5, "4"},           {6, "5"},           {7, "6"},          {8, "7"},            {9, "8"},
    {10, "9"},          {82, "Numpad 0"},   {79, "Numpad 1"},  {80, "Numpad 2"},    {81, "Numpad 3"},
    {75, "Numpad 4"},   {76, "Numpad 5"},   {77, "Numpad 6"},  {71, "Numpad 7"},    {72, "Numpad 8"},
    {73, "Numpad 9"},   {69, "Num Lock"},   {181, "/"},        {55, "*"},           {74, "-"},
    {78, "+"},          {156, "Numpad Enter"}, {83, "Numpad Del"}, {59, "F1"},       {60, "F2"},
    {61, "F3"},         {62, "F4"},         {63, "F5"},        {64, "F6"},          {65, "F7"},
    {66, "F8"},         {67, "F9"},         {68, "F10"},       {87, "F11"},         {88, "F12"},
    {210, "Insert"},    {211, "Delete"},    {199, "Home"},     {207, "End"},        {201, "Page Up"},
    {209, "Page Down"}, {200, "Up"},        {208, "Down"},     {203, "Left"},       {205, "Right"},
    {41, "`"},          {12, "-"},          {13, "="},         {14, "Backspace"},   {15, "Tab"},
    {26, "["},          {27, "]"},          {28, "Return"},    {58, "Caps Lock"},   {39, ";"},
    {40, "'"},          {42, "Left Shift"}, {43, "\\"},        {51, ","},           {52, "."},
    {53, "/"},          {54, "Right Shift"}, {29, "Left Ctrl"}, {56, "Left Alt"},   {57, "Space"},
    {184, "Right Alt"}, {157, "Right Ctrl"},
}};

// Takes the codes out of the table at compile time, row by row, so there is no second list to keep
// in step.
constexpr std::array<int, kNamedKeyCount> captureOrder() {
    std::array<int, kNamedKeyCount> codes{};
    for (std::size_t i = 0; i < kNamedKeys.size(); ++i) codes[i] = kNamedKeys[i].code;
    return codes;
}
// Has static storage, so the span from captureKeyOrder stays valid for the whole run.
constexpr std::array<int, kNamedKeyCount> kCaptureOrder = captureOrder();

// Indexed by action number 0 to 7. These are entries of the language table, looked up at each call
// of actionName.
constexpr std::array<int, 8> kChannelActionNames{lang::kThrottleUp, lang::kThrottleDown, lang::kNoseUp,
                                                  lang::kNoseDown,   lang::kRollLeft,     lang::kRollRight,
                                                  lang::kYawLeft,    lang::kYawRight};
// Actions 8 to 16 in order, so action 9 is the second text, "Fire Cannon".
constexpr std::array<const char*, 9> kOtherActionNames{"Reset Aircraft", "Fire Cannon", "Fire Missile",
                                                       "Change View",    "Zoom In",     "Zoom Out",
                                                       "Look around",    "Start/Send Chat", "Gear Up/Down"};
// Only guards the two lists against 17; app::kActionCount, the upper bound in actionName, has to
// agree with them.
static_assert(kChannelActionNames.size() + kOtherActionNames.size() == 17);

}  // namespace

std::span<const int, kNamedKeyCount> captureKeyOrder() { return kCaptureOrder; }

// Codes are unique in the table but names are not: 53 and 181 both give "/", 12 and 74 both give
// "-".
std::string keyName(std::int32_t scanCode) {
    const auto* found = std::find_if(kNamedKeys.begin(), kNamedKeys.end(),
                                     [scanCode](const NamedKey& k) { return k.code == scanCode; });
    return found != kNamedKeys.end() ? found->name : "Unknown";
}

std::string bindingText(std::int32_t kind, std::int32_t code) {
    if (kind == app::kBindKey) return keyName(code);
    // Stays null for a kind outside the four, which ends in "Unknown" before the code is unpacked.
    const char* what = nullptr;
    if (kind == app::kBindButton) what = "Btn";
    if (kind == app::kBindAxis) what = "Axis";
    if (kind == app::kBindHat) what = "POV";
    if (what == nullptr) return "Unknown";
    // Read as unsigned bytes: a hostile negative code still names a device and an index.
    const auto bits = static_cast<std::uint32_t>(code);
    // The low byte is the controller, the next byte the index from 0; higher bits are ignored.
    // 0x0206 is controller 6, index 2, and as a button reads "Ctrller 1, Btn 3".
    const int controller = static_cast<int>(bits & 0xFFu);
    const int shownIndex = static_cast<int>((bits >> 8) & 0xFFu) + 1;
    // Ample: the longest text, such as "Ctrller 250, Axis 256", has 21 characters.
    char text[50];
    if (controller >= app::kFirstJoystickController) {
        std::snprintf(text, sizeof text, "Ctrller %d, %s %d", controller - 5, what, shownIndex);
    } else if (controller == app::kTransmitterPortController) {
        std::snprintf(text, sizeof text, "Parallel, %s %d", what, shownIndex);
    } else {
        std::snprintf(text, sizeof text, "Serial %d, %s %d", controller, what, shownIndex);
    }
    return text;
}

// A negative action fails both range tests and keeps "Unknown".
std::string actionName(int action) {
    std::string name = "Unknown";
    if (action >= 0 && action < static_cast<int>(kChannelActionNames.size())) {
        name = app::languageTable().entry(kChannelActionNames[static_cast<std::size_t>(action)]);
    } else if (action >= 8 && action < app::kActionCount) {
        name = kOtherActionNames[static_cast<std::size_t>(action - 8)];
    }
    return "- " + name;
}

}  // namespace screens
