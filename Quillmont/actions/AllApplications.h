#pragma once

#include "ZadizezIved/Lifetime.h"

#include <cstdint>
#include <string>
#include <vector>

namespace corvane {

class TilingRestore;

namespace platform {
class Accessibility;
class Diagnostics;
class Scheduler;
class Screens;
class Workspace;
struct Services;
}

// The actions on every ordinary application at once: close all (the Finder only closes its
// windows), minimize all (remembering each window for a later show-all) and show all. Main
// thread.
class AllApplications {
public:
    // `tiling` keeps the windows minimizeAll minimized and lays them out again for showAll.
    AllApplications(TilingRestore& tiling, const platform::Services& services);
    AllApplications(const AllApplications&) = delete;
    AllApplications& operator=(const AllApplications&) = delete;

    // Asks every ordinary application but this program and the Finder to quit, and closes the
    // Finder's windows. A refusal writes a line naming the application (or the gesture).
    void closeAll(const std::string& gesture);
    // Chooses the applications now and, after the current gesture has been handled, minimizes
    // their windows, recording them in the tiling side's windowsMinimizedByCorvane.
    void minimizeAll();
    // After the current gesture has been handled, lays out the primary display again in
    // quadrants with the windows minimized by minimizeAll that are still minimized.
    void showAll();

private:
    void minimizeWindows(const std::vector<std::int32_t>& processIdentifiers);

    TilingRestore& tiling_;
    platform::Workspace& workspace_;
    platform::Accessibility& accessibility_;
    platform::Screens& screens_;
    platform::Diagnostics& diagnostics_;
    platform::Scheduler& scheduler_;
    Lifetime<AllApplications> lifetime_{*this};
};

} // namespace corvane
