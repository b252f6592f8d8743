#pragma once
// How the key configuration names what it shows: a key by its DirectInput scan code, a
// binding of any kind, and an action's row label. Main thread only (the action names come
// from the language table).

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace screens {

inline constexpr int kNamedKeyCount = 97;

// The keys a capture takes, in the order it tests them; exactly the keys keyName names.
// Escape is not among them: it ends the screen.
[[nodiscard]] std::span<const int, kNamedKeyCount> captureKeyOrder();

// The key's name, or "Unknown" for a code that has none (Escape, Scroll Lock, anything
// outside 0..255).
[[nodiscard]] std::string keyName(std::int32_t scanCode);

// A binding as its row shows it: a key by its name; a button, axis or hat by its device
// (controller 6 and up a joystick counted from 1, 5 the parallel interface, else a serial
// interface by its number) and its index counted from 1; "Unknown" for a kind outside 0..3.
[[nodiscard]] std::string bindingText(std::int32_t kind, std::int32_t code);

// "- " and the action's name; "- Unknown" outside 0..16.
[[nodiscard]] std::string actionName(int action);

}  // namespace screens
