#include "Quillmont/shell/qt/App.h"

#include "Quillmont/shell/AppCore.h"
#include "Quillmont/shell/qt/QtAppView.h"
#include "platform/Diagnostics.h"
#include "platform/Services.h"

#include <QApplication>

namespace corvane {

App::App(const Context& context) {
    // The view calls back only once the event loop runs, when the delegate exists.
    QtAppView::Callbacks callbacks;
    callbacks.chosen = [this](const MenuItem& item) {
        if (!core().menu().perform(item) && item.action) QtAppView::performEditAction(*item.action);
    };
    callbacks.statusMenuWillOpen = [this] { core().menuNeedsUpdate(); };
    callbacks.reopen = [this] { (void)core().applicationShouldHandleReopen(); };
    callbacks.diagnostic = [diagnostics = context.services.diagnostics](std::string_view line) {
        if (diagnostics) diagnostics->line(line);
    };
    view_ = std::make_unique<QtAppView>(std::move(callbacks));
    delegate_ = std::make_unique<AppDelegate>(context, *view_);

    // A menu-bar application: closing the settings window leaves it running.
    QApplication::setQuitOnLastWindowClosed(false);
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { delegate_->terminate(); });
}

// The delegate goes before the view it shows on.
App::~App() {
    delegate_.reset();
}

void App::launch() {
    delegate_->launch();
}

} // namespace corvane
