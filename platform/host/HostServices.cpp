#include "platform/host/HostServices.h"

namespace corvane {

namespace platform::host {

namespace {

sim::SimulatedDesktop::Options desktopOptions(const std::filesystem::path& home, Scheduler& mainQueue) {
    sim::SimulatedDesktop::Options options;
    options.home = home;
    options.startUptime = HostScheduler::systemUptime();
    options.mainQueue = &mainQueue;
    return options;
}

} // namespace

HostServices::HostServices(std::optional<std::filesystem::path> home)
    : files_(home ? *home : LocalFiles::userHome()),
      preferences_(files_, files_.homeDirectory() / ".config" / "Corvane", diagnostics_),
      desktop_(desktopOptions(files_.homeDirectory(), scheduler_)) {}

Services HostServices::services() {
    Services services = desktop_.services();
    services.scheduler = &scheduler_;
    services.preferences = &preferences_;
    services.files = &files_;
    services.diagnostics = &diagnostics_;
    services.screens = &screens_;
    services.processes = &processes_;
    return services;
}

} // namespace platform::host

} // namespace corvane
