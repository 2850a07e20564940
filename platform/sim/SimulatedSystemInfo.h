#pragma once

#include "platform/SystemInfo.h"

#include <mutex>

namespace corvane {

namespace platform::sim {

// The simulated system's facts; the version is macOS 14.5.0 and the desktop a Mac unless a test
// (or the host, which fills the Mac's services with this desktop) sets others.
class SimulatedSystemInfo final : public SystemInfo {
public:
    OperatingSystemVersion operatingSystemVersion() override {
        std::lock_guard guard(mutex_);
        return version_;
    }
    DesktopFamily desktopFamily() override {
        std::lock_guard guard(mutex_);
        return family_;
    }

    DesktopShell desktopShell() override {
        std::lock_guard guard(mutex_);
        return shell_;
    }

    void setOperatingSystemVersion(OperatingSystemVersion version) {
        std::lock_guard guard(mutex_);
        version_ = version;
    }
    void setDesktopFamily(DesktopFamily family) {
        std::lock_guard guard(mutex_);
        family_ = family;
    }
    void setDesktopShell(DesktopShell shell) {
        std::lock_guard guard(mutex_);
        shell_ = shell;
    }

private:
    std::mutex mutex_;
    OperatingSystemVersion version_{14, 5, 0};
    DesktopFamily family_ = DesktopFamily::macOS;
    DesktopShell shell_ = DesktopShell::other;
};

} // namespace platform::sim

} // namespace corvane
