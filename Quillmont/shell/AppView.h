#pragma once

#include "Quillmont/shell/MenuItem.h"

#include <string_view>
#include <vector>

namespace corvane {

// The application's windowing side, as the delegate's decisions reach it: the status item, the
// two menus, the settings window and quitting. The Qt layer implements it; tests record it.
// Main thread.
class AppView {
public:
    virtual ~AppView() = default;

    // Makes the status item, showing the named symbol with the accessibility description.
    virtual void makeStatusItem(std::string_view symbol, std::string_view accessibilityDescription) = 0;
    // Shows the status menu as derived now; the first call builds it and attaches it to the
    // status item, later calls update it.
    virtual void showStatusMenu(const std::vector<MenuItem>& items) = 0;
    // Installs the application's main menu.
    virtual void installMainMenu(const std::vector<MenuItem>& items) = 0;
    // Shows the settings window, making it on first use: activates the application,
    // de-miniaturizes the window and brings it to the front as the key window.
    virtual void showSettingsWindow() = 0;
    // Asks the application to terminate; the delegate's shutdown runs before it ends.
    virtual void terminate() = 0;
};

} // namespace corvane
