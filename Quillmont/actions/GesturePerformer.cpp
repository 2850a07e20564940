#include "Quillmont/actions/GesturePerformer.h"

#include "Quillmont/actions/ActionFeedback.h"
#include "Quillmont/actions/ActionRunner.h"
#include "Quillmont/actions/KeyPoster.h"
#include "Quillmont/actions/Store.h"
#include "Quillmont/model/Action.h"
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
    return std::filesystem::path(path).stem().string();
}

} // namespace

GesturePerformer::GesturePerformer(Store& store, const platform::Services& services, KeyPoster& keys,
                                   ActionFeedback& feedback, ActionRunner& runner)
    : store_(store),
      workspace_(services.requireWorkspace()),
      desktop_(DesktopConventions::of(services)),
      accessibility_(services.requireAccessibility()),
      diagnostics_(services.requireDiagnostics()),
      keys_(keys),
      feedback_(feedback),
      runner_(runner) {}

Connection GesturePerformer::observePerformed(std::function<void(const Gesture&)> observer) {
    return performed_.connect(std::move(observer));
}

void GesturePerformer::perform(const Gesture& gesture, std::optional<ActionKind> systemPinch,
                               std::optional<platform::MultitouchDevice> touchingDevice, bool global) {
    performTrigger(gesture.name(), &gesture, systemPinch, touchingDevice, global);
}

void GesturePerformer::perform(const std::string& trigger, std::optional<ActionKind> systemPinch,
                               std::optional<platform::MultitouchDevice> touchingDevice, bool global) {
    performTrigger(trigger, nullptr, systemPinch, touchingDevice, global);
}

void GesturePerformer::performTrigger(const std::string& trigger, const Gesture* gesture,
                                      std::optional<ActionKind> systemPinch,
                                      std::optional<platform::MultitouchDevice> touchingDevice, bool global) {
    if (store_.gesturesPaused()) return;
    feedback_.highlight(trigger);
    if (gesture) performed_.emit(*gesture);
    diagnostics_.line("gesture: " + trigger);
    if (handledBySearchPanel(trigger)) return;

    auto frontmost = workspace_.frontmostApplication();
    auto profile = store_.probes().gestureProfileID(frontmost);
    // Over a desktop that Show Desktop has cleared, the spread would only fight the system's own
    // animation back.
    if (trigger == Gesture::fiveFingerSpread.fixedName() && !profile && store_.probes().desktopHasDisplacedWindows())
        return;

    std::optional<Action> record;
    if (store_.restoresDesktop(trigger, profile)) {
        record = Action{.preset = ActionKind::showHideDesktop};
    } else if (systemPinch) {
        record = Action{.preset = *systemPinch};
    } else {
        record = store_.activeGestureAction(trigger, global ? std::nullopt : profile);
    }
    if (!record) return;

    ActionKind kind = ActionKind::of(*record);
    if (kind == ActionKind::restoreLayout) {
        restoreLayout(*record);
        return;
    }
    const std::optional<KeyCombo> keys = ActionRunner::parsedKeys(record);
    if (kind != ActionKind::none) feedback_.report(label(*record, kind, keys), !global);
    runner_.run(record, keys, trigger, frontmost, touchingDevice);
}

bool GesturePerformer::handledBySearchPanel(const std::string& trigger) {
    const bool spread = trigger == Gesture::fiveFingerSpread.fixedName();
    if (!spread && trigger != Gesture::fiveFingerPinchIn.fixedName()) return false;
    auto panel = store_.probes().visibleSpotlightPanelPID(false);
    if (!panel) return false;
    if (spread) {
        keys_.dismissSearchPanel(*panel);
        feedback_.report("Close Apps or Search", true);
    }
    return true;
}

std::string GesturePerformer::label(const Action& action, ActionKind kind, const std::optional<KeyCombo>& keys) {
    if (keys) {
        if (store_.windowManager().isActive() && (kind == ActionKind::keys || kind == ActionKind::globalHotkey)) {
            if (auto windowAction = Hotkeys::action(*keys)) return std::string(windowAction->title());
        }
        if (auto shown = desktop_.keys(*keys)) return *shown;
        return std::string(desktop_.label(kind));
    }
    if (kind == ActionKind::app) {
        if (auto url = ActionRunner::applicationLocation(action, workspace_)) return "Open " + applicationName(*url);
    }
    return std::string(desktop_.label(kind));
}

void GesturePerformer::restoreLayout(const Action& action) {
    if (!accessibility_.isTrusted()) return;
    const auto& layouts = store_.savedWindowLayouts();
    auto layout = std::find_if(layouts.begin(), layouts.end(),
                               [&](const SavedWindowLayout& saved) { return action.layoutID == saved.id; });
    if (layout == layouts.end()) return;
    // A copy: restoring must not depend on the store's list staying as it is.
    SavedWindowLayout chosen = *layout;
    auto restored = store_.windowManager().restore(chosen);
    feedback_.report(restored > 0 ? "Restored " + chosen.name : "No matching windows", false);
}

} // namespace corvane
