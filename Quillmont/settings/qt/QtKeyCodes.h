#pragma once

#include <cstdint>
#include <optional>

class QKeyEvent;

namespace corvane {

// A Qt key press as the key-combo format knows keys: the macOS virtual key code of the key and
// the event flags of its modifiers, by the key-combo modifier table (the Control key is ctrl,
// Alt is opt, Super is cmd), so that a recorded shortcut is posted with the keys pressed. A
// shifted symbol names its key ("!" is the 1 key). None for a key the format has no name for; a
// modifier key on its own is not a key press at all (`isModifierKey`).
struct QtKeyPress {
    std::uint16_t keyCode = 0;
    std::uint64_t flags = 0;
};

bool isModifierKey(const QKeyEvent& event);
std::optional<QtKeyPress> macKeyPress(const QKeyEvent& event);
// The flags of Qt modifiers, by the same table.
std::uint64_t macModifierFlags(int qtModifiers);

// A key code that no key name has, for key presses the format cannot name (the recorder beeps).
inline constexpr std::uint16_t unnamedKeyCode = 0xFFFF;

} // namespace corvane
