#pragma once

#include "platform/FilePreferences.h"
#include "platform/LocalChildProcesses.h"
#include "platform/LocalFiles.h"
#include "platform/Services.h"
#include "platform/StandardOutputDiagnostics.h"
#include "platform/host/HostScheduler.h"
#include "platform/host/QtPointer.h"
#include "platform/host/QtScreens.h"
#include "platform/host/QtSound.h"
#include "platform/host/UnavailableHotKeys.h"
#include "platform/host/UnavailableWindowCapture.h"
#include "platform/host/UnavailableWindowScreenshots.h"
#include "platform/host/linux/DeviceNodeTouchpads.h"
#include "platform/host/linux/EvdevMultitouch.h"
#include "platform/host/linux/UdevTouchpadRegistry.h"
#include "platform/host/linux/XTestEvents.h"
#include "platform/host/linux/XdgAutostartLoginItem.h"
#include "platform/host/linux/XdgFolders.h"
#include "platform/sim/SimulatedDesktop.h"

#include <filesystem>
#include <optional>

namespace corvane {

namespace platform::host {

// The corvane application's services: what this machine really offers (the Qt event loop,
// files with the program's folders under the XDG base directories, user defaults kept in
// $XDG_CONFIG_HOME/Corvane, standard output, the screens Qt reports, the mouse pointer, child
// processes, the kernel's touchpads through evdev with udev for hot-plug, key and mouse posting
// through XTest, the beep, the login item as an XDG autostart entry) and the simulated desktop
// for every service only macOS has (workspace, Accessibility, window server, …). It offers no
// system-wide hot keys, no capture of other applications' windows and no screenshots of them.
// Needs a QApplication; main thread.
class HostServices {
public:
    // `home` defaults to the current user's home folder; `environment` (default: this
    // process's) supplies the XDG variables.
    explicit HostServices(std::optional<std::filesystem::path> home = std::nullopt,
                          std::optional<XdgFolders::Environment> environment = std::nullopt);
    HostServices(const HostServices&) = delete;
    HostServices& operator=(const HostServices&) = delete;

    Services services();
    sim::SimulatedDesktop& desktop() { return desktop_; }

private:
    HostServices(const std::filesystem::path& home, const XdgFolders& folders);

    HostScheduler scheduler_;
    LocalFiles files_;
    StandardOutputDiagnostics diagnostics_;
    FilePreferences preferences_;
    QtScreens screens_;
    QtPointer pointer_;
    UnavailableWindowScreenshots windowScreenshots_;
    LocalChildProcesses processes_;
    DeviceNodeTouchpads touchpads_;
    // Before the trackpads, which tell it when one goes away, and so gone after them.
    UdevTouchpadRegistry registry_;
    EvdevMultitouch multitouch_;
    XTestEvents events_;
    QtSound sound_;
    UnavailableHotKeys hotKeys_;
    UnavailableWindowCapture windowCapture_;
    XdgAutostartLoginItem loginItem_;
    sim::SimulatedDesktop desktop_;
};

} // namespace platform::host

} // namespace corvane
