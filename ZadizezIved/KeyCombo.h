#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace corvane {

// A keyboard shortcut: a macOS virtual key code with Quartz event modifier flags.
// Shortcuts are stored as short texts such as "cmd+space" or "ctrl+shift+v"; wherever the
// program compares two shortcuts it compares their parsed combos, never the texts, so that
// "Cmd + Space" and "space+cmd" are the same shortcut.
struct KeyCombo {
    std::uint16_t keyCode = 0;
    std::uint64_t flags = 0;

    // Modifier bits of a keyboard event's flags.
    static constexpr std::uint64_t maskShift = 0x20000;
    static constexpr std::uint64_t maskControl = 0x40000;
    static constexpr std::uint64_t maskAlternate = 0x80000;
    static constexpr std::uint64_t maskCommand = 0x100000;
    static constexpr std::uint64_t maskNumericPad = 0x200000;
    static constexpr std::uint64_t maskSecondaryFn = 0x800000;

    // The key codes the program's own code names; every other key is reached by its name
    // through keycombo::keyCodes().
    static constexpr std::uint16_t escapeKey = 53;
    static constexpr std::uint16_t leftArrowKey = 123;
    static constexpr std::uint16_t rightArrowKey = 124;
    static constexpr std::uint16_t downArrowKey = 125;
    static constexpr std::uint16_t upArrowKey = 126;
    // The four arrow keys, whose codes run from left to up.
    static constexpr bool isArrowKey(std::uint16_t code) { return code >= leftArrowKey && code <= upArrowKey; }

    friend bool operator==(const KeyCombo&, const KeyCombo&) = default;
};

// Text to combo: case-insensitive, pieces joined by "+", modifiers before or after the one key,
// blanks around pieces ignored. None when the text has no key, more than one key, or a piece
// that is neither a modifier word nor a key name. Keypad keys carry maskNumericPad.
std::optional<KeyCombo> parseKeyCombo(std::string_view text);

// Modifiers alone ("opt", "shift+cmd"), read as parseKeyCombo() reads them: their flags. None
// when a piece is not a modifier word or the text names none.
std::optional<std::uint64_t> parseModifierKeys(std::string_view text);

// A recorded key press to its canonical text: modifiers in the order fn, ctrl, opt, shift, cmd,
// then the key name ("ctrl+opt+shift+cmd+a"). Flag bits other than those five are ignored.
// None for a key code that has no name (modifier keys, caps lock, volume keys...).
std::optional<std::string> keyComboString(std::uint16_t keyCode, std::uint64_t flags);

// How a combination is shown: in the Mac's symbols ("⌃⌥←", "⇧⌘Q"), or in words joined by "+" as
// the Linux desktops show their shortcuts ("Ctrl+Alt+Left", "Shift+Super+Q").
enum class KeyComboStyle { symbols, words };

// The form shown to the user, e.g. "⌘Space", "⌃⇧V", "fn F1", "⌥Keypad +", or in words
// "Super+Space", "Ctrl+Shift+V", "Fn+F1", "Alt+Keypad +". None when the text does not parse.
std::optional<std::string> displayKeyCombo(std::string_view text, KeyComboStyle style = KeyComboStyle::symbols);
// The same for a combo already parsed; none for a key code that has no name.
std::optional<std::string> displayKeyCombo(const KeyCombo& combo, KeyComboStyle style = KeyComboStyle::symbols);

// True when both texts parse to the same key code and flags.
bool sameKeyCombo(std::string_view a, std::string_view b);

// The tables behind the format. Built once on first use (thread-safe) and read-only after.
namespace keycombo {

struct ModifierWord {
    std::string_view word;
    std::uint64_t flag;
};

// The keys of a PC keyboard that hold the modifiers. A Mac's ⌘ key sits where Super is.
enum class ModifierKey : std::uint8_t { fn, control, alt, shift, super };

// One modifier, in the order modifiers are written, shown and pressed (fn, ctrl, opt, shift,
// cmd). Each side turns `key` into its own codes (Qt's modifiers, X's key symbols), so what a
// user records is what is posted.
struct Modifier {
    std::string_view word; // canonical word written in texts
    std::uint64_t flag;
    std::string_view symbol; // shown by displayKeyCombo in symbols
    std::string_view name;   // shown by displayKeyCombo in words
    ModifierKey key;         // the key the user presses for it
    // The program's key codes of its left-hand and right-hand keys (the same for fn, which has
    // one).
    std::uint16_t keyCode;
    std::uint16_t rightKeyCode;
};

// Every word accepted as a modifier ("cmd", "command", "alt", ...).
const std::array<ModifierWord, 9>& modifiers();
// Modifier words to keys, for recorder, display and posters alike: ctrl ⌃ Control, opt ⌥ Alt, cmd ⌘ Super.
using ModifierTable = std::array<Modifier, 5>;
const ModifierTable& modifierKeys();
// Key name to virtual key code (106 names).
const std::unordered_map<std::string_view, std::uint16_t>& keyCodes();
// Virtual key code to key name, the inverse of keyCodes().
const std::unordered_map<std::uint16_t, std::string_view>& keyNames();
// Key name to the text shown for it, for keys not shown as their upper-case name.
const std::unordered_map<std::string_view, std::string_view>& keySymbols();
// The same in words, for the keys whose symbol the Linux desktops write as a word ("Left",
// "Backspace"); the others show as in keySymbols().
const std::unordered_map<std::string_view, std::string_view>& keyWords();

} // namespace keycombo

} // namespace corvane
