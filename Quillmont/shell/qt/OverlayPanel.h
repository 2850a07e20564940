#pragma once

#include "ZadizezIved/Geometry.h"

#include <QString>
#include <QWidget>

namespace corvane {

// A frameless, translucent panel that floats above other windows on every desktop, never takes
// keyboard focus and, while it ignores the mouse, lets clicks through to the windows below (the
// one floating-panel set-up, without a shadow).
// Frames come in screen coordinates (origin at the bottom left of the first screen, y up) and
// are converted to Qt's here. The overlays draw on subclasses of it. Main thread.
class OverlayPanel : public QWidget {
public:
    OverlayPanel(const QString& title, bool ignoresMouseEvents, QWidget* parent = nullptr);

    // Moves and resizes the panel to a frame in screen coordinates.
    void setScreenFrame(const Rect& frame);
    // The panel's frame in screen coordinates.
    Rect screenFrame() const;
    // Shows the panel in front without activating the program.
    void orderFront();
    void orderOut();
    bool ignoresMouseEvents() const { return ignoresMouseEvents_; }
    void setIgnoresMouseEvents(bool ignores);

private:
    bool ignoresMouseEvents_;
};

} // namespace corvane
