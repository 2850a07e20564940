#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace corvane {

namespace platform::host {

// The kernel's side of the program's keys: the program's (Mac keyboard) key codes name keys by
// where they sit, as the kernel's KEY_ codes do, so one table maps the one to the other.

// The kernel's KEY_ code for one of the program's key codes; none for keys it has none for (fn).
// Modifier keys map to their own side's key.
std::optional<std::uint16_t> linuxKeyCode(std::uint16_t keyCode);

// The kernel side of the key-combo modifier table (keycombo::modifierKeys()): for each modifier
// with keys on a PC keyboard (all but fn), its flag and the KEY_ codes of its two keys, in the
// order modifiers go down: Control, Alt, Shift, Super.
struct EvdevModifierKey {
    std::uint64_t flag;
    std::uint16_t left;
    std::uint16_t right;
};
using EvdevModifierTable = std::array<EvdevModifierKey, 4>;
const EvdevModifierTable& evdevModifierKeys();

// The modifier flag a KEY_ code holds down; 0 for any other key.
std::uint64_t modifierFlag(std::uint16_t linuxKey);

} // namespace platform::host

} // namespace corvane
