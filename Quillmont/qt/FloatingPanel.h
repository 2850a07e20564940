#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

#include <vector>

class QPainter;

namespace corvane {

// The one set-up of the program's floating panels on Qt (the window manager's panels, the
// previews and the overlays alike): frameless, above every other window, on every desktop,
// outside the window cycle, never taking the keyboard focus or activating this program when
// shown, translucent where nothing is drawn. Without `shadow` the system draws none around it.
// Main thread.
void makeFloatingPanel(QWidget& panel, bool shadow = true);
// A floating panel the window manager stacks among the program's own windows instead of one it
// never touches: X keeps a window the manager bypasses above every managed window, so nothing of
// ours could come above it. A frozen window's mirror is one.
void makeStackedFloatingPanel(QWidget& panel);
// The program's own windows (settings, checklists, alerts) stay above its stacked floating panels:
// they share the panels' stays-on-top layer, and raiseOwnWindows() brings them back above a panel
// that has just come up.
void keepAboveFloatingPanels(QWidget& window);
// The program's own windows on screen: visible top-level windows and dialogs, not its panels,
// menus or tool tips.
std::vector<QWidget*> ownWindows();
void raiseOwnWindows();
// Lets the mouse pass through a floating panel to the windows under it, or stops it again.
void makeMouseTransparent(QWidget& panel, bool transparent = true);

// Strokes a rounded rectangle's border just inside its edge.
void strokeInside(QPainter& painter, const QRectF& rect, double radius, const QColor& colour, double width = 1);

} // namespace corvane
