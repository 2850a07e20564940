#include "Quillmont/shell/qt/App.h"

#include "Quillmont/input/GestureInput.h"
#include "Quillmont/shell/AppCore.h"
#include "Quillmont/shell/LiveAppParts.h"
#include "Quillmont/shell/qt/QtAppView.h"

#include <QApplication>

App::App(const Context& context) : parts_(std::make_unique<LiveAppParts>(context.services, context.store, context.input)) {
    QtAppView::Callbacks callbacks;
    callbacks.chosen = [this](const MenuItem& item) {
        if (!core_->menu().perform(item) && item.action) QtAppView::performEditAction(*item.action);
    };
    callbacks.statusMenuWillOpen = [this] { core_->menuNeedsUpdate(); };
    callbacks.reopen = [this] { (void)core_->applicationShouldHandleReopen(); };
    view_ = std::make_unique<QtAppView>(std::move(callbacks));
    core_ = std::make_unique<AppCore>(AppCore::Context{context.services, context.store, context.input.pipeline(),
                                                       context.windowManager, context.pinOnTop, context.hotkeys,
                                                       *parts_, *view_, context.arguments});

    // A menu-bar application: closing the settings window leaves it running.
    QApplication::setQuitOnLastWindowClosed(false);
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (!launched_ || terminated_) return;
        terminated_ = true;
        core_->applicationWillTerminate();
    });
}

App::~App() = default;

void App::launch() {
    if (launched_) return;
    launched_ = true;
    core_->applicationDidFinishLaunching();
}
