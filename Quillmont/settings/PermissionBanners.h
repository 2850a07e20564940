#pragma once

#include "ZadizezIved/Lifetime.h"
#include "ZadizezIved/Signal.h"
#include "platform/Scheduler.h"

#include <optional>
#include <string>
#include <vector>

namespace corvane {

namespace platform {
class Accessibility;
class Workspace;
}

class MacGestureSettings;

// Asks for Accessibility access: the system's prompt when it is missing, and the Accessibility
// list of Privacy & Security. None when the list opened, else the line its button shows (see
// SettingsOpener.h).
std::optional<std::string> requestAccessibility(platform::Accessibility& accessibility, platform::Workspace& workspace);

// The URLs of the system settings' Trackpad pane and Accessibility list, and their names in a
// line that says they did not open.
inline constexpr const char* trackpadSettingsURL = "x-apple.systempreferences:com.apple.Trackpad-Settings.extension";
inline constexpr const char* trackpadSettingsName = "Trackpad";
inline constexpr const char* accessibilitySettingsURL =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
inline constexpr const char* accessibilitySettingsName = "Accessibility";

// A banner that watches a condition while it is on screen: the view calls shown() and hidden()
// as it comes and goes; while shown, the condition is read at once and then every 1.5 s, and
// the view hears of each change. Main thread.
class WatchingBanner {
public:
    static constexpr double pollInterval = 1.5;

    explicit WatchingBanner(platform::Scheduler& scheduler) : scheduler_(scheduler) {}
    virtual ~WatchingBanner();
    WatchingBanner(const WatchingBanner&) = delete;
    WatchingBanner& operator=(const WatchingBanner&) = delete;

    // Whether the banner has anything to show (an empty banner takes no space).
    virtual bool visible() const = 0;

    void shown();
    void hidden();
    bool watching() const { return static_cast<bool>(timer_); }

    Connection observe(std::function<void()> observer) { return changed_.connect(std::move(observer)); }

    // The line under the banner when its button last failed to open the system's settings.
    const std::optional<std::string>& openFailure() const { return openFailure_; }

protected:
    // Reads the condition again; calls changed() when what shows differs.
    virtual void check() = 0;
    void changed() { changed_.emit(); }
    // How the banner's button fared opening the settings: none when they opened.
    void opened(std::optional<std::string> failure);

private:
    platform::Scheduler& scheduler_;
    platform::Timer timer_;
    std::optional<std::string> openFailure_;
    Signal<> changed_;
    Lifetime<WatchingBanner> lifetime_{*this};
};

// "Allow Corvane to send shortcuts": shown while the program lacks Accessibility access. Where
// that trust is a window manager that must run (an X11 desktop without one), the banner says so
// instead and offers no button, since nothing can be granted; where the system says what is
// missing and what to do (a desktop's extension or script to turn on), it shows that line.
class AccessibilityBanner final : public WatchingBanner {
public:
    static constexpr const char* permissionTitle = "Allow Corvane to send shortcuts";
    static constexpr const char* permissionMessage =
        "Turn on Corvane under Privacy & Security \u2192 Accessibility. Gestures are detected either way.";
    static constexpr const char* buttonTitle = "Grant Access\u2026";
    static constexpr const char* windowManagerTitle = "Start a window manager to arrange windows";
    static constexpr const char* windowManagerMessage =
        "Corvane moves windows through an EWMH window manager (Openbox, Xfwm, KWin, Mutter, \u2026) and none runs "
        "on this display; until one does, window layouts, repeating shortcuts and auto scroll are off. Gestures "
        "are detected either way.";
    static constexpr const char* desktopTitle = "Let Corvane arrange this desktop\u2019s windows";

    // `trusted` is the answer of the moment, given by the creator.
    AccessibilityBanner(platform::Scheduler& scheduler, platform::Accessibility& accessibility,
                        platform::Workspace& workspace, bool trusted);

    bool trusted() const { return trusted_; }
    bool visible() const override { return !trusted_; }
    const char* title() const;
    std::string message() const;
    // Whether "Grant Access…" can do anything here.
    bool offersGrant() const;
    // "Grant Access…".
    void grantAccess();

private:
    void check() override;

    platform::Accessibility& accessibility_;
    platform::Workspace& workspace_;
    bool trusted_;
    // What the system says is missing (Accessibility::untrustedReason); empty when it says nothing.
    std::string reason_;
};

// "macOS gestures can conflict with Corvane": shown while some of macOS's own trackpad gestures
// are on.
class MacGestureBanner final : public WatchingBanner {
public:
    static constexpr const char* title = "macOS gestures can conflict with Corvane";
    static constexpr const char* openButtonTitle = "Open Trackpad Settings";
    static constexpr const char* turnOffButtonTitle = "Turn Off";

    // `active` is the list of the moment, given by the creator.
    MacGestureBanner(platform::Scheduler& scheduler, MacGestureSettings& gestures, platform::Workspace& workspace,
                     std::vector<std::string> active);

    const std::vector<std::string>& active() const { return active_; }
    bool visible() const override { return !active_.empty(); }
    // "Still on in Trackpad → More Gestures: A, B."
    std::string message() const;
    // "Open Trackpad Settings".
    void openTrackpadSettings();
    // "Turn Off": switches them off and reads the list again at once.
    void turnOff();

private:
    void check() override;

    MacGestureSettings& gestures_;
    platform::Workspace& workspace_;
    std::vector<std::string> active_;
};

} // namespace corvane
