#pragma once

#include "Quillmont/shell/DockPreviewView.h"
#include "Quillmont/shell/DockWindowCapture.h"
#include "Quillmont/shell/ThumbnailCache.h"
#include "ZadizezIved/Lifetime.h"
#include "ZadizezIved/Units.h"
#include "platform/Accessibility.h"
#include "platform/ChildProcesses.h"
#include "platform/Pointer.h"
#include "platform/Scheduler.h"
#include "platform/ScreenRecordingAccess.h"
#include "platform/Screens.h"
#include "platform/SystemInfo.h"
#include "platform/WindowScreenshots.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// Previews of an application's windows while the pointer rests on its Dock icon: a small panel
// beside the icon with up to three window thumbnails and, for four browsers, up to eight tab
// titles; clicking a thumbnail brings that window forward. The controller polls the pointer
// eight times a second, finds the Dock item under it through Accessibility, and after 0.45 s of
// rest gathers the windows, their screenshots and the tab titles; the panel stays while the
// pointer is on the icon or the panel and for 0.45 s after it left both. Main thread.
class DockHoverPreview {
public:
    struct Sources {
        platform::Scheduler& scheduler;
        platform::Accessibility& accessibility;
        platform::Workspace& workspace;
        platform::WindowServer& windowServer;
        platform::WindowScreenshots& screenshots;
        platform::ScreenRecordingAccess& screenRecording;
        platform::ChildProcesses& processes;
        platform::Screens& screens;
        platform::Pointer& pointer;
        platform::SystemInfo& systemInfo;
        DockPreviewView& view;
    };

    // The hovered Dock item.
    struct Target {
        platform::RunningApplication app;
        // The icon's frame in screen coordinates.
        Rect icon;
        // The screen under the pointer.
        platform::Screen screen;
    };

    static constexpr Seconds pollInterval = 0.12;
    // The pointer rests this long on an item before anything is gathered.
    static constexpr Seconds hoverDelay = 0.45;
    // The panel stays this long after the pointer left the icon and the panel.
    static constexpr Seconds leaveGrace = 0.45;
    // Only this close to the left, right or bottom edge of a screen can the Dock lie.
    static constexpr Points dockBand = 175;
    static constexpr Seconds dockMessagingTimeout = 0.08;
    static constexpr Seconds buttonWait = 0.05;
    static constexpr std::string_view dockBundleIdentifier = "com.apple.dock";
    static constexpr std::string_view screenRecordingSettings =
        "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture";
    // Thumbnails come with this system version (and the access button with them).
    static constexpr platform::OperatingSystemVersion accessOfferedSince{14, 0, 0};

    explicit DockHoverPreview(Sources sources);
    ~DockHoverPreview();
    DockHoverPreview(const DockHoverPreview&) = delete;
    DockHoverPreview& operator=(const DockHoverPreview&) = delete;

    // Switches the feature and the tab titles on or off; repeating the same values changes nothing.
    void configure(bool enabled, bool browserTabs);
    // One poll of the pointer.
    void checkHover();
    // The Dock item under the pointer; none anywhere else.
    std::optional<Target> targetUnderPointer();
    // Ends the current hover: stops its gathering and hides the panel.
    void dismiss();
    // Shows the panel for the hovered item with these windows and tab titles.
    void show(const Target& target, const std::vector<WindowPreview>& windows, const std::vector<std::string>& tabs);
    // Brings the window a thumbnail stands for to the front and ends the hover; a window that
    // cannot be found is left alone and the panel stays.
    void select(const WindowPreview& window, const platform::RunningApplication& application);
    // The "Allow Window Thumbnails…" button: asks for access, else opens its settings.
    void allowThumbnails();

    bool isEnabled() const { return static_cast<bool>(timer_); }
    std::optional<std::int32_t> hoveredPID() const { return hoveredPID_; }
    bool isPanelVisible() const { return panelFrame_.has_value(); }
    std::optional<Rect> panelFrame() const { return panelFrame_; }
    const ThumbnailCache& thumbnails() const { return thumbnails_; }
    DockWindowCapture& capture() { return capture_; }

private:
    struct Task;
    void startTask(const Target& target, std::optional<std::string> bundleIdentifier, std::int32_t pid);
    void gather(const std::shared_ptr<Task>& task);
    void captured(const std::shared_ptr<Task>& task, std::vector<WindowPreview> windows);
    void tabsArrived(const std::shared_ptr<Task>& task);
    void showTabsWhenButtonsAreUp(const std::shared_ptr<Task>& task);
    bool isCurrent(const Task& task) const;

    Sources sources_;
    DockWindowCapture capture_;
    platform::Timer timer_;
    ThumbnailCache thumbnails_;
    std::shared_ptr<Task> pending_;
    std::optional<std::int32_t> hoveredPID_;
    std::optional<double> leftHoverAt_;
    bool tabsEnabled_ = false;
    std::optional<std::int32_t> dockPID_;
    platform::AXElement dock_;
    // The panel's frame while it is visible.
    std::optional<Rect> panelFrame_;
    Lifetime<DockHoverPreview> lifetime_{*this};
};

} // namespace corvane
