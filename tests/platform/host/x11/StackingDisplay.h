#pragma once

#include "platform/ManualScheduler.h"
#include "platform/host/x11/X11WindowStacking.h"
#include "platform/host/x11/X11Windows.h"
#include "platform/host/x11/XConnection.h"

#include <functional>
#include <memory>
#include <string>

namespace corvane {

// The X display the stacking tests run against: the program's connection, its window list, the
// stacking port on them and the program's main queue. Header only, for the X11 tests' folders.
struct StackingDisplay {
    std::shared_ptr<platform::host::XConnection> connection;
    std::unique_ptr<platform::host::X11Windows> windows;
    std::unique_ptr<platform::host::X11WindowStacking> stacking;
    platform::ManualScheduler queue;

    // None, with `why`, without an X display or an EWMH window manager on it.
    static std::unique_ptr<StackingDisplay> open(std::string& why) {
        auto display = std::make_unique<StackingDisplay>();
        display->connection = platform::host::XConnection::open(why);
        if (!display->connection) {
            why = "no X display: " + why;
            return nullptr;
        }
        if (!display->connection->windowManagerName()) {
            why = "no EWMH window manager runs on the X display";
            return nullptr;
        }
        display->windows = std::make_unique<platform::host::X11Windows>(display->connection);
        display->stacking = std::make_unique<platform::host::X11WindowStacking>(*display->windows);
        return display;
    }

    // Runs `step` (Qt's events, say), hands the server's news to the program and runs its passes
    // until `done` holds; 5 s at most.
    bool settles(const std::function<bool()>& done, const std::function<void()>& step = nullptr) {
        for (int turn = 0; turn < 250; ++turn) {
            if (done()) return true;
            if (step) step();
            connection->waitAndDispatch(0.02);
            queue.runPending();
        }
        return done();
    }
};

} // namespace corvane
