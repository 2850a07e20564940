/*
 * Decides what a recognized trigger does. Both perform() overloads lead to performTrigger(), which
 * announces the trigger, lets an open search panel take it, picks one record and then either
 * restores a saved layout or reports a label and calls the action runner. The order of these steps
 * matters, since each may end the work before the next. The settings are only read here.
 */
#include "Quillmont/actions/GesturePerformer.h"

#include "Quillmont/actions/ActionFeedback.h"
#include "Quillmont/actions/ActionRunner.h"
#include "Quillmont/actions/KeyPoster.h"
#include "Quillmont/actions/SystemProbes.h"
#include "Quillmont/actions/WindowServices.h"
#include "Quillmont/model/Action.h"
#include "Quillmont/model/SettingsModel.h"
#include "Quillmont/windows/Hotkeys.h"
#include "Quillmont/windows/WindowManager.h"
#include "ZadizezIved/KeyCombo.h"
#include "platform/Accessibility.h"
#include "platform/Diagnostics.h"
#include "platform/Services.h"

#include <algorithm>
#include <filesystem>

namespace corvane {

namespace {

// The application's name as its location shows it: the last path component without extension.
std::string applicationName(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // The trailing slashes had to go first, as a path ending in one has an empty stem:
    // "/Applications/Editor.app/" gives "Editor".
    return std::filesystem::path(path).stem().string();
}

} // namespace

GesturePerformer::GesturePerformer(Parts parts, const platform::Services& services)
    : parts_(parts),
      workspace_(services.requireWorkspace()),
      desktop_(DesktopConventions::of(services)),
      accessibility_(services.requireAccessibility()),
      diagnostics_(services.requireDiagnostics()) {}

bool GesturePerformer::restoresDesktop(const SettingsModel& settings, SystemProbes& probes, const std::string& gesture,
                                       const std::optional<std::string>& profile) {
    static const std::string fivePinchIn = Gesture::fiveFingerPinchIn.name();
    // With a profile in force the pinch keeps its assigned action, whatever the state of the
    // desktop.
    if (profile || gesture != fivePinchIn) return false;
    ActionKind kind = ActionKind::forExecution(settings.action(gesture));
    if (kind != ActionKind::showApps && kind != ActionKind::searchOrAsk) return false;
    // Only now look at the windows: the probe reads the whole window list.
    return probes.desktopHasDisplacedWindows();
}

Connection GesturePerformer::observePerformed(std::function<void(const Gesture&)> observer) {
    return performed_.connect(std::move(observer));
}

void GesturePerformer::perform(const Gesture& gesture, std::optional<ActionKind> systemPinch,
                               std::optional<platform::MultitouchDevice> touchingDevice, bool global) {
    performTrigger(gesture.name(), &gesture, systemPinch, touchingDevice, global);
}

void GesturePerformer::perform(const std::string& trigger, std::optional<ActionKind> systemPinch,
                               std::optional<platform::MultitouchDevice> touchingDevice, bool global) {
    // Without a Gesture the observers of performed gestures are not called; the highlight and the
    // diagnostics line still come.
    performTrigger(trigger, nullptr, systemPinch, touchingDevice, global);
}

void GesturePerformer::performTrigger(const std::string& trigger, const Gesture* gesture,
                                      std::optional<ActionKind> systemPinch,
                                      std::optional<platform::MultitouchDevice> touchingDevice, bool global) {
    // The pause is checked before anything visible happens, so a paused gesture is neither
    // highlighted nor announced.
    if (parts_.settings.gesturesPaused()) return;
    // Highlighting and announcing come before the record is chosen, so a gesture with no action
    // assigned still shows up in both.
    parts_.feedback.highlight(trigger);
    if (gesture) performed_.emit(*gesture);
    diagnostics_.line("gesture: " + trigger);
    if (handledBySearchPanel(trigger)) return;

    // Read once and used for both the profile and the runner, so that the two work with the same
    // application.
    auto frontmost = workspace_.frontmostApplication();
    auto profile = parts_.probes.gestureProfileID(frontmost);
    // Over a desktop that Show Desktop has cleared, the spread would only fight the system's own
    // animation back.
    if (trigger == Gesture::fiveFingerSpread.fixedName() && !profile && parts_.probes.desktopHasDisplacedWindows())
        return;

    std::optional<Action> record;
    // The first match wins: restoring the desktop, then the system pinch, then the settings. With
    // no profile and the windows pushed aside, a "5-pinch-in" assigned to show the apps becomes
    // showHideDesktop even if a system pinch was passed in.
    if (restoresDesktop(parts_.settings, parts_.probes, trigger, profile)) {
        record = Action{.preset = ActionKind::showHideDesktop};
    } else if (systemPinch) {
        record = Action{.preset = *systemPinch};
    } else {
        // A global trigger is looked up without the profile, even when the frontmost application
        // has one.
        record = parts_.settings.activeGestureAction(trigger, global ? std::nullopt : profile);
    }
    if (!record) return;

    ActionKind kind = ActionKind::of(*record);
    // Layouts are handled here and never reach the runner; restoreLayout() makes its own report.
    if (kind == ActionKind::restoreLayout) {
        restoreLayout(*record);
        return;
    }
    // Parsed once, so the label and the runner work from the same key combination.
    const std::optional<KeyCombo> keys = ActionRunner::parsedKeys(record);
    // A record of kind none still goes to the runner, but without a badge.
    if (kind != ActionKind::none) parts_.feedback.report(label(*record, kind, keys), !global);
    parts_.runner.run(record, keys, trigger, frontmost, touchingDevice);
}

// While the panel shows, a spread closes it and a pinch in is swallowed: true comes back with
// nothing done, so the pinch's assigned action does not run.
bool GesturePerformer::handledBySearchPanel(const std::string& trigger) {
    const bool spread = trigger == Gesture::fiveFingerSpread.fixedName();
    if (!spread && trigger != Gesture::fiveFingerPinchIn.fixedName()) return false;
    auto panel = parts_.probes.visibleSpotlightPanelPID(false);
    if (!panel) return false;
    if (spread) {
        parts_.keys.dismissSearchPanel(*panel);
        parts_.feedback.report("Close Apps or Search", true);
    }
    return true;
}

std::string GesturePerformer::label(const Action& action, ActionKind kind, const std::optional<KeyCombo>& keys) {
    if (keys) {
        // While the window manager is active, a combination that it knows as a window action is
        // named by that action's title; otherwise the keys themselves are shown, and failing that
        // the kind's label.
        if (parts_.windows.windowManager().isActive() &&
            (kind == ActionKind::keys || kind == ActionKind::globalHotkey)) {
            if (auto windowAction = Hotkeys::action(*keys)) return std::string(windowAction->title());
        }
        if (auto shown = desktop_.keys(*keys)) return *shown;
        return std::string(desktop_.label(kind));
    }
    if (kind == ActionKind::app) {
        // An application that cannot be located falls through to the general label of the kind.
        if (auto url = ActionRunner::applicationLocation(action, workspace_)) return "Open " + applicationName(*url);
    }
    return std::string(desktop_.label(kind));
}

void GesturePerformer::restoreLayout(const Action& action) {
    if (!accessibility_.isTrusted()) return;
    const auto& layouts = parts_.settings.savedWindowLayouts();
    auto layout = std::find_if(layouts.begin(), layouts.end(),
                               [&](const SavedWindowLayout& saved) { return action.layoutID == saved.id; });
    // The action refers to its layout by id, so one whose layout is no longer in the list ends
    // here without a report.
    if (layout == layouts.end()) return;
    // A copy: restoring must not depend on the store's list staying as it is.
    SavedWindowLayout chosen = *layout;
    auto restored = parts_.windows.windowManager().restore(chosen);
    // A count of 0 means that no window was restored, which is reported instead of the layout's
    // name.
    parts_.feedback.report(restored > 0 ? "Restored " + chosen.name : "No matching windows", false);
}

} // namespace corvane
