#pragma once

#include "platform/LinuxKeyCodes.h"

#include <array>
#include <cstdint>

namespace corvane {

namespace platform::host {

// The kernel side of the key-combo modifier table for this backend's devices: for each modifier
// with keys on a PC keyboard (all but fn), its flag and the KEY_ codes of its two keys, in the
// order modifiers go down: Control, Alt, Shift, Super. (The program's key codes map to the
// kernel's through platform::linuxKeyCode.)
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
