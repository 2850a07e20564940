// The program's own Qt windows on a real X desktop: a frozen window's copy (the Qt panel the
// window manager never manages) and the Quit All alert, with Qt showing on the X display (not
// offscreen as the other Qt tests), against Xvfb with the window manager scripts/with-xvfb
// starts. The order is read from the server.
#include "Quillmont/windows/qt/QtMirrorPanel.h"
#include "Quillmont/windows/qt/QtMirrorStacking.h"
#include "Quillmont/windows/qt/QtQuitAllView.h"
#include "platform/ManualScheduler.h"
#include "platform/host/x11/TestXWindow.h"
#include "platform/host/x11/X11WindowStacking.h"
#include "platform/host/x11/X11Windows.h"
#include "platform/host/x11/XConnection.h"
#include "support/QtApplication.h"

#include <QGuiApplication>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace corvane {

namespace {

class QtMirrorStackingOnX : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        connection = platform::host::XConnection::open(why);
        if (!connection) GTEST_SKIP() << "no X display: " << why;
        if (!connection->windowManagerName()) GTEST_SKIP() << "no EWMH window manager runs on the X display";
        // The first test of this program makes Qt show on the X display.
        if (!QCoreApplication::instance()) qputenv("QT_QPA_PLATFORM", "xcb");
        ensureQtApplication();
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "Qt does not show on X";
        windows = std::make_unique<platform::host::X11Windows>(connection);
        stacking = std::make_unique<platform::host::X11WindowStacking>(*windows);
        mirrors = makeMirrorStacking(stacking.get(), queue);
        ASSERT_NE(mirrors, nullptr);
    }

    // The place of a window's top-level window in the server's order, bottom first.
    std::ptrdiff_t place(std::uint32_t window) const {
        auto order = editor->rootStacking();
        auto found = std::find(order.begin(), order.end(), editor->topLevelOf(window));
        return found == order.end() ? -1 : found - order.begin();
    }

    // Runs Qt's events, hands the server's news to the program and runs its passes until `done`
    // holds; 5 s at most.
    bool settles(const std::function<bool()>& done) {
        for (int turn = 0; turn < 250; ++turn) {
            if (done()) return true;
            QCoreApplication::processEvents();
            connection->waitAndDispatch(0.02);
            queue.runPending();
        }
        return done();
    }

    std::shared_ptr<platform::host::XConnection> connection;
    std::unique_ptr<platform::host::X11Windows> windows;
    std::unique_ptr<platform::host::X11WindowStacking> stacking;
    platform::ManualScheduler queue;
    std::unique_ptr<MirrorStacking> mirrors;
    std::unique_ptr<TestXWindow> editor;
};

TEST_F(QtMirrorStackingOnX, TheQuitAllAlertComesAboveTheCopyOfAFrozenWindow) {
    std::string why;
    editor = TestXWindow::open("Editor", "Editor", 4401, why, TestXWindow::Look::at(100, 100, 500, 400, "Editor"));
    ASSERT_TRUE(editor) << why;
    ASSERT_TRUE(editor->waitUntilShown());

    QtMirrorPanel copy;
    copy.setGeometry(150, 150, 400, 300);
    copy.orderFrontRegardless();
    auto copyNumber = static_cast<std::uint32_t>(copy.winId());
    ASSERT_TRUE(settles([&] { return place(copyNumber) > place(editor->id()); }));

    QtQuitAllView view;
    view.showAlert(QuitAllView::Alert{"Some applications did not quit", "", {"OK"}}, [](auto) {});
    ASSERT_NE(view.alert(), nullptr);
    auto alertNumber = static_cast<std::uint32_t>(view.alert()->winId());
    EXPECT_TRUE(settles([&] {
        return editor->topLevelOf(alertNumber) != alertNumber && place(copyNumber) + 1 == place(alertNumber) &&
               place(copyNumber) > place(editor->id());
    })) << "copy at " << place(copyNumber) << ", alert at " << place(alertNumber) << ", editor at "
        << place(editor->id());

    // The alert answered: the copy stays above the editor.
    view.alert()->close();
    EXPECT_TRUE(settles([&] { return view.alert() == nullptr && place(copyNumber) > place(editor->id()); }));
}

} // namespace

} // namespace corvane
