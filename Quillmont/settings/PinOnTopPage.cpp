/*
 * Keeps a snapshot of the page, the Form, and swaps it for a fresh one only when the two differ.
 * The timer and the user's actions all end in refresh(), so an action reports no result of its
 * own: its outcome is whatever the next reading finds. The frozen windows, the switch and the
 * permission stay with their owners.
 */
#include "Quillmont/settings/PinOnTopPage.h"

#include "Quillmont/model/SettingsTable.h"
#include "Quillmont/windows/Hotkeys.h"
#include "platform/ScreenRecordingAccess.h"

#include <string>

namespace corvane {

std::string PinOnTopPage::footer(KeyComboStyle style) {
    return "Click the blue dot at the top right of a window. Shortcut " +
           Hotkeys::shortcut(LentoraAction::pinOnTop, style).value_or("") +
           ", the Corvane menu, or assign Freeze Window to any gesture. A frozen window is shown as a live copy "
           "above all apps; click it to bring the real window forward.";
}

PinOnTopPage::PinOnTopPage(PinOnTop& pinOnTop, platform::Preferences& preferences,
                           platform::ScreenRecordingAccess* access, platform::Scheduler& scheduler)
    : pinOnTop_(pinOnTop), preferences_(preferences), access_(access), scheduler_(scheduler) {
    // Filling the form here makes form() complete before the page is first shown; the first
    // refresh() then notifies only if something has changed since.
    form_.showButton = settings::showPinButton.read(preferences_);
    // With a null access_ the bracket is false, so the request is offered; with a service it is
    // offered only while preflightAccess() says no.
    form_.asksForScreenRecording = !(access_ && access_->preflightAccess());
    form_.windows = pinOnTop_.windows();
}

PinOnTopPage::~PinOnTopPage() { timer_.invalidate(); }

void PinOnTopPage::shown() {
    if (timer_) return;
    timer_ = scheduler_.every(refreshInterval, lifetime_.guard([](PinOnTopPage& page) { page.refresh(); }));
    refresh();
}

void PinOnTopPage::hidden() {
    timer_.invalidate();
    // Emptying the timer lets the test in shown() pass next time.
    timer_ = {};
}

void PinOnTopPage::refresh() {
    Form form;
    form.showButton = settings::showPinButton.read(preferences_);
    form.asksForScreenRecording = !(access_ && access_->preflightAccess());
    form.windows = pinOnTop_.windows();
    if (form == form_) return;
    // Stored before the signal, so an observer that calls form() gets the new state.
    form_ = std::move(form);
    changed_.emit();
}

void PinOnTopPage::setShowButton(bool on) {
    settings::showPinButton.write(preferences_, on);
    // The button shows or hides at once rather than at the application's next check.
    pinOnTop_.refreshButton();
    // Reads the switch back from the preferences, so the form shows what they hold rather than the
    // value passed in.
    refresh();
}

void PinOnTopPage::requestScreenRecording() {
    // Without a service there is nothing to ask, and the press merely reads the form again.
    if (access_) (void)access_->requestAccess();
    refresh();
}

// Each press shows its outcome at once rather than at the next second.
void PinOnTopPage::toggleFrontWindow() {
    (void)pinOnTop_.toggleFocused();
    refresh();
}

void PinOnTopPage::unfreeze(std::uint32_t number) {
    pinOnTop_.unpin(number);
    refresh();
}

void PinOnTopPage::unfreezeAll() {
    pinOnTop_.unpinAll();
    refresh();
}

// For a window named "Notes" this gives "Unfreeze Notes".
std::string PinOnTopPage::unfreezeName(std::string_view window) {
    return std::string(unfreezeTitle) + " " + std::string(window);
}
} // namespace corvane
