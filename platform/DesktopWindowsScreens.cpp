#include "platform/DesktopWindowsScreens.h"

namespace corvane {

namespace platform {

DesktopWindowsScreens::DesktopWindowsScreens(Screens& inner, DesktopWindows& windows)
    : inner_(inner), windows_(windows) {}

Rect DesktopWindowsScreens::toScreen(const Rect& desktop, double firstHeight) {
    return Rect(desktop.minX(), firstHeight - desktop.maxY(), desktop.width(), desktop.height());
}

void DesktopWindowsScreens::useAreas(std::vector<Screen>& screens, double firstHeight) {
    if (!(windows_.abilities() & DesktopWindows::Ability::workArea)) return;
    auto outputs = windows_.outputs();
    for (Screen& screen : screens) {
        for (const DesktopOutput& output : outputs) {
            if (output.name != screen.name || output.name.empty()) continue;
            // Only the part on the screen itself: a desktop that lags behind a change of outputs
            // must not send windows astray. None there leaves the screen whole.
            Rect usable = toScreen(output.usable, firstHeight).intersection(screen.frame);
            if (!usable.isEmpty()) screen.visibleFrame = usable;
            break;
        }
    }
}

std::vector<Screen> DesktopWindowsScreens::screens() {
    auto screens = inner_.screens();
    if (screens.empty()) return screens;
    useAreas(screens, screens.front().frame.height());
    return screens;
}

std::optional<Screen> DesktopWindowsScreens::mainScreen() {
    // The screen of the focused window, where the desktop tells its output: the inner port sees
    // only this program's own windows.
    std::string focusedOutput;
    for (const auto& window : windows_.windows()) {
        if (window.focused) focusedOutput = window.output;
    }
    if (!focusedOutput.empty()) {
        for (auto& screen : screens()) {
            if (screen.name == focusedOutput) return screen;
        }
    }
    auto main = inner_.mainScreen();
    if (!main) return main;
    auto all = inner_.screens();
    if (all.empty()) return main;
    std::vector<Screen> one{*main};
    useAreas(one, all.front().frame.height());
    return one.front();
}

} // namespace platform

} // namespace corvane
