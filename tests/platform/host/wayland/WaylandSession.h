#pragma once

#include <cstdlib>
#include <string>

namespace corvane::test {

// The desktop that scripts/with-wayland started ("KDE", "GNOME", "sway"); empty outside it.
inline std::string currentDesktop() {
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    return desktop ? desktop : "";
}

} // namespace corvane::test
