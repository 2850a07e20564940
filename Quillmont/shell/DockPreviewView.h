#pragma once

#include "Quillmont/shell/DockPreviewLayout.h"

#include <functional>

namespace corvane {

// The Dock preview's panel as its controller drives it: a floating panel that does not activate
// the program but takes clicks at once. Frames are in screen coordinates (origin at the bottom
// left of the first screen, y up). Main thread.
class DockPreviewView {
public:
    struct Handlers {
        // A thumbnail was clicked.
        std::function<void(const WindowPreview& window)> select;
        // "Allow Window Thumbnails…" was clicked.
        std::function<void()> allowThumbnails;
    };

    virtual ~DockPreviewView() = default;

    // The height the content needs at its panel width.
    virtual double fittingHeight(const DockPreviewContent& content) = 0;
    // Replaces the panel's content, gives it the frame and orders it front without activating
    // the program.
    virtual void show(const DockPreviewContent& content, const Rect& frame, Handlers handlers) = 0;
    // Orders the panel out and removes its content.
    virtual void hide() = 0;
};

} // namespace corvane
