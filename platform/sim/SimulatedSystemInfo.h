#pragma once

#include "platform/SystemInfo.h"

#include <mutex>

namespace corvane {

namespace platform::sim {

// The simulated system's facts; the version is macOS 14.5.0 unless a test sets another.
class SimulatedSystemInfo final : public SystemInfo {
public:
    OperatingSystemVersion operatingSystemVersion() override {
        std::lock_guard guard(mutex_);
        return version_;
    }

    void setOperatingSystemVersion(OperatingSystemVersion version) {
        std::lock_guard guard(mutex_);
        version_ = version;
    }

private:
    std::mutex mutex_;
    OperatingSystemVersion version_{14, 5, 0};
};

} // namespace platform::sim

} // namespace corvane
