#pragma once

#include "Quillmont/shell/AppView.h"

#include <QDBusConnection>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QMainWindow;
class QMenu;
class QMenuBar;
class QSystemTrayIcon;
class QWidget;

namespace corvane {

class QtMenu;
class StatusNotifierHostWatch;

// The application's windowing side on Qt: the status item is a tray icon. While the desktop has
// no system tray yet, on X11 it is made at once (Qt shows it once an X11 tray appears); elsewhere
// (Wayland) it is made once a tray appears on the session bus (a StatusNotifierWatcher with its
// host), as at login, when the tray may start after the program. The main menu
// is the settings window's menu bar (which macOS shows as the global one), and the settings
// window is a main window made on first use and kept for the life of the application. Main
// thread.
class QtAppView final : public QObject, public AppView {
public:
    struct Callbacks {
        // A menu item was chosen.
        std::function<void(const MenuItem&)> chosen;
        // The status menu is about to open.
        std::function<void()> statusMenuWillOpen;
        // The user clicked the status item (asking for the application again).
        std::function<void()> reopen;
        // Writes one diagnostic line.
        std::function<void(std::string_view)> diagnostic;
        // Makes the settings window's content when the window is first shown; an empty root
        // without it.
        std::function<QWidget*()> makeSettingsRoot;
        // Makes the layout panel, shown in the status menu where the tray can hold it; without
        // it the menu lists the panel's window actions as plain items.
        std::function<QWidget*()> makeLayoutPanel;
    };

    static constexpr int settingsWidth = 860;
    static constexpr int settingsHeight = 600;
    static constexpr int settingsMinimumWidth = 760;
    static constexpr int settingsMinimumHeight = 480;

    // `sessionBus` is where a tray is looked for (by default the session bus).
    explicit QtAppView(Callbacks callbacks, QObject* parent = nullptr,
                       std::optional<QDBusConnection> sessionBus = std::nullopt);
    ~QtAppView() override;

    void makeStatusItem(std::string_view symbol, std::string_view accessibilityDescription) override;
    void showStatusMenu(const std::vector<MenuItem>& items) override;
    void installMainMenu(const std::vector<MenuItem>& items) override;
    void showSettingsWindow() override;
    void terminate() override;

    // Runs an edit action on the focused control of the active window (its text field's undo,
    // copy, …) or closes that window.
    static void performEditAction(MenuAction action);

    QSystemTrayIcon* statusItem() const { return statusItem_.get(); }
    QMenu* statusMenu() const { return statusMenu_.get(); }
    QMenuBar* mainMenu() const { return mainMenu_; }
    QMainWindow* settingsWindow() const { return settingsWindow_.get(); }
    // Whether the status menu shows the layout panel.
    bool showsLayoutPanel() const;

private:
    void makeTrayIcon(bool show);
    // A tray menu that the desktop draws itself (handed over D-Bus, or the platform's native
    // menu) drops widgets: only a menu Qt draws can hold the panel.
    void refreshLayoutPanel();

    Callbacks callbacks_;
    std::optional<QDBusConnection> sessionBus_;
    std::unique_ptr<StatusNotifierHostWatch> trayWatch_;
    QString statusSymbol_;
    QString statusDescription_;
    std::unique_ptr<QSystemTrayIcon> statusItem_;
    std::unique_ptr<QMenu> statusMenu_;
    QtMenu* statusMenuRenderer_ = nullptr;
    // Owned here until the settings window takes it (where the platform has no global menu bar).
    std::unique_ptr<QMenuBar> ownedMainMenu_;
    QMenuBar* mainMenu_ = nullptr;
    std::unique_ptr<QMainWindow> settingsWindow_;
};

} // namespace corvane
