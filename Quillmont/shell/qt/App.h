#pragma once

#include <QObject>

#include <memory>
#include <string>
#include <vector>

class AppCore;
class GestureInput;
class Hotkeys;
class LiveAppParts;
class PinOnTop;
class QtAppView;
class Store;
class WindowManager;

namespace platform {
struct Services;
}

// The application delegate on Qt: joins the delegate's decisions (AppCore) with the program's
// controllers (LiveAppParts) and the tray, menus and settings window (QtAppView). It runs the
// shutdown when the application is about to quit, and the application keeps running when its
// last window closes. Needs a QApplication; main thread.
class App final : public QObject {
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

    explicit App(const Context& context);
    ~App() override;

    // Launching has finished: runs the start-up sequence (once).
    void launch();

    AppCore& core() { return *core_; }
    QtAppView& view() { return *view_; }
    LiveAppParts& parts() { return *parts_; }

private:
    std::unique_ptr<LiveAppParts> parts_;
    std::unique_ptr<QtAppView> view_;
    std::unique_ptr<AppCore> core_;
    bool launched_ = false;
    bool terminated_ = false;
};
