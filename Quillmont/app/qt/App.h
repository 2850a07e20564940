#pragma once

#include "Quillmont/shell/AppDelegate.h"

#include <QObject>

#include <memory>
#include <string>
#include <vector>

namespace corvane {

class AppCore;
class DragSnapper;
class LiveAppParts;
class MirrorStacking;
class PinOnTop;
class PreviewPanel;
class QtAppView;
class QtDemoOverlayView;
class QtDockPreviewView;
class QtQuitAllView;
class QtTrackpadOverlayView;
class SettingsWindowHost;
class WindowManager;

// The application delegate on Qt: the program's delegate (AppDelegate) on the tray, menus and
// settings window (QtAppView), the overlays on Qt panels, and the window manager's windows and
// panels on their Qt widgets. It runs the shutdown when the application is about to quit, and
// the application keeps running when its last window closes. Needs a QApplication; main thread.
class App final : public QObject {
public:
    using Context = AppDelegate::Context;

    explicit App(const Context& context);
    ~App() override;

    // Launching has finished: runs the start-up sequence (once).
    void launch();
    // A later start of the program handed over its command line.
    void startedAgain(const std::vector<std::string>& arguments);

    AppCore& core() { return delegate_->core(); }
    QtAppView& view() { return *view_; }
    LiveAppParts& parts() { return delegate_->parts(); }

    SettingsWindowHost& settingsHost() { return *settingsHost_; }

private:
    // Declared first, so the settings window (in the view) goes before what it uses.
    std::unique_ptr<SettingsWindowHost> settingsHost_;
    // The window manager's windows and panels on Qt: the quit-all checklist, the frozen
    // windows' mirrors and the pin button.
    void showWindowFeatures();
    void hideWindowFeatures();

    WindowManager& windowManager_;
    PinOnTop& pinOnTop_;
    // Keeps the frozen windows' copies under the program's own windows and dialogs.
    std::unique_ptr<MirrorStacking> mirrorStacking_;
    std::unique_ptr<QtQuitAllView> quitAllView_;
    std::unique_ptr<QtAppView> view_;
    std::unique_ptr<QtDemoOverlayView> actionBadgeView_;
    std::unique_ptr<QtDemoOverlayView> demoView_;
    std::unique_ptr<QtTrackpadOverlayView> trackpadView_;
    std::unique_ptr<QtDockPreviewView> dockView_;
    std::unique_ptr<PreviewPanel> placementView_;
    // Drag snapping with its preview and palette on Qt panels; goes after the delegate, whose
    // shutdown stops it.
    std::unique_ptr<DragSnapper> dragSnapper_;
    std::unique_ptr<AppDelegate> delegate_;
};

} // namespace corvane
