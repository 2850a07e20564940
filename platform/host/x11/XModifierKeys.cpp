/*
 * Builds the table of modifier keys and their X symbols once, then uses it in both directions.
 * XModifierMasks::read() walks the server's modifier map and collects, for each table entry, the X
 * state bits its keys set; mask() and flags() then translate with those bits. masks_ and the table
 * are matched by index alone.
 */
#include "platform/host/x11/XModifierKeys.h"

#include "platform/KeySymbols.h"

// X's headers come last and their macros that collide with our names go at once.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#undef Status
#undef Bool
#undef None
#undef True
#undef False
#undef Always

namespace corvane {

namespace platform::host {

const XModifierTable& xModifierKeys() {
    static const XModifierTable table = [] {
        XModifierTable result{};
        std::size_t count = 0;
        for (const auto& modifier : keycombo::modifierKeys()) {
            auto found = modifierSymbols(modifier.key);
            // A modifier without X symbols is skipped and leaves no gap, and entries beyond the
            // array's four are dropped rather than written past its end.
            if (!found || count == result.size()) continue;
            result[count++] = {modifier.flag, modifier.keyCode, modifier.rightKeyCode, found->left, found->right};
        }
        return result;
    }();
    return table;
}

std::optional<std::uint32_t> xModifierSymbol(std::uint16_t keyCode) {
    for (const auto& modifier : xModifierKeys()) {
        if (modifier.keyCode == keyCode) return modifier.symbol;
        if (modifier.rightKeyCode == keyCode) return modifier.rightSymbol;
    }
    return std::nullopt;
}

XModifierMasks XModifierMasks::read(_XDisplay* display) {
    XModifierMasks result;
    XModifierKeymap* map = XGetModifierMapping(display);
    if (!map) return result;
    const auto& modifiers = xModifierKeys();
    for (int row = 0; row < 8; ++row) {
        for (int i = 0; i < map->max_keypermod; ++i) {
            // The map is eight rows of max_keypermod key codes, and bit number `row` is the state
            // bit a row stands for: with 4 per row, index 9 is row 2, slot 1, so its bit is 1 << 2
            // = 4 (ControlMask). Zero marks an unused slot.
            const KeyCode key = map->modifiermap[row * map->max_keypermod + i];
            if (key == 0) continue;
            const KeySym symbol = XkbKeycodeToKeysym(display, key, 0, 0);
            for (std::size_t m = 0; m < modifiers.size(); ++m) {
                if (symbol == modifiers[m].symbol || symbol == modifiers[m].rightSymbol) result.masks_[m] |= 1u << row;
            }
        }
    }
    XFreeModifiermap(map);
    return result;
}

unsigned XModifierMasks::mask(std::uint64_t flags) const {
    unsigned state = 0;
    const auto& modifiers = xModifierKeys();
    for (std::size_t m = 0; m < modifiers.size(); ++m) {
        if ((flags & modifiers[m].flag) != 0) state |= masks_[m];
    }
    return state;
}

std::uint64_t XModifierMasks::flags(unsigned state) const {
    std::uint64_t result = 0;
    const auto& modifiers = xModifierKeys();
    for (std::size_t m = 0; m < modifiers.size(); ++m) {
        // One common bit is enough, so modifiers that share a bit on this server are reported
        // together; one whose mask is 0 is never reported.
        if ((state & masks_[m]) != 0) result |= modifiers[m].flag;
    }
    return result;
}

} // namespace platform::host

} // namespace corvane
