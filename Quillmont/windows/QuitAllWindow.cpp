/*
 * Turns a list of running applications into rows to tick, asks the ticked ones to quit, and deals
 * with the survivors after a delay. show() fills rows_ and opens the view, the tick controls
 * change rows_ and refresh it, and quitSelected() copies the choice out before closing, because
 * closing clears rows_. quit() then sends the requests and schedules followUp(), which sorts the
 * survivors by what hasSaveDialog() finds. Those without a dialog are forced, the others go into
 * an alert whose button comes back to answered(). Both callbacks carry their own copy of the
 * applications, so they do not depend on an open checklist.
 */
#include "Quillmont/windows/QuitAllWindow.h"

#include "Quillmont/model/SettingsTable.h"
#include "Quillmont/windows/AXReader.h"
#include "Quillmont/windows/LentoraIntegration.h"
#include "Quillmont/windows/QuitAllView.h"
#include "ZadizezIved/TextOrder.h"
#include "platform/AXNames.h"
#include "platform/Accessibility.h"
#include "platform/Preferences.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"

#include <algorithm>

namespace corvane {

namespace {

constexpr const char* finderBundleIdentifier = "com.apple.finder";

std::string bundleOrEmpty(const platform::RunningApplication& app) { return app.bundleIdentifier.value_or(""); }

// The names that exist, sorted in plain text order.
std::vector<std::string> sortedNames(const std::vector<platform::RunningApplication>& apps) {
    std::vector<std::string> names;
    for (const auto& app : apps) {
        // An application without a name is skipped, so the result may be shorter than the input.
        // Callers that report a count take it from their own lists.
        if (app.name) names.push_back(*app.name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string text;
    for (const auto& part : parts) {
        // The separator goes in front of a part once there is text, so a single part comes out
        // bare: "A" and "B" with ", " give "A, B".
        if (!text.empty()) text += separator;
        text += part;
    }
    return text;
}

// An answer that says nothing about the windows: the application could not be asked.
bool unreachable(platform::AXError error) {
    // noValue and attributeUnsupported are answers too: the application replied and has nothing to
    // list. Any other error leaves the question open, which hasSaveDialog() must not mistake for
    // "no dialog".
    return error != platform::AXError::success && error != platform::AXError::noValue &&
           error != platform::AXError::attributeUnsupported;
}

} // namespace

// The services are kept by reference, so they must outlive this object.
QuitAllWindow::QuitAllWindow(const platform::Services& services)
    : workspace_(services.requireWorkspace()),
      accessibility_(services.requireAccessibility()),
      preferences_(services.requirePreferences()),
      clock_(services.requireScheduler()),
      log_(services.requireFiles(), services.requireScheduler()) {}

QuitAllWindow::~QuitAllWindow() = default;

std::vector<platform::RunningApplication> QuitAllWindow::candidates(platform::Workspace& workspace) {
    auto own = workspace.currentProcessIdentifier();
    std::vector<platform::RunningApplication> apps;
    for (auto& app : workspace.runningApplications()) {
        if (app.activationPolicy != platform::ActivationPolicy::regular) continue;
        // A missing bundle identifier compares unequal to the Finder's, so an application without
        // one stays a candidate.
        if (app.processIdentifier == own || app.bundleIdentifier == finderBundleIdentifier) continue;
        apps.push_back(std::move(app));
    }
    return apps;
}

bool QuitAllWindow::remember(platform::Preferences& preferences) { return settings::quitAllRemember.read(preferences); }

std::set<std::string> QuitAllWindow::keptIDs(platform::Preferences& preferences) {
    auto stored = settings::quitAllKeep.read(preferences);
    return std::set<std::string>(stored.begin(), stored.end());
}

void QuitAllWindow::setKeptIDs(platform::Preferences& preferences, const std::set<std::string>& ids) {
    // A set iterates in ascending byte order: the list is stored sorted.
    settings::quitAllKeep.write(preferences, std::vector<std::string>(ids.begin(), ids.end()));
}

void QuitAllWindow::show(const std::vector<platform::RunningApplication>& apps) {
    // Closing comes first because the rows below are only appended: without it a second call would
    // add to the previous list.
    if (open_ && view_) view_->closeChecklist();
    windowWillClose();

    // With remembering off, the stored list is ignored but not erased, and every row starts
    // ticked.
    auto kept = remember(preferences_) ? keptIDs(preferences_) : std::set<std::string>{};
    auto sorted = apps;
    // A missing name sorts as an empty one, ahead of the named applications. The stable sort
    // leaves equal names in the order they were passed in.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return caseInsensitiveCompare(a.name.value_or(""), b.name.value_or("")) < 0;
    });
    for (auto& app : sorted) {
        // Worked out before the row is built, because moving the application into the row may
        // empty its identifier.
        bool ticked = !kept.contains(bundleOrEmpty(app));
        rows_.push_back(Row{std::move(app), ticked});
    }
    // Set before the view is called, so that a control used from inside showChecklist() already
    // finds the window open and refreshes it.
    open_ = true;
    (void)workspace_.activate(workspace_.currentProcessIdentifier(), true);
    if (view_) view_->showChecklist(*this);
}

std::string QuitAllWindow::quitButtonTitle() const {
    // No ticked row gives a plain "Quit", one gives "Quit 1 App" and three give "Quit 3 Apps".
    auto n = std::count_if(rows_.begin(), rows_.end(), [](const Row& row) { return row.ticked; });
    if (n == 0) return "Quit";
    return "Quit " + std::to_string(n) + (n == 1 ? " App" : " Apps");
}

bool QuitAllWindow::quitButtonEnabled() const {
    return std::any_of(rows_.begin(), rows_.end(), [](const Row& row) { return row.ticked; });
}

void QuitAllWindow::setTicked(std::size_t row, bool ticked) {
    // Also covers a click that arrives after closing: rows_ is empty then, so every index is past
    // the end.
    if (row >= rows_.size()) return;
    rows_[row].ticked = ticked;
    refresh();
}

void QuitAllWindow::selectAll() {
    for (auto& row : rows_) row.ticked = true;
    refresh();
}

void QuitAllWindow::selectNone() {
    for (auto& row : rows_) row.ticked = false;
    refresh();
}

// Writes the switch alone and leaves the kept list as it is, so choices stored earlier apply again
// when remembering is turned back on.
void QuitAllWindow::rememberChanged(bool on) { settings::quitAllRemember.write(preferences_, on); }

void QuitAllWindow::cancel() {
    // The view is closed before windowWillClose(), which clears the open_ this check reads. A
    // repeated cancel therefore does not reach the view.
    if (view_ && open_) view_->closeChecklist();
    windowWillClose();
}

void QuitAllWindow::quitSelected() {
    // A closed window has no rows. Without this check a second click would close the view again,
    // schedule an empty follow-up and log a quit of 0 apps.
    if (!open_) return;
    std::vector<platform::RunningApplication> selected;
    std::set<std::string> selectedIDs;
    std::set<std::string> unticked;
    for (const auto& row : rows_) {
        if (row.ticked) {
            selected.push_back(row.app);
            // An application without a bundle identifier is still quit, but its choice cannot be
            // stored because there is no key for it.
            if (row.app.bundleIdentifier) selectedIDs.insert(*row.app.bundleIdentifier);
        } else if (row.app.bundleIdentifier) {
            unticked.insert(*row.app.bundleIdentifier);
        }
    }
    if (remember(preferences_)) {
        // Applications that were not in the list keep their stored choice.
        auto kept = keptIDs(preferences_);
        // Ticked identifiers leave the stored set before unticked ones enter, so an identifier
        // shared by a ticked and an unticked row ends up kept. Stored {a, b} with b ticked and c
        // unticked becomes {a, c}.
        for (const auto& id : selectedIDs) kept.erase(id);
        kept.insert(unticked.begin(), unticked.end());
        setKeptIDs(preferences_, kept);
    }
    if (view_) view_->closeChecklist();
    windowWillClose();
    quit(selected);
    log_.write("quit all: quit " + std::to_string(selected.size()) + " apps, kept " + std::to_string(unticked.size()));
}

// Only drops state and never calls the view, so it can run twice for one closing, from the view
// and from the method that closed it.
void QuitAllWindow::windowWillClose() {
    open_ = false;
    rows_.clear();
}

void QuitAllWindow::refresh() {
    if (view_ && open_) view_->refreshChecklist(*this);
}

void QuitAllWindow::quit(const std::vector<platform::RunningApplication>& apps) {
    // The results are ignored because followUp() asks the workspace which applications still run.
    for (const auto& app : apps) (void)workspace_.terminate(app.processIdentifier);
    // The list is captured by copy, since the caller's vector may be gone when the delay ends.
    clock_.after(followUpDelay, lifetime_.guard([apps](QuitAllWindow& window) { window.followUp(apps); }));
}

// Sorts the survivors into dirty, unchecked and unresponsive, and forces only the last group. If a
// shows a dialog, b cannot be read and c has no dialog and is forced, the alert concerns {a, b}
// and the log names c as force-quit.
void QuitAllWindow::followUp(const std::vector<platform::RunningApplication>& apps) {
    // `asked` keeps the order the applications were passed in: its first is brought forward.
    std::vector<platform::RunningApplication> dirty;
    std::vector<platform::RunningApplication> unchecked;
    std::vector<platform::RunningApplication> asked;
    std::vector<platform::RunningApplication> unresponsive;
    for (const auto& app : apps) {
        if (!workspace_.runningApplication(app.processIdentifier)) continue;
        switch (hasSaveDialog(app)) {
        case SaveDialog::shown:
            dirty.push_back(app);
            asked.push_back(app);
            break;
        case SaveDialog::unknown:
            unchecked.push_back(app);
            asked.push_back(app);
            break;
        case SaveDialog::none:
            unresponsive.push_back(app);
            break;
        }
    }
    // One the workspace refuses to force (a process it cannot vouch for) is left to the user.
    std::vector<platform::RunningApplication> forced;
    std::vector<platform::RunningApplication> refused;
    for (const auto& app : unresponsive) {
        // A refusal counts as success when the process is gone anyway: it may have quit by itself
        // since the check above.
        if (workspace_.forceTerminate(app.processIdentifier) || !workspace_.runningApplication(app.processIdentifier)) {
            forced.push_back(app);
        } else {
            refused.push_back(app);
            // Refused applications join after all dirty and unchecked ones, so answered() brings
            // one forward only when there are no others.
            asked.push_back(app);
        }
    }
    if (!forced.empty()) {
        log_.write("quit all: force quit " + std::to_string(forced.size()) + " unresponsive apps: " + names(forced));
    }
    // Besides skipping a pointless alert, this guarantees answered() a list that is not empty,
    // which its asked.front() needs.
    if (asked.empty()) return;
    if (!dirty.empty()) log_.write("quit all: unsaved changes in " + names(dirty));
    if (!unchecked.empty()) log_.write("quit all: could not check " + names(unchecked));
    if (!refused.empty()) log_.write("quit all: could not force quit " + names(refused));
    (void)workspace_.activate(workspace_.currentProcessIdentifier(), true);
    if (view_)
        view_->showAlert(unsavedWorkAlert(dirty, unchecked, refused),
                         lifetime_.guard([asked](QuitAllWindow& window, std::optional<std::size_t> button) {
                             window.answered(asked, button);
                         }));
}

QuitAllView::Alert QuitAllWindow::unsavedWorkAlert(const std::vector<platform::RunningApplication>& dirty,
                                                   const std::vector<platform::RunningApplication>& unchecked,
                                                   const std::vector<platform::RunningApplication>& refused) {
    // followUp() puts an application in just one of the three lists, so the sum counts none twice.
    auto n = dirty.size() + unchecked.size() + refused.size();
    QuitAllView::Alert alert;
    // The firm wording needs a dialog seen in every application. Two dirty ones and one unchecked
    // give "3 apps may have unsaved changes".
    if (unchecked.empty() && refused.empty()) {
        alert.message = n == 1 ? "1 app has unsaved changes" : std::to_string(n) + " apps have unsaved changes";
    } else {
        alert.message = n == 1 ? "1 app may have unsaved changes"
                               : std::to_string(n) + " apps may have unsaved changes";
    }
    std::vector<std::string> lines;
    for (const auto& name : sortedNames(dirty)) lines.push_back("• " + name);
    for (const auto& name : sortedNames(unchecked)) lines.push_back("• " + name + " (could not be checked)");
    for (const auto& name : sortedNames(refused)) lines.push_back("• " + name + " (could not be force-quit)");
    alert.informative = joined(lines, "\n") + "\n\nSave first, or quit them now and lose the unsaved changes.";
    // The order must match saveFirstButton and quitWithoutSavingButton, because the answer comes
    // back as an index into this list.
    alert.buttons = {"Save First", "Quit Without Saving"};
    return alert;
}

void QuitAllWindow::answered(const std::vector<platform::RunningApplication>& asked,
                             std::optional<std::size_t> button) {
    // An alert closed without a button gives no index, which is unequal to 1, so it takes the
    // "Save First" path and forces nothing.
    if (button == quitWithoutSavingButton) {
        for (const auto& app : asked) (void)workspace_.forceTerminate(app.processIdentifier);
        log_.write("quit all: quit without saving " + names(asked));
        return;
    }
    // "Save First", and any other way out of the alert: the user saves and quits in the apps.
    for (const auto& app : asked) (void)workspace_.unhide(app.processIdentifier);
    (void)workspace_.activate(asked.front().processIdentifier, false);
}

std::string QuitAllWindow::title(const platform::RunningApplication& app) {
    if (app.name) return *app.name;
    if (app.bundleIdentifier) return *app.bundleIdentifier;
    return "App";
}

std::string QuitAllWindow::names(const std::vector<platform::RunningApplication>& apps) {
    return joined(sortedNames(apps), ", ");
}

// Checks the windows' own subroles first, then looks for sheets among their children, and stops at
// the first hit. The result decides whether followUp() may force the application, so doubt has to
// come out as unknown rather than none.
QuitAllWindow::SaveDialog QuitAllWindow::hasSaveDialog(const platform::RunningApplication& app) {
    if (!accessibility_.isTrusted()) return SaveDialog::unknown;
    auto element = accessibility_.applicationElement(app.processIdentifier);
    auto windows = accessibility_.copyAttributeValue(element, platform::AXAttribute::windows);
    if (unreachable(windows.error)) return SaveDialog::unknown;
    bool unsure = false;
    AXReader reader(accessibility_);
    const auto* list = windows.value ? windows.value->elements() : nullptr;
    // The application did answer but listed no windows, so there is no dialog to wait for.
    if (!list) return SaveDialog::none;
    for (auto window : *list) {
        auto subrole = reader.string(window, platform::AXAttribute::subrole);
        if (subrole == platform::AXSubrole::dialog || subrole == platform::AXSubrole::systemDialog)
            return SaveDialog::shown;
    }
    for (auto window : *list) {
        auto children = accessibility_.copyAttributeValue(window, platform::AXAttribute::children);
        if (unreachable(children.error)) {
            // One unreadable window does not end the search, since a later one may still show a
            // sheet. A sheet found outranks the doubt, and the doubt outranks none.
            unsure = true;
            continue;
        }
        const auto* kids = children.value ? children.value->elements() : nullptr;
        if (!kids) continue;
        for (auto child : *kids) {
            if (reader.string(child, platform::AXAttribute::role) == platform::AXRole::sheet) return SaveDialog::shown;
        }
    }
    return unsure ? SaveDialog::unknown : SaveDialog::none;
}

} // namespace corvane
