#pragma once
// The SDL scancode to DirectInput scan code table. Key bindings are stored as DirectInput
// codes, so every key a player can bind needs its code here; extended keys carry 0x80
// (right Ctrl 157, keypad Enter 156, the arrows 200/203/205/208). Scancodes without a
// DirectInput key give 0.

#include <cstdint>
#include <span>

namespace input {

struct KeyMapping {
    int sdlScancode;
    std::uint8_t code;
};

[[nodiscard]] std::span<const KeyMapping> keyMappings();
[[nodiscard]] std::uint8_t directInputKey(int sdlScancode);

}  // namespace input
