/*
 * Keeps a dot over the focused window of the application in front and turns a click on it into a
 * freeze or unfreeze. Activations, the regular outside check and window-change notices decide
 * whether the repeating update runs. An update finds the window through Accessibility when it has
 * to, reads its frame from the window server, moves the dot and counts how long it has stayed put.
 * following_ says the dot can show, settled_ that the updates rest, and lookAgain_ that the next
 * update must look the window up afresh.
 */
#include "Quillmont/windows/interaction/PinButton.h"

#include "Quillmont/model/SettingsTable.h"
#include "Quillmont/windows/AXReader.h"
#include "Quillmont/windows/interaction/PinOnTop.h"
#include "ZadizezIved/Units.h"
#include "platform/AXNames.h"
#include "platform/Accessibility.h"
#include "platform/Defaults.h"
#include "platform/Preferences.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"

#include <utility>

namespace corvane {

namespace {

// The focused window is looked up quickly or not at all: the dot can wait for the next look.
constexpr Seconds lookupTimeout = 0.15;

} // namespace

PinButton::PinButton(const platform::Services& services, PinOnTop& pinOnTop)
    : services_(services), pinOnTop_(pinOnTop) {
    setView(std::make_unique<HeadlessPinButtonPanel>());
}

PinButton::~PinButton() {
    activation_.cancel();
    changes_.cancel();
    timer_.invalidate();
}

// The view must not be null, since it is used without a check from here on. The old one is hidden
// first, or its dot would stay on screen with nothing moving it.
void PinButton::setView(std::unique_ptr<PinButtonView> view) {
    if (view_) view_->orderOut();
    view_ = std::move(view);
    view_->connect(lifetime_.guard([](PinButton& button) { button.clicked(); }));
}

void PinButton::start() {
    if (started_) return;
    // Set before the updateTimer() call below, which does nothing while this is false.
    started_ = true;
    activation_ = services_.requireWorkspace().observeActivation(lifetime_.guard(
        [](PinButton& button, const platform::RunningApplication& application) { button.activated(application); }));
    changes_ = services_.requireWindowServer().observeWindowChanges(
        lifetime_.guard([](PinButton& button) { button.wake(); }));
    updateTimer();
}

void PinButton::updateTimer() {
    if (!started_) return;
    updateTimer(services_.requireWorkspace().frontmostApplication());
}

void PinButton::updateTimer(const std::optional<platform::RunningApplication>& frontmost) {
    if (!started_) return;
    // Also catches an application in front that quit without another one becoming active.
    if (frontmost != frontmost_) lookAgain();
    frontmost_ = frontmost;
    matchTimer();
}

void PinButton::activated(const platform::RunningApplication& application) {
    lookAgain();
    frontmost_ = application;
    matchTimer();
}

void PinButton::matchTimer() {
    if (!canShow()) return standDown();
    following_ = true;
    // A settled dot stays at rest here, so the regular check does not restart the updates;
    // lookAgain() or wake() has to come first.
    if (timer_ || settled_) return;
    startTimer();
}

void PinButton::startTimer() {
    settled_ = false;
    quiet_ = 0;
    timer_ = services_.requireScheduler().every(updateInterval,
                                                lifetime_.guard([](PinButton& button) { button.update(); }));
}

bool PinButton::followsChanges() const { return changes_.isActive(); }

void PinButton::lookAgain() {
    if (!followsChanges()) return;
    settled_ = false;
    lookAgain_ = true;
}

void PinButton::wake() {
    // Also heard inside the window server's event handling: only noted here, the next update looks.
    quiet_ = 0;
    // A running timer needs no restart: the cleared count alone keeps it going for at least
    // settleUpdates more updates.
    if (timer_ || !following_) return;
    lookAgain_ = true;
    startTimer();
}

void PinButton::settle(const std::optional<Rect>& dot) {
    if (!followsChanges()) return;
    // A move resets the count, so a dot that moves in one update and then stays put stops the
    // timer on the sixth update after it, about a tenth of a second later.
    quiet_ = dot == lastDot_ ? quiet_ + 1 : 0;
    lastDot_ = dot;
    if (quiet_ < settleUpdates) return;
    // Placed and still: nothing to follow until the window server tells of a change.
    timer_.invalidate();
    timer_ = {};
    settled_ = true;
    quiet_ = 0;
}

bool PinButton::canShow() {
    if (!settings::showPinButton.read(services_.requirePreferences())) return false;
    if (!services_.requireAccessibility().isTrusted()) return false;
    // update() relies on this check when it reads frontmost_ without testing it.
    return frontmost_ && frontmost_->processIdentifier != services_.requireWorkspace().currentProcessIdentifier();
}

void PinButton::update() {
    if (!canShow()) return standDown();

    ++ticks_;
    auto& accessibility = services_.requireAccessibility();
    bool again = std::exchange(lookAgain_, false);
    if (!target_ || again || ticks_ % targetInterval == 0) {
        auto app = accessibility.applicationElement(frontmost_->processIdentifier);
        (void)accessibility.setMessagingTimeout(app, lookupTimeout);
        AXReader reader(accessibility);
        auto window = reader.element(app, platform::AXAttribute::focusedWindow);
        if (!window) window = reader.element(app, platform::AXAttribute::mainWindow);
        if (!window) return hideAndSettle();
        auto number = reader.windowNumber(*window);
        if (!number) return hideAndSettle();
        target_ = *window;
        // Reached only when the window is looked up, so spotInterval works as a multiple of
        // targetInterval: ticks 10, 20 and 30 refresh the window, tick 40 also the spot.
        if (*number != targetID_ || again || ticks_ % spotInterval == 0) {
            spot_ = DotPlacement::spot(accessibility, *window);
        }
        targetID_ = *number;
    }

    auto frame = PinOnTop::serverFrame(services_.requireWindowServer(), services_.requireScreens(), targetID_);
    if (!frame || !frame->onScreen) return hideAndSettle();
    // Screen y grows upward and a Rect starts at its bottom edge, so the spot's height comes off
    // too: a window top at 900, fromTop 8 and height 14 give y = 878.
    Rect dot(frame->frame.minX() + spot_.left(frame->frame.size.width),
             frame->frame.maxY() - spot_.fromTop - spot_.height, spot_.side, spot_.height);
    view_->setPinned(pinOnTop_.isPinned(targetID_));
    if (view_->frame() != dot) view_->setFrame(dot);
    if (!view_->isVisible()) view_->orderFrontRegardless();
    settle(dot);
}

void PinButton::hideAndSettle() {
    // Forgetting the target makes the next update look again, while the empty dot still counts as
    // unchanged, so a missing window also lets the updates rest.
    hide();
    settle(std::nullopt);
}

void PinButton::hide() {
    view_->orderOut();
    target_.reset();
    targetID_ = 0;
}

// Nothing to follow until the next activation or check says the dot can show again.
void PinButton::standDown() {
    hide();
    timer_.invalidate();
    timer_ = {};
    following_ = false;
    // Left set, this would keep matchTimer() from starting the timer once the dot can show again.
    settled_ = false;
    lastDot_.reset();
}

void PinButton::clicked() {
    if (target_) pinOnTop_.toggle(*target_);
}

} // namespace corvane
