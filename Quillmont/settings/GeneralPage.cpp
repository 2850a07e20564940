/*
 * Keeps the state behind the general settings page and turns its button presses into calls on the
 * store and the platform services. Values that can change outside the page are copied into fields,
 * first in the constructor and then by two timers that run between shown() and hidden(); a field
 * that differs is replaced and the observers are told. Store settings are not copied but asked for
 * on each call. Presses that can fail leave a line of text for the page, and state such as the
 * login item is read back from the system rather than assumed from the request.
 */
#include "Quillmont/settings/GeneralPage.h"

#include "Quillmont/actions/Store.h"
#include "Quillmont/input/GesturePipeline.h"
#include "Quillmont/settings/FileChooser.h"
#include "Quillmont/settings/MacGestureSettings.h"
#include "Quillmont/settings/PermissionBanners.h"
#include "Quillmont/settings/SettingsOpener.h"
#include "Quillmont/settings/TrackpadSwitchingControl.h"
#include "ZadizezIved/Gesture.h"
#include "platform/Accessibility.h"
#include "platform/Files.h"
#include "platform/InputMonitoring.h"
#include "platform/LoginItem.h"
#include "platform/ScreenRecordingAccess.h"
#include "platform/SystemInfo.h"
#include "platform/Workspace.h"

#include <algorithm>

namespace corvane {

std::string GeneralPageText::connected(std::int64_t count) { return std::to_string(count) + " connected"; }

std::string GeneralPageText::touchDevice(std::int64_t id) { return "Touch Device " + std::to_string(id); }

std::string GeneralPageText::counts(std::int64_t reported, std::int64_t accepted) {
    return std::to_string(reported) + " reported \u00B7 " + std::to_string(accepted) + " accepted";
}

// The fields start with the system's present values, so the page is right before its first
// refresh; only the contact list stays empty until shown(). lifetime_ is the last member declared,
// so it exists by the time the body uses it and is the first to be destroyed.
GeneralPage::GeneralPage(const SettingsServices& services)
    : services_(services),
      general_(*services.general),
      trusted_(services.accessibility.isTrusted()),
      launchAtLogin_(general_.loginItem.status() == platform::LoginItemStatus::enabled),
      automaticTrackpadSwitching_(general_.trackpadSwitching.isEnabled()),
      macGesturesOff_(services.macGestures && services.macGestures->backupExists()) {
    switchingConnection_ = general_.trackpadSwitching.observe(lifetime_.guard(
        [](GeneralPage& self, std::optional<bool> outcome) { self.trackpadSwitchingChanged(outcome); }));
}

GeneralPage::~GeneralPage() { hidden(); }

// The contact timer stands for both timers, so a second call while they run does nothing. They are
// set before the first pass, so an observer called from that pass already finds refreshing() true.
void GeneralPage::shown() {
    if (contactTimer_) return;
    contactTimer_ = services_.scheduler.every(contactRefreshInterval,
                                              lifetime_.guard([](GeneralPage& self) { self.refreshContacts(); }));
    permissionTimer_ = services_.scheduler.every(permissionRefreshInterval,
                                                 lifetime_.guard([](GeneralPage& self) { self.refreshPermissions(); }));
    refreshContacts();
    refreshPermissions();
}

// Also runs from the destructor, whether or not the page was ever shown. Assigning empty timers
// makes refreshing() false and lets a later shown() start again.
void GeneralPage::hidden() {
    contactTimer_.invalidate();
    permissionTimer_.invalidate();
    contactTimer_ = {};
    permissionTimer_ = {};
}

// The list is built in page order, so a conditional section has to be added at its own place.
// Without macOS's settings, without macGestures and with a system version below 27, it has nine
// entries: the first five and four from the loop.
std::vector<GeneralPage::Section> GeneralPage::sections() const {
    std::vector<Section> list = {Section::header, Section::status, Section::recognition, Section::gestureFeedback,
                                 Section::typing};
    if (general_.systemInfo.isOperatingSystemAtLeast({27, 0, 0})) list.push_back(Section::systemPinchAnimations);
    if (services_.macGestures) list.push_back(Section::macOSGestures);
    const bool mac = services_.desktop().macSystemSettings();
    for (Section section : {Section::trackpadSwitching, Section::contactCheck, Section::dockPreviews, Section::startup,
                            Section::importExport, Section::configurationFile}) {
        if (!mac && (section == Section::trackpadSwitching || section == Section::dockPreviews)) continue;
        list.push_back(section);
    }
    return list;
}

std::string_view GeneralPage::title(Section section) {
    switch (section) {
    case Section::header:
        return "";
    case Section::status:
        return "Status";
    case Section::recognition:
        return "Recognition";
    case Section::gestureFeedback:
        return "Gesture Feedback";
    case Section::typing:
        return "Typing";
    case Section::systemPinchAnimations:
        return "System Pinch Animations";
    case Section::macOSGestures:
        return "macOS Gestures";
    case Section::trackpadSwitching:
        return "Trackpad Switching";
    case Section::contactCheck:
        return "Trackpad Contact Check";
    case Section::dockPreviews:
        return "Dock Previews";
    case Section::startup:
        return "Startup";
    case Section::importExport:
        return "Import and Export";
    case Section::configurationFile:
        return "Configuration File";
    }
    // Only a value outside the enumeration gets here; each enumerator returns above.
    return "";
}

// ---- Refresh tasks

void GeneralPage::refreshContacts() {
    auto samples = general_.pipeline.contactSampleSnapshot();
    // An unchanged list is not given to the page, which then does not redraw.
    if (samples == contactSamples_) return;
    contactSamples_ = std::move(samples);
    ++contactSampleUpdates_;
    changed();
}

// Several values may change in one pass, yet observers are called once at the end, and not at all
// when nothing differs. The login item is not polled: its field is set in the constructor and by
// setLaunchAtLogin().
void GeneralPage::refreshPermissions() {
    bool any = false;
    auto update = [&any](bool& field, bool value) {
        if (field == value) return;
        field = value;
        any = true;
    };
    update(trusted_, services_.accessibility.isTrusted());
    // During a change the setting is read back once the change ends.
    if (!changingTrackpadSwitching()) update(automaticTrackpadSwitching_, general_.trackpadSwitching.isEnabled());
    // The gestures may have been switched off elsewhere (the banner); the backup tells.
    if (services_.macGestures) update(macGesturesOff_, services_.macGestures->backupExists());
    if (any) changed();
}

std::optional<std::string> GeneralPage::openFailure(Section section) const {
    if (openFailure_ && openFailure_->first == section) return openFailure_->second;
    return std::nullopt;
}

// The page keeps one failure at a time, so each press replaces the last result whatever its
// section: a failed press under Status is cleared when the configuration folder then opens. An
// outcome equal to the present one does not notify.
void GeneralPage::opened(Section section, std::optional<std::string> failure) {
    auto next = failure ? std::optional(std::pair(section, std::move(*failure))) : std::nullopt;
    if (next == openFailure_) return;
    openFailure_ = std::move(next);
    changed();
}

// ---- Status

bool GeneralPage::offersGrantAccess() const {
    return services_.accessibility.trustSource() == platform::Accessibility::TrustSource::userPermission;
}

// The section is passed on because two sections offer this button, and the failure line belongs
// under the one that was pressed.
void GeneralPage::grantAccess(Section from) {
    opened(from, requestAccessibility(services_.accessibility, services_.workspace));
}

std::string GeneralPage::trackpadsValue() const {
    std::int64_t count = services_.store.deviceCount();
    return count == 0 ? GeneralPageText::noTrackpads : GeneralPageText::connected(count);
}

std::string GeneralPage::lastGestureValue() const {
    const auto& name = services_.store.lastGesture();
    if (!name) return GeneralPageText::noGesture;
    if (auto gesture = Gesture::fromName(*name)) return gesture->title();
    return *name;
}

// ---- Recognition

double GeneralPage::sensitivity() const { return sensitivityBase - services_.store.swipeDistance(); }

// Sensitivity and swipe distance run in opposite directions: 0.2 stores a distance of 0.1. A value
// of 0.5 is first limited to 0.24 and stores 0.06, so the distance set here stays between 0.06 and
// 0.24.
void GeneralPage::setSensitivity(double value) {
    value = std::clamp(value, sensitivityMinimum, sensitivityMaximum);
    services_.store.setSwipeDistance(sensitivityBase - value);
}

// ---- Gesture Feedback

std::int64_t GeneralPage::hapticPulses() const {
    // The stored count survives while haptics are off, so the switch has to be asked first.
    return services_.store.gestureHaptics() ? services_.store.gestureHapticPulses() : 0;
}

void GeneralPage::chooseHapticPulses(std::int64_t pulses) {
    // A second pulse still due from the last gesture would follow the old choice.
    services_.store.cancelPendingHaptic();
    // "No Pulse" keeps the count for the next time haptics are switched on.
    if (pulses > 0) services_.store.setGestureHapticPulses(pulses);
    // Written after the count, so the chosen count is already in place when haptics go on.
    services_.store.setGestureHaptics(pulses > 0);
}

// ---- Typing

bool GeneralPage::showsInputMonitoringButton() const {
    return services_.store.pauseGesturesWhileTyping() && !services_.store.typingMonitorAvailable();
}

void GeneralPage::grantInputMonitoring() {
    (void)general_.inputMonitoring.requestListenEventAccess();
    // The settings pane is opened whatever the request answered; only a failure to open it is
    // shown.
    opened(Section::typing, openSettingsPane(services_.workspace, GeneralPageText::inputMonitoringURL,
                                             GeneralPageText::inputMonitoringName));
}

// ---- macOS Gestures

std::string_view GeneralPage::macGesturesButtonTitle() const {
    return macGesturesOff_ ? GeneralPageText::restoreMacGestures : GeneralPageText::turnOffMacGestures;
}

// The direction follows macGesturesOff_, the same field the button's title uses, so a press does
// what the title says even if the backup has changed since the last refresh.
void GeneralPage::pressMacGesturesButton() {
    MacGestureSettings* gestures = services_.macGestures;
    if (!gestures) return;
    if (macGesturesOff_) {
        bool restored = gestures->restore();
        macGesturesMessage_ = restored ? GeneralPageText::macGesturesRestored
                                       : GeneralPageText::macGesturesRestoreFailed;
    } else {
        bool off = gestures->turnOff();
        macGesturesMessage_ = off ? GeneralPageText::macGesturesOffDone : GeneralPageText::macGesturesOffFailed;
    }
    // A failed switch keeps the backup: the button then offers to restore what was saved.
    macGesturesOff_ = gestures->backupExists();
    changed();
}

// ---- Trackpad Switching

bool GeneralPage::changingTrackpadSwitching() const { return general_.trackpadSwitching.changing(); }

// The toggle's field is left alone here; trackpadSwitchingChanged() sets it from the system once
// an outcome arrives.
void GeneralPage::setAutomaticTrackpadSwitching(bool enabled) {
    if (changingTrackpadSwitching()) return;
    // Cleared before the change starts, so a failure reported during the call is not wiped out.
    trackpadSwitchingMessage_.reset();
    (void)general_.trackpadSwitching.change(enabled);
}

// Without an outcome nothing is read, but observers are still told, so they can ask
// changingTrackpadSwitching() again. With one, the setting is read back after success and failure
// alike.
void GeneralPage::trackpadSwitchingChanged(std::optional<bool> outcome) {
    if (outcome) {
        automaticTrackpadSwitching_ = general_.trackpadSwitching.isEnabled();
        if (!*outcome) trackpadSwitchingMessage_ = GeneralPageText::trackpadSwitchingFailed;
    }
    changed();
}

// ---- Trackpad Contact Check

void GeneralPage::resetCounts() {
    general_.pipeline.resetTrackpadContactSamples();
    // Taken at once, so the page need not wait for the next refresh. It counts as an update even
    // when the list is unchanged.
    contactSamples_ = general_.pipeline.contactSampleSnapshot();
    ++contactSampleUpdates_;
    changed();
}

// ---- Dock Previews

bool GeneralPage::showsDockAccessibilityButton() const { return services_.store.showDockHoverPreviews() && !trusted_; }

bool GeneralPage::showsWindowThumbnailsButton() const {
    // The access check comes last and is made only when previews are on and the system is recent
    // enough.
    return services_.store.showDockHoverPreviews() && general_.systemInfo.isOperatingSystemAtLeast({14, 0, 0}) &&
           !general_.screenRecording.preflightAccess();
}

void GeneralPage::allowWindowThumbnails() { (void)general_.screenRecording.requestAccess(); }

// ---- Startup

void GeneralPage::setLaunchAtLogin(bool enabled) {
    // The result decides only the error line; the toggle's state comes from the login item's
    // status below, also after a failure.
    auto done = enabled ? general_.loginItem.registerItem() : general_.loginItem.unregisterItem();
    if (done) {
        loginError_.reset();
    } else {
        loginError_ = GeneralPageText::loginFailed + done.error().description;
    }
    // A registration that waits for the user's approval is not on yet.
    launchAtLogin_ = general_.loginItem.status() == platform::LoginItemStatus::enabled;
    changed();
}

// ---- Import and Export

void GeneralPage::exportAssignments() {
    auto url = general_.fileChooser.chooseFileToSave(
        {GeneralPageText::exportPrompt, GeneralPageText::exportFileName, "json"});
    // Cancelling leaves the message of an earlier transfer in place and notifies nobody.
    if (!url) return;
    auto done = services_.store.exportConfiguration(*url);
    transferMessage_ = done ? std::string(GeneralPageText::exported)
                            : GeneralPageText::exportFailed + done.error().description;
    changed();
}

void GeneralPage::importAssignments() {
    auto url = general_.fileChooser.chooseFileToOpen({GeneralPageText::importPrompt, "", "json"});
    if (!url) return;
    // Success and failure share one message field with export, so the page shows the latest
    // transfer only.
    auto done = services_.store.importConfiguration(*url);
    transferMessage_ = done ? std::string(GeneralPageText::imported)
                            : GeneralPageText::importFailed + done.error().description;
    changed();
}

// ---- Configuration File

std::string GeneralPage::shownPath(const std::filesystem::path& file) const {
    // With the home folder "/home/me/", the trailing slash is dropped first; "/home/me/a.json"
    // then becomes "~/a.json", the folder itself becomes "~", and "/home/members/a.json" stays
    // whole. A home of "/" keeps its slash, so "/etc" is not shortened.
    const std::string path = file.string();
    std::string home = general_.files.homeDirectory().string();
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    // Only a home folder the path lies in is shortened, never a name that merely starts alike.
    if (!home.empty() && path.starts_with(home) && (path.size() == home.size() || path[home.size()] == '/')) {
        return "~" + path.substr(home.size());
    }
    return path;
}

std::string GeneralPage::configurationPath() const { return shownPath(services_.store.configURL()); }

void GeneralPage::revealConfiguration() {
    // The folder holding the file is opened, not the file itself. The shortened path is only its
    // name for the failure line; the call gets the full one.
    auto folder = services_.store.configURL().parent_path();
    opened(Section::configurationFile, openFolder(services_.workspace, folder, shownPath(folder)));
}

// No notification is sent from here, as the page's own fields do not change.
void GeneralPage::reloadConfiguration() { services_.store.reload(); }

} // namespace corvane
