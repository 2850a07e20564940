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

// The kind of desktop the program runs on, for the few choices it makes for the user that follow
// the desktop's conventions (the assignments a first launch writes): the Mac the program was
// designed for, which the simulated desktop is, or a Linux desktop.
enum class DesktopFamily { macOS, linuxDesktop };

// The Linux desktop environments whose own overview shortcuts stand in for the Mac's Mission
// Control and app launcher; `other` for any other desktop (and the Mac).
enum class DesktopShell { other, gnome, kde };

// Facts about the running system. Any thread.
class SystemInfo {
public:
    virtual ~SystemInfo() = default;

    virtual OperatingSystemVersion operatingSystemVersion() = 0;
    virtual DesktopFamily desktopFamily() = 0;
    virtual DesktopShell desktopShell() { return DesktopShell::other; }

    bool isOperatingSystemAtLeast(OperatingSystemVersion version) { return operatingSystemVersion() >= version; }
};

} // namespace platform

} // namespace corvane
