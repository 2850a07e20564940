#include "platform/host/HostServices.h"

#include "ZadizezIved/Utf8.h"
#include "platform/host/DescriptorLimit.h"
#include "platform/host/RemoteDesktopRoute.h"
#include "platform/host/wayland/KWinFakeInput.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>

#include <cstdlib>
#include <string_view>
#include <system_error>

#include <unistd.h>

namespace corvane {

namespace platform::host {

namespace {

// Points are Qt's device-independent pixels.
double qtPixelsPerPoint() {
    QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->devicePixelRatio() : 1.0;
}

sim::SimulatedDesktop::Options desktopOptions(const std::filesystem::path& home, Scheduler& mainQueue) {
    sim::SimulatedDesktop::Options options;
    options.home = home;
    options.startUptime = HostScheduler::systemUptime();
    options.mainQueue = &mainQueue;
    return options;
}

// The running executable, for the login item to start; empty when the system does not say.
std::filesystem::path runningProgram() {
    std::error_code error;
    auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program;
}

std::filesystem::path homeOr(const std::optional<std::filesystem::path>& home) {
    return home ? *home : LocalFiles::userHome();
}

// What the session says of itself in the environment (its compositor not asked yet).
PostingSession sessionFrom(const XdgFolders::Environment& environment) {
    auto variable = [&environment](const char* name) {
        const char* value = environment(name);
        return std::string(value ? value : "");
    };
    return PostingSession{.waylandDisplay = variable("WAYLAND_DISPLAY"),
                          .sessionType = variable("XDG_SESSION_TYPE"),
                          .currentDesktop = variable("XDG_CURRENT_DESKTOP"),
                          .xDisplay = variable("DISPLAY"),
                          .compositorReached = false,
                          .globals = {},
                          .sessionBus = !variable("DBUS_SESSION_BUS_ADDRESS").empty()};
}

// A Wayland session, whether or not XWayland gives it an X display too: the one rule the posting
// route goes by.
bool waylandSession(const XdgFolders::Environment& environment) { return isWaylandSession(sessionFrom(environment)); }

XdgFolders::Environment environmentOr(const std::optional<XdgFolders::Environment>& environment) {
    if (environment) return *environment;
    return [](const char* name) -> const char* { return std::getenv(name); };
}

// The recorded touchpad that CORVANE_TOUCHPAD_RECORDING names, to play in place of the machine's;
// none when it names none, or (said in one line) one that does not read.
std::unique_ptr<RecordedTouchpads> recordedTouchpads(const XdgFolders::Environment& environment,
                                                     StandardOutputDiagnostics& diagnostics) {
    const char* file = environment("CORVANE_TOUCHPAD_RECORDING");
    if (!file || !*file) return nullptr;
    auto loaded = RecordedTouchpads::load(file);
    if (!loaded.ok()) {
        diagnostics.line("Corvane: " + printableText(loaded.error().description) +
                         "; this machine's touchpads are read instead");
        return nullptr;
    }
    diagnostics.line("Corvane: the touchpad recording " + printableText(file) +
                     " plays in place of this machine's touchpads");
    return std::move(loaded).value();
}

// The X display the session names, as the X services and the posting route read it.
std::string xDisplayName(const XdgFolders::Environment& environment) {
    const char* display = environment("DISPLAY");
    return display ? display : "";
}

} // namespace

HostServices::HostServices(std::optional<std::filesystem::path> home,
                           std::optional<XdgFolders::Environment> environment)
    : HostServices(homeOr(home), XdgFolders::of(homeOr(home), environmentOr(environment)), environmentOr(environment)) {
}

HostServices::HostServices(const std::filesystem::path& home, const XdgFolders& folders,
                           const XdgFolders::Environment& environment)
    : files_(home, {.applicationSupport = folders.config,
                    .logs = folders.state,
                    .caches = folders.cache,
                    .applicationEntries = folders.desktopEntryOptions(environment)}),
      preferences_(files_, folders.config / "Corvane", diagnostics_),
      touchpads_([this](std::string_view line) { diagnostics_.line(line); }),
      recordedTouchpads_(recordedTouchpads(environment, diagnostics_)),
      registry_(touchpadSource()),
      multitouch_(touchpadSource(),
                  [this](const DeviceDescription& touchpad, int error) {
                      diagnostics_.line(EvdevMultitouch::goneLine(touchpad, error));
                      registry_.forget(touchpad);
                  }),
      events_([this](std::string_view line) { diagnostics_.line(line); }, xDisplayName(environment)),
      loginItem_(files_, folders.config / "autostart", runningProgram()),
      desktop_(desktopOptions(files_.homeDirectory(), scheduler_)) {
    // The simulated desktop stands in for the Mac's services, but the desktop the user sees is
    // this Linux one.
    desktop_.systemInfo().setDesktopFamily(DesktopFamily::linuxDesktop);
    desktop_.systemInfo().setDesktopShell(XdgFolders::desktopShell(environment));
    // Many devices, windows and connections at once must not run the process out of descriptors.
    if (auto raised = raiseDescriptorLimit(); !raised) diagnostics_.line("Corvane: " + raised.error().description);
    startX11(folders, environment);
    startKeyboards(environment);
    if (keyboardMonitoring_) {
        waylandInputMonitoring_ = std::make_unique<KeyboardAndMouseMonitoring>(
            *keyboardMonitoring_, inputMonitoring_ && inputMonitoring_->available() ? inputMonitoring_.get() : nullptr);
    }
    startEventPosting(environment);
    startDesktopWindows(folders, environment);
    readWaylandConnection();
    startCompositorHotKeys(environment);
}

HostServices::~HostServices() {
    // Unbound while the connection is there.
    compositorHotKeys_.reset();
    hotKeyEvents_.reset();
    hotKeyConnection_.reset();
    // The ports made from the desktop's window list go before its route.
    desktopScreens_.reset();
    desktopAccessibility_.reset();
    desktopWindowServer_.reset();
    desktopListedWorkspace_.reset();
    desktopWorkspace_.reset();
    desktopRouteFlushing_.reset();
    desktopRouteEvents_.reset();
    desktopRoute_.reset();
    routeEvents_.reset();
    virtualInput_.reset();
    waylandEvents_.reset();
    keyboardEvents_.reset();
    // The services go before the connection they listen on.
    x11WindowCapture_.reset();
    x11WindowScreenshots_.reset();
    x11ScreenRecordingAccess_.reset();
    windowPictures_.reset();
    windowStacking_.reset();
    x11Pointer_.reset();
    accessibility_.reset();
    windowServer_.reset();
    x11Screens_.reset();
    // The dock asks the windows whether the window manager can show the desktop.
    dock_.reset();
    inputMonitoring_.reset();
    x11HotKeys_.reset();
    workspace_.reset();
    windows_.reset();
    xEvents_.reset();
}

void HostServices::startX11(const XdgFolders& folders, const XdgFolders::Environment& environment) {
    std::string why;
    const char* display = environment("DISPLAY");
    x_ = display && *display ? XConnection::open(why, std::string(display)) : nullptr;
    if (!display || !*display) why = "DISPLAY is not set";
    if (!x_) {
        // Typing still pauses gestures: the keyboards are read from the kernel. On a Wayland session
        // the desktop's own route, if any, says what follows the windows and takes the hot keys.
        if (isWaylandSession(sessionFrom(environment))) {
            diagnostics_.line("X11: no X display (" + why + "): X11's window list and key grabs are not used");
        } else {
            diagnostics_.line(
                "X11: the frontmost application and its profile are not followed and hot keys are "
                "unavailable (" +
                why + ")");
        }
        return;
    }
    if (!x_->windowManagerName()) {
        diagnostics_.line(
            "X11: no EWMH window manager runs, so no application is known and no window is managed until one "
            "starts");
    }
    // Events are read when the socket has some, and before the loop waits: an answer to a
    // request may have brought events along that the socket no longer shows.
    xEvents_ = std::make_unique<QSocketNotifier>(x_->fileDescriptor(), QSocketNotifier::Read);
    QObject::connect(xEvents_.get(), &QSocketNotifier::activated, [connection = x_.get(), this] {
        connection->dispatch();
        if (!connection->isConnected() && xEvents_) {
            xEvents_->setEnabled(false);
            diagnostics_.line("X11: the connection to the X display ended");
        }
    });
    if (auto* dispatcher = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread())) {
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, xEvents_.get(), [connection = x_.get()] {
            if (connection->isConnected()) connection->dispatch();
        });
    }
    const char* path = environment("PATH");
    windows_ = std::make_unique<X11Windows>(x_);
    if (!windows_->serverKnowsProcesses()) {
        diagnostics_.line(
            "X11: the X server does not say which process made a window (no X Resource extension, or "
            "another machine's): windows are known by the process they name, and none is force-quit");
    }
    workspace_ = std::make_unique<X11Workspace>(
        X11Workspace::Options{.connection = x_,
                              .windows = windows_.get(),
                              .mainQueue = &scheduler_,
                              .files = &files_,
                              .processes = &processes_,
                              .entries = folders.desktopEntryOptions(environment),
                              .executableSearchPath = path ? path : "/usr/local/bin:/usr/bin:/bin"});
    x11HotKeys_ = std::make_unique<X11HotKeys>(x_);
    events_.setOwnPosts(ownPosts_);
    inputMonitoring_ = std::make_unique<X11InputMonitoring>(x_, ownPosts_);
    startWindowPictures();
    dock_ = std::make_unique<X11Dock>(
        x_, [windows = windows_.get()] { return windows->supports("_NET_SHOWING_DESKTOP"); },
        [this](std::string_view line) { diagnostics_.line(line); });
    x11Screens_ = std::make_unique<X11Screens>(
        X11Screens::Options{.connection = x_, .windows = windows_.get(), .pixelsPerPoint = qtPixelsPerPoint});
    windowServer_ = std::make_unique<X11WindowServer>(*windows_, *x11Screens_, [this](std::uint32_t window) {
        return workspace_->applicationName(window);
    });
    accessibility_ = std::make_unique<X11Accessibility>(
        X11Accessibility::Options{.windows = windows_.get(),
                                  .screens = x11Screens_.get(),
                                  .applicationName = [this](std::int32_t pid) -> std::optional<std::string> {
                                      if (auto application = listedWorkspace_->runningApplication(pid))
                                          return application->name;
                                      return std::nullopt;
                                  },
                                  .mainQueue = &scheduler_});
    x11Pointer_ = std::make_unique<X11Pointer>(x_, *x11Screens_);
    windowStacking_ = std::make_unique<X11WindowStacking>(*windows_);
    listedWorkspace_ = std::make_unique<ListingWorkspace>(*workspace_, *windowServer_);
    if (!inputMonitoring_->available() && !waylandSession(environment)) {
        diagnostics_.line(
            "X11: typing does not pause gestures and window drags are not followed (the X server "
            "has no XInput 2)");
    }
}

void HostServices::startKeyboards(const XdgFolders::Environment& environment) {
    if (x_ && !waylandSession(environment)) return;
    keyboards_ = std::make_unique<DeviceNodeKeyboards>([this](std::string_view line) { diagnostics_.line(line); });
    keyboardMonitoring_ = std::make_unique<EvdevInputMonitoring>(*keyboards_);
    if (keyboardMonitoring_->descriptor() >= 0) {
        keyboardEvents_ = std::make_unique<QSocketNotifier>(keyboardMonitoring_->descriptor(), QSocketNotifier::Read);
        QObject::connect(keyboardEvents_.get(), &QSocketNotifier::activated,
                         [monitoring = keyboardMonitoring_.get()] { monitoring->dispatch(); });
    }
}

TouchpadSource& HostServices::touchpadSource() {
    if (recordedTouchpads_) return *recordedTouchpads_;
    return touchpads_;
}

namespace {

// Where the portal's permission to post is kept between starts: its restore token.
constexpr std::string_view remoteDesktopTokenKey = "RemoteDesktopRestoreToken";

RemoteDesktopRoute::Tokens remoteDesktopTokens(Preferences& preferences) {
    return {.load = [&preferences]() -> std::optional<std::string> {
                auto stored = preferences.value(Preferences::standardDomain, remoteDesktopTokenKey);
                if (!stored || !stored->text()) return std::nullopt;
                return *stored->text();
            },
            .save =
                [&preferences](const std::string& token) {
                    preferences.setValue(Preferences::standardDomain, remoteDesktopTokenKey, PreferenceValue(token));
                    preferences.synchronize(Preferences::standardDomain);
                }};
}

} // namespace

void HostServices::startEventPosting(const XdgFolders::Environment& environment) {
    PostingSession session = sessionFrom(environment);
    if (isWaylandSession(session) && !session.waylandDisplay.empty()) {
        std::string why;
        // KWin takes seconds to answer a program its desktop entry grants fake input (about four
        // here, headless): the bound is for a compositor that hangs, not a slow one.
        constexpr double compositorAnswerSeconds = 10.0;
        wayland_ = WaylandConnection::open(why, session.waylandDisplay, compositorAnswerSeconds);
        if (wayland_) {
            session.compositorReached = true;
            for (const auto& global : wayland_->globals()) session.globals.push_back(global.interface);
        }
    }
    const PostingChoice choice = chooseEventPostingRoute(session);
    auto say = [this](std::string_view line) { diagnostics_.line(line); };
    postingRoute_ = choice.route;
    // The last way on a Wayland session without a route of its own: the kernel's virtual
    // devices reach every program, where XTest reaches only XWayland's.
    if (isWaylandSession(session) &&
        (choice.route == EventPostingRoute::none || choice.route == EventPostingRoute::xtestOnXWayland) &&
        UinputEvents::writable()) {
        uinputEvents_ = std::make_unique<UinputEvents>(say);
        // Made now: the desktop takes a moment to open a new device, and a key sent before that is lost.
        if (uinputEvents_->available()) {
            diagnostics_.line("Keys, clicks and scrolls: the kernel's virtual input device (/dev/uinput)");
            postingEvents_ = uinputEvents_.get();
            return;
        }
        uinputEvents_.reset();
    }
    diagnostics_.line(choice.line);
    switch (choice.route) {
    case EventPostingRoute::xtest:
    case EventPostingRoute::xtestOnXWayland:
        postingEvents_ = &events_;
        break;
    case EventPostingRoute::wlroots:
        virtualInput_ = std::make_unique<VirtualInputEvents>(wayland_, say);
        // An X11 program under XWayland gets these keys as its keyboard's: the input watching
        // must know them for ours.
        virtualInput_->setKeyNoted([posts = ownPosts_](std::uint32_t keyCode, std::int64_t tag) {
            if (keyCode <= 0xff) posts->posted(static_cast<std::uint8_t>(keyCode), tag);
        });
        // The keyboard and pointer join the seat now, not at the first gesture.
        virtualInput_->available();
        postingEvents_ = virtualInput_.get();
        break;
    case EventPostingRoute::kwinFakeInput:
        routeEvents_ = std::make_unique<WaylandEvents>(std::make_unique<KWinFakeInput>(wayland_), say);
        break;
    case EventPostingRoute::remoteDesktopPortal:
    case EventPostingRoute::gnomeRemoteDesktop: {
        auto services = std::vector{RemoteDesktopRoute::Service::portal};
        if (choice.route == EventPostingRoute::gnomeRemoteDesktop)
            services.push_back(RemoteDesktopRoute::Service::mutter);
        routeEvents_ = std::make_unique<WaylandEvents>(
            std::make_unique<RemoteDesktopRoute>(std::move(services), remoteDesktopTokens(preferences_)), say);
        break;
    }
    case EventPostingRoute::none:
        postingEvents_ = &noEvents_;
        break;
    }
    if (routeEvents_) {
        // An X11 program under XWayland gets these keys as its keyboard's: the input watching must
        // know them for ours (X numbers keys 8 above the kernel).
        routeEvents_->setKeyNoted([posts = ownPosts_](std::uint16_t code, std::int64_t tag) {
            if (code + 8 <= 0xff) posts->posted(static_cast<std::uint8_t>(code + 8), tag);
        });
        // The route opens now, not at the first gesture: the portal asks its question at start.
        routeEvents_->available();
        postingEvents_ = routeEvents_.get();
    }
}

void HostServices::readWaylandConnection() {
    // The connection stays only for the routes that speak Wayland: posting's, or the window list's
    // that shares it.
    if (!wayland_) return;
    const bool windowsUseIt = desktopRoute_ && desktopRoute_->keep == wayland_;
    if (!virtualInput_ && postingRoute_ != EventPostingRoute::kwinFakeInput && !windowsUseIt) {
        wayland_.reset();
        return;
    }
    waylandEvents_ = std::make_unique<QSocketNotifier>(wayland_->fileDescriptor(), QSocketNotifier::Read);
    QObject::connect(waylandEvents_.get(), &QSocketNotifier::activated, [connection = wayland_.get(), this] {
        connection->dispatch();
        if (!connection->isConnected() && waylandEvents_) waylandEvents_->setEnabled(false);
    });
    // Requests made since the last read go out before the loop waits.
    if (auto* dispatcher = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread())) {
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, waylandEvents_.get(),
                         [connection = wayland_.get()] { connection->flush(); });
    }
}

void HostServices::startCompositorHotKeys(const XdgFolders::Environment& environment) {
    const char* sway = environment("SWAYSOCK");
    if (!waylandSession(environment) || !sway || !*sway) return;
    std::string why;
    hotKeyConnection_ = I3Connection::open(why, sway);
    if (!hotKeyConnection_) {
        diagnostics_.line("Hot keys: none, sway's IPC socket does not answer (" + why + ")");
        return;
    }
    compositorHotKeys_ = std::make_unique<I3HotKeys>(hotKeyConnection_,
                                                     [this](std::string_view line) { diagnostics_.line(line); });
    // The user's own bindings are known before the first key is registered (at most this long).
    constexpr double compositorAnswerSeconds = 2.0;
    if (!hotKeyConnection_->roundtrip(compositorAnswerSeconds)) {
        diagnostics_.line("Hot keys: sway did not tell its configuration; keys it binds itself may be bound over");
    }
    hotKeyEvents_ = std::make_unique<QSocketNotifier>(hotKeyConnection_->fileDescriptor(), QSocketNotifier::Read);
    QObject::connect(hotKeyEvents_.get(), &QSocketNotifier::activated, [connection = hotKeyConnection_.get(), this] {
        connection->dispatch();
        if (!connection->isConnected() && hotKeyEvents_) {
            hotKeyEvents_->setEnabled(false);
            diagnostics_.line("Hot keys: the connection to sway ended (" + printableText(connection->problem()) + ")");
        }
    });
    if (auto* dispatcher = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread())) {
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, hotKeyEvents_.get(),
                         [connection = hotKeyConnection_.get()] { connection->flush(); });
    }
    diagnostics_.line("Hot keys: bound in sway through its IPC");
}

void HostServices::startDesktopWindows(const XdgFolders& folders, const XdgFolders::Environment& environment) {
    PostingSession session = sessionFrom(environment);
    if (wayland_) {
        session.compositorReached = true;
        for (const auto& global : wayland_->globals()) session.globals.push_back(global.interface);
    }
    // i3 names its socket on the root window too, for programs started without I3SOCK.
    XdgFolders::Environment withSocket = environment;
    std::shared_ptr<std::string> rootSocket;
    if (x_ && !waylandSession(environment) && I3Connection::socketFromEnvironment(environment).empty()) {
        auto named = x_->rootText("I3_SOCKET_PATH");
        if (named && !named->empty() && !I3Connection::socketOwnedBy(*named, ::getuid())) {
            diagnostics_.line("X11: the root window names an i3 socket that is not this user's; it is left alone");
            named.reset();
        }
        if (named && !named->empty()) {
            rootSocket = std::make_shared<std::string>(*named);
            withSocket = [environment, rootSocket](const char* name) -> const char* {
                return std::string_view(name) == "I3SOCK" ? rootSocket->c_str() : environment(name);
            };
        }
    }
    I3Windows::X11Process x11Process;
    if (windows_ && !waylandSession(environment)) {
        x11Process = [windows = windows_.get()](std::uint32_t x11Window) {
            auto window = windows->window(x11Window);
            return window ? I3Windows::Process{.pid = window->pid, .confirmed = window->processConfirmed}
                          : I3Windows::Process{};
        };
    }
    desktopRoute_ = chooseDesktopWindowsRoute(
        DesktopWindowsSession{.session = session,
                              .environment = withSocket,
                              .mainQueue = &scheduler_,
                              .say = [this](std::string_view line) { diagnostics_.line(line); },
                              .wayland = wayland_,
                              .x11Process = std::move(x11Process)});
    if (!desktopRoute_ || !desktopRoute_->windows) {
        desktopRoute_.reset();
        return;
    }
    DesktopWindows& windows = *desktopRoute_->windows;
    diagnostics_.line("Other programs' windows: " + printableText(windows.name()));
    if (!windows.available()) diagnostics_.line(printableText(windows.unavailableReason()));
    if (desktopRoute_->descriptor >= 0 && desktopRoute_->dispatch) {
        desktopRouteEvents_ = std::make_unique<QSocketNotifier>(desktopRoute_->descriptor, QSocketNotifier::Read);
        QObject::connect(desktopRouteEvents_.get(), &QSocketNotifier::activated,
                         [dispatch = desktopRoute_->dispatch] { dispatch(); });
    }
    if (desktopRoute_->flush) {
        // Requests made since the last read go out before the loop waits.
        desktopRouteFlushing_ = std::make_unique<QObject>();
        if (auto* dispatcher = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread())) {
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, desktopRouteFlushing_.get(),
                             [flush = desktopRoute_->flush] { flush(); });
        }
    }
    // On an X display (i3) the applications stay X11's; on a Wayland session, where X11 sees
    // only XWayland's programs, they come from the route too.
    if (waylandSession(environment) || !workspace_) {
        const char* path = environment("PATH");
        desktopWorkspace_ = std::make_unique<DesktopWindowsWorkspace>(DesktopWindowsWorkspace::Options{
            .windows = &windows,
            .applications = {.mainQueue = &scheduler_,
                             .files = &files_,
                             .processes = &processes_,
                             .entries = folders.desktopEntryOptions(environment),
                             .executableSearchPath = path ? path : "/usr/local/bin:/usr/bin:/bin",
                             .launchTimeout = 10}});
    }
    desktopWindowServer_ = std::make_unique<DesktopWindowsServer>(windows, [this, &windows](std::uint32_t id) {
        if (desktopWorkspace_) return desktopWorkspace_->applicationName(id);
        for (const auto& window : windows.windows()) {
            if (window.id != id || window.pid <= 0 || !listedWorkspace_) continue;
            if (auto application = listedWorkspace_->runningApplication(window.pid)) return application->name;
        }
        return std::optional<std::string>();
    });
    if (desktopWorkspace_) {
        desktopListedWorkspace_ = std::make_unique<ListingWorkspace>(*desktopWorkspace_, *desktopWindowServer_);
    }
    desktopAccessibility_ = std::make_unique<DesktopWindowsAccessibility>(
        DesktopWindowsAccessibility::Options{.windows = &windows,
                                             .mainQueue = &scheduler_,
                                             .diagnostics = &diagnostics_,
                                             .applicationName = [this](std::int32_t pid) -> std::optional<std::string> {
                                                 // The applications as the program knows them.
                                                 auto* used = desktopListedWorkspace_ ? desktopListedWorkspace_.get()
                                                                                      : listedWorkspace_.get();
                                                 auto application = used ? used->runningApplication(pid) : std::nullopt;
                                                 return application ? application->name : std::nullopt;
                                             },
                                             .settleTime = 0.1});
    desktopScreens_ = std::make_unique<DesktopWindowsScreens>(
        x11Screens_ && !waylandSession(environment) ? static_cast<Screens&>(*x11Screens_) : screens_, windows);
}

void HostServices::startWindowPictures() {
    windowPictures_ = std::make_unique<X11WindowCaptureSource>(X11WindowCaptureSource::Options{
        .connection = x_, .windows = windows_.get(), .pixelsPerPoint = qtPixelsPerPoint});
    x11ScreenRecordingAccess_ = std::make_unique<X11ScreenRecordingAccess>(*windowPictures_);
    x11WindowScreenshots_ = std::make_unique<X11WindowScreenshots>(*windowPictures_);
    x11WindowCapture_ = std::make_unique<X11WindowCapture>(*windowPictures_, scheduler_);
    if (!windowPictures_->available()) {
        diagnostics_.line("X11: frozen windows get no live copy (" + windowPictures_->unavailableReason() + ")");
    }
}

Services HostServices::services() {
    Services services = desktop_.services();
    services.scheduler = &scheduler_;
    services.preferences = &preferences_;
    services.files = &files_;
    services.diagnostics = &diagnostics_;
    services.screens = &screens_;
    services.pointer = &pointer_;
    services.windowScreenshots = &windowScreenshots_;
    services.processes = &processes_;
    services.multitouch = &multitouch_;
    services.registry = &registry_;
    services.events = postingEvents_;
    services.sound = &sound_;
    services.hotKeys = &hotKeys_;
    services.windowCapture = &windowCapture_;
    services.screenRecordingAccess = &screenRecordingAccess_;
    services.loginItem = &loginItem_;
    services.identifiers = &identifiers_;
    services.power = &power_;
    if (workspace_) {
        services.workspace = listedWorkspace_.get();
        services.windowServer = windowServer_.get();
        services.accessibility = accessibility_.get();
        services.screens = x11Screens_.get();
        services.pointer = x11Pointer_.get();
        services.hotKeys = x11HotKeys_.get();
        services.dock = dock_.get();
        services.windowStacking = windowStacking_.get();
        if (inputMonitoring_->available()) services.inputMonitoring = inputMonitoring_.get();
    }
    if (desktopRoute_) {
        services.windowServer = desktopWindowServer_.get();
        services.accessibility = desktopAccessibility_.get();
        services.screens = desktopScreens_.get();
        if (desktopListedWorkspace_) services.workspace = desktopListedWorkspace_.get();
        if (desktopRoute_->hotKeys) services.hotKeys = desktopRoute_->hotKeys.get();
    }
    if (windowPictures_) {
        services.windowScreenshots = x11WindowScreenshots_.get();
        services.windowCapture = x11WindowCapture_.get();
        services.screenRecordingAccess = x11ScreenRecordingAccess_.get();
    }
    if (waylandInputMonitoring_) services.inputMonitoring = waylandInputMonitoring_.get();
    // Also over XWayland's key grabs, which hear keys only while an X11 program has the focus.
    if (compositorHotKeys_) services.hotKeys = compositorHotKeys_.get();
    // No sound classifier here to hear finger snaps, and the simulated one would never answer.
    services.microphone = nullptr;
    return services;
}

} // namespace platform::host

} // namespace corvane
