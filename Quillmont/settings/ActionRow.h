#pragma once

#include "Quillmont/model/Action.h"
#include "Quillmont/model/ActionKind.h"
#include "Quillmont/model/DesktopConventions.h"
#include "Quillmont/settings/ShortcutRecorder.h"
#include "ZadizezIved/Lifetime.h"
#include "ZadizezIved/Signal.h"
#include "ZadizezIved/Uuid.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

class Store;

namespace platform {
class Sound;
class Workspace;
}

class ApplicationChooser;
class MacGestureSettings;

// The editor of one assignment: the gesture's title and summary, the "Detected" capsule while
// the gesture is performed, the kind picker, the editor the picked kind needs (shortcut
// recorder, application, shell command, saved layout, loop controls) and a warning line. Every
// change is written at once as a whole record through Store::set; the row keeps only a few view
// values and derives everything else from the store.
//
// A global row edits a global assignment (its key is the gesture name); a profile row edits one
// application's assignment ("app-gesture:<bundle id>:<gesture>") and falls back to the global
// assignment under its inherited key. Main thread.
class ActionRow {
public:
    struct Services {
        Store& store;
        platform::Workspace& workspace;
        ApplicationChooser& chooser;
        // The window's recorders, of which one records at a time.
        ShortcutRecorder::Group& recorders;
        // None where no macOS gestures can collide (finger snaps).
        MacGestureSettings* macGestures = nullptr;
        // The system beep, for a recorded key that has no name; none stays silent.
        platform::Sound* sound = nullptr;
        // The desktop the row is shown on: its kinds of action and how keys read there.
        DesktopConventions desktop{};
    };

    // Which editor shows under the main line.
    enum class Editor { none, recorder, application, shellCommand, layout };

    struct LayoutChoice {
        std::optional<Uuid> id; // none: "Choose a layout…"
        std::string name;
    };

    static constexpr const char* pickerTitle = "Action";
    static constexpr const char* detectedText = "Detected";
    static constexpr const char* chooseAppTitle = "Choose App\u2026";
    static constexpr const char* saveCommandTitle = "Save Command";
    static constexpr const char* cancelTitle = "Cancel";
    static constexpr const char* layoutPickerTitle = "Layout";
    static constexpr const char* chooseLayoutTitle = "Choose a layout\u2026";
    static constexpr const char* noLayoutsHint = "Save a layout in App \u2192 Lentora first.";
    static constexpr const char* repeatWhileTouchingTitle = "Repeat Only While Touching";
    static constexpr std::int64_t minimumRepeat = 50;
    static constexpr std::int64_t maximumRepeat = 1000;
    static constexpr std::int64_t repeatStep = 25;
    static constexpr std::int64_t defaultRepeat = 100;

    ActionRow(Services services, std::string id, std::string title, std::optional<std::string> inheritedID);
    ~ActionRow();
    ActionRow(const ActionRow&) = delete;
    ActionRow& operator=(const ActionRow&) = delete;

    // Redraw after any change of the row's view values (the store's changes arrive separately:
    // the page calls storeChanged()).
    Connection observe(std::function<void()> observer) { return changed_.connect(std::move(observer)); }

    const std::string& id() const { return id_; }
    const std::string& title() const { return title_; }
    const std::optional<std::string>& inheritedID() const { return inheritedID_; }
    bool isProfileRow() const { return inheritedID_.has_value(); }

    // The stored assignment of this row, and on a profile row the global one it falls back to.
    std::optional<Action> action() const;
    std::optional<Action> globalAction() const;
    // While the gesture is being performed (the store's highlight names it).
    bool detected() const;

    // The kinds the picker offers: every kind in order, "Use Global Action" only on profile rows,
    // "Show/Hide Apps" only where the system has an app launcher (or GNOME its app grid), and only
    // kinds that act on this desktop, besides the kind shown (a stored one that does not act here
    // is not hidden).
    std::vector<ActionKind> kindChoices() const;
    // Whether the kind acts on this desktop: the picker offers the others only as the kind shown,
    // and not to choose anew.
    bool isAvailable(ActionKind kind) const { return services_.desktop.acts(kind); }
    // The kind's name on this desktop.
    std::string_view kindLabel(ActionKind kind) const { return services_.desktop.label(kind); }
    const DesktopConventions& desktop() const { return services_.desktop; }

    // The kind the picker shows.
    ActionKind kind() const { return kind_; }
    // The user picked a kind: stores what needs no further input, or starts the editor that
    // asks for it. Picking the kind already shown does nothing.
    void setKind(ActionKind kind);
    // Sets the kind and the shell draft from the stored assignment.
    void loadAction();
    // The page calls this after each burst of store changes: reloads when the stored
    // assignment (or, on a profile row, the global one) differs from the last one seen.
    void storeChanged();

    // What assistive technology calls the row's controls: the gesture's full title ("3-Finger
    // Swipe Left", the row's title where the row is no gesture's), then what the control is
    // for, so that no two rows of a page share a name. The app button, whose text is a value,
    // carries it after the purpose. (The recorder names its own buttons after spokenTitle().)
    enum class Control {
        picker,
        repeatSlower,
        repeatFaster,
        repeatWhileTouching,
        application,
        command,
        saveCommand,
        cancelCommand,
        layout,
    };
    std::string spokenTitle() const;
    std::string controlName(Control control) const;

    // The line under the title; "Not available on this system" for a kind that does not act on
    // this desktop, and for one done by this desktop's counterpart, what does it.
    std::string summary() const;
    // The warning line: a macOS gesture that takes the same movement, or how a profile and the
    // global assignment override each other.
    std::optional<std::string> conflictHint() const;

    // ---- Editors ----------------------------------------------------------------------------

    Editor editor() const;

    // Recorder: the note above it (Notification Center and Claude Mic), and the recorder itself,
    // which holds the stored keys.
    std::optional<std::string> recorderNote() const;
    ShortcutRecorder& recorder() { return *recorder_; }
    // Set when a recording kind was picked, until the recorder starts.
    bool recordNow() const { return recordNow_; }
    // The recorder started: clears recordNow.
    void recorderStarted();
    // A recorded (or typed) shortcut: stores it as the picked kind; a loop keeps its period and
    // touching setting only when it was a loop already.
    void record(const std::string& combo);

    // Loop controls, shown only once a loop has been recorded.
    bool showsLoopControls() const;
    std::int64_t repeatMilliseconds() const;
    std::string repeatLabel() const;
    void setRepeatMilliseconds(std::int64_t value);
    // The stepper's two buttons, clamped to 50…1000.
    void stepRepeat(int steps);
    bool repeatWhileTouching() const;
    void setRepeatWhileTouching(bool value);
    std::string loopCaption() const;

    // Application: the stored application's display name and path (none: "Choose App…").
    std::optional<std::string> applicationPath() const;
    std::string applicationButtonTitle() const;
    // Asks the chooser; the answer is stored when it comes, and the row reloads either way.
    void chooseApp();
    bool choosingApp() const { return choosingApp_; }

    // Shell command.
    const std::string& shellDraft() const { return shellDraft_; }
    void setShellDraft(std::string draft);
    // The draft without surrounding white space.
    std::string shellCommand() const;
    bool canSaveCommand() const;
    bool showsCancelCommand() const;
    void saveCommand();
    void cancelCommand();

    // Saved layouts.
    bool hasLayouts() const;
    std::vector<LayoutChoice> layoutChoices() const;
    std::optional<Uuid> selectedLayout() const;
    void chooseLayout(std::optional<Uuid> id);

private:
    void store(std::optional<Action> action);
    void changed() { changed_.emit(); }
    // The key whose global assignment and gesture the hint looks at.
    const std::string& gestureKey() const { return inheritedID_ ? *inheritedID_ : id_; }
    bool isRecordingKind(ActionKind kind) const;

    Services services_;
    std::string id_;
    std::string title_;
    std::optional<std::string> inheritedID_;
    ActionKind kind_ = ActionKind::none;
    std::string shellDraft_;
    bool recordNow_ = false;
    bool choosingApp_ = false;
    std::optional<Action> seen_;
    std::optional<Action> seenGlobal_;
    std::unique_ptr<ShortcutRecorder> recorder_;
    Signal<> changed_;
    Lifetime<ActionRow> lifetime_{*this};
};

// The store's highlight and the kinds that also run inside applications, as the rows read them.
bool isSystemKind(ActionKind kind);

} // namespace corvane
