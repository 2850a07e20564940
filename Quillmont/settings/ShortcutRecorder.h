#pragma once

#include "ZadizezIved/KeyCombo.h"
#include "ZadizezIved/Signal.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The control that captures a keyboard shortcut for an assignment, as a state machine the view
// renders. While recording, the view routes every key press of the application to
// handleKeyDown() and lets none reach another control (nor a menu shortcut: a recorded ⌘Q must
// not quit). A second way in is typing the shortcut as text. The recorder never writes the
// store; its owner gives it the current text and callbacks. Main thread.
//
// Only one recorder of a group (a settings window's) records at a time: starting one cancels
// the recording of any other.
class ShortcutRecorder {
public:
    // The recorders that take turns; outlives them.
    class Group {
    public:
        Group() = default;
        Group(const Group&) = delete;
        Group& operator=(const Group&) = delete;

        // The recorder that records now, if any.
        ShortcutRecorder* active() const { return recording_; }

    private:
        friend class ShortcutRecorder;
        ShortcutRecorder* recording_ = nullptr;
    };

    struct Callbacks {
        // Receives the recorded key-combo text ("ctrl+opt+left").
        std::function<void(const std::string&)> onRecord;
        // The user cancelled a recording (Escape, or a click on the recording button).
        std::function<void()> onCancel;
        // A key without a name was pressed: sound the system beep.
        std::function<void()> beep;
    };

    static constexpr std::uint16_t escapeKeyCode = 53;
    // Shift, Control, Option and Command; every other flag is dropped from a recording.
    static constexpr std::uint64_t recordedFlags = 0x1E0000;

    static constexpr const char* recordingTitle = "Press a shortcut\u2026";
    static constexpr const char* idleTitle = "Record Shortcut";
    static constexpr const char* escapeHint = "Esc to cancel";
    static constexpr const char* manualButtonTitle = "Enter Manually\u2026";
    static constexpr const char* manualPlaceholder = "cmd+space";

    // `style`: how the recorded combination reads on this desktop.
    ShortcutRecorder(Group& group, Callbacks callbacks, KeyComboStyle style = KeyComboStyle::symbols);
    ~ShortcutRecorder();
    ShortcutRecorder(const ShortcutRecorder&) = delete;
    ShortcutRecorder& operator=(const ShortcutRecorder&) = delete;

    // Redraw after any change of what the recorder shows.
    Connection observe(std::function<void()> observer) { return changed_.connect(std::move(observer)); }

    // The current key-combo text (the stored one), none when there is none.
    const std::optional<std::string>& text() const { return text_; }
    void setText(std::optional<std::string> text);

    bool recording() const { return recording_; }
    // The main button's title: "Press a shortcut…", the display form of the text, or
    // "Record Shortcut" (also for a text that does not parse).
    std::string buttonTitle() const;
    // What assistive technology calls the main button, the manual-entry button and the field of a
    // recorder for `subject` (the gesture it records for): the purpose, and the shortcut shown.
    std::string spokenName(std::string_view subject) const;
    static std::string manualButtonSpokenName(std::string_view subject);
    static std::string manualFieldSpokenName(std::string_view subject);

    // Begins recording; nothing more while a recording runs.
    void start();
    // Ends recording without calling back.
    void stop();
    // The main button: cancels a running recording (calling onCancel), else starts one.
    void click();
    // A key press while recording (a macOS virtual key code and event flags). Always consumed.
    void handleKeyDown(std::uint16_t keyCode, std::uint64_t flags);

    // Manual entry: "Enter Manually…" ends a recording (without onCancel) and opens the entry
    // with the current text.
    bool enteringManually() const { return enteringManually_; }
    const std::string& manualShortcut() const { return manualShortcut_; }
    void enterManually();
    void setManualShortcut(std::string text);
    // Whether "Save" is enabled: the typed text names a shortcut.
    bool canSaveManualShortcut() const;
    // Stores the typed text in its normal form ("Cmd + Shift + K" becomes "shift+cmd+k") and
    // closes the entry; nothing when the text names no shortcut.
    void saveManualShortcut();
    // The entry closed without saving.
    void dismissManualEntry();

private:
    void changed() { changed_.emit(); }

    Group& group_;
    Callbacks callbacks_;
    KeyComboStyle style_;
    std::optional<std::string> text_;
    bool recording_ = false;
    bool enteringManually_ = false;
    std::string manualShortcut_;
    Signal<> changed_;
};

} // namespace corvane
