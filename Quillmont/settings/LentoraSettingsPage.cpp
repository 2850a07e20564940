/*
 * Holds the state behind the window-manager page and carries out its buttons. A setter compares
 * the new value with the cached member, stores it, writes it to the preferences where it is a
 * saved setting, and then emits changed_, so observers that read back see the new state. The shows
 * and can queries cache nothing: they ask the store, the window manager, Accessibility or the
 * workspace on each call. Saving, restoring and deleting layouts report their outcome through
 * setLayoutMessage, which also does the notifying.
 */
#include "Quillmont/settings/LentoraSettingsPage.h"

#include "Quillmont/actions/Store.h"
#include "Quillmont/settings/PermissionBanners.h"
#include "Quillmont/settings/SettingsWindowModel.h"
#include "Quillmont/windows/Hotkeys.h"
#include "Quillmont/windows/LentoraIntegration.h"
#include "Quillmont/windows/QuitAllWindow.h"
#include "Quillmont/windows/WindowManager.h"
#include "platform/Accessibility.h"
#include "platform/Preferences.h"
#include "platform/Workspace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace corvane {

namespace {

// The length of the line break that starts the text (LF, CR, VT, FF, NEL, LS, PS), or 0.
std::size_t leadingNewline(std::string_view text) {
    // The result counts bytes of UTF-8, not characters: NEL takes two, LS and PS three. A CR LF
    // pair counts as 1, and the caller's loop takes the LF on its next turn.
    if (text.empty()) return 0;
    if (text[0] == '\n' || text[0] == '\r' || text[0] == '\v' || text[0] == '\f') return 1;
    if (text.starts_with("\u0085")) return 2;
    if (text.starts_with("\u2028") || text.starts_with("\u2029")) return 3;
    return 0;
}

std::size_t trailingNewline(std::string_view text) {
    for (std::size_t length : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
        if (text.size() < length) break;
        // The break must fill the whole suffix. For a text ending in "\nx" the two-byte suffix
        // starts with a break of length 1, which is not 2, so nothing is cut.
        if (leadingNewline(text.substr(text.size() - length)) == length) return length;
    }
    return 0;
}

// The text without white space and line breaks at either end.
std::string_view trimmedName(std::string_view text) {
    // Removing a line break can expose more blanks, so the passes repeat until one changes
    // nothing: "\n Coding \n" becomes " Coding " in the first pass and "Coding" in the second. The
    // result is a view into the argument and must not outlive it.
    for (;;) {
        std::string_view before = text;
        text = trimmedBlanks(text);
        while (std::size_t n = leadingNewline(text)) text.remove_prefix(n);
        while (std::size_t n = trailingNewline(text)) text.remove_suffix(n);
        if (text == before) return text;
    }
}

} // namespace

LentoraSettingsPage::LentoraSettingsPage(Store& store, WindowManager& windowManager,
                                         platform::Accessibility& accessibility, platform::Workspace& workspace,
                                         platform::Preferences& preferences, WindowFeatures features)
    : store_(store),
      windowManager_(windowManager),
      accessibility_(accessibility),
      workspace_(workspace),
      preferences_(preferences),
      features_(std::move(features)),
      gap_(windowManager.gap()),
      snapWhenDragging_(settings::dragSnap.read(preferences)),
      confirmQuitAll_(WindowManager::confirmQuitAll(preferences)),
      rememberQuitChoices_(QuitAllWindow::remember(preferences)) {}

void LentoraSettingsPage::setLayoutName(std::string name) {
    if (name == layoutName_) return;
    layoutName_ = std::move(name);
    changed_.emit();
}

// Emits even when the message is unchanged, because callers alter other state first and rely on
// this one notification.
void LentoraSettingsPage::setLayoutMessage(std::optional<std::string> message) {
    layoutMessage_ = std::move(message);
    changed_.emit();
}

void LentoraSettingsPage::stepGap(int direction) {
    // Only the sign of direction counts. The clamp matters for fractional gaps: 39.5 steps up to
    // 40, not 40.5. At a limit next equals gap_, so nothing is written or announced.
    double next = direction > 0 ? std::min(gap_ + 1, maximumGap) : std::max(gap_ - 1, minimumGap);
    if (direction == 0 || next == gap_) return;
    gap_ = next;
    settings::gap.write(preferences_, gap_);
    changed_.emit();
}

std::string LentoraSettingsPage::gapText() const {
    // Whole numbers without a fraction, others with at most three digits after the point.
    char digits[64];
    // 8 prints as "8.000" and is cut to "8"; 7.25 prints as "7.250" and becomes "7.25". A tiny
    // negative value rounds to "-0.000", is cut to "-0" and is then shown as "0".
    std::snprintf(digits, sizeof digits, "%.3f", gap_);
    std::string number = digits;
    if (number.find('.') != std::string::npos) {
        while (number.back() == '0') number.pop_back();
        if (number.back() == '.') number.pop_back();
    }
    if (number == "-0") number = "0";
    return number + " pt";
}

void LentoraSettingsPage::setSnapWhenDragging(bool on) {
    if (on == snapWhenDragging_) return;
    snapWhenDragging_ = on;
    settings::dragSnap.write(preferences_, on);
    if (!on && features_.resetDragSnapping) features_.resetDragSnapping();
    changed_.emit();
}

void LentoraSettingsPage::setConfirmQuitAll(bool on) {
    if (on == confirmQuitAll_) return;
    confirmQuitAll_ = on;
    settings::quitAllShowList.write(preferences_, on);
    changed_.emit();
}

void LentoraSettingsPage::setRememberQuitChoices(bool on) {
    if (on == rememberQuitChoices_) return;
    rememberQuitChoices_ = on;
    settings::quitAllRemember.write(preferences_, on);
    changed_.emit();
}

bool LentoraSettingsPage::trusted() const { return accessibility_.isTrusted(); }

LentoraSettingsPage::HandOver LentoraSettingsPage::handOver() const {
    // Trust is tested first, so a running stand-alone application is not offered for switching
    // until access is granted.
    if (!trusted()) {
        return accessibility_.trustSource() == platform::Accessibility::TrustSource::windowManager
                   ? HandOver::startWindowManager
                   : HandOver::allowAccessibility;
    }
    if (workspace_.applicationsWithBundleIdentifier(LentoraIntegration::bundleIdentifier).empty()) {
        return HandOver::none;
    }
    return HandOver::switchToCorvane;
}

bool LentoraSettingsPage::showsStatus() const {
    return handOver() != HandOver::startWindowManager && !store_.lentoraStatus().empty();
}

bool LentoraSettingsPage::canSwitchToCorvane() const { return store_.lentoraEnabled(); }

bool LentoraSettingsPage::canChangeAutoTiling() const { return windowManager_.isActive(); }

bool LentoraSettingsPage::showsPrimaryOptions() const { return store_.lentoraAutoTile(); }

bool LentoraSettingsPage::showsMaximumApps() const {
    // The limit is hidden for the quadrants style, and also whenever primary auto-tiling is off.
    return showsPrimaryOptions() && store_.lentoraPrimaryTilingStyle() != PrimaryTilingStyle::quadrants;
}

bool LentoraSettingsPage::showsSecondaryOptions() const { return store_.lentoraAutoTileSecondary(); }

bool LentoraSettingsPage::showsRepopulate() const {
    auto options = store_.autoTilingOptions();
    return (options.primary || options.secondary) && windowManager_.isActive();
}

// A name made only of blanks or line breaks trims to nothing and counts as missing.
// saveCurrentLayout does not repeat this test.
bool LentoraSettingsPage::canSaveLayout() const { return trusted() && !trimmedName(layoutName_).empty(); }

std::vector<LentoraSettingsPage::ShortcutRow> LentoraSettingsPage::keyboardShortcuts(KeyComboStyle style) {
    std::vector<ShortcutRow> rows;
    for (LentoraAction action : LentoraAction::allCases()) {
        rows.push_back({action, std::string(action.title()), Hotkeys::shortcut(action, style).value_or("")});
    }
    return rows;
}

// Only sends the requests and ignores their results. handOver goes on answering switchToCorvane
// until the workspace no longer lists the application.
void LentoraSettingsPage::switchToCorvane() {
    for (const auto& app : workspace_.applicationsWithBundleIdentifier(LentoraIntegration::bundleIdentifier)) {
        (void)workspace_.terminate(app.processIdentifier);
    }
}

void LentoraSettingsPage::allowAccessibility() {
    auto failure = requestAccessibility(accessibility_, workspace_);
    // Pressing again with the same outcome notifies nobody; a different outcome replaces the old
    // text.
    if (failure == accessibilityOpenFailure_) return;
    accessibilityOpenFailure_ = std::move(failure);
    changed_.emit();
}

void LentoraSettingsPage::repopulateTiles() {
    const auto& inForce = windowManager_.autoTiling();
    if (!inForce.primary && !inForce.secondary) return;
    // The floating set is emptied before the new layout is requested, so windows floated until now
    // can take part in it.
    windowManager_.floatingWindows().clear();
    store_.repopulateTiling(true, true, false);
}

void LentoraSettingsPage::saveCurrentLayout() {
    // An owned copy, since the trimmed view points into layoutName_, which is cleared below.
    std::string name(trimmedName(layoutName_));
    std::optional<SavedWindowLayout> layout;
    if (features_.captureLayout) layout = features_.captureLayout(name);
    if (!layout) {
        // An unset capture function ends here as well as an empty capture. The typed name is kept,
        // so the user can try again.
        setLayoutMessage(noEligibleWindows);
        return;
    }
    auto layouts = store_.savedWindowLayouts();
    // Counted before the layout is moved into the list.
    std::size_t slots = layout->slots.size();
    layouts.push_back(std::move(*layout));
    store_.setSavedWindowLayouts(std::move(layouts));
    layoutName_.clear();
    setLayoutMessage("Saved " + std::to_string(slots) + " windows.");
}

void LentoraSettingsPage::restoreLayout(const Uuid& id) {
    const auto& layouts = store_.savedWindowLayouts();
    auto found = std::find_if(layouts.begin(), layouts.end(), [&](const auto& layout) { return layout.id == id; });
    // An unknown id leaves the previous message standing.
    if (found == layouts.end()) return;
    // A copy: restoring may change the store's list.
    SavedWindowLayout layout = *found;
    std::int64_t restored = windowManager_.restore(layout);
    setLayoutMessage("Restored " + std::to_string(restored) + " of " + std::to_string(layout.slots.size()) +
                     " windows.");
}

// Works on a copy and hands the whole list back. An unknown id removes nothing, yet the list is
// still stored and the message cleared.
void LentoraSettingsPage::deleteLayout(const Uuid& id) {
    auto layouts = store_.savedWindowLayouts();
    std::erase_if(layouts, [&](const auto& layout) { return layout.id == id; });
    store_.setSavedWindowLayouts(std::move(layouts));
    setLayoutMessage(std::nullopt);
}

std::string LentoraSettingsPage::restoreName(std::string_view layout) { return "Restore " + std::string(layout); }

std::string LentoraSettingsPage::layoutOptionsName(std::string_view layout) {
    return std::string(layoutOptionsLabel) + ": " + std::string(layout);
}
} // namespace corvane
