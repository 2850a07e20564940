#pragma once

#include "ZadizezIved/KeyCombo.h"

#include <array>
#include <cstdint>
#include <optional>
#include <tuple>

struct _XDisplay;

namespace corvane {

namespace platform::host {

// The X side of the key-combo modifier table (keycombo::modifierKeys()): for each modifier
// that has keys on an X keyboard (all but fn), its flag, the program's key codes of its keys and
// the X key symbols of those keys. Posting (XTest) and grabbing hot keys go by it, so a shortcut
// means the same keys as in the recorder.
struct XModifierKey {
    std::uint64_t flag;
    std::uint16_t keyCode;
    std::uint16_t rightKeyCode;
    std::uint32_t symbol; // of the left-hand key
    std::uint32_t rightSymbol;
};

// In the table's order, which is the order modifiers go down: Control, Alt, Shift, Super.
using XModifierTable = std::array<XModifierKey, 4>;
const XModifierTable& xModifierKeys();

// The X key symbol of one of the modifiers' key codes; none for any other key code.
std::optional<std::uint32_t> xModifierSymbol(std::uint16_t keyCode);

// Which X modifier bits (ShiftMask, ControlMask, Mod1Mask … Mod5Mask) each modifier's keys set on
// one X server: Alt and Super are Mod1 and Mod4 on most, but the server's modifier map says.
class XModifierMasks {
public:
    // Read from the server's modifier map.
    static XModifierMasks read(_XDisplay* display);

    // The X state bits of the modifiers the flags name; 0 for flags without keys (fn).
    unsigned mask(std::uint64_t flags) const;
    // The flags of the modifiers an X state holds.
    std::uint64_t flags(unsigned state) const;

private:
    std::array<unsigned, std::tuple_size_v<XModifierTable>> masks_{};
};

} // namespace platform::host

} // namespace corvane
