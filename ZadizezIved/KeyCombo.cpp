/*
 * Turns shortcut texts into a key code with modifier flags, and such pairs back into canonical or
 * displayed text. Reading lower-cases the text, splits it at plus signs and looks each piece up
 * first as a modifier word, then as a key name. Writing goes the other way: the code finds its
 * name in the inverse table, and the modifiers go in front in the order of modifierKeys(). The
 * functions share nothing but the static tables.
 */
#include "ZadizezIved/KeyCombo.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace corvane {

namespace keycombo {

// Several words may carry one flag, so opt, option and alt all read as maskAlternate. Matching is
// exact, which is why the words are in lower case.
const std::array<ModifierWord, 9>& modifiers() {
    static const std::array<ModifierWord, 9> table{{
        {"cmd", KeyCombo::maskCommand},
        {"command", KeyCombo::maskCommand},
        {"shift", KeyCombo::maskShift},
        {"ctrl", KeyCombo::maskControl},
        {"control", KeyCombo::maskControl},
        {"opt", KeyCombo::maskAlternate},
        {"option", KeyCombo::maskAlternate},
        {"alt", KeyCombo::maskAlternate},
        {"fn", KeyCombo::maskSecondaryFn},
    }};
    return table;
}

// The order of the rows is the order of the output: flags for cmd and shift give shift+cmd. Each
// word here must also stand in modifiers(), or the text written by keyComboString() would not
// parse again.
const ModifierTable& modifierKeys() {
    static const ModifierTable table{{
        {"fn", KeyCombo::maskSecondaryFn, "fn ", "Fn", ModifierKey::fn, 63, 63},
        {"ctrl", KeyCombo::maskControl, "\u2303", "Ctrl", ModifierKey::control, 59, 62},
        {"opt", KeyCombo::maskAlternate, "\u2325", "Alt", ModifierKey::alt, 58, 61},
        {"shift", KeyCombo::maskShift, "\u21E7", "Shift", ModifierKey::shift, 56, 60},
        {"cmd", KeyCombo::maskCommand, "\u2318", "Super", ModifierKey::super, 55, 54},
    }};
    return table;
}

// Each code may appear once only, since keyNames() inverts this table and would keep whichever
// name it met first. A second spelling such as spacebar is therefore handled in parseKeyCombo().
const std::unordered_map<std::string_view, std::uint16_t>& keyCodes() {
    // clang-format off
    static const std::unordered_map<std::string_view, std::uint16_t> table{
        {"a", 0}, {"s", 1}, {"d", 2}, {"f", 3}, {"h", 4}, {"g", 5},
        {"z", 6}, {"x", 7}, {"c", 8}, {"v", 9}, {"b", 11}, {"q", 12},
        {"w", 13}, {"e", 14}, {"r", 15}, {"y", 16}, {"t", 17}, {"1", 18},
        {"2", 19}, {"3", 20}, {"4", 21}, {"6", 22}, {"5", 23}, {"=", 24},
        {"9", 25}, {"7", 26}, {"-", 27}, {"8", 28}, {"0", 29}, {"]", 30},
        {"o", 31}, {"u", 32}, {"[", 33}, {"i", 34}, {"p", 35}, {"return", 36},
        {"l", 37}, {"j", 38}, {"'", 39}, {"k", 40}, {";", 41}, {"\\", 42},
        {",", 43}, {"/", 44}, {"n", 45}, {"m", 46}, {".", 47}, {"tab", 48},
        {"space", 49}, {"`", 50}, {"delete", 51}, {"escape", KeyCombo::escapeKey}, {"f1", 122}, {"f2", 120},
        {"f3", 99}, {"f4", 118}, {"f5", 96}, {"f6", 97}, {"f7", 98}, {"f8", 100},
        {"f9", 101}, {"f10", 109}, {"f11", 103}, {"f12", 111}, {"f13", 105}, {"f14", 107},
        {"f15", 113}, {"f16", 106}, {"f17", 64}, {"f18", 79}, {"f19", 80}, {"f20", 90},
        {"keypad-decimal", 65}, {"keypad-multiply", 67}, {"keypad-plus", 69},
        {"keypad-clear", 71}, {"keypad-divide", 75}, {"keypad-enter", 76},
        {"keypad-minus", 78}, {"keypad-equals", 81}, {"keypad-0", 82},
        {"keypad-1", 83}, {"keypad-2", 84}, {"keypad-3", 85},
        {"keypad-4", 86}, {"keypad-5", 87}, {"keypad-6", 88},
        {"keypad-7", 89}, {"keypad-8", 91}, {"keypad-9", 92},
        {"help", 114}, {"iso-section", 10}, {"jis-yen", 93},
        {"jis-underscore", 94}, {"keypad-comma", 95}, {"jis-eisu", 102},
        {"jis-kana", 104}, {"home", 115}, {"pageup", 116},
        {"forwarddelete", 117}, {"end", 119}, {"pagedown", 121},
        {"left", KeyCombo::leftArrowKey}, {"right", KeyCombo::rightArrowKey},
        {"down", KeyCombo::downArrowKey}, {"up", KeyCombo::upArrowKey},
    };
    // clang-format on
    return table;
}

const std::unordered_map<std::uint16_t, std::string_view>& keyNames() {
    static const std::unordered_map<std::uint16_t, std::string_view> table = [] {
        std::unordered_map<std::uint16_t, std::string_view> inverse;
        // The names are views of the string literals in keyCodes(), so they stay valid without a
        // copy.
        for (const auto& [name, code] : keyCodes()) inverse.emplace(code, name);
        return inverse;
    }();
    return table;
}

// Keys missing here, such as letters, function keys and keypad digits, get their text from the
// last branches of displayKeyCombo().
const std::unordered_map<std::string_view, std::string_view>& keySymbols() {
    // clang-format off
    static const std::unordered_map<std::string_view, std::string_view> table{
        {"left", "\u2190"}, {"right", "\u2192"}, {"up", "\u2191"},
        {"down", "\u2193"}, {"return", "\u21A9"}, {"tab", "\u21E5"},
        {"space", "Space"}, {"delete", "\u232B"}, {"forwarddelete", "\u2326"},
        {"escape", "\u238B"}, {"home", "\u2196"}, {"end", "\u2198"},
        {"pageup", "\u21DE"}, {"pagedown", "\u21DF"}, {"help", "Help"},
        {"keypad-decimal", "Keypad ."}, {"keypad-multiply", "Keypad \u00D7"},
        {"keypad-plus", "Keypad +"}, {"keypad-clear", "Keypad Clear"},
        {"keypad-divide", "Keypad \u00F7"}, {"keypad-enter", "Keypad Enter"},
        {"keypad-minus", "Keypad \u2212"}, {"keypad-equals", "Keypad ="},
        {"keypad-comma", "Keypad ,"}, {"iso-section", "\u00A7"}, {"jis-yen", "\u00A5"},
        {"jis-underscore", "_"}, {"jis-eisu", "\u82F1\u6570"}, {"jis-kana", "\u304B\u306A"},
    };
    // clang-format on
    return table;
}

// The delete key erases backwards, hence Backspace here, while forwarddelete takes the word
// Delete.
const std::unordered_map<std::string_view, std::string_view>& keyWords() {
    // clang-format off
    static const std::unordered_map<std::string_view, std::string_view> table{
        {"left", "Left"}, {"right", "Right"}, {"up", "Up"}, {"down", "Down"},
        {"return", "Return"}, {"tab", "Tab"}, {"delete", "Backspace"}, {"forwarddelete", "Delete"},
        {"escape", "Esc"}, {"home", "Home"}, {"end", "End"}, {"pageup", "Page Up"}, {"pagedown", "Page Down"},
    };
    // clang-format on
    return table;
}

} // namespace keycombo

namespace {

constexpr std::string_view keypadPrefix = "keypad-";

// Full Unicode lower-casing (so e.g. the Kelvin sign reads as "k"); plain ASCII skips ICU.
std::string lowercased(std::string_view text) {
    // Where char is signed, a byte of 0x80 or more is negative and would pass for ASCII without
    // the cast.
    bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        std::string result(text);
        for (char& c : result) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return result;
    }
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode.toLower(icu::Locale::getRoot());
    std::string result;
    unicode.toUTF8String(result);
    return result;
}

// Trims blanks and tabs (Unicode horizontal white space) but not line breaks.
std::string_view trimmedBlanks(std::string_view piece) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(piece.data());
    int32_t length = static_cast<int32_t>(piece.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c;
        // U8_NEXT moves next past one whole character and gives a negative c for malformed bytes,
        // which end the trimming. start follows only once the character is known to be blank.
        U8_NEXT(bytes, next, length, c);
        if (c < 0 || !u_isblank(c)) break;
        start = next;
    }
    int32_t end = length;
    // Stopping at start keeps an all-blank piece from being crossed twice; it comes out empty.
    while (end > start) {
        int32_t previous = end;
        UChar32 c;
        U8_PREV(bytes, start, previous, c);
        if (c < 0 || !u_isblank(c)) break;
        end = previous;
    }
    return piece.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

std::optional<std::uint64_t> modifierFlag(std::string_view word) {
    for (const auto& modifier : keycombo::modifiers()) {
        if (modifier.word == word) return modifier.flag;
    }
    return std::nullopt;
}

std::string upperASCII(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
}

// The pieces of a lower-cased text joined by "+". Empty pieces between separators are dropped;
// a piece of blanks stays, as "".
std::vector<std::string_view> splitPieces(std::string_view lower) {
    // The pieces are views into the caller's text, so that string must outlive them; both parsers
    // hold it in a local for this.
    std::vector<std::string_view> result;
    std::string_view rest = lower;
    while (!rest.empty()) {
        size_t plus = rest.find('+');
        std::string_view piece = rest.substr(0, plus);
        // Dropping empty pieces lets cmd++space read as cmd+space, and leaves cmd++ with no key at
        // all. In cmd+ +a the blank piece survives as an empty one and makes the parse fail.
        if (!piece.empty()) result.push_back(trimmedBlanks(piece));
        if (plus == std::string_view::npos) break;
        rest.remove_prefix(plus + 1);
    }
    return result;
}

} // namespace

std::optional<std::uint64_t> parseModifierKeys(std::string_view text) {
    const std::string lower = lowercased(text);
    const auto words = splitPieces(lower);
    if (words.empty()) return std::nullopt;
    std::uint64_t flags = 0;
    for (std::string_view word : words) {
        auto flag = modifierFlag(word);
        if (!flag) return std::nullopt;
        // A repeated modifier changes nothing, and shift+cmd gives 0x20000 | 0x100000 = 0x120000.
        flags |= *flag;
    }
    return flags;
}

std::optional<KeyCombo> parseKeyCombo(std::string_view text) {
    const std::string lower = lowercased(text);
    const auto pieces = splitPieces(lower);
    if (pieces.empty()) return std::nullopt;

    std::uint64_t flags = 0;
    std::optional<std::string_view> keyName;
    std::uint16_t keyCode = 0;
    for (std::string_view piece : pieces) {
        if (auto flag = modifierFlag(piece)) {
            flags |= *flag;
            continue;
        }
        // A second key is refused even if it repeats the first, so a+a does not parse.
        if (keyName) return std::nullopt;
        if (piece == "spacebar") piece = "space";
        auto found = keycombo::keyCodes().find(piece);
        if (found == keycombo::keyCodes().end()) return std::nullopt;
        keyName = found->first;
        keyCode = found->second;
    }
    if (!keyName) return std::nullopt;
    // The bit takes part when combos are compared, so it is derived from the name: cmd+keypad-1
    // gives code 83 and flags 0x100000 | 0x200000 = 0x300000.
    if (keyName->starts_with(keypadPrefix)) flags |= KeyCombo::maskNumericPad;
    return KeyCombo{keyCode, flags};
}

// The keypad bit is not written out, as the key name implies it and parsing sets it again.
std::optional<std::string> keyComboString(std::uint16_t keyCode, std::uint64_t flags) {
    auto name = keycombo::keyNames().find(keyCode);
    if (name == keycombo::keyNames().end()) return std::nullopt;
    std::string text;
    for (const auto& modifier : keycombo::modifierKeys()) {
        if (flags & modifier.flag) {
            text += modifier.word;
            text += '+';
        }
    }
    text += name->second;
    return text;
}

std::optional<std::string> displayKeyCombo(std::string_view text, KeyComboStyle style) {
    auto combo = parseKeyCombo(text);
    if (!combo) return std::nullopt;
    return displayKeyCombo(*combo, style);
}

std::optional<std::string> displayKeyCombo(const KeyCombo& combo, KeyComboStyle style) {
    auto named = keycombo::keyNames().find(combo.keyCode);
    if (named == keycombo::keyNames().end()) return std::nullopt;
    std::string_view name = named->second;
    const bool words = style == KeyComboStyle::words;
    std::string shown;
    for (const auto& modifier : keycombo::modifierKeys()) {
        if (!(combo.flags & modifier.flag)) continue;
        if (words) {
            shown += modifier.name;
            shown += '+';
        } else {
            // Symbols follow each other without a separator, which is why the fn symbol brings its
            // own trailing blank.
            shown += modifier.symbol;
        }
    }
    // The most specific text wins. In words, delete gives Backspace; space has no entry there and
    // falls through to Space in keySymbols(). The keypad branch has to come after keySymbols(), or
    // keypad-plus would show as Keypad plus instead of Keypad +; keypad-7 does reach it and shows
    // as Keypad 7.
    if (auto word = keycombo::keyWords().find(name); words && word != keycombo::keyWords().end()) {
        shown += word->second;
    } else if (auto symbol = keycombo::keySymbols().find(name); symbol != keycombo::keySymbols().end()) {
        shown += symbol->second;
    } else if (name.starts_with(keypadPrefix)) {
        shown += "Keypad ";
        shown += name.substr(keypadPrefix.size());
    } else {
        shown += upperASCII(name);
    }
    return shown;
}

bool sameKeyCombo(std::string_view a, std::string_view b) {
    auto first = parseKeyCombo(a);
    auto second = parseKeyCombo(b);
    // A text that does not parse equals nothing, not even itself.
    return first && second && *first == *second;
}

} // namespace corvane
