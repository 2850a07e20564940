#pragma once

#include <QApplication>
#include <QCoreApplication>

namespace corvane {

// Makes the one QApplication the Qt tests of a binary share (run with QT_QPA_PLATFORM=offscreen).
// Header only: only the Qt test binaries include it.
inline void ensureQtApplication() {
    static int argc = 1;
    static char name[] = "tests";
    static char* argv[] = {name, nullptr};
    static QApplication* application = QCoreApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)application;
}

} // namespace corvane
