/*
 * Keeps the state behind one gesture's row in the settings: the chosen kind of action, its editor,
 * and the texts that describe it. The store holds the real assignment; edits are written there,
 * and loadAction() then derives the row's kind, command draft and recorder text from it again. In
 * between, kind_ may run ahead of the store, while a shortcut is still to be recorded, an
 * application chosen or a command typed. Reloading drops such an unfinished choice, which is also
 * how cancelling works. Profile rows additionally follow the global action they can fall back to.
 */
#include "Quillmont/settings/ActionRow.h"

#include "Quillmont/actions/Store.h"
#include "Quillmont/settings/ApplicationChooser.h"
#include "Quillmont/settings/MacGestureSettings.h"
#include "ZadizezIved/Gesture.h"
#include "ZadizezIved/KeyCombo.h"
#include "platform/Sound.h"
#include "platform/Workspace.h"

#include <algorithm>
#include <string_view>

namespace corvane {

namespace {

constexpr std::string_view profileKeyPrefix = "app-gesture:";

// Cuts white space from both ends and keeps what is inside: "  open -a Notes \n" becomes "open -a
// Notes". Text of nothing but white space becomes empty, which canSaveCommand() relies on.
std::string trimmed(const std::string& text) {
    constexpr std::string_view space = " \t\n\r\v\f";
    auto first = text.find_first_not_of(space);
    if (first == std::string::npos) return {};
    auto last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

} // namespace

bool isSystemKind(ActionKind kind) { return Store::appliesInsideApplications(kind); }

ActionRow::ActionRow(Services services, std::string id, std::string title, std::optional<std::string> inheritedID)
    : services_(services), id_(std::move(id)), title_(std::move(title)), inheritedID_(std::move(inheritedID)) {
    ShortcutRecorder::Callbacks callbacks;
    // The guarded callbacks receive the row as an argument instead of capturing `this`. The beep
    // below needs no row: it copies just the sound pointer, which may be null.
    callbacks.onRecord = lifetime_.guard([](ActionRow& row, const std::string& combo) { row.record(combo); });
    callbacks.onCancel = lifetime_.guard([](ActionRow& row) { row.loadAction(); });
    callbacks.beep = [sound = services_.sound] {
        if (sound) sound->beep();
    };
    recorder_ = std::make_unique<ShortcutRecorder>(services_.recorders, std::move(callbacks),
                                                   services_.desktop.keyComboStyle());
    // Comes last because loadAction() sets the recorder's text and so needs recorder_ to exist.
    loadAction();
}

ActionRow::~ActionRow() = default;

std::optional<Action> ActionRow::action() const { return services_.store.action(id_); }

// Empty in two cases: the row has no global counterpart, or nothing is assigned to it.
std::optional<Action> ActionRow::globalAction() const {
    if (!inheritedID_) return std::nullopt;
    return services_.store.action(*inheritedID_);
}

bool ActionRow::detected() const {
    const auto& flashing = services_.store.flashing();
    return flashing && *flashing == gestureKey();
}

std::vector<ActionKind> ActionRow::kindChoices() const {
    std::vector<ActionKind> kinds;
    bool launcher = services_.store.appsLauncherPath().has_value();
    for (ActionKind kind : ActionKind::allCases()) {
        if (kind == ActionKind::inherit && !isProfileRow()) continue;
        // Showing the apps is offered when the store knows a launcher, or when this desktop has a
        // counterpart of its own for it.
        const bool launcherHere = launcher || services_.desktop.reach(kind) == DesktopConventions::Reach::counterpart;
        if (kind == ActionKind::showApps && !launcherHere) continue;
        // The kind now selected stays in the list even when it is unavailable, so that the picker
        // can still show it.
        if (!isAvailable(kind) && kind != kind_) continue;
        kinds.push_back(kind);
    }
    return kinds;
}

void ActionRow::loadAction() {
    auto stored = action();
    // Remembers what this row was built from; storeChanged() compares against both values to
    // decide whether a reload is needed.
    seen_ = stored;
    seenGlobal_ = globalAction();
    ActionKind kind = ActionKind::of(stored);
    // A profile row inherits in two ways: its record says so, or it has no record and the global
    // action is of a kind that applies inside applications. Without a record and with any other
    // global kind, the row shows what ActionKind::of() gives for no action.
    if (isProfileRow()) {
        if (stored && stored->inheritDefault.value_or(false)) {
            kind = ActionKind::inherit;
        } else if (!stored && isSystemKind(ActionKind::forExecution(globalAction()))) {
            kind = ActionKind::inherit;
        }
    }
    kind_ = kind;
    // Replaces any unsaved text, so a reload must not happen while the user's draft should
    // survive.
    shellDraft_ = stored && stored->shell ? *stored->shell : std::string();
    recorder_->setText(stored ? stored->keys : std::nullopt);
    changed();
}

void ActionRow::storeChanged() {
    // A profile row's kind also follows the global assignment it falls back to.
    if (action() != seen_ || globalAction() != seenGlobal_) {
        // Only a change to this row's own or its global action gets here. Changes elsewhere in the
        // store leave a half-typed command and a kind not yet stored alone.
        loadAction();
    } else {
        // Summary, hints and the highlight follow the store without a reload.
        changed();
    }
}

// The kinds whose setting is a key combination. setKind() waits for a recording with these, and
// editor() shows the recorder for them.
bool ActionRow::isRecordingKind(ActionKind kind) const {
    switch (kind) {
    case ActionKind::keys:
    case ActionKind::shortcutLoop:
    case ActionKind::globalHotkey:
    case ActionKind::claudeMic:
    case ActionKind::notificationCenter:
        return true;
    default:
        return false;
    }
}

void ActionRow::store(std::optional<Action> action) {
    services_.store.set(std::move(action), id_);
    // Brings seen_ up to the value just written, so a later storeChanged() for this write finds no
    // difference and does not reload.
    loadAction();
}

// Most kinds are stored at once. Those that still need a shortcut, an application or a command
// only change kind_ here, and the old assignment stays in force until that input arrives.
void ActionRow::setKind(ActionKind kind) {
    if (kind == kind_) return;
    kind_ = kind;
    if (isRecordingKind(kind)) {
        // Asks for recording to begin without another click; recorderStarted() takes the request
        // back. The store is written by record().
        recordNow_ = true;
        changed();
        return;
    }
    switch (kind) {
    case ActionKind::inherit:
        store(Action{.inheritDefault = true});
        break;
    case ActionKind::none:
        // A profile keeps an empty record, which stops the global action there; a global
        // assignment is removed.
        store(isProfileRow() ? std::optional<Action>(Action{}) : std::nullopt);
        break;
    case ActionKind::closeApps:
        store(Action{.closeApps = true});
        break;
    case ActionKind::previousDesktop:
        store(Action{.desktop = DesktopDirection::previous});
        break;
    case ActionKind::nextDesktop:
        store(Action{.desktop = DesktopDirection::next});
        break;
    case ActionKind::app:
        // Announced before the chooser opens, so that the row already shows the application editor
        // meanwhile.
        changed();
        chooseApp();
        break;
    case ActionKind::shell: {
        auto stored = action();
        // The draft starts from the stored command, if there is one, and reaches the store only
        // through saveCommand().
        shellDraft_ = stored && stored->shell ? *stored->shell : std::string();
        changed();
        break;
    }
    default:
        // The remaining kinds are complete as a bare preset. A layout is stored without its id at
        // first, and summary() then asks for one until chooseLayout() adds it.
        store(Action{.preset = kind});
        break;
    }
}

// The order of the tests matters, since the first that fits gives the text: inheritance, no
// assignment, kinds that do nothing on this desktop, the desktop's own counterpart, presets, and
// last the single fields of an action without a preset.
std::string ActionRow::summary() const {
    const DesktopConventions& desktop = services_.desktop;
    auto display = [&desktop](const std::string& keys) { return desktop.keys(keys); };
    auto stored = action();
    if (isProfileRow()) {
        // The same rule as in loadAction(), but read from the stored action and not from kind_, so
        // the text describes what is in force while the user is still editing.
        bool inherits = stored ? stored->inheritDefault.value_or(false)
                               : isSystemKind(ActionKind::forExecution(globalAction()));
        if (inherits) return "Global: " + std::string(desktop.label(ActionKind::of(globalAction())));
    }
    if (!stored) return "Not assigned";
    const Action& a = *stored;
    const ActionKind storedKind = ActionKind::of(a);
    if (!desktop.acts(storedKind)) return DesktopConventions::notAvailable;
    if (auto counterpart = desktop.counterpart(storedKind)) return *counterpart;
    if (a.preset) {
        switch (*a.preset) {
        case ActionKind::shortcutLoop:
            if (a.keys) return "Repeats " + display(*a.keys);
            break;
        case ActionKind::showApps:
            return "Opens or dismisses the macOS app launcher";
        case ActionKind::searchOrAsk:
            return "Opens Spotlight for app search and Siri prompts";
        case ActionKind::showHideDesktop:
            return "Reveals the desktop or restores its windows";
        case ActionKind::previousPage:
            return "Goes back in the active tab\u2019s history";
        case ActionKind::nextPage:
            return "Goes forward in the active tab\u2019s history";
        case ActionKind::closeAllApps:
            return desktop.isLinux() ? "Asks open apps to quit" : "Asks open apps to quit and closes Finder windows";
        case ActionKind::minimizeAllApps:
            return desktop.isLinux() ? "Minimizes open windows" : "Minimizes open windows to the Dock";
        case ActionKind::showAllApps:
            return "Restores up to four of your most recently focused apps in primary quadrants";
        case ActionKind::restoreLayout: {
            if (a.layoutID) {
                // The id may belong to a layout that is no longer saved. The search then finds
                // nothing and the prompt below is shown.
                for (const auto& layout : services_.store.savedWindowLayouts()) {
                    if (layout.id == *a.layoutID) return layout.name;
                }
            }
            return "Choose a saved layout";
        }
        case ActionKind::autoScroll:
            return "Starts or stops downward scrolling in the focused window";
        case ActionKind::autoScrollUp:
            return "Starts or stops upward scrolling in the focused window";
        case ActionKind::pinOnTop:
            return "Freezes or unfreezes the focused window so it stays visible above other apps.";
        case ActionKind::globalHotkey:
        case ActionKind::claudeMic:
        case ActionKind::notificationCenter:
            if (a.keys) return "Presses " + display(*a.keys);
            break;
        default:
            break;
        }
        // Reached by presets without a text of their own, and by shortcut presets that have no
        // keys recorded yet.
        return std::string(desktop.label(*a.preset));
    }
    if (a.desktop) {
        return *a.desktop == DesktopDirection::next ? "Moves one desktop to the right"
                                                    : "Moves one desktop to the left";
    }
    if (a.keys) return "Presses " + display(*a.keys);
    ActionKind shown = ActionKind::of(a);
    if (shown == ActionKind::closeApps) return "Presses Esc to dismiss the app launcher";
    if (shown == ActionKind::showApps) return "Opens or dismisses the macOS app launcher";
    if (auto path = applicationPath()) return "Opens " + applicationDisplayName(*path);
    if (a.shell) return "Runs " + *a.shell;
    return "Not assigned";
}

std::optional<std::string> ActionRow::conflictHint() const {
    const std::string& key = gestureKey();
    auto gesture = Gesture::fromName(key);
    if (!gesture) return std::nullopt;
    // Looked up by the bare gesture name, so on a profile row this is the global action and on a
    // global row the row's own.
    ActionKind globalKind = ActionKind::of(services_.store.action(key));
    // Nothing runs in these cases, so nothing can conflict. The one thing worth telling is that an
    // app's explicit "none" blocks an existing global action.
    if (kind_ == ActionKind::none || (kind_ == ActionKind::inherit && globalKind == ActionKind::none)) {
        if (isProfileRow() && kind_ == ActionKind::none && globalKind != ActionKind::none) {
            return "This app won\u2019t use the global action unless you choose Use Global Action.";
        }
        return std::nullopt;
    }
    // A clash with a system gesture is reported ahead of any overlap between global and profile
    // actions, because only one hint is shown.
    if (services_.macGestures) {
        if (auto conflict = services_.macGestures->conflict(*gesture)) return conflict;
    }
    if (!isProfileRow()) {
        const auto& actions = services_.store.actions();
        // The colon makes the whole gesture name match. ":3-swipe-left" fits
        // "app-gesture:com.example.Editor:3-swipe-left", while a bare "swipe-left" would wrongly
        // fit that id as well.
        std::string suffix = ":" + key;
        // The actions are sorted by id, so all profile entries stand together: the scan starts at
        // the first id with the prefix and ends at the first without it.
        for (auto it = actions.lower_bound(std::string(profileKeyPrefix));
             it != actions.end() && it->first.starts_with(profileKeyPrefix); ++it) {
            // A profile entry that merely inherits is no override. An empty record is one, since
            // it stops the global action in that app.
            if (it->first.ends_with(suffix) && !it->second.inheritDefault.value_or(false)) {
                return "An app profile overrides this global action.";
            }
        }
        return std::nullopt;
    }
    if (kind_ == ActionKind::inherit) return std::nullopt;
    if (globalKind != ActionKind::none) return "This app\u2019s action overrides the global action.";
    return std::nullopt;
}

// ---- Editors ------------------------------------------------------------------------------------

ActionRow::Editor ActionRow::editor() const {
    // Goes by kind_ and not by the stored action, so the editor appears as soon as a kind is
    // picked.
    if (isRecordingKind(kind_)) return Editor::recorder;
    switch (kind_) {
    case ActionKind::app:
        return Editor::application;
    case ActionKind::shell:
        return Editor::shellCommand;
    case ActionKind::restoreLayout:
        return Editor::layout;
    default:
        return Editor::none;
    }
}

std::optional<std::string> ActionRow::recorderNote() const {
    if (kind_ == ActionKind::notificationCenter) {
        return "Record the Show Notification Center shortcut from macOS Keyboard Shortcuts.";
    }
    if (kind_ == ActionKind::claudeMic)
        return "Record the custom Voice shortcut from Claude \u2192 Settings \u2192 Desktop app.";
    return std::nullopt;
}

void ActionRow::recorderStarted() {
    // Each request is used up once; further calls return without announcing a change.
    if (!recordNow_) return;
    recordNow_ = false;
    changed();
}

void ActionRow::record(const std::string& combo) {
    auto stored = action();
    // Must be worked out before the new action replaces the stored one. Repeat settings carry over
    // only from loop to loop; coming from another kind, the loop starts without any.
    bool keepsLoop = kind_ == ActionKind::shortcutLoop && ActionKind::of(stored) == ActionKind::shortcutLoop;
    Action recorded{.keys = combo};
    // A plain shortcut is stored as keys alone. The other recording kinds need their preset too,
    // or they would read back as a plain shortcut.
    if (kind_ != ActionKind::keys) recorded.preset = kind_;
    if (keepsLoop) {
        recorded.repeatMilliseconds = stored->repeatMilliseconds;
        recorded.repeatWhileTouching = stored->repeatWhileTouching;
    }
    store(recorded);
}

// Asks for both the picked and the stored kind: until a shortcut is recorded there is no loop in
// the store whose repeat could be set.
bool ActionRow::showsLoopControls() const {
    if (kind_ != ActionKind::shortcutLoop) return false;
    auto stored = action();
    return stored && stored->preset == ActionKind::shortcutLoop;
}

std::int64_t ActionRow::repeatMilliseconds() const {
    auto stored = action();
    if (!stored || !stored->repeatMilliseconds) return defaultRepeat;
    // A stored value outside the range is shown at the nearest limit, but the store keeps it as it
    // is until the value is set again.
    return std::clamp(*stored->repeatMilliseconds, minimumRepeat, maximumRepeat);
}

std::string ActionRow::repeatLabel() const { return "Repeat every " + std::to_string(repeatMilliseconds()) + " ms"; }

void ActionRow::setRepeatMilliseconds(std::int64_t value) {
    auto stored = action();
    if (!stored) return;
    // Changes one field of a copy and writes the whole action back, so keys and preset are kept.
    stored->repeatMilliseconds = std::clamp(value, minimumRepeat, maximumRepeat);
    store(stored);
}

// Negative steps shorten the interval. Counting starts from the clamped value, so a step up at
// maximumRepeat stays there.
void ActionRow::stepRepeat(int steps) { setRepeatMilliseconds(repeatMilliseconds() + steps * repeatStep); }

bool ActionRow::repeatWhileTouching() const {
    auto stored = action();
    return stored && stored->repeatWhileTouching.value_or(false);
}

void ActionRow::setRepeatWhileTouching(bool value) {
    auto stored = action();
    if (!stored) return;
    stored->repeatWhileTouching = value;
    store(stored);
}

std::string ActionRow::loopCaption() const {
    return repeatWhileTouching() ? "Use a gesture that fires before you lift, such as Hold or Swipe."
                                 : "Repeat the gesture to stop the loop.";
}

std::optional<std::string> ActionRow::applicationPath() const {
    auto stored = action();
    if (!stored) return std::nullopt;
    auto& workspace = services_.workspace;
    // The action is handed a lookup from bundle identifier to path, so that an application can be
    // found through the workspace.
    return stored->appURL([&workspace](const std::string& bundleID) -> std::optional<std::string> {
        if (auto path = workspace.applicationPath(bundleID)) return path->string();
        return std::nullopt;
    });
}

std::string ActionRow::applicationButtonTitle() const {
    if (auto path = applicationPath()) return applicationDisplayName(*path);
    return chooseAppTitle;
}

void ActionRow::chooseApp() {
    // One chooser at a time: the flag stays set until the completion below clears it, whether or
    // not something was chosen.
    if (choosingApp_) return;
    choosingApp_ = true;
    changed();
    services_.chooser.chooseApplication(
        {"Choose", "Choose the app to open"},
        lifetime_.guard([](ActionRow& row, std::optional<ApplicationChooser::Choice> chosen) {
            row.choosingApp_ = false;
            if (chosen) {
                Action action{.app = chosen->path.string()};
                // Prefers the identifier that came with the choice and otherwise asks the
                // workspace for the one at that path.
                action.appBundleID = chosen->bundleIdentifier ? chosen->bundleIdentifier
                                                              : row.services_.workspace.bundleIdentifier(chosen->path);
                // Writes to the store directly instead of through store(), because the reload
                // below has to run in the cancelled case too.
                row.services_.store.set(action, row.id_);
            }
            // Also after cancelling: the picker goes back to what is stored.
            row.loadAction();
        }));
}

void ActionRow::setShellDraft(std::string draft) {
    if (draft == shellDraft_) return;
    shellDraft_ = std::move(draft);
    changed();
}

std::string ActionRow::shellCommand() const { return trimmed(shellDraft_); }

bool ActionRow::canSaveCommand() const {
    std::string command = shellCommand();
    if (command.empty()) return false;
    auto stored = action();
    // Compares the trimmed command. With "ls" stored, the draft " ls " cannot be saved, although
    // showsCancelCommand() compares the raw text and does offer to cancel it.
    return !(stored && stored->shell == command);
}

bool ActionRow::showsCancelCommand() const {
    auto stored = action();
    std::string storedShell = stored && stored->shell ? *stored->shell : std::string();
    // Also true when the command kind was just picked and nothing is typed yet, since the store
    // still holds another kind. Cancelling then returns the picker to that kind.
    return shellDraft_ != storedShell || ActionKind::of(stored) != ActionKind::shell;
}

void ActionRow::saveCommand() {
    if (!canSaveCommand()) return;
    // The trimmed text is stored, and the reload that follows puts it into the draft as well.
    store(Action{.shell = shellCommand()});
}

void ActionRow::cancelCommand() { loadAction(); }

bool ActionRow::hasLayouts() const { return !services_.store.savedWindowLayouts().empty(); }

std::vector<ActionRow::LayoutChoice> ActionRow::layoutChoices() const {
    // The first choice carries no id. It stands for "none chosen yet", and chooseLayout() ignores
    // it, so picking it leaves the assignment unchanged.
    std::vector<LayoutChoice> choices{{std::nullopt, chooseLayoutTitle}};
    for (const auto& layout : services_.store.savedWindowLayouts()) choices.push_back({layout.id, layout.name});
    return choices;
}

std::optional<Uuid> ActionRow::selectedLayout() const {
    auto stored = action();
    return stored ? stored->layoutID : std::nullopt;
}

void ActionRow::chooseLayout(std::optional<Uuid> id) {
    if (!id) return;
    store(Action{.preset = ActionKind::restoreLayout, .layoutID = *id});
}

std::string ActionRow::spokenTitle() const {
    // A row's id is the gesture's name, or "app-gesture:<app>:<gesture>" on a profile.
    const auto colon = id_.rfind(':');
    // "app-gesture:com.example.Editor:3-swipe-left" yields "3-swipe-left", and an id without a
    // colon is used whole. If the result is no known gesture, the row's own title is spoken.
    const std::string gesture = colon == std::string::npos ? id_ : id_.substr(colon + 1);
    if (auto parsed = Gesture::fromName(gesture)) return parsed->title();
    return title_;
}

std::string ActionRow::controlName(Control control) const {
    // Starting with the gesture tells apart the same control on different rows. The application
    // button also names its current choice, so its name changes with the stored action.
    const std::string subject = spokenTitle() + ": ";
    switch (control) {
    case Control::picker:
        return subject + "action";
    case Control::repeatSlower:
        return subject + "repeat slower";
    case Control::repeatFaster:
        return subject + "repeat faster";
    case Control::repeatWhileTouching:
        return subject + "repeat only while touching";
    case Control::application:
        return subject + "app, " + applicationButtonTitle();
    case Control::command:
        return subject + "command";
    case Control::saveCommand:
        return subject + "save command";
    case Control::cancelCommand:
        return subject + "cancel command";
    case Control::layout:
        return subject + "layout";
    }
    return subject;
}

} // namespace corvane
