#pragma once

namespace corvane {

namespace platform {
class Workspace;
}

// The way to the system's Accessibility privacy settings, where the user lets this program move
// other applications' windows.
class Permissions {
public:
    static constexpr const char* accessibilitySettings =
        "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";

    // Opens that pane. Nothing is reported: the caller's page shows the trust it reads again.
    static void openSettings(platform::Workspace& workspace);
};

} // namespace corvane
