/*
 * Builds the Qt views and plugs them into the delegate, the window manager and the pin controller
 * through plain pointers, callbacks or factories. Menu choices and tray events travel from
 * QtAppView through the callbacks to the core, which is reached through the delegate. The views
 * are therefore made before the delegate, and the destructor takes things down the other way
 * round: first the delegate, then the Qt objects lent to the controllers.
 */
#include "Quillmont/app/qt/App.h"

#include "Quillmont/input/GestureInput.h"
#include "Quillmont/model/DesktopConventions.h"
#include "Quillmont/settings/qt/SettingsRootWidget.h"
#include "Quillmont/settings/qt/SettingsWindowHost.h"
#include "Quillmont/shell/AppCore.h"
#include "Quillmont/shell/qt/QtAppView.h"
#include "Quillmont/shell/qt/QtDemoOverlayView.h"
#include "Quillmont/shell/qt/QtDockPreviewView.h"
#include "Quillmont/shell/qt/QtTrackpadOverlayView.h"
#include "Quillmont/windows/QuitAllWindow.h"
#include "Quillmont/windows/WindowManager.h"
#include "Quillmont/windows/interaction/DragSnapper.h"
#include "Quillmont/windows/interaction/PinButton.h"
#include "Quillmont/windows/interaction/PinOnTop.h"
#include "Quillmont/windows/qt/LayoutPanel.h"
#include "Quillmont/windows/qt/PreviewPanel.h"
#include "Quillmont/windows/qt/QtMirrorPanel.h"
#include "Quillmont/windows/qt/QtMirrorStacking.h"
#include "Quillmont/windows/qt/QtPinButtonPanel.h"
#include "Quillmont/windows/qt/QtQuitAllView.h"
#include "Quillmont/windows/qt/QtSnapPanels.h"
#include "platform/Diagnostics.h"
#include "platform/Files.h"
#include "platform/Services.h"

#include <string>

#include <QApplication>

#include <filesystem>

namespace corvane {

App::App(const Context& context)
    : settingsHost_(
          std::make_unique<SettingsWindowHost>(context.services, context.store, context.input.pipeline(), nullptr)),
      windowManager_(context.windowManager),
      pinOnTop_(context.pinOnTop),
      mirrorStacking_(makeMirrorStacking(context.services.windowStacking, context.services.requireScheduler())) {
    // The view calls back only once the event loop runs, when the delegate exists.
    QtAppView::Callbacks callbacks;
    // The core's menu has the first say; an item it does not perform, and that carries an action,
    // is tried as an edit action of the view.
    callbacks.chosen = [this](const MenuItem& item) {
        if (!core().menu().perform(item) && item.action) QtAppView::performEditAction(*item.action);
    };
    callbacks.statusMenuWillOpen = [this] { core().menuNeedsUpdate(); };
    callbacks.reopen = [this] { (void)core().applicationShouldHandleReopen(); };
    // Captures the diagnostics service itself rather than going through core(), so it does not
    // depend on the delegate. Without that service the line is dropped.
    callbacks.diagnostic = [diagnostics = context.services.diagnostics](std::string_view line) {
        if (diagnostics) diagnostics->line(line);
    };
    // The program's resources lie in a folder beside it in the build, and in share/corvane when
    // it is installed (as bin/corvane).
    const std::filesystem::path programFolder(QCoreApplication::applicationDirPath().toStdString());
    // The first folder that exists wins. A program in /usr/bin looks in /usr/bin/resources and
    // then in /usr/share/corvane/resources; if neither is there, setResources is not called.
    for (const auto& resources :
         {programFolder / "resources", programFolder.parent_path() / "share" / "corvane" / "resources"}) {
        if (context.services.requireFiles().isDirectory(resources)) {
            settingsHost_->setResources(resources);
            break;
        }
    }
    callbacks.makeSettingsRoot = [this]() -> QWidget* { return settingsHost_->makeRoot(); };
    // The scheduler and the key style are taken from the context now, since the panel is built on
    // a later call and the lambda does not hold the context.
    callbacks.makeLayoutPanel = [this, &scheduler = context.services.requireScheduler(),
                                 keyStyle = DesktopConventions::of(context.services).keyComboStyle()]() -> QWidget* {
        // A pick runs as the plain item would: only while the window manager is active.
        return new LayoutPanel(
            [this](LentoraAction action) {
                (void)core().menu().perform(MenuAction::pickLayout, std::string(action.rawValue()));
            },
            scheduler, nullptr, keyStyle);
    };
    view_ = std::make_unique<QtAppView>(std::move(callbacks));
    actionBadgeView_ = std::make_unique<QtDemoOverlayView>();
    demoView_ = std::make_unique<QtDemoOverlayView>();
    trackpadView_ = std::make_unique<QtTrackpadOverlayView>();
    dockView_ = std::make_unique<QtDockPreviewView>();
    dragSnapper_ = std::make_unique<DragSnapper>(context.services, context.windowManager, context.input.pipeline(),
                                                 context.input.multitouch(),
                                                 DragSnapper::Views{std::make_unique<PreviewPanel>(
                                                                        PreviewPanel::snapLook()),
                                                                    std::make_unique<QtLayoutPalettePanel>(),
                                                                    {}});
    // The window manager gets a plain pointer while ownership stays here, so the destructor has to
    // take it back.
    windowManager_.setDragSnapper(dragSnapper_.get());
    // The window-manager page saves the windows on screen as a layout and ends a drag preview
    // when snapping is switched off.
    settingsHost_->setWindowFeatures(
        WindowFeatures{.captureLayout = [this](const std::string& name) { return windowManager_.capture(name); },
                       .resetDragSnapping =
                           [this] {
                               if (dragSnapper_) dragSnapper_->reset();
                           }});
    placementView_ = std::make_unique<PreviewPanel>(PreviewPanel::placementLook());
    delegate_ = std::make_unique<AppDelegate>(context, *view_,
                                              OverlayViews{actionBadgeView_.get(), demoView_.get(), trackpadView_.get(),
                                                           dockView_.get(), placementView_.get()});
    showWindowFeatures();

    // A menu-bar application: closing the settings window leaves it running.
    QApplication::setQuitOnLastWindowClosed(false);
    // Passing this as the context object ties the connection to the application object, so a quit
    // signalled after its destruction does not reach the delegate.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { delegate_->terminate(); });
}

// The delegate goes before the views it shows on.
App::~App() {
    // Reset by hand, before the members would go by themselves, so that the delegate is gone when
    // the steps below take the snapper and the widgets away.
    delegate_.reset();
    windowManager_.setDragSnapper(nullptr);
    hideWindowFeatures();
}

void App::showWindowFeatures() {
    quitAllView_ = std::make_unique<QtQuitAllView>();
    // quitAllView_ stays owned here and is lent as a pointer, while the pin button's panel below
    // is handed over for good.
    windowManager_.quitAllWindow().setView(quitAllView_.get());
    pinOnTop_.setMirrorPanels([] { return std::make_unique<QtMirrorPanel>(); });
    pinOnTop_.pinButton().setView(std::make_unique<QtPinButtonPanel>());
}

// The controllers outlive the application object; their widgets must not.
void App::hideWindowFeatures() {
    // Withdrawn before the reset, or the window manager would be left with a pointer to a
    // destroyed view.
    windowManager_.quitAllWindow().setView(nullptr);
    quitAllView_.reset();
    // The factory serves panels made later, so windows already frozen on a Qt panel are unpinned
    // first.
    pinOnTop_.unpinAll();
    pinOnTop_.setMirrorPanels([] { return std::make_unique<HeadlessMirrorPanel>(); });
    pinOnTop_.pinButton().setView(std::make_unique<HeadlessPinButtonPanel>());
}

void App::launch() { delegate_->launch(); }

void App::startedAgain(const std::vector<std::string>& arguments) { core().applicationStartedAgain(arguments); }

} // namespace corvane
