/*
 * Checks a round trip between shortcut text and a key code with modifier flags. Text is parsed
 * into a KeyCombo, written back in one canonical spelling, and shown to the user either as symbols
 * or as words. Hand-written tables pin single spellings, while loops over the key and modifier
 * tables check that whatever is written can be parsed again. Text that cannot be parsed and codes
 * without a name give an empty optional at each stage. The tests share only the constants below,
 * so their order does not matter.
 */
#include "ZadizezIved/KeyCombo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace corvane {

namespace {

constexpr std::uint64_t cmd = KeyCombo::maskCommand;
constexpr std::uint64_t shift = KeyCombo::maskShift;
constexpr std::uint64_t ctrl = KeyCombo::maskControl;
constexpr std::uint64_t opt = KeyCombo::maskAlternate;
constexpr std::uint64_t fn = KeyCombo::maskSecondaryFn;
// Set by the key, not by a modifier word: "keypad-5" parses to code 87 with this bit, and writing
// the combo leaves the bit out because the key name already implies it.
constexpr std::uint64_t keypad = KeyCombo::maskNumericPad;

struct ParseCase {
    const char* text;
    // Empty when the text must be rejected.
    std::optional<KeyCombo> expected;
};

// Case, order, repeated modifiers and blanks around a piece make no difference, and the empty
// piece in "cmd++a" is passed over. What remains must hold exactly one key, so "cmd+" fails for
// lack of one and "a+b" for having two.
TEST(KeyCombo, ParsesTexts) {
    const std::vector<ParseCase> cases = {
        {"cmd+space", KeyCombo{49, cmd}},
        {"CMD + Space", KeyCombo{49, cmd}},
        {"space+cmd", KeyCombo{49, cmd}},
        {"command+spacebar", KeyCombo{49, cmd}},
        {"cmd+cmd+space", KeyCombo{49, cmd}},
        {"spacebar", KeyCombo{49, 0}},
        {"ctrl+shift+v", KeyCombo{9, ctrl | shift}},
        {"keypad-5", KeyCombo{87, keypad}},
        {"opt+keypad-plus", KeyCombo{69, opt | keypad}},
        {"cmd++a", KeyCombo{0, cmd}},
        {"a+cmd", KeyCombo{0, cmd}},
        {"\tcmd\t+ a ", KeyCombo{0, cmd}},
        {"cmd+\u00A0a", KeyCombo{0, cmd}}, // no-break space is a blank too
        {"cmd+\\", KeyCombo{42, cmd}},
        {"Option+Alt+Control+Shift+Command+Fn+Return", KeyCombo{36, 0x9e0000}},
        {"fn+f1", KeyCombo{122, fn}},
        {"cmd+\u212A", KeyCombo{40, cmd}}, // the Kelvin sign lower-cases to "k"
        // Rejected: no key, two keys, unknown pieces, names that are not ours.
        {"cmd", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"cmd+", std::nullopt},
        {"cmd+ ", std::nullopt},
        {"a+b", std::nullopt},
        {"cmd+hyper+a", std::nullopt},
        {"cmd+spacebar+a", std::nullopt},
        {"esc", std::nullopt},
        {"enter", std::nullopt},
        {"cmd+a\n", std::nullopt}, // line breaks are not trimmed
        {"cmd+\xff", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseKeyCombo(c.text), c.expected) << "text: \"" << c.text << "\"";
    }
}

// The result is the union of the flags, so "alt+option" yields the single opt bit. This parser is
// stricter about blank pieces: the trailing one in "opt+ " rejects the text, although opt alone
// would be valid.
TEST(KeyCombo, ParsesModifiersAlone) {
    const std::vector<std::pair<const char*, std::optional<std::uint64_t>>> cases = {
        {"opt", opt},
        {"Shift + CMD", shift | cmd},
        {"alt+option", opt},
        {"fn+ctrl+opt+shift+cmd", fn | ctrl | opt | shift | cmd},
        // A key, an unknown word or no modifier at all is not modifiers alone.
        {"opt+a", std::nullopt},
        {"hyper", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"opt+ ", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(parseModifierKeys(text), expected) << "text: \"" << text << "\"";
    }
}

// Modifiers come out in the fixed order fn, ctrl, opt, shift, cmd, followed by the key, whatever
// order the user typed.
TEST(KeyCombo, WritesCanonicalText) {
    EXPECT_EQ(keyComboString(49, cmd), "cmd+space");
    // 0x9e0000 is the 0x1E0000 of the next case plus 0x800000, the fn bit.
    EXPECT_EQ(keyComboString(36, 0x9e0000), "fn+ctrl+opt+shift+cmd+return");
    EXPECT_EQ(keyComboString(0, 0x1E0000), "ctrl+opt+shift+cmd+a");
    EXPECT_EQ(keyComboString(53, 0), "escape");
    EXPECT_EQ(keyComboString(87, keypad), "keypad-5");
    EXPECT_EQ(keyComboString(42, 0), "\\");
    // Caps lock, numeric pad and device bits are ignored.
    EXPECT_EQ(keyComboString(0, cmd | 0x10000 | keypad | 0x8), "cmd+a");
    // Code 63 has no name, and adding modifiers cannot make it writable; 300 lies beyond the named
    // codes altogether.
    EXPECT_EQ(keyComboString(63, 0), std::nullopt);
    EXPECT_EQ(keyComboString(63, cmd | shift), std::nullopt);
    EXPECT_EQ(keyComboString(300, 0), std::nullopt);
}

TEST(KeyCombo, ParsesWhatItWritesForEveryKeyAndModifier) {
    // No flags, each modifier alone, then all five together.
    std::vector<std::uint64_t> flagSets = {0, fn, ctrl, opt, shift, cmd, fn | ctrl | opt | shift | cmd};
    for (const auto& [name, code] : keycombo::keyCodes()) {
        // The parser adds this bit for keypad names, so the expected combo needs it even though
        // the flags passed to the writer lack it. Code 87 with cmd must come back as cmd | keypad.
        const std::uint64_t keyFlag = name.starts_with("keypad-") ? keypad : 0;
        for (std::uint64_t flags : flagSets) {
            auto text = keyComboString(code, flags);
            // Stops the test here, because the next lines dereference the optional.
            ASSERT_TRUE(text) << name;
            EXPECT_EQ(parseKeyCombo(*text), (KeyCombo{code, flags | keyFlag})) << *text;
            EXPECT_EQ(keyComboString(code, flags | keyFlag), text) << *text;
        }
        // Every accepted modifier word, after the key and in capitals.
        for (const auto& modifier : keycombo::modifiers()) {
            std::string text = std::string(name) + "+" + std::string(modifier.word);
            // The cast to unsigned char is needed because std::toupper is undefined for negative
            // values other than EOF.
            for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            EXPECT_EQ(parseKeyCombo(text), (KeyCombo{code, modifier.flag | keyFlag})) << text;
        }
    }
}

// Of the 128 codes from 0 to 127, 22 are listed as unnamed, which leaves 106. As the name table
// has exactly that size, it cannot hold a code above 127 either. A new key changes both the counts
// and the list.
TEST(KeyCombo, NameTableCoversExactlyTheWritableCodes) {
    EXPECT_EQ(keycombo::keyCodes().size(), 106u);
    EXPECT_EQ(keycombo::keyNames().size(), 106u); // every code occurs once
    const std::set<int> unnamed = {52, 54, 55, 56, 57, 58, 59, 60,  61,  62,  63,
                                   66, 68, 70, 72, 73, 74, 77, 108, 110, 112, 127};
    for (int code = 0; code < 128; ++code) {
        // Both sides are booleans, so this fails for a listed code that has gained a name as well
        // as for an unlisted one that has lost its own.
        EXPECT_EQ(keycombo::keyNames().count(static_cast<std::uint16_t>(code)) == 0, unnamed.count(code) == 1)
            << "code " << code;
    }
    EXPECT_EQ(keycombo::keySymbols().size(), 29u);
    for (const auto& [name, shown] : keycombo::keySymbols()) {
        EXPECT_EQ(keycombo::keyCodes().count(name), 1u) << name;
    }
}

// Modifier symbols are joined without separators, but fn is spelled out with a space after it. The
// order is again fixed: fn, control, option, shift, command, key.
TEST(KeyCombo, DisplaysSymbols) {
    const std::vector<std::pair<const char*, std::optional<std::string>>> cases = {
        {"cmd+space", "\u2318Space"},
        {"Space + Command", "\u2318Space"},
        {"ctrl+shift+v", "\u2303\u21E7V"},
        {"ctrl+cmd+q", "\u2303\u2318Q"},
        {"fn+f1", "fn F1"},
        {"keypad-5", "Keypad 5"},
        {"opt+keypad-plus", "\u2325Keypad +"},
        {"keypad-minus", "Keypad \u2212"},
        {"cmd+shift+opt+ctrl+fn+left", "fn \u2303\u2325\u21E7\u2318\u2190"},
        {"jis-kana", "\u304B\u306A"},
        {"cmd+[", "\u2318["},
        {"esc", std::nullopt},
        {"cmd", std::nullopt},
    };
    for (const auto& [text, shown] : cases) {
        EXPECT_EQ(displayKeyCombo(text), shown) << text;
        // A combo parsed once shows as its text does.
        if (auto combo = parseKeyCombo(text)) {
            EXPECT_EQ(displayKeyCombo(*combo), shown) << text;
        }
    }
    // Codes without a name (a modifier key, a volume key) show as nothing rather than failing.
    EXPECT_EQ(displayKeyCombo(KeyCombo{.keyCode = 55, .flags = KeyCombo::maskCommand}), std::nullopt);
    // The largest 16-bit code must be looked up without trouble, like any other unnamed one.
    EXPECT_EQ(displayKeyCombo(KeyCombo{.keyCode = 0xFFFF}), std::nullopt);
}

// Here the parts are joined with "+", and cmd reads as Super. The key named "delete" shows as
// Backspace, since "forwarddelete" is the one shown as Delete.
TEST(KeyCombo, DisplaysWordsAsTheLinuxDesktopsDo) {
    const std::vector<std::pair<const char*, std::optional<std::string>>> cases = {
        {"ctrl+opt+left", "Ctrl+Alt+Left"},
        {"cmd+shift+q", "Shift+Super+Q"},
        {"cmd+space", "Super+Space"},
        {"Space + Command", "Super+Space"},
        {"ctrl+shift+v", "Ctrl+Shift+V"},
        {"fn+f1", "Fn+F1"},
        {"cmd+shift+opt+ctrl+fn+right", "Fn+Ctrl+Alt+Shift+Super+Right"},
        {"ctrl+opt+return", "Ctrl+Alt+Return"},
        {"ctrl+opt+delete", "Ctrl+Alt+Backspace"},
        {"forwarddelete", "Delete"},
        {"escape", "Esc"},
        {"opt+pageup", "Alt+Page Up"},
        {"opt+keypad-plus", "Alt+Keypad +"},
        {"cmd+[", "Super+["},
        {"tab", "Tab"},
        {"cmd", std::nullopt},
    };
    for (const auto& [text, shown] : cases) {
        EXPECT_EQ(displayKeyCombo(text, KeyComboStyle::words), shown) << text;
        if (auto combo = parseKeyCombo(text)) {
            EXPECT_EQ(displayKeyCombo(*combo, KeyComboStyle::words), shown) << text;
        }
    }
    // Every modifier has its word, and every worded key a name of the format.
    for (const auto& modifier : keycombo::modifierKeys()) EXPECT_FALSE(modifier.name.empty()) << modifier.word;
    for (const auto& [name, word] : keycombo::keyWords()) EXPECT_EQ(keycombo::keyCodes().count(name), 1u) << name;
}

// Comparing the two parse results directly would not do: two empty optionals are equal, so "esc"
// would match itself. Both texts must parse before their values count.
TEST(KeyCombo, SameComboComparesParsedValues) {
    EXPECT_TRUE(sameKeyCombo("Cmd + Space", "space+command"));
    EXPECT_TRUE(sameKeyCombo("cmd+spacebar", "cmd+space"));
    EXPECT_FALSE(sameKeyCombo("cmd+space", "ctrl+space"));
    EXPECT_FALSE(sameKeyCombo("cmd+space", "cmd+tab"));
    EXPECT_FALSE(sameKeyCombo("esc", "esc")); // two unparsable texts are no shortcut at all
}

} // namespace

} // namespace corvane
