#pragma once

#include "ZadizezIved/KeyCombo.h"

#include <cstdint>
#include <optional>
#include <string>

namespace corvane {

namespace platform {

// Key symbols for the program's key codes, in the numbering X and xkbcommon share: what a posted
// key means, whatever keyboard it is typed on. Every route that posts keys goes by it, so a
// shortcut types the same keys on each.

// The symbol of one of the program's key codes: a modifier key's left-hand symbol, or the right
// one's for the right-hand key code; none for keys without a symbol (fn).
std::optional<std::uint32_t> keySymbol(std::uint16_t keyCode);

// The symbols of a modifier's left-hand and right-hand keys; none for fn, which no keyboard
// sends.
struct ModifierSymbols {
    std::uint32_t left;
    std::uint32_t right;
};
std::optional<ModifierSymbols> modifierSymbols(keycombo::ModifierKey key);

// A hot key's registration in the words desktops use for their own key bindings (a compositor's
// bindsym, KGlobalAccel, a GNOME accelerator): the key's symbol, its name ("Left", "a", "Return")
// and the modifiers; none for a key without a symbol. `modifiers` are HotKeyService's bits
// (cmdKey is Super).
struct KeyBinding {
    std::uint32_t symbol = 0;
    std::string symbolName;
    bool control = false;
    bool alt = false;
    bool shift = false;
    bool super = false;

    friend bool operator==(const KeyBinding&, const KeyBinding&) = default;
};
std::optional<KeyBinding> keyBinding(std::uint16_t keyCode, std::uint32_t modifiers);

// Whether a symbol is one of the modifiers' keys (Control, Alt, Shift, Super) or Caps Lock.
bool isModifierSymbol(std::uint32_t symbol);

} // namespace platform

} // namespace corvane
