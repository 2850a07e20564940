#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace corvane {

// The one set-up of the program's floating panels on Qt (the window manager's panels, the
// previews and the overlays alike): frameless, above every other window, on every desktop,
// outside the window cycle, never taking the keyboard focus or activating this program when
// shown, translucent where nothing is drawn. Without `shadow` the system draws none around it.
// Main thread.
void makeFloatingPanel(QWidget& panel, bool shadow = true);
// Lets the mouse pass through a floating panel to the windows under it, or stops it again.
void makeMouseTransparent(QWidget& panel, bool transparent = true);

// Strokes a rounded rectangle's border just inside its edge.
void strokeInside(QPainter& painter, const QRectF& rect, double radius, const QColor& colour, double width = 1);

} // namespace corvane
