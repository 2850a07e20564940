/*
 * Checks how action records map to kinds and what each kind carries: raw value, label, symbol and,
 * for some, a preset shortcut. The first two tests walk the full list of kinds, so an added kind
 * is checked without being named. The last one sends a table of records through two lookups, one
 * for the kind to show and one for the kind to run. These differ only for keys that spell
 * Command-Space.
 */
#include "Quillmont/model/Action.h"
#include "Quillmont/model/ActionKind.h"
#include "ZadizezIved/KeyCombo.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace corvane {

// The order is part of what is checked: the ends and the positions 6 and 26 are fixed. Adding a
// kind changes both counts of 38 and shifts the positions after it.
TEST(ActionKind, CasesInPickerOrderWithRawValuesLabelsAndSymbols) {
    const auto& all = ActionKind::allCases();
    ASSERT_EQ(all.size(), 38u);
    EXPECT_EQ(all.front(), ActionKind::inherit);
    EXPECT_EQ(all[6], ActionKind::searchOrAsk);
    EXPECT_EQ(all[26], ActionKind::appExpose);
    EXPECT_EQ(all.back(), ActionKind::pinOnTop);

    // The sets hold views, not copies, so the text behind rawValue() and label() must outlive the
    // loop variable.
    std::set<std::string_view> rawValues, labels;
    for (ActionKind kind : all) {
        EXPECT_EQ(ActionKind::fromRawValue(kind.rawValue()), kind) << kind.rawValue();
        EXPECT_FALSE(kind.symbol().empty()) << kind.rawValue();
        rawValues.insert(kind.rawValue());
        labels.insert(kind.label());
    }
    // A set drops duplicates, so a size of 38 proves that no two kinds share a raw value or a
    // label.
    EXPECT_EQ(rawValues.size(), 38u);
    EXPECT_EQ(labels.size(), 38u);

    // Raw value and label are separate texts: the raw value is plain ASCII while the label has the
    // accent, and previousPage is shown as Browser Back.
    EXPECT_EQ(ActionKind(ActionKind::appExpose).rawValue(), "appExpose");
    EXPECT_EQ(ActionKind(ActionKind::appExpose).label(), "App Expos\u00E9");
    EXPECT_EQ(ActionKind(ActionKind::chatGPTVoice).label(), "ChatGPT Voice");
    EXPECT_EQ(ActionKind(ActionKind::previousPage).label(), "Browser Back");
    EXPECT_EQ(ActionKind(ActionKind::pinOnTop).symbol(), "snowflake");
    EXPECT_EQ(ActionKind(ActionKind::showApps).symbol(), "square.grid.3x3");

    // The lookup is exact. A capital letter or a trailing space gives no kind rather than a near
    // match.
    EXPECT_EQ(ActionKind::fromRawValue("Sleep"), std::nullopt);
    EXPECT_EQ(ActionKind::fromRawValue("sleep "), std::nullopt);
    EXPECT_EQ(ActionKind::fromRawValue(""), std::nullopt);
}

// Checked from both sides: the loop counts the kinds that have a shortcut, and the table names
// them with their text. A new preset shortcut that is not in the table makes the counts differ.
TEST(ActionKind, PresetShortcutsAreValidCombos) {
    const std::vector<std::pair<ActionKind, const char*>> presets = {
        {ActionKind::searchOrAsk, "cmd+space"},
        {ActionKind::lockScreen, "ctrl+cmd+q"},
        {ActionKind::previousPage, "cmd+["},
        {ActionKind::nextPage, "cmd+]"},
        {ActionKind::previousFullScreen, "ctrl+left"},
        {ActionKind::nextFullScreen, "ctrl+right"},
        {ActionKind::missionControl, "ctrl+up"},
        {ActionKind::appExpose, "ctrl+down"},
        {ActionKind::minimizeWindow, "cmd+m"},
        {ActionKind::closeWindow, "cmd+w"},
        {ActionKind::hideApp, "cmd+h"},
    };
    std::size_t withShortcut = 0;
    for (ActionKind kind : ActionKind::allCases()) {
        auto shortcut = kind.presetShortcut();
        if (!shortcut) continue;
        ++withShortcut;
        EXPECT_TRUE(parseKeyCombo(*shortcut)) << kind.rawValue();
    }
    EXPECT_EQ(withShortcut, presets.size());
    // A kind without a shortcut returns an empty optional, which equals no text, so a lost preset
    // fails here.
    for (const auto& [kind, text] : presets) EXPECT_EQ(kind.presetShortcut(), text);
}

namespace {

// One table row: the shown kind is what of() must return, the executed kind what forExecution()
// must return. The text names the row when a check fails.
struct KindCase {
    const char* what;
    std::optional<Action> action;
    ActionKind shown;
    ActionKind executed;
};

// The literal is a well-formed UUID, so the optional can be dereferenced without a check.
Uuid someLayout() { return *Uuid::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"); }

} // namespace

// When several fields are set, one decides. A preset beats keys and desktop, desktop and closeApps
// beat keys, and keys and app each beat shell.
TEST(ActionKind, ShownAndExecutedKindOfARecord) {
    using K = ActionKind;
    // Keys are parsed for the executed kind, so word order, capitals and spaces do not matter:
    // "Cmd + Space" runs searchOrAsk but is shown as keys. An extra Control, or text that does not
    // parse, stays keys. Launchpad and Apps count as showApps only under their system path. A
    // closeApps of false decides nothing, and fields such as a layout or a bundle ID alone give
    // none.
    const std::vector<KindCase> cases = {
        {"no record", std::nullopt, K::none, K::none},
        {"empty record", Action{}, K::none, K::none},
        {"preset wins over keys", Action{.keys = "cmd+q", .preset = K::sleep}, K::sleep, K::sleep},
        {"preset wins over desktop", Action{.desktop = DesktopDirection::next, .preset = K::lockScreen}, K::lockScreen,
         K::lockScreen},
        {"preset search", Action{.preset = K::searchOrAsk}, K::searchOrAsk, K::searchOrAsk},
        {"loop with cmd+space stays a loop", Action{.keys = "cmd+space", .preset = K::shortcutLoop}, K::shortcutLoop,
         K::shortcutLoop},
        {"previous desktop", Action{.desktop = DesktopDirection::previous}, K::previousDesktop, K::previousDesktop},
        {"next desktop over keys", Action{.keys = "cmd+a", .desktop = DesktopDirection::next}, K::nextDesktop,
         K::nextDesktop},
        {"closeApps", Action{.closeApps = true}, K::closeApps, K::closeApps},
        {"closeApps over keys", Action{.keys = "cmd+a", .closeApps = true}, K::closeApps, K::closeApps},
        {"closeApps false with shell", Action{.shell = "ls", .closeApps = false}, K::shell, K::shell},
        {"closeApps false alone", Action{.closeApps = false}, K::none, K::none},
        {"keys", Action{.keys = "cmd+c"}, K::keys, K::keys},
        {"keys over shell", Action{.keys = "cmd+c", .shell = "ls"}, K::keys, K::keys},
        {"cmd+space", Action{.keys = "cmd+space"}, K::keys, K::searchOrAsk},
        {"space+cmd", Action{.keys = "space+cmd"}, K::keys, K::searchOrAsk},
        {"Cmd + Space", Action{.keys = "Cmd + Space"}, K::keys, K::searchOrAsk},
        {"cmd+spacebar", Action{.keys = "cmd+spacebar"}, K::keys, K::searchOrAsk},
        {"ctrl+cmd+space", Action{.keys = "ctrl+cmd+space"}, K::keys, K::keys},
        {"unparsable keys", Action{.keys = "cmd+hyper"}, K::keys, K::keys},
        {"Launchpad", Action{.app = "/System/Applications/Launchpad.app"}, K::showApps, K::showApps},
        {"Apps", Action{.app = "/System/Applications/Apps.app"}, K::showApps, K::showApps},
        {"other Launchpad", Action{.app = "/Applications/Launchpad.app"}, K::app, K::app},
        {"app over shell", Action{.shell = "ls", .app = "/Applications/Mail.app"}, K::app, K::app},
        {"shell", Action{.shell = "open -a 'Mission Control'"}, K::shell, K::shell},
        {"inheritDefault only", Action{.inheritDefault = true}, K::none, K::none},
        {"bundle ID only", Action{.appBundleID = "com.apple.mail"}, K::none, K::none},
        {"loop fields only", Action{.repeatMilliseconds = 100, .repeatWhileTouching = true}, K::none, K::none},
        {"layout only", Action{.layoutID = someLayout()}, K::none, K::none},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ActionKind::of(c.action), c.shown) << c.what;
        EXPECT_EQ(ActionKind::forExecution(c.action), c.executed) << c.what;
        // A bare record must give the same answer as one held in an optional. The row without a
        // record is skipped, as there is nothing to dereference.
        if (c.action) {
            EXPECT_EQ(ActionKind::of(*c.action), c.shown) << c.what;
            EXPECT_EQ(ActionKind::forExecution(*c.action), c.executed) << c.what;
        }
    }
}

} // namespace corvane
