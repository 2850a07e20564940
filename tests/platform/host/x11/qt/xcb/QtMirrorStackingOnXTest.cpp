// The program's own Qt windows on a real X desktop: a frozen window's copy (the Qt panel the
// window manager never manages) and the Quit All alert, with Qt showing on the X display (not
// offscreen as the other Qt tests), against Xvfb with the window manager scripts/with-xvfb
// starts. The order is read from the server.
#include "Quillmont/windows/qt/QtMirrorPanel.h"
#include "Quillmont/windows/qt/QtMirrorStacking.h"
#include "Quillmont/windows/qt/QtQuitAllView.h"
#include "platform/host/x11/StackingDisplay.h"
#include "platform/host/x11/TestXWindow.h"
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
        display = StackingDisplay::open(why);
        if (!display) GTEST_SKIP() << why;
        // The first test of this program makes Qt show on the X display.
        if (!QCoreApplication::instance()) qputenv("QT_QPA_PLATFORM", "xcb");
        ensureQtApplication();
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "Qt does not show on X";
        mirrors = makeMirrorStacking(display->stacking.get(), display->queue);
        ASSERT_NE(mirrors, nullptr);
    }

    // The place of a window's top-level window in the server's order, bottom first.
    std::ptrdiff_t place(std::uint32_t window) const {
        auto order = editor->rootStacking();
        auto found = std::find(order.begin(), order.end(), editor->topLevelOf(window));
        return found == order.end() ? -1 : found - order.begin();
    }

    // With Qt's events run in between.
    bool settles(const std::function<bool()>& done) {
        return display->settles(done, [] { QCoreApplication::processEvents(); });
    }

    std::unique_ptr<StackingDisplay> display;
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
    })) << "copy at "
        << place(copyNumber) << ", alert at " << place(alertNumber) << ", editor at " << place(editor->id());

    // The alert answered: the copy stays above the editor.
    view.alert()->close();
    EXPECT_TRUE(settles([&] { return view.alert() == nullptr && place(copyNumber) > place(editor->id()); }));
}

} // namespace

} // namespace corvane
