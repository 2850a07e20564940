#pragma once

#include "platform/DesktopWindowsAccessibility.h"
#include "platform/DesktopWindowsScreens.h"
#include "platform/DesktopWindowsServer.h"
#include "platform/DesktopWindowsWorkspace.h"
#include "platform/FilePreferences.h"
#include "platform/ListingWorkspace.h"
#include "platform/LocalChildProcesses.h"
#include "platform/LocalFiles.h"
#include "platform/RandomIdentifiers.h"
#include "platform/Services.h"
#include "platform/StandardOutputDiagnostics.h"
#include "platform/host/DesktopWindowsRoute.h"
#include "platform/host/EventPostingRoute.h"
#include "platform/host/HostScheduler.h"
#include "platform/host/KeyboardAndMouseMonitoring.h"
#include "platform/host/LogindPowerManagement.h"
#include "platform/host/QtPointer.h"
#include "platform/host/QtScreens.h"
#include "platform/host/QtSound.h"
#include "platform/host/UnavailableEvents.h"
#include "platform/host/UnavailableHotKeys.h"
#include "platform/host/UnavailableScreenRecordingAccess.h"
#include "platform/host/UnavailableWindowCapture.h"
#include "platform/host/UnavailableWindowScreenshots.h"
#include "platform/host/evdev/DeviceNodeKeyboards.h"
#include "platform/host/evdev/DeviceNodeTouchpads.h"
#include "platform/host/evdev/EvdevInputMonitoring.h"
#include "platform/host/evdev/EvdevMultitouch.h"
#include "platform/host/evdev/RecordedTouchpads.h"
#include "platform/host/evdev/UdevTouchpadRegistry.h"
#include "platform/host/evdev/UinputEvents.h"
#include "platform/host/freedesktop/XdgAutostartLoginItem.h"
#include "platform/host/freedesktop/XdgFolders.h"
#include "platform/host/i3/I3Connection.h"
#include "platform/host/i3/I3HotKeys.h"
#include "platform/host/wayland/VirtualInputEvents.h"
#include "platform/host/wayland/WaylandConnection.h"
#include "platform/host/wayland/WaylandEvents.h"
#include "platform/host/x11/X11Accessibility.h"
#include "platform/host/x11/X11Dock.h"
#include "platform/host/x11/X11HotKeys.h"
#include "platform/host/x11/X11InputMonitoring.h"
#include "platform/host/x11/X11Pointer.h"
#include "platform/host/x11/X11ScreenRecordingAccess.h"
#include "platform/host/x11/X11Screens.h"
#include "platform/host/x11/X11WindowCapture.h"
#include "platform/host/x11/X11WindowScreenshots.h"
#include "platform/host/x11/X11WindowServer.h"
#include "platform/host/x11/X11WindowStacking.h"
#include "platform/host/x11/X11Windows.h"
#include "platform/host/x11/X11Workspace.h"
#include "platform/host/x11/XConnection.h"
#include "platform/host/x11/XTestEvents.h"
#include "platform/sim/SimulatedDesktop.h"

#include <filesystem>
#include <memory>
#include <optional>

class QObject;
class QSocketNotifier;

namespace corvane {

namespace platform::host {

// The corvane application's services, each port's backend chosen here once, at start:
// - always: the Qt event loop, power through logind, files and user defaults under the XDG base
//   directories ($XDG_CONFIG_HOME/Corvane), standard output, Qt's screens and pointer, child
//   processes, the kernel's touchpads (evdev, udev hot-plug; or a recorded one that
//   CORVANE_TOUCHPAD_RECORDING names), the beep and the login item (an XDG autostart entry);
// - on an X display (an X11 session or XWayland), through the program's one X connection, read by
//   the Qt event loop: key and mouse posting (XTest), the applications and the frontmost one,
//   windows and Accessibility (EWMH), window pictures (Composite), the screens' work area, hot keys
//   (key grabs) and the watching of keys and the mouse (XInput 2);
// - without one, each of those says once why it is off and the simulated desktop stands in, as it
//   does for what only macOS has (the Dock's settings, …). No microphone: no finger snaps;
// - without an X display or on a Wayland session (where the X server hears only XWayland's
//   programs), the typing pause reads the keyboards from the kernel (evdev);
// - keys, clicks and scrolls go by the route chosen once at start from the session
//   (chooseEventPostingRoute), which one line names: on a wlroots compositor its virtual keyboard
//   and pointer, on KWin its fake input, both over a Wayland connection of the program's own read
//   by the Qt event loop; on KDE Plasma without fake input the RemoteDesktop portal, on GNOME the
//   portal or else mutter's own remote desktop, on the session bus (sd-bus, never blocking), the
//   portal's permission kept in the user defaults; XTest on an X display; on another Wayland
//   session /dev/uinput when it is writable; never XTest unannounced on a Wayland session;
// - on sway, hot keys are bound in the compositor over its IPC socket (SWAYSOCK), on a connection
//   of their own read by the Qt event loop (under i3 on X11 they stay key grabs: i3 takes no
//   bindings at run time);
// - where the session has a route to the desktop's own window list (chooseDesktopWindowsRoute),
//   which one line names: on a Wayland session the applications, the window list, Accessibility
//   and the screens' usable areas come from it; on an X display (i3) the window list,
//   Accessibility and the screens' usable areas do, and the applications stay X11's.
// Needs a QApplication; main thread.
class HostServices {
public:
    // `home` defaults to the current user's home folder; `environment` (default: this
    // process's) supplies the XDG variables.
    explicit HostServices(std::optional<std::filesystem::path> home = std::nullopt,
                          std::optional<XdgFolders::Environment> environment = std::nullopt);
    HostServices(const HostServices&) = delete;
    HostServices& operator=(const HostServices&) = delete;

    ~HostServices();

    Services services();
    sim::SimulatedDesktop& desktop() { return desktop_; }
    // The program's X connection; none without an X display.
    const std::shared_ptr<XConnection>& xConnection() const { return x_; }
    // How keys, clicks and scrolls are posted.
    EventPostingRoute postingRoute() const { return postingRoute_; }

private:
    HostServices(const std::filesystem::path& home, const XdgFolders& folders,
                 const XdgFolders::Environment& environment);
    void startX11(const XdgFolders& folders, const XdgFolders::Environment& environment);
    void startKeyboards(const XdgFolders::Environment& environment);
    void startWindowPictures();
    void startEventPosting(const XdgFolders::Environment& environment);
    void startCompositorHotKeys(const XdgFolders::Environment& environment);
    void startDesktopWindows(const XdgFolders& folders, const XdgFolders::Environment& environment);
    // Has the event loop read the Wayland connection where a route uses it; closes it otherwise.
    void readWaylandConnection();
    TouchpadSource& touchpadSource();

    HostScheduler scheduler_;
    LocalFiles files_;
    StandardOutputDiagnostics diagnostics_;
    FilePreferences preferences_;
    QtScreens screens_;
    QtPointer pointer_;
    UnavailableWindowScreenshots windowScreenshots_;
    LocalChildProcesses processes_;
    DeviceNodeTouchpads touchpads_;
    // A recorded touchpad played in place of the machine's (CORVANE_TOUCHPAD_RECORDING names
    // it); none normally.
    std::unique_ptr<RecordedTouchpads> recordedTouchpads_;
    // Before the trackpads, which tell it when one goes away, and so gone after them.
    UdevTouchpadRegistry registry_;
    EvdevMultitouch multitouch_;
    XTestEvents events_;
    UnavailableEvents noEvents_;
    // The keys the program posts (through XTest, or on Wayland into X11 programs under
    // XWayland), for the X input watching to tell them from the user's.
    std::shared_ptr<OwnKeyPosts> ownPosts_ = std::make_shared<OwnKeyPosts>();
    QtSound sound_;
    UnavailableHotKeys hotKeys_;
    UnavailableWindowCapture windowCapture_;
    UnavailableScreenRecordingAccess screenRecordingAccess_;
    XdgAutostartLoginItem loginItem_;
    RandomIdentifiers identifiers_;
    LogindPowerManagement power_;
    sim::SimulatedDesktop desktop_;
    // The X11 services (none without a display), after everything they use.
    std::shared_ptr<XConnection> x_;
    std::unique_ptr<QSocketNotifier> xEvents_;
    // The managed windows, which the workspace and the window services share.
    std::unique_ptr<X11Windows> windows_;
    std::unique_ptr<X11Workspace> workspace_;
    std::unique_ptr<X11HotKeys> x11HotKeys_;
    std::unique_ptr<X11InputMonitoring> inputMonitoring_;
    std::unique_ptr<X11Dock> dock_;
    std::unique_ptr<X11Screens> x11Screens_;
    std::unique_ptr<X11WindowServer> windowServer_;
    std::unique_ptr<X11Accessibility> accessibility_;
    std::unique_ptr<X11Pointer> x11Pointer_;
    std::unique_ptr<X11WindowStacking> windowStacking_;
    // The workspace the program uses: the X11 one's listings, kept while no window changes.
    std::unique_ptr<ListingWorkspace> listedWorkspace_;
    // Other programs' windows as pictures (Composite): the frozen windows' live copies and
    // single screenshots, and the one permission both need; they say why not when the server
    // lacks Composite.
    std::unique_ptr<X11WindowCaptureSource> windowPictures_;
    std::unique_ptr<X11ScreenRecordingAccess> x11ScreenRecordingAccess_;
    std::unique_ptr<X11WindowScreenshots> x11WindowScreenshots_;
    std::unique_ptr<X11WindowCapture> x11WindowCapture_;
    // The keyboards read from the kernel for the typing pause (none where X11 hears the keys),
    // and the watching the program uses then: their keys with the X server's mouse, if any.
    std::unique_ptr<DeviceNodeKeyboards> keyboards_;
    std::unique_ptr<EvdevInputMonitoring> keyboardMonitoring_;
    std::unique_ptr<QSocketNotifier> keyboardEvents_;
    std::unique_ptr<KeyboardAndMouseMonitoring> waylandInputMonitoring_;
    // Posting through /dev/uinput (none unless chosen).
    std::unique_ptr<UinputEvents> uinputEvents_;
    // The Wayland connection of the routes that need one, read by the event loop, and the
    // routes' services, which go before it.
    std::shared_ptr<WaylandConnection> wayland_;
    std::unique_ptr<QSocketNotifier> waylandEvents_;
    std::unique_ptr<VirtualInputEvents> virtualInput_;
    // KWin's fake input or a remote-desktop session.
    std::unique_ptr<WaylandEvents> routeEvents_;
    EventPostingRoute postingRoute_ = EventPostingRoute::none;
    // sway's hot keys (none elsewhere), on their own IPC connection read by the event loop.
    std::shared_ptr<I3Connection> hotKeyConnection_;
    std::unique_ptr<QSocketNotifier> hotKeyEvents_;
    std::unique_ptr<I3HotKeys> compositorHotKeys_;
    EventServices* postingEvents_ = &noEvents_;
    // The desktop's own window list (none where the session has no route to one), its news read
    // by the event loop, and the ports made from it, which go before it.
    std::optional<DesktopWindowsRoute> desktopRoute_;
    std::unique_ptr<QSocketNotifier> desktopRouteEvents_;
    std::unique_ptr<QObject> desktopRouteFlushing_;
    std::unique_ptr<DesktopWindowsWorkspace> desktopWorkspace_;
    std::unique_ptr<ListingWorkspace> desktopListedWorkspace_;
    std::unique_ptr<DesktopWindowsServer> desktopWindowServer_;
    std::unique_ptr<DesktopWindowsAccessibility> desktopAccessibility_;
    std::unique_ptr<DesktopWindowsScreens> desktopScreens_;
};

} // namespace platform::host

} // namespace corvane
