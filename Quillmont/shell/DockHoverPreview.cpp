/*
 * Runs each hover as a small state machine driven by a repeating poll: hoveredPID_ marks a hover
 * in progress, pending_ holds its task, panelFrame_ says the panel is up and leftHoverAt_ times
 * the pointer's absence. A new target starts a Task that waits, then asks for tab titles and
 * screenshots side by side. The two results may come in either order; the panel is shown with the
 * windows first and again once there are tabs to add. Callbacks hold their own Task and can
 * outlive the hover, so they check that it is still current before they touch the panel.
 */
#include "Quillmont/shell/DockHoverPreview.h"

#include "Quillmont/shell/BrowserTabs.h"
#include "Quillmont/windows/AXReader.h"
#include "platform/AXNames.h"

#include <algorithm>
#include <filesystem>

namespace corvane {

// The gathering of one hover. dismiss() cancels it; every step checks.
struct DockHoverPreview::Task {
    Target target;
    // None while tab titles are switched off.
    std::optional<std::string> bundleIdentifier;
    std::int32_t pid = 0;
    bool cancelled = false;
    // The delay, or the wait for the mouse buttons, that runs now.
    platform::WorkItem sleep;
    // Tab titles that come before the screenshots wait in tabs until this is set.
    bool captureDone = false;
    // Kept so that the panel can be shown a second time, with the same windows and the tabs added.
    std::vector<WindowPreview> shown;
    // None until the fetch answers; an empty list means it answered without titles.
    std::optional<std::vector<std::string>> tabs;
};

namespace {

// The -1 for anything but a hex digit lets urlPath keep a stray percent sign as it is.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A path without "." and ".." parts or a trailing separator.
std::filesystem::path standardised(const std::filesystem::path& path) {
    // Works on the text alone and follows no symbolic links. "/Applications/Safari.app/" keeps its
    // final separator here and so has no filename; taking the parent path drops the separator. The
    // root is left out so that "/" stays "/".
    auto normal = path.lexically_normal();
    if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path()) {
        normal = normal.parent_path();
    }
    return normal;
}

// The standardised path a file URL ("file:///Applications/Safari.app/") names.
std::filesystem::path urlPath(std::string_view url) {
    constexpr std::string_view scheme = "file://";
    if (url.substr(0, scheme.size()) == scheme) {
        url.remove_prefix(scheme.size());
        // A host ("localhost") may stand before the path.
        url.remove_prefix(std::min(url.find('/'), url.size()));
    }
    std::string decoded;
    for (std::size_t i = 0; i < url.size(); ++i) {
        // Decodes "%20" to 2 * 16 + 0 = 32, a space. An escape cut short by the end of the text,
        // or one with other characters, is copied literally.
        if (url[i] == '%' && i + 2 < url.size() && hexValue(url[i + 1]) >= 0 && hexValue(url[i + 2]) >= 0) {
            decoded += static_cast<char>(hexValue(url[i + 1]) * 16 + hexValue(url[i + 2]));
            i += 2;
        } else {
            decoded += url[i];
        }
    }
    return standardised(decoded);
}

} // namespace

DockHoverPreview::DockHoverPreview(Sources sources)
    : sources_(sources),
      capture_({sources.accessibility, sources.windowServer, sources.screenshots, sources.screenRecording,
                sources.systemInfo, sources.scheduler}) {}

DockHoverPreview::~DockHoverPreview() {
    timer_.invalidate();
    if (pending_) {
        // Callbacks may still hold the task after this object drops it, and the capture reads this
        // flag to learn that the hover is over.
        pending_->cancelled = true;
        pending_->sleep.cancel();
    }
}

void DockHoverPreview::configure(bool enabled, bool browserTabs) {
    if (browserTabs != tabsEnabled_) {
        tabsEnabled_ = browserTabs;
        // A task takes its bundle identifier when it starts, so a running hover would keep the old
        // setting; ending it lets the next poll start one with the new.
        dismiss();
    }
    if (timer_) {
        if (enabled) return;
        timer_.invalidate();
        timer_ = {};
        // Thumbnails are not kept while the feature is off.
        thumbnails_.clear();
        dismiss();
    } else if (enabled) {
        timer_ = sources_.scheduler.every(pollInterval,
                                          lifetime_.guard([](DockHoverPreview& preview) { preview.checkHover(); }));
    }
}

void DockHoverPreview::dismiss() {
    // checkHover calls this on many polls with no hover in progress; those calls must not reach
    // the view.
    if (!hoveredPID_) return;
    if (pending_) {
        // Set before the pointer is released: gather, the capture and both result callbacks share
        // this task and look at the flag later.
        pending_->cancelled = true;
        pending_->sleep.cancel();
        pending_.reset();
    }
    hoveredPID_.reset();
    leftHoverAt_.reset();
    panelFrame_.reset();
    sources_.view.hide();
}

void DockHoverPreview::checkHover() {
    // Cheapest tests first: only the last one asks the Dock.
    if (!sources_.accessibility.isTrusted()) {
        dismiss();
        return;
    }
    Point pointer = sources_.pointer.location();
    // Stands before the button test, so a press inside the panel, such as a click on a thumbnail,
    // does not end the hover. It also spares the Accessibility lookup while the pointer is on the
    // panel.
    if (hoveredPID_ && panelFrame_ && panelFrame_->contains(pointer)) {
        leftHoverAt_.reset();
        return;
    }
    if (sources_.pointer.pressedButtons() != 0) {
        dismiss();
        return;
    }
    if (auto target = targetUnderPointer()) {
        leftHoverAt_.reset();
        // Moving about on the same icon must not restart the delay or the gathering.
        if (hoveredPID_ == target->app.processIdentifier) return;
        // The old hover has to end before the new pid is stored, since dismiss clears hoveredPID_.
        dismiss();
        hoveredPID_ = target->app.processIdentifier;
        auto bundleIdentifier = tabsEnabled_ ? target->app.bundleIdentifier : std::nullopt;
        startTask(*target, std::move(bundleIdentifier), target->app.processIdentifier);
        return;
    }
    if (hoveredPID_ && panelFrame_) {
        double now = sources_.scheduler.uptime();
        // The first poll off both the icon and the panel starts the clock, and coming back to
        // either resets it. With polls 0.12 s apart the differences run 0, 0.12, 0.24, 0.36 and
        // 0.48, so the panel goes on the fifth such poll.
        if (!leftHoverAt_) leftHoverAt_ = now;
        if (now - *leftHoverAt_ > leaveGrace) dismiss();
        return;
    }
    // A hover whose panel has not appeared ends as soon as the pointer leaves the item.
    dismiss();
}

std::optional<DockHoverPreview::Target> DockHoverPreview::targetUnderPointer() {
    Point pointer = sources_.pointer.location();
    auto screens = sources_.screens.screens();
    auto screen = std::find_if(screens.begin(), screens.end(),
                               [&](const platform::Screen& candidate) { return candidate.frame.contains(pointer); });
    if (screen == screens.end()) return std::nullopt;
    // The top edge of the first screen turns screen coordinates into Accessibility ones.
    double top = screens.front().frame.maxY();

    const Rect& frame = screen->frame;
    // The distance to the nearest of the left, right and bottom edges; the top does not count. On
    // a 1440 by 900 screen the point (700, 60) gives 60 and goes on, while (700, 300) gives 300
    // and stops before the Dock is asked.
    double distance = std::min({pointer.x - frame.minX(), frame.maxX() - pointer.x, pointer.y - frame.minY()});
    if (!(distance < dockBand)) return std::nullopt;

    auto docks = sources_.workspace.applicationsWithBundleIdentifier(std::string(dockBundleIdentifier));
    if (docks.empty()) return std::nullopt;
    auto& accessibility = sources_.accessibility;
    // The element is reused between polls and made again when the Dock's pid changes, as after a
    // restart. The short messaging timeout is set on it then, because these requests run on the
    // main thread at each poll near an edge.
    if (dockPID_ != docks.front().processIdentifier) {
        dockPID_ = docks.front().processIdentifier;
        dock_ = accessibility.applicationElement(*dockPID_);
        (void)accessibility.setMessagingTimeout(dock_, dockMessagingTimeout);
    }

    auto hit = accessibility.elementAtPosition(dock_, Point{pointer.x, top - pointer.y});
    if (!hit.ok() || !hit.value) return std::nullopt;
    AXReader reader(accessibility);
    std::optional<platform::AXElement> item;
    platform::AXElement element = *hit.value;
    // The hit may be something inside the item, so the search climbs: the element itself and up to
    // three parents. The fourth is examined but its parent is not read.
    for (int examined = 0; examined < 4; ++examined) {
        if (reader.string(element, platform::AXAttribute::subrole) == platform::AXSubrole::applicationDockItem) {
            item = element;
            break;
        }
        if (examined == 3) break;
        auto parent = reader.element(element, platform::AXAttribute::parent);
        if (!parent) return std::nullopt;
        element = *parent;
    }
    if (!item) return std::nullopt;

    auto url = reader.string(*item, platform::AXAttribute::url);
    auto title = reader.string(*item, platform::AXAttribute::title);
    auto running = sources_.workspace.runningApplications();
    std::optional<platform::RunningApplication> application;
    // The bundle path is tried first because it tells apart two applications of the same name. An
    // item whose application is not running matches nothing here.
    if (url) {
        auto path = urlPath(*url);
        auto match = std::find_if(running.begin(), running.end(), [&](const platform::RunningApplication& candidate) {
            return candidate.bundlePath && standardised(*candidate.bundlePath) == path;
        });
        if (match != running.end()) application = *match;
    }
    if (!application && title) {
        std::vector<platform::RunningApplication> named;
        std::copy_if(running.begin(), running.end(), std::back_inserter(named),
                     [&](const platform::RunningApplication& candidate) { return candidate.name == title; });
        // A title decides only when exactly one running application bears it; with two of the same
        // name there is no target.
        if (named.size() == 1) application = named.front();
    }
    if (!application || application->activationPolicy != platform::ActivationPolicy::regular) return std::nullopt;

    // An empty rectangle at the pointer stands in when the item's position or size cannot be read,
    // so the panel can still be placed.
    Rect icon(pointer, Size{});
    auto position = accessibility.copyAttributeValue(*item, platform::AXAttribute::position);
    auto size = accessibility.copyAttributeValue(*item, platform::AXAttribute::size);
    if (position.ok() && size.ok() && position.value && size.value && position.value->point() && size.value->size()) {
        const Point& origin = *position.value->point();
        const Size& extent = *size.value->size();
        // Accessibility gives the top left corner with y down, and the Rect needs the bottom left
        // with y up. With top 900, an icon at y 830 and 60 high starts at 900 - 830 - 60 = 10.
        icon = Rect(origin.x, top - origin.y - extent.height, extent.width, extent.height);
    }
    return Target{*application, icon, *screen};
}

// The pid is compared as well as the flag, so a result is dropped unless its application is still
// the hovered one.
bool DockHoverPreview::isCurrent(const Task& task) const { return !task.cancelled && hoveredPID_ == task.pid; }

void DockHoverPreview::startTask(const Target& target, std::optional<std::string> bundleIdentifier, std::int32_t pid) {
    auto task = std::make_shared<Task>();
    task->target = target;
    task->bundleIdentifier = std::move(bundleIdentifier);
    task->pid = pid;
    pending_ = task;
    // Kept in the task so that dismiss can stop the delay; moving to another icon within 0.45 s
    // therefore gathers nothing for the first.
    task->sleep = sources_.scheduler.after(hoverDelay, lifetime_.guard([task](DockHoverPreview& preview) {
        preview.gather(task);
    }));
}

void DockHoverPreview::gather(const std::shared_ptr<Task>& task) {
    if (task->cancelled) return;
    auto windows = capture_.windows(task->target.app);
    // The tab titles are asked for alongside the screenshots; the thumbnails show without them.
    BrowserTabs::fetch(sources_.processes, sources_.scheduler, task->bundleIdentifier,
                       lifetime_.guard([task](DockHoverPreview& preview, std::vector<std::string> tabs) {
                           // Stored even when the screenshots are still on their way; captured
                           // picks the titles up then.
                           task->tabs = std::move(tabs);
                           preview.tabsArrived(task);
                       }));
    capture_.capture(
        std::move(windows), task->pid, [task] { return task->cancelled; },
        lifetime_.guard([task](DockHoverPreview& preview, std::vector<WindowPreview> captured) {
            preview.captured(task, std::move(captured));
        }));
}

void DockHoverPreview::captured(const std::shared_ptr<Task>& task, std::vector<WindowPreview> windows) {
    // Set before the check for emptiness or currency, since tabsArrived does nothing until it is
    // true.
    task->captureDone = true;
    // A hover that ended drops its results, the tab titles too when they come.
    if (!isCurrent(*task)) return;
    task->shown = thumbnails_.withRecentThumbnails(std::move(windows), task->pid, sources_.scheduler.uptime(),
                                                   sources_.screenRecording.preflightAccess());
    // An application without windows gets no panel yet, but tab titles can still open one.
    if (!task->shown.empty()) show(task->target, task->shown, {});
    // Handles titles that came first; when they come later, their own callback makes this call.
    if (task->tabs) tabsArrived(task);
}

void DockHoverPreview::tabsArrived(const std::shared_ptr<Task>& task) {
    if (!task->captureDone) return;
    // An empty list leaves the panel as the screenshots made it.
    if (!isCurrent(*task) || !task->tabs || task->tabs->empty()) return;
    showTabsWhenButtonsAreUp(task);
}

void DockHoverPreview::showTabsWhenButtonsAreUp(const std::shared_ptr<Task>& task) {
    if (sources_.pointer.pressedButtons() != 0) {
        // The panel is not replaced while a mouse button is held, so its content does not change
        // under a click. The wait repeats every 0.05 s and uses the task's sleep, which dismiss
        // cancels; the hover is checked again each time because it may have ended meanwhile.
        task->sleep = sources_.scheduler.after(buttonWait, lifetime_.guard([task](DockHoverPreview& preview) {
            if (preview.isCurrent(*task)) preview.showTabsWhenButtonsAreUp(task);
        }));
        return;
    }
    show(task->target, task->shown, *task->tabs);
}

void DockHoverPreview::show(const Target& target, const std::vector<WindowPreview>& windows,
                            const std::vector<std::string>& tabs) {
    const Rect& visible = target.screen.visibleFrame;
    // The sizes depend on the width of the screen's visible part and on the number of windows, so
    // they are worked out anew for each call.
    auto sizes = DockPreviewLayout::sizes(visible.width(), windows.size());
    DockPreviewContent content;
    content.applicationName = target.app.name && !target.app.name->empty() ? *target.app.name : "App";
    content.windows = windows;
    content.tabs = tabs;
    content.screenRecordingAccess = sources_.screenRecording.preflightAccess();
    // The button is offered when there are windows to picture, access is missing and the system is
    // at least 14.0.0. A panel with tabs alone never offers it.
    content.offersAccess = !windows.empty() && !content.screenRecordingAccess &&
                           sources_.systemInfo.isOperatingSystemAtLeast(accessOfferedSince);
    content.panelWidth = sizes.panelWidth;
    content.thumbnailWidth = sizes.thumbnailWidth;
    content.thumbnailHeight = sizes.thumbnailHeight;

    // Asked after the widths and the rest of the content are filled in, since the view measures
    // that content; the placement then needs the height.
    double height = sources_.view.fittingHeight(content);
    Rect frame = DockPreviewLayout::placement(target.icon, target.screen, content.panelWidth, height);
    // Copied into the handler because target may belong to a task that is gone by the time of a
    // click.
    platform::RunningApplication application = target.app;
    DockPreviewView::Handlers handlers{
        lifetime_.guard([application](DockHoverPreview& preview, const WindowPreview& window) {
            preview.select(window, application);
        }),
        lifetime_.guard([](DockHoverPreview& preview) { preview.allowThumbnails(); }),
    };
    // From here on checkHover treats this area as part of the hover and grants the grace period
    // after leaving it.
    panelFrame_ = frame;
    sources_.view.show(content, frame, std::move(handlers));
}

// Looks for the window by number, then by title, and every way of failing returns before dismiss,
// so the panel stays up. Once a window is found, the hover ends and the steps that bring it
// forward follow.
void DockHoverPreview::select(const WindowPreview& preview, const platform::RunningApplication& application) {
    auto& accessibility = sources_.accessibility;
    auto element = accessibility.applicationElement(application.processIdentifier);
    (void)accessibility.setMessagingTimeout(element, DockWindowCapture::messagingTimeout);
    auto list = accessibility.copyAttributeValue(element, platform::AXAttribute::windows);
    if (!list.ok() || !list.value || !list.value->elements()) return;
    const auto& windows = *list.value->elements();

    std::optional<platform::AXElement> window;
    if (accessibility.canReadWindowNumbers()) {
        for (auto candidate : windows) {
            auto number = accessibility.windowNumber(candidate);
            // A number identifies one window even among equal titles, so the first match settles
            // it.
            if (number.ok() && number.value == preview.id) {
                window = candidate;
                break;
            }
        }
    }
    AXReader reader(accessibility);
    if (!window) {
        std::vector<platform::AXElement> titled;
        std::copy_if(windows.begin(), windows.end(), std::back_inserter(titled), [&](platform::AXElement candidate) {
            return reader.string(candidate, platform::AXAttribute::title) == preview.title;
        });
        // None, or several that cannot be told apart: the panel stays.
        if (titled.size() != 1) return;
        window = titled.front();
    }

    dismiss();
    // Each step may fail; the next is tried all the same.
    if (reader.boolean(*window, platform::AXAttribute::minimized) == true)
        (void)accessibility.setAttributeValue(*window, platform::AXAttribute::minimized, false);
    (void)sources_.workspace.activate(application.processIdentifier, false);
    (void)accessibility.setAttributeValue(*window, platform::AXAttribute::main, true);
    (void)accessibility.setAttributeValue(element, platform::AXAttribute::focusedWindow, *window);
    (void)accessibility.performAction(*window, platform::AXAction::raise);
}

void DockHoverPreview::allowThumbnails() {
    // The panel is not redrawn here; access is read again the next time it is shown.
    if (sources_.screenRecording.requestAccess()) return;
    (void)sources_.workspace.openURL(screenRecordingSettings);
}

} // namespace corvane
