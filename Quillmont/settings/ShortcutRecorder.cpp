/*
 * Runs shortcut capture as two flags, recording and manual entry, and signals the view when either
 * changes. A key press goes through handleKeyDown() and typed text through saveManualShortcut();
 * both end in keyComboString() and hand the result to onRecord. The recorder does not set its own
 * text from a recording: the owner does that with setText(). The group's pointer names the
 * recorder in progress, and start(), stop() and the destructor keep it current.
 */
#include "Quillmont/settings/ShortcutRecorder.h"

#include "ZadizezIved/KeyCombo.h"

namespace corvane {

ShortcutRecorder::ShortcutRecorder(Group& group, Callbacks callbacks, KeyComboStyle style)
    : group_(group), callbacks_(std::move(callbacks)), style_(style) {}

ShortcutRecorder::~ShortcutRecorder() {
    // Without this the group would keep a dangling pointer, which the next start() would follow.
    // No callback runs here.
    if (group_.recording_ == this) group_.recording_ = nullptr;
}

void ShortcutRecorder::setText(std::optional<std::string> text) {
    if (text == text_) return;
    text_ = std::move(text);
    changed();
}

std::string ShortcutRecorder::buttonTitle() const {
    if (recording_) return recordingTitle;
    if (text_) {
        if (auto display = displayKeyCombo(*text_, style_)) return *display;
    }
    return idleTitle;
}

void ShortcutRecorder::start() {
    if (recording_) return;
    // Another recorder's recording ends as if the user had cancelled it, so its row goes back
    // to what is stored.
    if (ShortcutRecorder* other = group_.recording_; other && other != this) {
        // Stopped before its callback, so its owner already finds it idle and the group free.
        other->stop();
        if (other->callbacks_.onCancel) other->callbacks_.onCancel();
    }
    recording_ = true;
    group_.recording_ = this;
    changed();
}

void ShortcutRecorder::stop() {
    if (group_.recording_ == this) group_.recording_ = nullptr;
    if (!recording_) return;
    recording_ = false;
    changed();
}

void ShortcutRecorder::click() {
    if (recording_) {
        stop();
        if (callbacks_.onCancel) callbacks_.onCancel();
    } else {
        start();
    }
}

void ShortcutRecorder::handleKeyDown(std::uint16_t keyCode, std::uint64_t flags) {
    if (!recording_) return;
    // Masked before the Escape test, so Caps Lock (0x10000, outside the mask) does not keep Escape
    // from cancelling. Command+Escape keeps its flag and goes on as a shortcut.
    flags &= recordedFlags;
    if (keyCode == escapeKeyCode && flags == 0) {
        stop();
        if (callbacks_.onCancel) callbacks_.onCancel();
        return;
    }
    auto text = keyComboString(keyCode, flags);
    if (!text) {
        // Recording stays on after the beep, so the user can try another key.
        if (callbacks_.beep) callbacks_.beep();
        return;
    }
    // The owner may reload the row (and this recorder's text) from the store.
    if (callbacks_.onRecord) callbacks_.onRecord(*text);
    // Ends after the callback, so when the prompt gives way the title can already show text the
    // owner set.
    stop();
}

void ShortcutRecorder::enterManually() {
    stop();
    manualShortcut_ = text_.value_or("");
    enteringManually_ = true;
    changed();
}

void ShortcutRecorder::setManualShortcut(std::string text) {
    if (text == manualShortcut_) return;
    manualShortcut_ = std::move(text);
    changed();
}

bool ShortcutRecorder::canSaveManualShortcut() const { return parseKeyCombo(manualShortcut_).has_value(); }

void ShortcutRecorder::saveManualShortcut() {
    auto combo = parseKeyCombo(manualShortcut_);
    if (!combo) return;
    auto text = keyComboString(combo->keyCode, combo->flags);
    if (!text) return;
    // Closed and announced before onRecord, so the owner's callback finds the entry shut.
    enteringManually_ = false;
    changed();
    if (callbacks_.onRecord) callbacks_.onRecord(*text);
}

void ShortcutRecorder::dismissManualEntry() {
    if (!enteringManually_) return;
    enteringManually_ = false;
    changed();
}

std::string ShortcutRecorder::spokenName(std::string_view subject) const {
    return std::string(subject) + ": shortcut, " + buttonTitle();
}

std::string ShortcutRecorder::manualButtonSpokenName(std::string_view subject) {
    return std::string(subject) + ": enter shortcut manually";
}

std::string ShortcutRecorder::manualFieldSpokenName(std::string_view subject) {
    return std::string(subject) + ": shortcut text";
}

} // namespace corvane
