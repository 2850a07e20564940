/*
 * Keeps a set of frozen windows keyed by window number and works out on a repeating tick which of
 * them need their mirror shown. toggle() and unpin() change the set, and both call updateTimer(),
 * which starts or stops the tick to match. The tick runs refresh(), which compares each window
 * with one front-to-back window list, makes missing mirrors and passes on frame and visibility.
 * Mirrors sit in a second map under the same numbers, so a mirror appears a tick after its window
 * is frozen and is closed with it.
 */
#include "Quillmont/windows/interaction/PinOnTop.h"

#include "Quillmont/windows/AXReader.h"
#include "Quillmont/windows/WindowManager.h"
#include "Quillmont/windows/interaction/PinButton.h"
#include "Quillmont/windows/interaction/PinMirror.h"
#include "platform/AXNames.h"
#include "platform/Accessibility.h"
#include "platform/ScreenRecordingAccess.h"
#include "platform/Screens.h"
#include "platform/Sound.h"
#include "platform/WindowCapture.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"

#include <algorithm>

namespace corvane {

namespace {

// Window-list layers of ordinary application windows; higher ones (menus, the Dock, overlays)
// never hide a frozen window.
constexpr std::int64_t highestOrdinaryLayer = 7;
// Windows this transparent are not seen, so they hide nothing.
constexpr double invisibleAlpha = 0.1;

const char* text(bool value) { return value ? "true" : "false"; }

} // namespace

PinOnTop::PinOnTop(platform::Accessibility& accessibility, WindowManager& windowManager)
    : PinOnTop(
          [&] {
              auto services = windowManager.services();
              // The services are held by value here, so this replaces the accessibility port in
              // the copy alone and the window manager keeps its own.
              services.accessibility = &accessibility;
              return services;
          }(),
          windowManager) {}

PinOnTop::PinOnTop(const platform::Services& services, WindowManager& windowManager)
    : services_(services),
      accessibility_(services.requireAccessibility()),
      windowManager_(windowManager),
      log_(services.requireFiles(), services.requireScheduler()),
      mirrorPanels_([] { return std::make_unique<HeadlessMirrorPanel>(); }) {}

PinOnTop::~PinOnTop() {
    timer_.invalidate();
    for (auto& [number, mirror] : mirrors_) mirror->close();
}

PinButton& PinOnTop::pinButton() {
    if (button_) return *button_;
    if (!ownButton_) ownButton_ = std::make_unique<PinButton>(services_, *this);
    return *ownButton_;
}

std::optional<bool> PinOnTop::toggleFocused() {
    auto window = windowManager_.focusedWindow();
    if (!window) {
        services_.requireSound().beep();
        return std::nullopt;
    }
    // The answer below is read back from the frozen set, so a window that toggle() left alone
    // reports its unchanged state.
    toggle(window->el);
    auto number = windowNumber(window->el);
    if (!number) return std::nullopt;
    return pinned_.contains(*number);
}

bool PinOnTop::isFocusedPinned() {
    auto number = focusedWindowNumber();
    return number && pinned_.contains(*number);
}

void PinOnTop::startButton() { pinButton().start(); }

// A button nobody asked for is not made here.
PinButton* PinOnTop::existingButton() { return button_ ? button_ : ownButton_.get(); }

void PinOnTop::refreshButton() {
    if (PinButton* button = existingButton()) button->updateTimer();
}

void PinOnTop::refreshButton(const std::optional<platform::RunningApplication>& frontmost) {
    if (PinButton* button = existingButton()) button->updateTimer(frontmost);
}

void PinOnTop::toggle(platform::AXElement element) {
    auto number = windowNumber(element);
    if (!number) return;
    auto pid = accessibility_.processIdentifier(element);
    // A process number of zero counts as unreadable too. The check comes before the unfreeze
    // branch, so it applies in both directions.
    if (!pid.ok() || !pid.value) return;
    if (pinned_.contains(*number)) {
        unpin(*number);
        return;
    }
    // The mirrors need Screen Recording; the window is frozen either way and shows once allowed.
    auto& access = services_.requireScreenRecordingAccess();
    if (!access.preflightAccess()) (void)access.requestAccess();
    pinned_[*number] = Pinned{element, *pid.value};
    updateTimer();
    // The dot shows whether its window is frozen.
    if (PinButton* button = existingButton()) button->wake();
}

void PinOnTop::unpin(std::uint32_t number) {
    // Leaves the set first, so the button, when woken, can already find the window unfrozen
    // through isPinned().
    pinned_.erase(number);
    if (PinButton* button = existingButton()) button->wake();
    if (auto found = mirrors_.find(number); found != mirrors_.end()) {
        // Taken out of the map before close(), so a call that came back here during closing would
        // find no mirror to close twice. The local owner destroys it when this block ends.
        auto mirror = std::move(found->second);
        mirrors_.erase(found);
        mirror->close();
    }
    updateTimer();
}

void PinOnTop::unpinAll() {
    // unpin() erases from the map, which would break a loop running over it, so the numbers are
    // copied first.
    std::vector<std::uint32_t> numbers;
    for (const auto& [number, pinned] : pinned_) numbers.push_back(number);
    for (auto number : numbers) unpin(number);
}

std::vector<PinOnTop::FrozenWindow> PinOnTop::windows() {
    auto& workspace = services_.requireWorkspace();
    std::vector<FrozenWindow> list;
    // The map keeps its windows in ascending number order.
    for (const auto& [number, pinned] : pinned_) {
        auto app = workspace.runningApplication(pinned.pid);
        std::string name = app && app->name ? *app->name : "App";
        auto title = AXReader(accessibility_).string(pinned.el, platform::AXAttribute::title);
        list.push_back(FrozenWindow{number, title && !title->empty() ? name + " — " + *title : name});
    }
    return list;
}

PinMirror* PinOnTop::mirror(std::uint32_t number) const {
    auto found = mirrors_.find(number);
    return found == mirrors_.end() ? nullptr : found->second.get();
}

// The window server measures y downwards from the top of the first screen, the result upwards from
// its bottom. With a first screen 1000 high, bounds from y 100 to 400 become a frame starting at
// 1000 - 400 = 600. refresh() unfreezes a window for which this gives no result.
std::optional<PinOnTop::ServerFrame> PinOnTop::serverFrame(platform::WindowServer& windowServer,
                                                           platform::Screens& screens, std::uint32_t number) {
    auto info = windowServer.windowInfo(number);
    if (!info || !info->bounds) return std::nullopt;
    auto list = screens.screens();
    if (list.empty()) return std::nullopt;
    double height = list.front().frame.size.height;
    const Rect& bounds = *info->bounds;
    return ServerFrame{Rect(bounds.minX(), height - bounds.maxY(), bounds.size.width, bounds.size.height),
                       info->isOnScreen.value_or(false)};
}

std::optional<std::uint32_t> PinOnTop::windowNumber(platform::AXElement element) const {
    return AXReader(accessibility_).windowNumber(element);
}

std::optional<std::uint32_t> PinOnTop::focusedWindowNumber() {
    auto window = windowManager_.focusedWindow();
    return window ? windowNumber(window->el) : std::nullopt;
}

// Acts only when the set and the timer disagree, so freezing a second window or unfreezing one of
// several leaves the running tick alone.
void PinOnTop::updateTimer() {
    if (!pinned_.empty() && !timer_) {
        timer_ = services_.requireScheduler().every(tickInterval,
                                                    lifetime_.guard([](PinOnTop& pins) { pins.refresh(); }));
    } else if (pinned_.empty() && timer_) {
        timer_.invalidate();
        timer_ = platform::Timer();
    }
}

// Keeps the order the window server gives, front to back, because covered() takes earlier entries
// as lying above later ones.
std::vector<PinOnTop::ListEntry> PinOnTop::windowList() {
    auto own = services_.requireWorkspace().currentProcessIdentifier();
    std::vector<ListEntry> list;
    auto entries = services_.requireWindowServer().onScreenWindows();
    if (!entries) return list;
    for (const auto& entry : *entries) {
        if (!entry.layer || *entry.layer < 0 || *entry.layer > highestOrdinaryLayer) continue;
        // A window without an alpha counts as seen, while one at exactly 0.1 is skipped.
        if (entry.alpha && !(*entry.alpha > invisibleAlpha)) continue;
        // This program's own panels, the mirrors among them, never hide anything.
        if (entry.ownerPID && *entry.ownerPID == own) continue;
        list.push_back(ListEntry{entry.number.value_or(0), entry.ownerPID.value_or(0), entry.bounds.value_or(Rect())});
    }
    return list;
}

// Only entries ahead of the window can hide it, so the frontmost window, or one missing from the
// list, counts as uncovered. A single window must overlap by more than the limit: 20 by 20 points
// is 400 and does not count, 20 by 21 is 420 and does. Two overlaps of 300 are not added up.
bool PinOnTop::covered(const std::vector<ListEntry>& list, std::uint32_t number, std::int32_t pid) {
    auto found = std::find_if(list.begin(), list.end(), [&](const ListEntry& entry) { return entry.id == number; });
    if (found == list.end() || found == list.begin()) return false;
    return std::any_of(list.begin(), found, [&](const ListEntry& above) {
        if (above.pid == pid) return false;
        Rect overlap = above.rect.intersection(found->rect);
        return !overlap.isNull() && overlap.area() > coveringArea;
    });
}

void PinOnTop::refresh() {
    auto list = windowList();
    auto& workspace = services_.requireWorkspace();
    auto frontmost = workspace.frontmostApplication();
    std::optional<std::int32_t> frontPID;
    if (frontmost) frontPID = frontmost->processIdentifier;
    ++tick_;

    for (const auto& [number, pinned] : pinned_) {
        auto frame = serverFrame(services_.requireWindowServer(), services_.requireScreens(), number);
        if (!frame) {
            // The window closed or its application quit. The rest wait for the next tick.
            unpin(number);
            // unpin() erased the entry the loop stands on, so the loop cannot step on to the next
            // one.
            return;
        }
        // Read at once for a window without a stored answer, then on every 20th tick, about three
        // times a second. The ticks between reuse the stored value, so a change can show up that
        // much later.
        if (tick_ % minimizedInterval == 0 || !minimized_.contains(number)) {
            minimized_[number] =
                AXReader(accessibility_).boolean(pinned.el, platform::AXAttribute::minimized).value_or(false);
        }
        bool minimized = minimized_[number];

        auto& mirror = mirrors_[number];
        if (!mirror) {
            PinMirror::Ports ports{accessibility_,
                                   workspace,
                                   services_.requireEvents(),
                                   services_.requireWindowCapture(),
                                   services_.requireScreenRecordingAccess(),
                                   services_.requireScheduler(),
                                   services_.requireScreens(),
                                   log_};
            mirror = std::make_unique<PinMirror>(number, pinned.pid, pinned.el, ports, mirrorPanels_(),
                                                 lifetime_.guard(
                                                     [](PinOnTop& pins, std::uint32_t n) { pins.unpin(n); }));
        }

        bool isCovered = covered(list, number, pinned.pid);
        auto owner = workspace.runningApplication(pinned.pid);
        bool hidden = minimized || (owner && owner->isHidden);
        bool otherSpace = !frame->onScreen && !hidden;
        // Either sign is enough: the frontmost application, or the owner of the topmost window in
        // the list.
        bool ownAppInFront = (frontPID && *frontPID == pinned.pid) || (!list.empty() && list.front().pid == pinned.pid);
        // A window on another desktop is not in the on-screen list, so covered() is false for it
        // and the off-screen test has to bring up its mirror. A covered window that is not hidden
        // gives true while another application is in front, and false once its own comes forward.
        bool visible = !hidden && (isCovered || !frame->onScreen) && !ownAppInFront;

        // Every 30th tick is twice a second. In the line, -1 stands for no front application or an
        // empty list.
        if (tick_ % logInterval == 0) {
            log_.write("freeze id=" + std::to_string(number) + " pid=" + std::to_string(pinned.pid) +
                       " covered=" + text(isCovered) + " otherSpace=" + text(otherSpace) + " hidden=" + text(hidden) +
                       " frontApp=" + std::to_string(frontPID.value_or(-1)) + " topOwner=" +
                       std::to_string(list.empty() ? -1 : list.front().pid) + " onScreen=" + text(frame->onScreen) +
                       " screenRec=" + text(services_.requireScreenRecordingAccess().preflightAccess()) +
                       " -> visible=" + text(visible) + " " + mirror->debugState());
        }
        mirror->update(frame->frame, visible);
    }
}

} // namespace corvane
