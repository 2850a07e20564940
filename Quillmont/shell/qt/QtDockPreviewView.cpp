/*
 * Measures, shows and hides the Dock preview on one kept panel. fittingHeight() fills the same
 * panel that show() uses, so measuring replaces the current content and its handlers until show()
 * sets them again.
 */
#include "Quillmont/shell/qt/QtDockPreviewView.h"

#include "Quillmont/shell/qt/DockPreviewPanel.h"

namespace corvane {

QtDockPreviewView::QtDockPreviewView() = default;
QtDockPreviewView::~QtDockPreviewView() = default;

DockPreviewPanel& QtDockPreviewView::ensurePanel() {
    if (!panel_) panel_ = std::make_unique<DockPreviewPanel>();
    return *panel_;
}

double QtDockPreviewView::fittingHeight(const DockPreviewContent& content) {
    // The content is laid out as it will be shown; show() builds it afresh.
    ensurePanel().setContent(content, {});
    return ensurePanel().fittingHeight();
}

void QtDockPreviewView::show(const DockPreviewContent& content, const Rect& frame, Handlers handlers) {
    DockPreviewPanel& shown = ensurePanel();
    shown.setContent(content, std::move(handlers));
    shown.setScreenFrame(frame);
    // Must follow setScreenFrame(), which gives the panel the size read here.
    shown.content()->resize(shown.size());
    shown.orderFront();
}

void QtDockPreviewView::hide() {
    if (!panel_) return;
    panel_->orderOut();
    // The panel stays for reuse; only its content is dropped.
    panel_->clearContent();
}

} // namespace corvane
