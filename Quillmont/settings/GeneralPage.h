#pragma once

#include "Quillmont/input/TrackpadOverlaySample.h"
#include "Quillmont/settings/SettingsServices.h"
#include "ZadizezIved/Lifetime.h"
#include "ZadizezIved/Signal.h"
#include "platform/Scheduler.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane {

class FileChooser;
class GesturePipeline;
class TrackpadSwitchingControl;

namespace platform {
class Files;
class InputMonitoring;
class LoginItem;
class SystemInfo;
class ScreenRecordingAccess;
}

// What the General page reaches besides the services every page has. All of it outlives the
// settings window.
struct GeneralPageServices {
    // The contact counters of the trackpads.
    GesturePipeline& pipeline;
    platform::Files& files;
    platform::InputMonitoring& inputMonitoring;
    platform::SystemInfo& systemInfo;
    // Screen-recording access, for the Dock previews' thumbnails.
    platform::ScreenRecordingAccess& screenRecording;
    platform::LoginItem& loginItem;
    TrackpadSwitchingControl& trackpadSwitching;
    FileChooser& fileChooser;
};

// The General page's texts.
struct GeneralPageText {
    static constexpr const char* title = "General";

    static constexpr const char* trackpads = "Trackpads";
    static constexpr const char* noTrackpads = "None found";
    static constexpr const char* accessibility = "Accessibility";
    static constexpr const char* allowed = "Allowed";
    static constexpr const char* grantAccess = "Grant Access\u2026";
    // In place of "Grant Access…" where the trust is a window manager that does not run.
    static constexpr const char* noWindowManager = "No window manager runs";
    static constexpr const char* lastGesture = "Last gesture";
    static constexpr const char* noGesture = "None yet";

    static constexpr const char* swipeSensitivity = "Swipe sensitivity";
    static constexpr const char* low = "Low";
    static constexpr const char* high = "High";
    static constexpr const char* recognitionFooter =
        "How far your fingers travel before a swipe fires. Higher reacts sooner but triggers more easily by accident.";

    static constexpr const char* showAction = "Show Action on Screen";
    static constexpr const char* hapticFeedback = "Haptic Feedback";
    static constexpr const char* noPulse = "No Pulse";
    static constexpr const char* singlePulse = "Single Pulse";
    static constexpr const char* doublePulse = "Double Pulse";

    static constexpr const char* pauseWhileTyping = "Pause Gestures While Typing";
    static constexpr const char* grantInputMonitoring = "Grant Input Monitoring\u2026";
    static constexpr const char* inputMonitoringURL =
        "x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent";
    static constexpr const char* inputMonitoringName = "Input Monitoring";
    static constexpr const char* typingFooter =
        "Corvane pauses gesture actions while you type and resumes 0.3 seconds "
        "after you stop. Cursor movement and clicking still work.";

    static constexpr const char* followFingers = "Follow Fingers for Apps";

    static constexpr const char* turnOffMacGestures = "Turn Off macOS More Gestures";
    static constexpr const char* restoreMacGestures = "Restore macOS Gestures";
    static constexpr const char* macGesturesOffDone = "Done. If macOS still reacts to a gesture, log out and back in.";
    static constexpr const char* macGesturesRestored = "Your original macOS settings are back.";
    static constexpr const char* macGesturesOffFailed =
        "Some macOS gestures couldn\u2019t be switched off. Your original settings are saved; try again.";
    static constexpr const char* macGesturesRestoreFailed =
        "Some macOS settings couldn\u2019t be put back. Your saved settings are kept; try again.";
    static constexpr const char* macGesturesFooter =
        "Switches off Swipe between pages and spaces, Mission Control, App Expos\u00E9, Notification Center, Apps and "
        "Show Desktop so they don't compete with Corvane. Restore puts your original settings back. The Dock "
        "restarts briefly.";

    static constexpr const char* ignoreBuiltInTrackpad = "Ignore Built-in Trackpad With External Pointer";
    static constexpr const char* trackpadSwitchingNote =
        "macOS restores the built-in trackpad when the external pointer disconnects. Corvane also ignores built-in "
        "gestures while a Bluetooth trackpad is connected.";
    static constexpr const char* trackpadSwitchingFailed =
        "Change \u201CIgnore built-in trackpad\u201D in the Pointer Control settings that opened.";

    static constexpr const char* palmDetection = "Palm Detection";
    static constexpr const char* palmDetectionHelp = "A large contact cancels the gesture until all contacts lift.";
    static constexpr const char* demoMode = "Demo Mode";
    static constexpr const char* showTrackpadOverlay = "Show Trackpad Overlay";
    static constexpr const char* moveTrackpadOverlay = "Move Trackpad Overlay";
    static constexpr const char* showPlacementPreview = "Show Window Placement Preview";
    static constexpr const char* placementPreviewHelp =
        "Preview Lentora\u2019s window placement during three-finger swipes and quadrant drags.";
    static constexpr const char* contactCheckNote =
        "Reset, then rest four or five fingertips near the center of one trackpad. Compare the reported and "
        "accepted peaks.";
    static constexpr const char* resetCounts = "Reset Counts";
    static constexpr const char* noContacts = "Touch a trackpad to see its counts.";

    static constexpr const char* showDockPreviews = "Show Previews on Dock Hover";
    static constexpr const char* grantAccessibility = "Grant Accessibility\u2026";
    static constexpr const char* allowThumbnails = "Allow Window Thumbnails\u2026";
    static constexpr const char* listBrowserTabs = "List Browser Tabs";
    static constexpr const char* browserTabsNote =
        "Corvane may ask permission to read tab titles in Brave, Chrome, Safari, or Edge.";

    static constexpr const char* openAtLogin = "Open Corvane at login";
    static constexpr const char* loginFailed = "Couldn't change login item: ";

    static constexpr const char* importButton = "Import\u2026";
    static constexpr const char* exportButton = "Export\u2026";
    static constexpr const char* transferNote =
        "Transfer gestures, shortcuts, and app profiles. Import updates matching assignments and keeps the rest.";
    static constexpr const char* exportFileName = "Corvane Settings.json";
    static constexpr const char* exportPrompt = "Export";
    static constexpr const char* importPrompt = "Import";
    static constexpr const char* exported = "Assignments exported.";
    static constexpr const char* exportFailed = "Export failed: ";
    static constexpr const char* imported = "Assignments imported.";
    static constexpr const char* importFailed = "Import failed: ";

    static constexpr const char* reload = "Reload";

    // "2 connected".
    static std::string connected(std::int64_t count);
    // "Touch Device 1".
    static std::string touchDevice(std::int64_t id);
    // "4 reported · 3 accepted".
    static std::string counts(std::int64_t reported, std::int64_t accepted);
};

// The General page's state and decisions: the application's status, the general settings the
// store holds, and the page's own view state, which mirrors system state (Accessibility, the
// login item, the trackpad-switching setting, the contact counters) and holds one-line outcome
// messages. A page is made each time the settings window shows it, so its view state starts
// afresh; while it is on screen (shown() to hidden()) it polls the contact counters every 0.25 s
// and the permissions every 1.5 s. Store settings are read and written on the store directly.
// Main thread.
class GeneralPage {
public:
    static constexpr double contactRefreshInterval = 0.25;
    static constexpr double permissionRefreshInterval = 1.5;
    // The sensitivity slider's ends: the shown value is 0.3 minus the swipe distance.
    static constexpr double sensitivityMinimum = 0.06;
    static constexpr double sensitivityMaximum = 0.24;
    static constexpr double sensitivityBase = 0.3;

    enum class Section {
        header,
        status,
        recognition,
        gestureFeedback,
        typing,
        systemPinchAnimations,
        macOSGestures,
        trackpadSwitching,
        contactCheck,
        dockPreviews,
        startup,
        importExport,
        configurationFile,
    };

    // `services.general` must be set.
    explicit GeneralPage(const SettingsServices& services);
    ~GeneralPage();
    GeneralPage(const GeneralPage&) = delete;
    GeneralPage& operator=(const GeneralPage&) = delete;

    // Calls the observer after each change of the page's view state.
    Connection observe(std::function<void()> observer) { return changed_.connect(std::move(observer)); }

    // The page came on screen or left it: the refresh tasks start (with a first pass at once)
    // or stop.
    void shown();
    void hidden();
    bool refreshing() const { return static_cast<bool>(contactTimer_); }

    // The line under the section's button that opens a settings pane or a folder when the last
    // such press on the page could not open it (status, typing, dock previews, configuration
    // file); none otherwise.
    std::optional<std::string> openFailure(Section section) const;

    // The sections in page order: "System Pinch Animations" only on macOS 27 or later, "macOS
    // Gestures" only where the program can reach those settings, "Trackpad Switching" and "Dock
    // Previews" only where macOS's own settings and Dock are there to change.
    std::vector<Section> sections() const;
    // The section's title; empty for the header.
    static std::string_view title(Section section);

    // ---- Status

    bool trusted() const { return trusted_; }
    // Whether "Grant Access…" can do anything: not where the trust is a window manager that must
    // run (an X11 desktop without one), which the row then says instead.
    bool offersGrantAccess() const;
    // "Grant Access…" in the section (status), or "Grant Accessibility…" (dock previews).
    void grantAccess(Section from = Section::status);
    std::string trackpadsValue() const;
    // The last gesture's title, a name that is no gesture (a finger snap) as it is, or "None yet".
    std::string lastGestureValue() const;

    // ---- Recognition

    double sensitivity() const;
    void setSensitivity(double value);

    // ---- Gesture Feedback

    // The haptic picker, only where the trackpads can pulse (a Mac's).
    bool showsHapticFeedback() const { return services_.desktop().macSystemSettings(); }
    // 0 (no pulse), 1 or 2.
    std::int64_t hapticPulses() const;
    void chooseHapticPulses(std::int64_t pulses);

    // ---- Typing

    bool showsInputMonitoringButton() const;
    // "Grant Input Monitoring…": asks for the permission and opens its settings.
    void grantInputMonitoring();

    // ---- macOS Gestures

    // Whether the program has switched macOS's gestures off: a backup of their settings exists.
    bool macGesturesOff() const { return macGesturesOff_; }
    std::string_view macGesturesButtonTitle() const;
    // Switches them off, or restores them, and says how that went.
    void pressMacGesturesButton();
    const std::optional<std::string>& macGesturesMessage() const { return macGesturesMessage_; }

    // ---- Trackpad Switching

    bool automaticTrackpadSwitching() const { return automaticTrackpadSwitching_; }
    // A change runs (started from this page or an earlier one); the toggle is disabled.
    bool changingTrackpadSwitching() const;
    // Starts changing the setting; the toggle shows the new state once it has been read back.
    // Nothing while a change runs.
    void setAutomaticTrackpadSwitching(bool enabled);
    const std::optional<std::string>& trackpadSwitchingMessage() const { return trackpadSwitchingMessage_; }

    // ---- Trackpad Contact Check

    const std::vector<ContactSample>& contactSamples() const { return contactSamples_; }
    // How often the refresh gave the page a new list (an unchanged one is not given).
    std::int64_t contactSampleUpdates() const { return contactSampleUpdates_; }
    // "Reset Counts".
    void resetCounts();

    // ---- Dock Previews

    bool showsDockAccessibilityButton() const;
    // "Allow Window Thumbnails…": on macOS 14 or later while screen recording is not allowed.
    bool showsWindowThumbnailsButton() const;
    void allowWindowThumbnails();

    // ---- Startup

    bool launchAtLogin() const { return launchAtLogin_; }
    const std::optional<std::string>& loginError() const { return loginError_; }
    void setLaunchAtLogin(bool enabled);

    // ---- Import and Export

    const std::optional<std::string>& transferMessage() const { return transferMessage_; }
    void exportAssignments();
    void importAssignments();

    // ---- Configuration File

    // The configuration file's path, with the home folder shown as "~".
    std::string configurationPath() const;
    // "Reveal in Finder", or the desktop's words for it.
    std::string_view revealTitle() const { return services_.desktop().revealInFileManager(); }
    void revealConfiguration();
    void reloadConfiguration();

private:
    void refreshContacts();
    void refreshPermissions();
    void trackpadSwitchingChanged(std::optional<bool> outcome);
    void opened(Section section, std::optional<std::string> failure);
    // The path with the home folder shown as "~".
    std::string shownPath(const std::filesystem::path& file) const;
    void changed() { changed_.emit(); }

    SettingsServices services_;
    GeneralPageServices& general_;
    bool trusted_;
    bool launchAtLogin_;
    std::optional<std::string> loginError_;
    std::vector<ContactSample> contactSamples_;
    std::int64_t contactSampleUpdates_ = 0;
    std::optional<std::string> transferMessage_;
    bool automaticTrackpadSwitching_;
    std::optional<std::string> trackpadSwitchingMessage_;
    // The section whose button failed to open, with its line.
    std::optional<std::pair<Section, std::string>> openFailure_;
    bool macGesturesOff_ = false;
    std::optional<std::string> macGesturesMessage_;
    platform::Timer contactTimer_;
    platform::Timer permissionTimer_;
    Signal<> changed_;
    Connection switchingConnection_;
    Lifetime<GeneralPage> lifetime_{*this};
};

} // namespace corvane
