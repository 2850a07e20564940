#pragma once

#include "Quillmont/windows/WindowManager.h"
#include "Quillmont/windows/interaction/PinOnTop.h"
#include "platform/sim/SimulatedDesktop.h"

namespace corvane {

// The desktop the frozen-window tests share: one 1440 × 900 screen; Notes with its window
// "Groceries" at (100, 100, 600, 400) (Accessibility coordinates), the one tests freeze; Safari
// with "Start Page" at (900, 500, 300, 300), away from it. Nobody is in front yet.
struct FrozenWindowScene {
    FrozenWindowScene() { desktop.addScreen(Rect(0, 0, 1440, 900)); }

    // Each step is one period of the 1/60 s timers (the controller's tick and the pin button's).
    void tick(int ticks = 1) {
        for (int i = 0; i < ticks; ++i) desktop.scheduler().advance(PinOnTop::tickInterval);
    }

    platform::sim::SimulatedDesktop desktop;
    WindowManager manager{desktop.services()};
    PinOnTop pins{desktop.services(), manager};
    platform::sim::SimulatedApplication& notes = desktop.addApplication({"com.apple.Notes", "Notes"});
    platform::sim::SimulatedWindow& groceries = notes.addWindow(Rect(100, 100, 600, 400), "Groceries");
    platform::sim::SimulatedApplication& safari = desktop.addApplication({"com.apple.Safari", "Safari"});
    platform::sim::SimulatedWindow& page = safari.addWindow(Rect(900, 500, 300, 300), "Start Page");
};

} // namespace corvane
