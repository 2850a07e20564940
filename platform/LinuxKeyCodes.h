#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace corvane {

namespace platform {

// The kernel's side of the key-combo modifier table (keycombo::modifierKeys()): for each modifier
// a PC keyboard has keys for (all but fn), its flag, the program's key codes of its keys and the
// kernel's (evdev) key codes of those keys. The Wayland routes post by the kernel's codes, so a
// shortcut means the same keys there as in the recorder.
struct LinuxModifierKey {
    std::uint64_t flag;
    std::uint16_t keyCode;
    std::uint16_t rightKeyCode;
    std::uint16_t code; // of the left-hand key
    std::uint16_t rightCode;
};

// In the table's order, which is the order modifiers go down: Control, Alt, Shift, Super.
using LinuxModifierTable = std::array<LinuxModifierKey, 4>;
const LinuxModifierTable& linuxModifierKeys();

// The kernel's key code (KEY_A …) of one of the program's (macOS) key codes, modifiers included;
// none for keys a PC keyboard has no key for (fn).
std::optional<std::uint16_t> linuxKeyCode(std::uint16_t keyCode);

// The program's key code of the key at that kernel key code's place; none for keys the program
// does not name. linuxKeyCode's inverse.
std::optional<std::uint16_t> programKeyCode(std::uint16_t code);

// Whether a kernel key code is one of a modifier's keys (or Caps Lock).
bool isLinuxModifierCode(std::uint16_t code);

} // namespace platform

} // namespace corvane
