/*
 * Carries out the action assigned to a gesture. run looks up a handler by the record's preset;
 * without a preset or a handler the record goes to runGeneric, which settles on one key
 * combination, posts it or performs it as a window action, and then goes on to the application and
 * the shell command unless an earlier step has finished the job. Callers parse the keys beforehand
 * with parsedKeys and pass them in with the application that was in front. Failures to launch,
 * open or quit become diagnostic lines and are not returned to the caller.
 */
#include "Quillmont/actions/ActionRunner.h"

#include "Quillmont/actions/AllApplications.h"
#include "Quillmont/actions/AutoScroller.h"
#include "Quillmont/actions/KeyPoster.h"
#include "Quillmont/actions/ShortcutLoop.h"
#include "Quillmont/actions/SystemActions.h"
#include "Quillmont/actions/WindowServices.h"
#include "Quillmont/model/Action.h"
#include "Quillmont/model/ConfigurationFile.h"
#include "Quillmont/model/SettingsModel.h"
#include "Quillmont/model/SettingsTable.h"
#include "Quillmont/windows/Hotkeys.h"
#include "Quillmont/windows/WindowManager.h"
#include "Quillmont/windows/interaction/PinOnTop.h"
#include "ZadizezIved/KeyCombo.h"
#include "platform/ChildProcesses.h"
#include "platform/Diagnostics.h"
#include "platform/Files.h"
#include "platform/Preferences.h"
#include "platform/Services.h"

#include <algorithm>
#include <iterator>

namespace corvane {

namespace {

// Kinds whose shortcut the system itself answers, so they are posted as if typed.
bool isSystemStateKind(ActionKind kind) {
    switch (kind) {
    case ActionKind::globalHotkey:
    case ActionKind::searchOrAsk:
    case ActionKind::claudeMic:
    case ActionKind::lockScreen:
    case ActionKind::previousFullScreen:
    case ActionKind::nextFullScreen:
    case ActionKind::notificationCenter:
    case ActionKind::missionControl:
    case ActionKind::appExpose:
        return true;
    // Kinds not listed here are posted plainly, or to the application when its own profile
    // assigned the shortcut.
    default:
        return false;
    }
}

// The key combination a record stands for, in order of precedence: its text (for the log) and
// the combo read from it. `keys` is the record's own keys, already read.
struct PostedKeys {
    std::string_view text;
    std::optional<KeyCombo> combo;
};
// A preset posts the shortcut its kind stands for on this desktop.
std::optional<PostedKeys> postedKeys(const Action& action, const std::optional<KeyCombo>& keys,
                                     const DesktopConventions& desktop) {
    auto fixed = [](std::string_view text) { return PostedKeys{text, parseKeyCombo(text)}; };
    if (action.preset) {
        // A preset without a shortcut on this desktop does not end the search; the record's other
        // fields are still tried in turn.
        if (auto shortcut = desktop.presetShortcut(*action.preset)) return fixed(*shortcut);
    }
    if (action.desktop) return fixed(*action.desktop == DesktopDirection::previous ? "ctrl+left" : "ctrl+right");
    if (action.closeApps == true) return fixed("escape");
    // The combo was parsed by the caller and is not parsed again. It may be empty when the text is
    // unreadable, which the caller of this function must tell apart from a record that has no keys
    // at all.
    if (action.keys) return PostedKeys{*action.keys, keys};
    return std::nullopt;
}

} // namespace

ActionRunner::ActionRunner(Parts parts, const platform::Services& services)
    : parts_(parts),
      workspace_(services.requireWorkspace()),
      processes_(services.requireProcesses()),
      files_(services.requireFiles()),
      diagnostics_(services.requireDiagnostics()),
      defaults_(services.requirePreferences().standard()),
      desktop_(DesktopConventions::of(services)) {
    // The handlers capture this, and the lock screen test reads desktop_, so registration belongs
    // in the body, after every member has been initialized.
    registerBuiltInHandlers();
}

std::optional<KeyCombo> ActionRunner::parsedKeys(const std::optional<Action>& action) {
    return action && action->keys ? parseKeyCombo(*action->keys) : std::nullopt;
}

// Assigning an empty handler is how a kind is handed back to runGeneric, since run tests the entry
// before calling it.
void ActionRunner::handle(ActionKind kind, Handler handler) { handlers_[kind] = std::move(handler); }

void ActionRunner::registerBuiltInHandlers() {
    handle(ActionKind::shortcutLoop, [this](const Run& run) {
        parts_.shortcutLoop.start(run.action, run.keys, run.gesture, run.frontmost, run.touchingDevice);
    });
    handle(ActionKind::showNotifications, [this](const Run&) { parts_.system.showNotifications(); });
    handle(ActionKind::openFinder, [this](const Run&) { (void)workspace_.open(files_.homeDirectory()); });
    handle(ActionKind::siriVoice, [this](const Run&) { (void)workspace_.open("/System/Applications/Siri.app"); });
    handle(ActionKind::chatGPTVoice, [this](const Run&) { parts_.system.startChatGPTVoice(); });
    handle(ActionKind::sleep, [this](const Run&) { parts_.system.requestSleep(); });
    handle(ActionKind::showHideDesktop, [this](const Run&) {
        parts_.system.toggleDockAction("com.apple.showdesktop.awake", "/System/Applications/Mission Control.app",
                                       {"1"});
    });
    // Acts on the application that was in front when the gesture was recognized, not on whichever
    // is in front by now.
    handle(ActionKind::quitApp, [this](const Run& run) { quit(run.frontmost, run.gesture); });
    handle(ActionKind::closeAllApps, [this](const Run& run) { parts_.allApplications.closeAll(run.gesture); });
    handle(ActionKind::minimizeAllApps, [this](const Run&) { parts_.allApplications.minimizeAll(); });
    handle(ActionKind::showAllApps, [this](const Run&) { parts_.allApplications.showAll(); });
    handle(ActionKind::autoScroll, [this](const Run& run) { autoScroll(false, run.frontmost); });
    handle(ActionKind::autoScrollUp, [this](const Run& run) { autoScroll(true, run.frontmost); });
    handle(ActionKind::pinOnTop, [this](const Run&) { (void)parts_.windows.pinOnTop().toggleFocused(); });
    // Where a session manager locks the screen, it is asked; on a Mac the shortcut does it.
    if (desktop_.reach(ActionKind::lockScreen) == DesktopConventions::Reach::counterpart) {
        handle(ActionKind::lockScreen, [this](const Run&) { parts_.system.lockScreen(); });
    }
}

void ActionRunner::run(const std::optional<Action>& action, const std::optional<KeyCombo>& keys,
                       const std::string& gesture, const std::optional<platform::RunningApplication>& frontmost,
                       std::optional<platform::MultitouchDevice> touchingDevice) {
    if (!action) return;
    if (action->preset) {
        if (const Handler& handler = handlers_[*action->preset]) {
            // Run holds references to the arguments of this call, so a handler that continues its
            // work later must copy what it needs. A handled record ends here: its application and
            // shell fields are not looked at.
            handler(Run{*action, keys, gesture, frontmost, touchingDevice});
            return;
        }
    }
    runGeneric(*action, keys, gesture, frontmost);
}

void ActionRunner::runGeneric(const Action& action, const std::optional<KeyCombo>& keys, const std::string& gesture,
                              const std::optional<platform::RunningApplication>& frontmost) {
    // The kind is derived from the whole record rather than from the preset alone, so a record
    // without a preset can also match the tests below.
    ActionKind kind = ActionKind::of(action);
    // The app launcher toggles through the Dock, also when it is assigned as an application.
    if (kind == ActionKind::showApps) {
        // With no launcher path in the settings, the record carries on like any other and may
        // still post keys or open its application.
        if (const auto& launcher = parts_.settings.appsLauncherPath()) {
            parts_.system.toggleDockAction("com.apple.launchpad.toggle", *launcher, {});
            return;
        }
    }

    if (auto posted = postedKeys(action, keys, desktop_)) {
        if (const std::optional<KeyCombo>& combo = posted->combo) {
            WindowManager& windowManager = parts_.windows.windowManager();
            // A combination that the window manager knows as a hotkey is performed directly
            // instead of being posted, and the application and shell steps are skipped. The kind
            // test keeps this to records that stand for a typed shortcut; the shortcut of another
            // preset is posted even if it equals a window hotkey.
            if (windowManager.isActive() && (kind == ActionKind::keys || kind == ActionKind::globalHotkey)) {
                if (auto windowAction = Hotkeys::action(*combo)) {
                    windowManager.perform(*windowAction);
                    return;
                }
            }
            // The system state and plain cases break rather than return, so a record with both
            // keys and a shell command does both.
            switch (posting(action, gesture, frontmost)) {
            case Posting::systemState:
                parts_.keys.postSystemState(*combo);
                break;
            case Posting::toApplication:
                // The application's own shortcut is all its gesture does.
                parts_.keys.postToApplication(*combo, frontmost->processIdentifier);
                return;
            case Posting::plain:
                parts_.keys.postPlain(*combo);
                break;
            }
        } else {
            // Unreadable keys are logged but do not stop the rest of the record: its application
            // still opens and its command still runs.
            diagnostics_.line("unknown keys \"" + std::string(posted->text) + "\" for " + gesture);
        }
    }

    openApplication(action, gesture);
    if (action.shell) runShell(*action.shell, gesture);
}

ActionRunner::Posting ActionRunner::posting(const Action& action, const std::string& gesture,
                                            const std::optional<platform::RunningApplication>& frontmost) {
    // This test comes first, so a desktop switch or a shortcut the system answers is never sent to
    // a single application, even when a profile assigned it.
    if (action.desktop || isSystemStateKind(ActionKind::forExecution(action))) return Posting::systemState;
    if (ActionKind::of(action) == ActionKind::keys && isOwnProfileShortcut(action, gesture, frontmost)) {
        return Posting::toApplication;
    }
    return Posting::plain;
}

bool ActionRunner::isOwnProfileShortcut(const Action& action, const std::string& gesture,
                                        const std::optional<platform::RunningApplication>& frontmost) {
    if (!frontmost || !frontmost->bundleIdentifier) return false;
    // Profile records share one map with the global ones and differ by key: the prefix, the bundle
    // identifier, a colon and the gesture, for example the prefix followed by
    // org.mozilla.firefox:gesture.
    auto key = std::string(ConfigurationFile::profileGesturePrefix) + *frontmost->bundleIdentifier + ":" + gesture;
    const auto& actions = parts_.settings.actions();
    auto own = actions.find(key);
    // Only the profile's own record counts, not the global one it inherits, and only while that
    // application is still in front.
    return own != actions.end() && own->second == action && isFrontmost(frontmost);
}

// Adapts the workspace's path lookup to the string lookup that appURL expects. An empty result
// means that neither the identifier nor a stored path gave a location.
std::optional<std::string> ActionRunner::applicationLocation(const Action& action, platform::Workspace& workspace) {
    return action.appURL([&workspace](const std::string& bundleID) -> std::optional<std::string> {
        auto path = workspace.applicationPath(bundleID);
        return path ? std::optional<std::string>(path->string()) : std::nullopt;
    });
}

void ActionRunner::openApplication(const Action& action, const std::string& gesture) {
    auto url = applicationLocation(action, workspace_);
    if (!url) return;
    // The completion runs on another thread and only writes its line.
    workspace_.openApplication(*url, platform::OpenConfiguration{},
                               [&diagnostics = diagnostics_, gesture](Result<platform::RunningApplication> opened) {
                                   // The gesture is captured by copy because the caller's string
                                   // may be gone when this runs. Diagnostics is held by reference
                                   // and must outlive the request.
                                   if (!opened) {
                                       diagnostics.line("open app failed for " + gesture + ": " +
                                                        opened.error().description);
                                   }
                               });
}

void ActionRunner::runShell(const std::string& command, const std::string& gesture) {
    // The command is one argument after -c, so the shell itself handles its quoting, pipes and
    // variables. Only a failure to start is logged; the exit status of the command is not examined
    // here.
    auto started = processes_.launch({.executable = processes_.shell(), .arguments = {"-c", command}}, nullptr);
    if (!started) diagnostics_.line("shell failed for " + gesture + ": " + started.error().description);
}

void ActionRunner::quit(const std::optional<platform::RunningApplication>& frontmost, const std::string& gesture) {
    if (!frontmost) return;
    // The line names the application where it has a name and falls back to the gesture.
    if (!workspace_.terminate(frontmost->processIdentifier)) {
        diagnostics_.line("Quit request failed for " + frontmost->name.value_or(gesture));
    }
}

void ActionRunner::autoScroll(bool up, const std::optional<platform::RunningApplication>& frontmost) {
    // The tests run from left to right, so bundleIdentifier is read only once frontmost is known
    // to exist, and the workspace is asked last, only for a listed browser with the setting on.
    bool companion = settings::useBrowserScrollCompanion.read(defaults_) && frontmost && frontmost->bundleIdentifier &&
                     std::ranges::find(browserCompanionApps, *frontmost->bundleIdentifier) !=
                         std::end(browserCompanionApps) &&
                     isFrontmost(frontmost);
    if (companion) {
        // The browser's companion scrolls; it listens for these shortcuts.
        if (auto combo = parseKeyCombo(up ? "opt+shift+k" : "opt+shift+j")) {
            parts_.keys.postPress(platform::EventSourceState::hidSystemState, *combo,
                                  platform::EventTarget::hidEventTap());
        }
        // Returning here keeps the built-in scroller from moving the same page as the companion.
        return;
    }
    // While scrolling runs, either direction stops it: an up gesture during a downward scroll ends
    // the scroll rather than reversing it.
    if (parts_.settings.isAutoScrolling()) {
        parts_.autoScroll.stop();
    } else {
        parts_.autoScroll.start(0, up);
    }
}

bool ActionRunner::isFrontmost(const std::optional<platform::RunningApplication>& application) {
    // Asks the workspace afresh and compares process identifiers, because the user may have
    // switched applications since the gesture. A missing application on either side counts as not
    // in front.
    auto current = workspace_.frontmostApplication();
    return application && current && current->processIdentifier == application->processIdentifier;
}

} // namespace corvane
