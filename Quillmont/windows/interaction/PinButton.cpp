#include "Quillmont/windows/interaction/PinButton.h"

#include "Quillmont/actions/SettingsTable.h"
#include "Quillmont/windows/AXReader.h"
#include "Quillmont/windows/interaction/PinOnTop.h"
#include "ZadizezIved/Units.h"
#include "platform/AXNames.h"
#include "platform/Accessibility.h"
#include "platform/Defaults.h"
#include "platform/Preferences.h"
#include "platform/Workspace.h"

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
    timer_.invalidate();
}

void PinButton::setView(std::unique_ptr<PinButtonView> view) {
    if (view_) view_->orderOut();
    view_ = std::move(view);
    view_->connect(lifetime_.guard([](PinButton& button) { button.clicked(); }));
}

void PinButton::start() {
    if (started_) return;
    started_ = true;
    activation_ = services_.requireWorkspace().observeActivation(lifetime_.guard(
        [](PinButton& button, const platform::RunningApplication& application) { button.activated(application); }));
    updateTimer();
}

void PinButton::updateTimer() {
    if (!started_) return;
    // Also catches an application in front that quit without another one becoming active.
    frontmost_ = services_.requireWorkspace().frontmostApplication();
    matchTimer();
}

void PinButton::activated(const platform::RunningApplication& application) {
    frontmost_ = application;
    matchTimer();
}

void PinButton::matchTimer() {
    if (!canShow()) return standDown();
    if (timer_) return;
    timer_ = services_.requireScheduler().every(updateInterval,
                                                lifetime_.guard([](PinButton& button) { button.update(); }));
}

bool PinButton::canShow() {
    if (!settings::showPinButton.read(services_.requirePreferences())) return false;
    if (!services_.requireAccessibility().isTrusted()) return false;
    return frontmost_ && frontmost_->processIdentifier != services_.requireWorkspace().currentProcessIdentifier();
}

void PinButton::update() {
    if (!canShow()) return standDown();

    ++ticks_;
    auto& accessibility = services_.requireAccessibility();
    if (!target_ || ticks_ % targetInterval == 0) {
        auto app = accessibility.applicationElement(frontmost_->processIdentifier);
        (void)accessibility.setMessagingTimeout(app, lookupTimeout);
        AXReader reader(accessibility);
        auto window = reader.element(app, platform::AXAttribute::focusedWindow);
        if (!window) window = reader.element(app, platform::AXAttribute::mainWindow);
        if (!window) return hide();
        auto number = reader.windowNumber(*window);
        if (!number) return hide();
        target_ = *window;
        if (*number != targetID_ || ticks_ % spotInterval == 0) spot_ = DotPlacement::spot(accessibility, *window);
        targetID_ = *number;
    }

    auto frame = PinOnTop::serverFrame(services_.requireWindowServer(), services_.requireScreens(), targetID_);
    if (!frame || !frame->onScreen) return hide();
    Rect dot(frame->frame.maxX() - spot_.fromRight - spot_.side, frame->frame.maxY() - spot_.fromTop - spot_.height,
             spot_.side, spot_.height);
    view_->setPinned(pinOnTop_.isPinned(targetID_));
    if (view_->frame() != dot) view_->setFrame(dot);
    if (!view_->isVisible()) view_->orderFrontRegardless();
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
}

void PinButton::clicked() {
    if (target_) pinOnTop_.toggle(*target_);
}

} // namespace corvane
