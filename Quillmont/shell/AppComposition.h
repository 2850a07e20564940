#pragma once

#include "Quillmont/shell/AppDelegate.h"

#include <memory>
#include <string>
#include <vector>

namespace corvane {

class GestureInput;
class GesturePipeline;
class Hotkeys;
class Multitouch;
class PinOnTop;
class Store;
class WindowManager;

namespace platform {
struct Services;
}

// The composition root: builds the program's long-lived parts once, from the services, and
// hands each what it needs (the gesture pipeline and the trackpads, the window manager, the
// freeze controller, the hot keys and the store). The corvane application and the replay tool
// both start the program from it. The services must outlive it. Main thread.
class AppComposition {
public:
    explicit AppComposition(const platform::Services& services);
    ~AppComposition();
    AppComposition(const AppComposition&) = delete;
    AppComposition& operator=(const AppComposition&) = delete;

    // What the application delegate is built from.
    AppDelegate::Context context(std::vector<std::string> arguments);

    // Owns the pipeline's running: its shutdown stops the trackpads.
    GestureInput& input() { return *input_; }
    WindowManager& windowManager() { return *windowManager_; }
    Store& store() { return *store_; }
    PinOnTop& pinOnTop() { return *pinOnTop_; }

private:
    const platform::Services& services_;
    std::shared_ptr<GesturePipeline> pipeline_;
    std::unique_ptr<Multitouch> multitouch_;
    std::unique_ptr<GestureInput> input_;
    std::unique_ptr<WindowManager> windowManager_;
    std::unique_ptr<PinOnTop> pinOnTop_;
    std::unique_ptr<Hotkeys> hotkeys_;
    std::unique_ptr<Store> store_;
};

} // namespace corvane
