#include "Quillmont/shell/qt/QtAppView.h"
#include "support/QtApplication.h"

#include <QApplication>
#include <QMainWindow>
#include <QSystemTrayIcon>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {

namespace {

std::vector<std::string>* qtMessages = nullptr;

void keepQtMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (qtMessages) qtMessages->push_back(message.toStdString());
}

} // namespace

TEST(QtAppView, MakesTheStatusItemEvenWithoutATrayAndSaysSo) {
    ensureQtApplication();
    // The offscreen platform has no system tray, and none can start later: Qt waits for one only
    // on X11.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    std::vector<std::string> lines;
    QtAppView::Callbacks callbacks;
    callbacks.diagnostic = [&](std::string_view line) { lines.emplace_back(line); };
    QtAppView view(std::move(callbacks));
    view.showStatusMenu({});
    std::vector<std::string> messages;
    qtMessages = &messages;
    QtMessageHandler previous = qInstallMessageHandler(keepQtMessage);
    view.makeStatusItem("hand.raised", "Corvane");
    qInstallMessageHandler(previous);
    qtMessages = nullptr;

    ASSERT_NE(view.statusItem(), nullptr);
    EXPECT_EQ(view.statusItem()->contextMenu(), view.statusMenu());
    EXPECT_EQ(view.statusItem()->toolTip(), QStringLiteral("Corvane"));
    EXPECT_EQ(lines, std::vector<std::string>{"Corvane: no system tray on this display; the status item is not shown"});
    // Qt is not asked to wait for a tray through a signal this platform lacks.
    EXPECT_EQ(messages, std::vector<std::string>{});
}

} // namespace corvane

namespace corvane {

TEST(QtAppView, TheSettingsWindowOpensWithItsContentAtItsSizeBelowTheMenuBar) {
    ensureQtApplication();
    QtAppView view(QtAppView::Callbacks{});
    MenuItem close;
    close.title = "Close";
    close.keyEquivalent = "w";
    close.action = MenuAction::performClose;
    MenuItem file;
    file.kind = MenuItem::Kind::submenu;
    file.title = "File";
    file.submenu.push_back(close);
    view.installMainMenu({file});
    view.showSettingsWindow();
    QMainWindow* window = view.settingsWindow();
    ASSERT_NE(window, nullptr);
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ASSERT_NE(window->menuWidget(), nullptr);
    EXPECT_TRUE(window->menuWidget()->isVisible());
    EXPECT_EQ(window->centralWidget()->size(), QSize(QtAppView::settingsWidth, QtAppView::settingsHeight));
    window->close();
}

} // namespace corvane
