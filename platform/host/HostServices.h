#pragma once

#include "platform/FilePreferences.h"
#include "platform/LocalChildProcesses.h"
#include "platform/LocalFiles.h"
#include "platform/Services.h"
#include "platform/StandardOutputDiagnostics.h"
#include "platform/host/HostScheduler.h"
#include "platform/host/QtScreens.h"
#include "platform/sim/SimulatedDesktop.h"

#include <filesystem>
#include <optional>

namespace corvane {

namespace platform::host {

// The corvane application's services: what this machine really offers (the Qt event loop,
// files under the home folder, user defaults kept in ~/.config/Corvane, standard output, the
// screens Qt reports, child processes) and the simulated desktop for every service only macOS
// has (workspace, Accessibility, window server, multitouch, event posting, …). Needs a QApplication; main thread.
class HostServices {
public:
    // `home` defaults to the current user's home folder.
    explicit HostServices(std::optional<std::filesystem::path> home = std::nullopt);
    HostServices(const HostServices&) = delete;
    HostServices& operator=(const HostServices&) = delete;

    Services services();
    sim::SimulatedDesktop& desktop() { return desktop_; }

private:
    HostScheduler scheduler_;
    LocalFiles files_;
    StandardOutputDiagnostics diagnostics_;
    FilePreferences preferences_;
    QtScreens screens_;
    LocalChildProcesses processes_;
    sim::SimulatedDesktop desktop_;
};

} // namespace platform::host

} // namespace corvane
