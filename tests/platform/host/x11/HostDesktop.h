#pragma once

#include "TestXWindow.h"

#include "platform/LocalChildProcesses.h"
#include "platform/LocalFiles.h"
#include "platform/ManualScheduler.h"
#include "platform/host/x11/X11Accessibility.h"
#include "platform/host/x11/X11InputMonitoring.h"
#include "platform/host/x11/X11Pointer.h"
#include "platform/host/x11/X11ScreenRecordingAccess.h"
#include "platform/host/x11/X11Screens.h"
#include "platform/host/x11/X11WindowCapture.h"
#include "platform/host/x11/X11WindowCaptureSource.h"
#include "platform/host/x11/X11WindowServer.h"
#include "platform/host/x11/X11Windows.h"
#include "platform/host/x11/X11Workspace.h"
#include "platform/host/x11/XConnection.h"
#include "platform/sim/TemporaryFolder.h"

#include <signal.h>
#include <sys/types.h>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace corvane {

// The desktop side of an X display as the corvane application has it (one X connection: the
// workspace, the window list, Accessibility, the screens, the pointer, mouse watching and the
// windows' live pictures, whose frame interval runs on a clock of its own), for tests that run the program against real
// windows. Its applications' desktop entries are a folder of its own. None when there is no display or no EWMH window
// manager; `why` says so.
class HostDesktop {
public:
    static std::unique_ptr<HostDesktop> open(std::string& why) {
        auto connection = platform::host::XConnection::open(why);
        if (!connection) return nullptr;
        if (!connection->windowManagerName()) {
            why = "no EWMH window manager runs on the X display";
            return nullptr;
        }
        return std::unique_ptr<HostDesktop>(new HostDesktop(connection));
    }

    platform::host::XConnection& connection() { return *connection_; }
    platform::host::X11Windows& windows() { return windows_; }
    platform::host::X11Screens& screens() { return screens_; }
    platform::host::X11WindowServer& windowServer() { return windowServer_; }
    platform::host::X11Accessibility& accessibility() { return accessibility_; }
    platform::host::X11Pointer& pointer() { return pointer_; }
    platform::host::X11Workspace& workspace() { return *workspace_; }
    platform::host::X11InputMonitoring& inputMonitoring() { return inputMonitoring_; }
    platform::host::X11WindowCaptureSource& pictures() { return pictures_; }
    platform::host::X11WindowCapture& capture() { return capture_; }
    platform::host::X11ScreenRecordingAccess& screenRecordingAccess() { return screenRecordingAccess_; }
    platform::ManualScheduler& captureClock() { return captureClock_; }

    // A window of a pretend application (WM_CLASS and _NET_WM_PID as given), made active; none
    // when it did not open or the window manager did not take it, and problem() says why.
    std::unique_ptr<TestXWindow> open(const std::string& name, std::int32_t pid, const TestXWindow::Look& look) {
        auto window = TestXWindow::open(name, name, pid, problem_, look);
        if (!window) return nullptr;
        window->activate();
        if (!window->waitUntilManaged(true)) {
            problem_ = "the window manager did not take " + name + " and make it active";
            return nullptr;
        }
        return window;
    }
    const std::string& problem() const { return problem_; }

    // The main queue of the X side: the frame requests go out from work posted to it, and the
    // deadlines of their answers run on it. Time stands still on it unless a test advances it.
    platform::ManualScheduler& queue() { return queue_; }

    // Waits (5 s at most) until the condition holds, handing over the server's events and
    // running the work they bring to the X side's queue.
    bool eventually(const std::function<bool()>& condition) {
        return windows_.waitUntil(5, [&] {
            queue_.runPending();
            return condition();
        });
    }

    // The window's frame, decorations included, as its own connection and the window manager's
    // extents give it (root pixels, which are points here).
    Rect frameOf(const TestXWindow& window) {
        auto client = window.geometry();
        const auto seen = windows_.window(window.id());
        if (!seen) return Rect::null();
        return Rect(client.x - seen->extentLeft, client.y - seen->extentTop,
                    client.width + seen->extentLeft + seen->extentRight,
                    client.height + seen->extentTop + seen->extentBottom);
    }

    // The work area of the first screen, in Accessibility coordinates.
    Rect workArea() {
        auto list = screens_.screens();
        const auto& screen = list.front();
        return Rect(screen.visibleFrame.minX(), screen.frame.height() - screen.visibleFrame.maxY(),
                    screen.visibleFrame.width(), screen.visibleFrame.height());
    }

private:
    explicit HostDesktop(std::shared_ptr<platform::host::XConnection> connection)
        : connection_(std::move(connection)),
          files_(folder_.path()),
          windows_(connection_),
          screens_({.connection = connection_, .windows = &windows_}),
          windowServer_(windows_, screens_,
                        [this](std::uint32_t window) { return workspace_->applicationName(window); }),
          accessibility_({.windows = &windows_,
                          .screens = &screens_,
                          .applicationName = [this](std::int32_t pid) -> std::optional<std::string> {
                              if (auto application = workspace_->runningApplication(pid)) return application->name;
                              return std::nullopt;
                          },
                          .mainQueue = &queue_}),
          pointer_(connection_, screens_),
          inputMonitoring_(connection_, nullptr),
          pictures_({.connection = connection_}),
          capture_(pictures_, captureClock_),
          screenRecordingAccess_(pictures_) {
        std::filesystem::create_directories(folder_.path() / "applications");
        workspace_ = std::make_unique<platform::host::X11Workspace>(
            platform::host::X11Workspace::Options{.connection = connection_,
                                                  .windows = &windows_,
                                                  .mainQueue = &workspaceQueue_,
                                                  .files = &files_,
                                                  .processes = &processes_,
                                                  .entries = {.folders = {folder_.path() / "applications"}}});
    }

    std::shared_ptr<platform::host::XConnection> connection_;
    std::string problem_;
    platform::sim::TemporaryFolder folder_;
    platform::ManualScheduler workspaceQueue_{100};
    platform::ManualScheduler queue_{100};
    platform::LocalFiles files_;
    platform::LocalChildProcesses processes_;
    platform::host::X11Windows windows_;
    platform::host::X11Screens screens_;
    platform::host::X11WindowServer windowServer_;
    platform::host::X11Accessibility accessibility_;
    platform::host::X11Pointer pointer_;
    platform::host::X11InputMonitoring inputMonitoring_;
    platform::host::X11WindowCaptureSource pictures_;
    platform::ManualScheduler captureClock_;
    platform::host::X11WindowCapture capture_;
    platform::host::X11ScreenRecordingAccess screenRecordingAccess_;
    std::unique_ptr<platform::host::X11Workspace> workspace_;
};

// Stops a process (SIGSTOP), as a window manager that hangs is, until the end of the scope.
class StoppedProcess {
public:
    explicit StoppedProcess(pid_t pid) : pid_(pid) { ::kill(pid_, SIGSTOP); }
    ~StoppedProcess() { ::kill(pid_, SIGCONT); }
    StoppedProcess(const StoppedProcess&) = delete;
    StoppedProcess& operator=(const StoppedProcess&) = delete;

private:
    pid_t pid_;
};

// Whether two frames are the same within a pixel on every edge (a window manager rounds the
// decorations' share of a size).
inline bool sameFrame(const Rect& a, const Rect& b) {
    return std::abs(a.minX() - b.minX()) <= 1 && std::abs(a.minY() - b.minY()) <= 1 &&
           std::abs(a.maxX() - b.maxX()) <= 1 && std::abs(a.maxY() - b.maxY()) <= 1;
}

} // namespace corvane
