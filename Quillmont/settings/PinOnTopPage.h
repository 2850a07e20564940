#pragma once

#include "Quillmont/windows/interaction/PinOnTop.h"
#include "ZadizezIved/KeyCombo.h"
#include "ZadizezIved/Lifetime.h"
#include "ZadizezIved/Signal.h"
#include "platform/Scheduler.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

namespace platform {
class Preferences;
class ScreenRecordingAccess;
}

// The Freeze Window page: the pin button's switch, the Screen Recording request the mirrors
// need, freezing the front window, and the frozen windows with a way to unfreeze each or all.
// It keeps no model of its own: while shown it reads the frozen-window controller, the switch
// and the permission afresh every second, so changes made elsewhere (the pin button, the menu,
// a hot key, a closed window) show within a second. Main thread.
class PinOnTopPage {
public:
    static constexpr double refreshInterval = 1.0;

    static constexpr const char* title = "Freeze Window";
    static constexpr const char* showButtonTitle = "Show the blue freeze button on windows";
    static constexpr const char* screenRecordingTitle = "Allow Screen Recording (needed to show frozen windows)\u2026";
    static constexpr const char* toggleTitle = "Freeze or Unfreeze the Front Window";
    // The footer, naming the freeze hot key as the desktop writes it.
    static std::string footer(KeyComboStyle style = KeyComboStyle::symbols);
    static constexpr const char* frozenHeader = "Frozen Windows";
    static constexpr const char* nothingFrozen = "Nothing frozen.";
    static constexpr const char* unfreezeTitle = "Unfreeze";
    // What assistive technology calls a frozen window's button: it names the window.
    static std::string unfreezeName(std::string_view window);
    static constexpr const char* unfreezeAllTitle = "Unfreeze All";

    // What the page shows, read at one moment.
    struct Form {
        bool showButton = true;
        // "Allow Screen Recording…" is offered.
        bool asksForScreenRecording = false;
        // In ascending window number.
        std::vector<PinOnTop::FrozenWindow> windows;
        // "Unfreeze All" is offered: two windows or more.
        bool offersUnfreezeAll() const { return windows.size() >= 2; }

        friend bool operator==(const Form&, const Form&) = default;
    };

    // Without a Screen Recording service the permission counts as missing.
    PinOnTopPage(PinOnTop& pinOnTop, platform::Preferences& preferences, platform::ScreenRecordingAccess* access,
                 platform::Scheduler& scheduler);
    ~PinOnTopPage();
    PinOnTopPage(const PinOnTopPage&) = delete;
    PinOnTopPage& operator=(const PinOnTopPage&) = delete;

    const Form& form() const { return form_; }
    // Calls the observer whenever what the page shows changes.
    Connection observe(std::function<void()> observer) { return changed_.connect(std::move(observer)); }

    // The view calls these as the page comes on screen and leaves it: while shown, the form is
    // read at once and then every second.
    void shown();
    void hidden();
    bool refreshing() const { return static_cast<bool>(timer_); }

    // The switch, bound to the "showPinButton" default (on until written).
    void setShowButton(bool on);
    // "Allow Screen Recording…": the system's request.
    void requestScreenRecording();
    // "Freeze or Unfreeze the Front Window".
    void toggleFrontWindow();
    // "Unfreeze" on a row, and "Unfreeze All".
    void unfreeze(std::uint32_t number);
    void unfreezeAll();

    // Reads everything again and tells the observers when the form changed.
    void refresh();

private:
    PinOnTop& pinOnTop_;
    platform::Preferences& preferences_;
    platform::ScreenRecordingAccess* access_;
    platform::Scheduler& scheduler_;
    Form form_;
    platform::Timer timer_;
    Signal<> changed_;
    Lifetime<PinOnTopPage> lifetime_{*this};
};

} // namespace corvane
