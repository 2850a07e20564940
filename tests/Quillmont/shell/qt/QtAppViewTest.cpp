/*
 * Checks the application's Qt front end in three situations: no system tray at all, a tray that
 * starts after the status item was asked for, and the settings window under its menu bar. The view
 * reports through its diagnostic callback, and the tests compare those lines as well as the
 * resulting widgets. For the late tray the test plays the desktop's part itself, on a message bus
 * of its own, with the view and the tray on separate connections. The status menu is handed over
 * before the status item is made, and the item must then carry that menu.
 */
#include "Quillmont/shell/qt/QtAppView.h"
#include "support/PrivateDBusDaemon.h"
#include "support/QtApplication.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMainWindow>
#include <QTest>

#include <QSystemTrayIcon>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace corvane {

namespace {

// Qt's message handler is a plain function and cannot capture, so it finds the list through this
// pointer. While it is null, messages are dropped.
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
    // The line is a view into the caller's text, so it is copied into a string. The list is
    // declared before the view and so outlives it.
    callbacks.diagnostic = [&](std::string_view line) { lines.emplace_back(line); };
    QtAppView view(std::move(callbacks));
    view.showStatusMenu({});
    std::vector<std::string> messages;
    qtMessages = &messages;
    QtMessageHandler previous = qInstallMessageHandler(keepQtMessage);
    view.makeStatusItem("hand.raised", "Corvane");
    // The old handler comes back and the pointer is cleared before the first ASSERT. A failure
    // that leaves the test early thus cannot leave Qt writing to a dead list.
    qInstallMessageHandler(previous);
    qtMessages = nullptr;

    ASSERT_NE(view.statusItem(), nullptr);
    EXPECT_EQ(view.statusItem()->contextMenu(), view.statusMenu());
    EXPECT_EQ(view.statusItem()->toolTip(), QStringLiteral("Corvane"));
    EXPECT_EQ(lines, std::vector<std::string>{"Corvane: no system tray on this display; the status item is not shown"});
    // Qt is not asked to wait for a tray through a signal this platform lacks.
    EXPECT_EQ(messages, std::vector<std::string>{});
}

namespace {

// A tray of the freedesktop kind as the desktop's panel starts it: the watcher, with its host
// registered.
class FakeStatusNotifierWatcher final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    // Answers the two calls a tray client makes: whether a host is registered, and the
    // registration of an item, which gets an empty reply. Anything else gets an UnknownMethod
    // error, so the caller need not wait for a timeout. Returning true tells Qt the message has
    // been dealt with.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        QDBusMessage reply = message.createReply();
        if (message.interface() == QStringLiteral("org.freedesktop.DBus.Properties") &&
            message.member() == QStringLiteral("Get") &&
            message.arguments().value(1).toString() == QStringLiteral("IsStatusNotifierHostRegistered")) {
            // Properties.Get returns a D-Bus variant, so the bool is wrapped in QDBusVariant; a
            // bare bool would have the wrong signature.
            reply << QVariant::fromValue(QDBusVariant(true));
        } else if (message.member() != QStringLiteral("RegisterStatusNotifierItem")) {
            reply = message.createErrorReply(QDBusError::UnknownMethod, message.member());
        }
        connection.send(reply);
        return true;
    }
};

} // namespace

TEST(QtAppView, TheStatusItemAppearsWhenATrayStartsAfterIt) {
    ensureQtApplication();
    // A bus of its own keeps the desktop's real tray out of the test, so that there is none at
    // first.
    PrivateDBusDaemon daemon("session");
    ASSERT_TRUE(daemon.started()) << "dbus-daemon (Debian's dbus-daemon package) runs a bus for the test";
    const QString address = QString::fromStdString(daemon.address());
    {
        QDBusConnection program = QDBusConnection::connectToBus(address, QStringLiteral("corvane-test-program"));
        ASSERT_TRUE(program.isConnected());
        std::vector<std::string> lines;
        QtAppView::Callbacks callbacks;
        callbacks.diagnostic = [&](std::string_view line) { lines.emplace_back(line); };
        QtAppView view(std::move(callbacks), nullptr, program);
        view.showStatusMenu({});
        view.makeStatusItem("hand.raised", "Corvane");
        // No tray yet: the item waits for one.
        EXPECT_EQ(view.statusItem(), nullptr);
        EXPECT_EQ(lines,
                  std::vector<std::string>{"Corvane: no system tray yet; the status item appears once there is one"});

        // The desktop's panel starts, with its tray.
        QDBusConnection panel = QDBusConnection::connectToBus(address, QStringLiteral("corvane-test-panel"));
        FakeStatusNotifierWatcher watcher;
        // The object is in place before the service name is claimed. The name's appearance is what
        // tells others of the tray, and a question asked at once must find something to answer it.
        ASSERT_TRUE(panel.registerVirtualObject(QStringLiteral("/StatusNotifierWatcher"), &watcher));
        ASSERT_TRUE(panel.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
        // Both ends live in this process, so the event loop has to run for the messages to pass;
        // it waits at most 5 seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return view.statusItem() != nullptr; }, 5000));
        ASSERT_NE(view.statusItem(), nullptr);
        EXPECT_TRUE(view.statusItem()->isVisible());
        EXPECT_EQ(view.statusItem()->contextMenu(), view.statusMenu());
        EXPECT_EQ(view.statusItem()->toolTip(), QStringLiteral("Corvane"));
        EXPECT_EQ(lines.back(), "Corvane: a system tray appeared; the status item is shown");
        // The watcher is a local object and the named connection outlasts this block, so it is
        // unregistered before it is destroyed.
        panel.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        panel.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("corvane-test-panel"));
    QDBusConnection::disconnectFromBus(QStringLiteral("corvane-test-program"));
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
    // The menu is installed while there is no settings window yet, so the view must keep it and
    // put it into the window when that opens.
    view.installMainMenu({file});
    view.showSettingsWindow();
    QMainWindow* window = view.settingsWindow();
    ASSERT_NE(window, nullptr);
    // Delivers the pending layout requests at once, for every widget, so that the sizes read below
    // are the settled ones.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ASSERT_NE(window->menuWidget(), nullptr);
    EXPECT_TRUE(window->menuWidget()->isVisible());
    // The size is the content's own: the menu bar must add to the window's height, not take from
    // the content.
    EXPECT_EQ(window->centralWidget()->size(), QSize(QtAppView::settingsWidth, QtAppView::settingsHeight));
    window->close();
}

} // namespace corvane
