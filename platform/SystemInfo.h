#pragma once

#include <compare>

namespace corvane {

namespace platform {

// A version of the operating system, compared part by part.
struct OperatingSystemVersion {
    int majorVersion = 0;
    int minorVersion = 0;
    int patchVersion = 0;

    friend auto operator<=>(const OperatingSystemVersion&, const OperatingSystemVersion&) = default;
};

// Facts about the running system. Any thread.
class SystemInfo {
public:
    virtual ~SystemInfo() = default;

    virtual OperatingSystemVersion operatingSystemVersion() = 0;

    bool isOperatingSystemAtLeast(OperatingSystemVersion version) { return operatingSystemVersion() >= version; }
};

} // namespace platform

} // namespace corvane
