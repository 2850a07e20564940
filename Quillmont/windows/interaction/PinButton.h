#pragma once

#include "Quillmont/windows/interaction/DotPlacement.h"
#include "Quillmont/windows/interaction/PinPanels.h"
#include "ZadizezIved/Geometry.h"
#include "ZadizezIved/Lifetime.h"
#include "ZadizezIved/Units.h"
#include "platform/AXElement.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"
#include "platform/Subscription.h"
#include "platform/Workspace.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace corvane {

class PinOnTop;

// The pin button: the round dot over the title bar of the focused window of the frontmost
// application, which freezes that window with one click, or unfreezes it. Sixty times a second
// it follows the window (its frame from the window server); the Accessibility look for the
// focused window and the dot's spot happen only every 10th update or on a change. Hidden while
// "showPinButton" is off, without Accessibility trust, and while this program or nobody is in
// front.
//
// The sixty updates a second run only while the dot can show: the button learns of the
// application in front from the workspace's activation notifications, and updateTimer(), which
// the application calls every half second and the settings page calls when the switch changes,
// notices the switch, the trust and an application in front that quit.
//
// Where the window server tells of window changes (observeWindowChanges), the updates run only
// while something changes: a change, an activation or another application in front starts them
// (looking up the focused window and the dot's spot at once), and settleUpdates updates in a
// row that leave the dot where it was stop them. Elsewhere they run all the time. Main thread.
class PinButton {
public:
    static constexpr Seconds updateInterval = 1.0 / 60;
    // Every how many shown updates the focused window, and the dot's spot, are looked up again.
    static constexpr std::int64_t targetInterval = 10;
    static constexpr std::int64_t spotInterval = 40;
    // How many updates in a row that leave the dot as it was stop the updates, where the window
    // server tells of changes.
    static constexpr int settleUpdates = 6;

    PinButton(const platform::Services& services, PinOnTop& pinOnTop);
    ~PinButton();
    PinButton(const PinButton&) = delete;
    PinButton& operator=(const PinButton&) = delete;

    // Where the dot is shown (a headless panel by default).
    void setView(std::unique_ptr<PinButtonView> view);
    PinButtonView& view() { return *view_; }

    // Starts following the application in front and, while the dot can show, the repeating
    // update; once.
    void start();
    bool isStarted() const { return started_; }
    // Reads the switch, the trust and the application in front again, and runs the repeating
    // update while the dot can show; otherwise hides the dot and stops it. Nothing before start().
    void updateTimer();
    // The same with the application in front as the caller just read it.
    void updateTimer(const std::optional<platform::RunningApplication>& frontmost);
    // Whether the repeating update runs.
    bool isTicking() const { return static_cast<bool>(timer_); }
    // Whether the window server tells of window changes, so the updates stop while none come.
    bool followsChanges() const;
    // One update.
    void update();
    // Something the dot shows changed (its window was frozen or unfrozen, or windows changed):
    // where the updates rest, they run again until the dot settles.
    void wake();

    const std::optional<platform::AXElement>& target() const { return target_; }
    std::uint32_t targetID() const { return targetID_; }
    const DotSpot& spot() const { return spot_; }
    std::int64_t ticks() const { return ticks_; }

private:
    // The switch is on, the program trusted and another application in front.
    bool canShow();
    void activated(const platform::RunningApplication& application);
    void matchTimer();
    void startTimer();
    // The next update looks up the focused window and its spot, and the updates run until the
    // dot settles (where the window server tells of changes).
    void lookAgain();
    // Counts updates that leave the dot (none: hidden) as it was; enough of them stop the
    // updates where the window server tells of changes.
    void settle(const std::optional<Rect>& dot);
    void hideAndSettle();
    void hide();
    // Hides the dot and stops the repeating update.
    void standDown();
    void clicked();

    platform::Services services_;
    PinOnTop& pinOnTop_;
    std::unique_ptr<PinButtonView> view_;
    platform::Timer timer_;
    bool started_ = false;
    platform::Subscription activation_;
    platform::Subscription changes_;
    // The dot can show (the last check said so): changes start the updates.
    bool following_ = false;
    // The dot is placed and nothing changed since: no updates run.
    bool settled_ = false;
    bool lookAgain_ = false;
    int quiet_ = 0;
    std::optional<Rect> lastDot_;
    // The application in front, as the last activation (or the last check) told.
    std::optional<platform::RunningApplication> frontmost_;
    std::optional<platform::AXElement> target_;
    std::uint32_t targetID_ = 0;
    DotSpot spot_;
    std::int64_t ticks_ = 0;
    Lifetime<PinButton> lifetime_{*this};
};

} // namespace corvane
