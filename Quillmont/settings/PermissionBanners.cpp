/*
 * Both banners keep a copy of the condition they watch, and visible() answers from that copy. A
 * repeating timer, started by shown() and stopped by hidden(), calls check(), which reads the
 * condition afresh and notifies observers only when it differs from the copy. The buttons that
 * open the system's settings pass their result to opened(), which keeps the failure line
 * separately from the condition.
 */
#include "Quillmont/settings/PermissionBanners.h"

#include "Quillmont/settings/MacGestureSettings.h"
#include "Quillmont/settings/SettingsOpener.h"
#include "platform/Accessibility.h"
#include "platform/Workspace.h"

namespace corvane {

// The answer to the prompt is dropped, and the list is opened whatever it was; a banner learns of
// granted access from a later check().
std::optional<std::string> requestAccessibility(platform::Accessibility& accessibility,
                                                platform::Workspace& workspace) {
    (void)accessibility.requestTrust(true);
    return openSettingsPane(workspace, accessibilitySettingsURL, accessibilitySettingsName);
}

WatchingBanner::~WatchingBanner() { timer_.invalidate(); }

void WatchingBanner::shown() {
    // A repeated shown() keeps the running timer instead of starting a second one.
    if (timer_) return;
    // The timer is set before the first check(), so an observer called from that check already
    // finds watching() true, and a hidden() it calls is not undone afterwards.
    timer_ = scheduler_.every(pollInterval, lifetime_.guard([](WatchingBanner& self) { self.check(); }));
    check();
}

void WatchingBanner::opened(std::optional<std::string> failure) {
    // A repeated identical failure notifies nobody, while a success after a failure passes none,
    // which differs and so clears the line.
    if (failure == openFailure_) return;
    openFailure_ = std::move(failure);
    changed();
}

void WatchingBanner::hidden() {
    timer_.invalidate();
    // The empty timer makes watching() false and lets the next shown() start again.
    timer_ = {};
}

AccessibilityBanner::AccessibilityBanner(platform::Scheduler& scheduler, platform::Accessibility& accessibility,
                                         platform::Workspace& workspace, bool trusted)
    : WatchingBanner(scheduler),
      accessibility_(accessibility),
      workspace_(workspace),
      trusted_(trusted),
      reason_(trusted ? std::string() : accessibility.untrustedReason()) {}

// title() and message() test the same conditions in the same order, so the two texts belong
// together; change them as a pair.
const char* AccessibilityBanner::title() const {
    if (offersGrant()) return permissionTitle;
    return reason_.empty() ? windowManagerTitle : desktopTitle;
}

std::string AccessibilityBanner::message() const {
    if (offersGrant()) return permissionMessage;
    return reason_.empty() ? windowManagerMessage : reason_;
}

bool AccessibilityBanner::offersGrant() const {
    return accessibility_.trustSource() == platform::Accessibility::TrustSource::userPermission;
}

void AccessibilityBanner::grantAccess() { opened(requestAccessibility(accessibility_, workspace_)); }

void AccessibilityBanner::check() {
    bool trusted = accessibility_.isTrusted();
    std::string reason = trusted ? std::string() : accessibility_.untrustedReason();
    // The reason is compared too: going from untrusted with one reason to untrusted with another
    // leaves the flag alone but changes the text.
    if (trusted == trusted_ && reason == reason_) return;
    trusted_ = trusted;
    reason_ = std::move(reason);
    changed();
}

MacGestureBanner::MacGestureBanner(platform::Scheduler& scheduler, MacGestureSettings& gestures,
                                   platform::Workspace& workspace, std::vector<std::string> active)
    : WatchingBanner(scheduler), gestures_(gestures), workspace_(workspace), active_(std::move(active)) {}

std::string MacGestureBanner::message() const {
    std::string names;
    for (const auto& name : active_) {
        if (!names.empty()) names += ", ";
        names += name;
    }
    return "Still on in Trackpad \u2192 More Gestures: " + names + ".";
}

void MacGestureBanner::openTrackpadSettings() {
    opened(openSettingsPane(workspace_, trackpadSettingsURL, trackpadSettingsName));
}

void MacGestureBanner::turnOff() {
    // What stays on shows in the banner: the list is read again either way.
    (void)gestures_.turnOff();
    check();
}

void MacGestureBanner::check() {
    auto active = gestures_.activeNames();
    // The comparison is sensitive to order, so it relies on activeNames() listing the names in a
    // fixed order.
    if (active == active_) return;
    active_ = std::move(active);
    changed();
}

} // namespace corvane
