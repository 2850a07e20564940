#pragma once

#include <QWidget>

namespace corvane {

// The look of the window manager's floating panels on Qt: frameless, above every other window,
// on every desktop, outside the window cycle, never taking the keyboard focus or activating this
// program when shown. Main thread.
void makeFloatingPanel(QWidget& panel);

} // namespace corvane
