#pragma once

#include "Quillmont/shell/MenuItem.h"

#include <vector>

namespace corvane {

// The application's main menu: "Corvane" (settings, quit) and "Edit" (the standard editing
// commands of the settings window's text fields, and closing the window). Fixed at launch.
class MainMenu {
public:
    // The two top-level items, each a submenu.
    static std::vector<MenuItem> items();
};

} // namespace corvane
