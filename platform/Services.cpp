/*
 * Turns the bundle's nullable pointers into references for code that cannot work without a
 * service. Each accessor passes its own pointer and a readable name to require(), which returns
 * the service or ends the process through missing(). The check happens at each call, not when the
 * bundle is built, so an absent service goes unnoticed until something asks for it.
 */
#include "platform/Services.h"

#include <cstdio>
#include <cstdlib>

namespace corvane {

namespace platform {

namespace {

// Being noreturn, it lets require() dereference the pointer right after the check. The explicit
// flush matters because abort() need not flush open streams.
[[noreturn]] void missing(const char* what) {
    std::fprintf(stderr, "platform services: %s is not installed\n", what);
    std::fflush(stderr);
    std::abort();
}

// Only compares and dereferences the pointer, so T may stay an incomplete type, as the service
// classes forward-declared in the header can be.
template <typename T>
T& require(T* service, const char* what) {
    if (!service) {
        missing(what);
    }
    return *service;
}

} // namespace

// A const bundle still gives a mutable service, since constness covers the pointer and not what it
// points to.
Scheduler& Services::requireScheduler() const { return require(scheduler, "the scheduler"); }

Preferences& Services::requirePreferences() const { return require(preferences, "the preferences"); }

Files& Services::requireFiles() const { return require(files, "the file system"); }

Diagnostics& Services::requireDiagnostics() const { return require(diagnostics, "the diagnostics"); }

Workspace& Services::requireWorkspace() const { return require(workspace, "the workspace"); }

Accessibility& Services::requireAccessibility() const { return require(accessibility, "the accessibility interface"); }

WindowServer& Services::requireWindowServer() const { return require(windowServer, "the window server"); }

Screens& Services::requireScreens() const { return require(screens, "the screen list"); }

MultitouchFramework& Services::requireMultitouch() const { return require(multitouch, "the multitouch framework"); }

EventServices& Services::requireEvents() const { return require(events, "event posting"); }

InputMonitoring& Services::requireInputMonitoring() const { return require(inputMonitoring, "input monitoring"); }

Dock& Services::requireDock() const { return require(dock, "the Dock"); }

PowerManagement& Services::requirePower() const { return require(power, "the power manager"); }

Haptics& Services::requireHaptics() const { return require(haptics, "haptic feedback"); }

ChildProcesses& Services::requireProcesses() const { return require(processes, "child processes"); }

IORegistry& Services::requireRegistry() const { return require(registry, "the I/O registry"); }

SystemInfo& Services::requireSystemInfo() const { return require(systemInfo, "the system information"); }

Microphone& Services::requireMicrophone() const { return require(microphone, "the microphone"); }

Sound& Services::requireSound() const { return require(sound, "the system sound"); }

HotKeyService& Services::requireHotKeys() const { return require(hotKeys, "the hot-key service"); }

WindowCapture& Services::requireWindowCapture() const { return require(windowCapture, "window capture"); }

Pointer& Services::requirePointer() const { return require(pointer, "the mouse pointer"); }

WindowScreenshots& Services::requireWindowScreenshots() const {
    return require(windowScreenshots, "window screenshots");
}

// Checked separately from the capture services: a bundle with windowScreenshots set but this
// pointer null passes requireWindowScreenshots() and aborts here.
ScreenRecordingAccess& Services::requireScreenRecordingAccess() const {
    return require(screenRecordingAccess, "the Screen Recording permission");
}

LoginItem& Services::requireLoginItem() const { return require(loginItem, "the login item"); }
// windowStacking has no such accessor because it may rightly be null; its users must test the
// pointer themselves.
Identifiers& Services::requireIdentifiers() const { return require(identifiers, "identifiers"); }

} // namespace platform

} // namespace corvane
