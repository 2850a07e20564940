#pragma once

#include "Quillmont/shell/DockPreviewView.h"

#include <memory>

namespace corvane {

class DockPreviewPanel;

// The Dock preview's panel on Qt, made on first use and kept. Main thread.
class QtDockPreviewView final : public DockPreviewView {
public:
    QtDockPreviewView();
    ~QtDockPreviewView() override;

    double fittingHeight(const DockPreviewContent& content) override;
    void show(const DockPreviewContent& content, const Rect& frame, Handlers handlers) override;
    void hide() override;

    // None until first needed.
    DockPreviewPanel* panel() const { return panel_.get(); }

private:
    DockPreviewPanel& ensurePanel();

    std::unique_ptr<DockPreviewPanel> panel_;
};

} // namespace corvane
