#pragma once

#include "platform/ManualScheduler.h"
#include "platform/Services.h"
#include "platform/sim/CapturedDiagnostics.h"
#include "platform/sim/SimulatedFiles.h"
#include "platform/sim/SimulatedPreferences.h"
#include "platform/sim/TemporaryFolder.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace platform::sim {

// One coherent in-memory desktop that implements every port. Tests build it, drive it and
// inspect it; the replay tool runs the whole program on it.
class SimulatedDesktop {
public:
    struct Options {
        // The home folder; a temporary folder, removed with the desktop, when none is given.
        std::optional<std::filesystem::path> home;
        double startUptime = 0;
        bool echoDiagnostics = false;
    };

    SimulatedDesktop();
    explicit SimulatedDesktop(Options options);
    ~SimulatedDesktop();
    SimulatedDesktop(const SimulatedDesktop&) = delete;
    SimulatedDesktop& operator=(const SimulatedDesktop&) = delete;

    const std::filesystem::path& home() const { return home_; }

    ManualScheduler& scheduler() { return scheduler_; }
    SimulatedPreferences& preferences() { return preferences_; }
    SimulatedFiles& files() { return files_; }
    CapturedDiagnostics& diagnostics() { return diagnostics_; }

    // The bundle of ports backed by this desktop.
    Services services();

private:
    std::unique_ptr<TemporaryFolder> temporaryHome_;
    std::filesystem::path home_;
    ManualScheduler scheduler_;
    SimulatedPreferences preferences_;
    SimulatedFiles files_;
    CapturedDiagnostics diagnostics_;
};

} // namespace platform::sim
