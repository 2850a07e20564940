/*
 * Holds the fixed facts about each kind of action in one table and works out which kind a record
 * is. The text getters and fromRawValue() read that table by position, so a kind's numeric value
 * and its row must agree. of() derives the kind from the fields that are set, and forExecution()
 * builds on it with one exception for the search shortcut.
 */
#include "Quillmont/model/ActionKind.h"

#include "Quillmont/model/Action.h"
#include "ZadizezIved/KeyCombo.h"

#include <utility>

namespace corvane {

namespace {

// The views point at string literals, which last as long as the program, so the getters can hand
// them out without copying.
struct KindInfo {
    std::string_view rawValue;
    std::string_view label;
    std::string_view symbol;
    std::string_view presetShortcut; // empty: none
};

// Indexed by ActionKind::Value.
constexpr std::array<KindInfo, ActionKind::count> kindTable{{
    {"inherit", "Use Global Action", "arrow.uturn.backward", ""},
    {"none", "No Action", "circle.slash", ""},
    {"keys", "Keyboard Shortcut", "command", ""},
    {"shortcutLoop", "Keyboard Shortcut Loop", "repeat", ""},
    {"globalHotkey", "Global Hotkey", "globe", ""},
    {"showApps", "Show/Hide Apps", "square.grid.3x3", ""},
    {"searchOrAsk", "Search or Ask", "magnifyingglass", "cmd+space"},
    {"closeApps", "Close Apps", "escape", ""},
    {"showNotifications", "Show Notifications", "bell.badge", ""},
    {"previousDesktop", "Previous Desktop", "arrow.left.to.line", ""},
    {"nextDesktop", "Next Desktop", "arrow.right.to.line", ""},
    {"openFinder", "Open Finder", "folder", ""},
    {"app", "Open App", "app.badge", ""},
    {"shell", "Run Shell Command", "terminal", ""},
    {"siriVoice", "Siri Voice", "waveform.circle", ""},
    {"claudeMic", "Claude Mic", "mic", ""},
    {"chatGPTVoice", "ChatGPT Voice", "waveform", ""},
    {"sleep", "Sleep", "moon.zzz", ""},
    {"showHideDesktop", "Show/Hide Desktop", "desktopcomputer", ""},
    {"lockScreen", "Lock Screen", "lock", "ctrl+cmd+q"},
    {"previousPage", "Browser Back", "chevron.backward", "cmd+["},
    {"nextPage", "Browser Forward", "chevron.forward", "cmd+]"},
    {"previousFullScreen", "Previous Full-Screen App", "rectangle.leadinghalf.filled", "ctrl+left"},
    {"nextFullScreen", "Next Full-Screen App", "rectangle.trailinghalf.filled", "ctrl+right"},
    {"notificationCenter", "Notification Center Shortcut", "bell", ""},
    {"missionControl", "Mission Control", "rectangle.3.group", "ctrl+up"},
    {"appExpose", "App Expos\u00E9", "macwindow.on.rectangle", "ctrl+down"},
    {"minimizeWindow", "Minimize Active Window", "minus.circle", "cmd+m"},
    {"closeWindow", "Close Active Window", "xmark.circle", "cmd+w"},
    {"hideApp", "Hide Active App", "eye.slash", "cmd+h"},
    {"quitApp", "Quit Active App", "power", ""},
    {"closeAllApps", "Close All Apps", "xmark.rectangle", ""},
    {"minimizeAllApps", "Minimize All Apps", "minus.rectangle", ""},
    {"showAllApps", "Show All Apps", "rectangle.on.rectangle", ""},
    {"restoreLayout", "Restore Saved Layout", "rectangle.split.2x2", ""},
    {"autoScroll", "Auto Scroll Down", "arrow.down", ""},
    {"autoScrollUp", "Auto Scroll Up", "arrow.up", ""},
    {"pinOnTop", "Freeze Window", "snowflake", ""},
}};

// Indexes without a bounds check, so rows must stand in the order of the Value enumerators. Too
// many rows would not compile, but a missing one leaves an empty row at the end and a misplaced
// one gives kinds each other's texts.
const KindInfo& info(ActionKind kind) { return kindTable[static_cast<ActionKind::Value>(kind)]; }

// The whole path must match exactly; the same application opened from another folder counts as an
// ordinary app.
bool isAppsLauncher(const std::string& path) {
    return path == "/System/Applications/Apps.app" || path == "/System/Applications/Launchpad.app";
}

} // namespace

std::string_view ActionKind::rawValue() const { return info(*this).rawValue; }
std::string_view ActionKind::label() const { return info(*this).label; }
std::string_view ActionKind::symbol() const { return info(*this).symbol; }

std::optional<std::string_view> ActionKind::presetShortcut() const {
    std::string_view shortcut = info(*this).presetShortcut;
    if (shortcut.empty()) return std::nullopt;
    return shortcut;
}

std::optional<ActionKind> ActionKind::fromRawValue(std::string_view rawValue) {
    for (std::size_t i = 0; i < kindTable.size(); ++i) {
        // The row number becomes the value: "keys" is found in row 2 and gives the kind with value
        // 2. The comparison is exact, including case.
        if (kindTable[i].rawValue == rawValue) return ActionKind(static_cast<Value>(i));
    }
    return std::nullopt;
}

const std::array<ActionKind, ActionKind::count>& ActionKind::allCases() {
    // The index sequence expands to one constructor call per number from 0 to count - 1, giving
    // the kinds in table order. The array is built on the first call and shared afterwards, so the
    // returned reference stays valid.
    static const std::array<ActionKind, count> cases = []<std::size_t... i>(std::index_sequence<i...>) {
        return std::array<ActionKind, count>{ActionKind(static_cast<Value>(i))...};
    }
    (std::make_index_sequence<count>());
    return cases;
}

// The order of these tests decides when several fields are set. A preset overrides everything, and
// a record with both keys and shell is a keyboard shortcut.
ActionKind ActionKind::of(const Action& action) {
    if (action.preset) return *action.preset;
    if (action.desktop) return *action.desktop == DesktopDirection::previous ? previousDesktop : nextDesktop;
    // False counts like absent here, so a record with closeApps false and a shell command is still
    // a shell action.
    if (action.closeApps.value_or(false)) return closeApps;
    if (action.keys) return keys;
    if (action.app) return isAppsLauncher(*action.app) ? showApps : app;
    if (action.shell) return shell;
    return none;
}

// The dereferenced record selects the overload above, so this does not call itself.
ActionKind ActionKind::of(const std::optional<Action>& action) { return action ? of(*action) : ActionKind(none); }

ActionKind ActionKind::forExecution(const Action& action) {
    ActionKind shown = of(action);
    // A plain shortcut equal to cmd+space runs as searchOrAsk, although of() still reports it as
    // keys. The preset shortcut is dereferenced unchecked, so the searchOrAsk row must keep a
    // non-empty one.
    if (shown == keys && sameKeyCombo(*action.keys, *ActionKind(searchOrAsk).presetShortcut())) {
        return searchOrAsk;
    }
    return shown;
}

ActionKind ActionKind::forExecution(const std::optional<Action>& action) {
    return action ? forExecution(*action) : ActionKind(none);
}

} // namespace corvane
