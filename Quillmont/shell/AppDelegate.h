#pragma once

#include "Quillmont/shell/OverlayViews.h"

#include <memory>
#include <string>
#include <vector>

namespace corvane {

class AppCore;
class AppView;
class GestureInput;
class Hotkeys;
class LiveAppParts;
class PinOnTop;
class Store;
class WindowManager;

namespace platform {
struct Services;
}

// The application delegate as the program runs it: its decisions (AppCore) joined with the
// program's own controllers (LiveAppParts, which also receive the gesture pipeline's results)
// on a view. The corvane application gives it the Qt tray, menus and settings window; the
// replay tool gives it a view that shows nothing. Main thread.
class AppDelegate {
public:
    struct Context {
        const platform::Services& services;
        Store& store;
        GestureInput& input;
        WindowManager& windowManager;
        PinOnTop& pinOnTop;
        Hotkeys& hotkeys;
        // The process's command-line arguments.
        std::vector<std::string> arguments;
    };

    // The view and the overlay views must outlive the delegate; overlay views left out show
    // nothing.
    AppDelegate(const Context& context, AppView& view, const OverlayViews& overlays = {});
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // Launching has finished: runs the start-up sequence (once).
    void launch();
    // The application terminates: runs the shutdown (once, and only after launching).
    void terminate();

    AppCore& core() { return *core_; }
    LiveAppParts& parts() { return *parts_; }

private:
    std::unique_ptr<LiveAppParts> parts_;
    std::unique_ptr<AppCore> core_;
    bool launched_ = false;
    bool terminated_ = false;
};

} // namespace corvane
