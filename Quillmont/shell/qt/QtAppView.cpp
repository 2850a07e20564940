#include "Quillmont/shell/qt/QtAppView.h"

#include "Quillmont/qt/SymbolIcons.h"
#include "Quillmont/shell/qt/QtMenu.h"
#include "Quillmont/shell/qt/StatusNotifierHostWatch.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QWidget>

namespace corvane {

QtAppView::QtAppView(Callbacks callbacks, QObject* parent, std::optional<QDBusConnection> sessionBus)
    : QObject(parent), callbacks_(std::move(callbacks)), sessionBus_(std::move(sessionBus)) {}

QtAppView::~QtAppView() {
    // The settings window owns the menu bar once it shows it; it goes first.
    settingsWindow_.reset();
}

namespace {

// Qt waits for a tray that starts later only on X11, through a signal of its X11 platform; on
// other platforms (offscreen, or Wayland without a tray on D-Bus) showing the item before a tray
// exists only makes Qt warn that the signal is missing.
bool trayCanAppearLater() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

} // namespace

void QtAppView::makeStatusItem(std::string_view symbol, std::string_view accessibilityDescription) {
    statusSymbol_ = QString::fromUtf8(symbol.data(), static_cast<qsizetype>(symbol.size()));
    statusDescription_ = QString::fromUtf8(accessibilityDescription.data(),
                                           static_cast<qsizetype>(accessibilityDescription.size()));
    if (!trayCanAppearLater()) {
        // Qt looks for a tray on the session bus once, when the first item is made, and never
        // again: made before the tray is there, the item would never show. So it is made once
        // the tray has come.
        trayWatch_ = std::make_unique<StatusNotifierHostWatch>(
            sessionBus_ ? *sessionBus_ : QDBusConnection::sessionBus(), [this] {
                if (statusItem_) return;
                if (callbacks_.diagnostic)
                    callbacks_.diagnostic("Corvane: a system tray appeared; the status item is shown");
                makeTrayIcon(true);
            });
        if (trayWatch_->connected() && !trayWatch_->present()) {
            if (callbacks_.diagnostic)
                callbacks_.diagnostic("Corvane: no system tray yet; the status item appears once there is one");
            return;
        }
    }
    // Without a tray the application would have neither window nor menu: the item is made all
    // the same, and where it can, Qt puts it in the tray once one appears.
    const bool trayNow = QSystemTrayIcon::isSystemTrayAvailable();
    const bool show = trayNow || trayCanAppearLater();
    if (!trayNow && callbacks_.diagnostic) {
        callbacks_.diagnostic(show ? "Corvane: no system tray yet; the status item appears once there is one"
                                   : "Corvane: no system tray on this display; the status item is not shown");
    }
    makeTrayIcon(show);
}

void QtAppView::makeTrayIcon(bool show) {
    statusItem_ = std::make_unique<QSystemTrayIcon>();
    statusItem_->setIcon(SymbolIcons::icon(statusSymbol_.toStdString()));
    statusItem_->setToolTip(statusDescription_);
    connect(statusItem_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // The context menu opens by itself; a click on the item asks for the application.
        if ((reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) && callbacks_.reopen) {
            callbacks_.reopen();
        }
    });
    if (statusMenu_) statusItem_->setContextMenu(statusMenu_.get());
    refreshLayoutPanel();
    if (show) statusItem_->show();
}

void QtAppView::showStatusMenu(const std::vector<MenuItem>& items) {
    if (!statusMenu_) {
        statusMenu_ = std::make_unique<QMenu>();
        statusMenuRenderer_ = new QtMenu(statusMenu_.get(), callbacks_.chosen, statusMenu_.get());
        connect(statusMenu_.get(), &QMenu::aboutToShow, this, [this] {
            if (callbacks_.statusMenuWillOpen) callbacks_.statusMenuWillOpen();
        });
        if (statusItem_) statusItem_->setContextMenu(statusMenu_.get());
        refreshLayoutPanel();
    }
    statusMenuRenderer_->apply(items);
}

void QtAppView::refreshLayoutPanel() {
    // Known only once the tray has taken the menu.
    if (!statusItem_ || !statusMenu_ || !statusMenuRenderer_) return;
    bool holds = callbacks_.makeLayoutPanel && statusMenu_->platformMenu() == nullptr;
    if (holds == statusMenuRenderer_->showsLayoutPanel()) return;
    statusMenuRenderer_->setLayoutPanel(holds ? callbacks_.makeLayoutPanel : QtMenu::MakePanel());
}

bool QtAppView::showsLayoutPanel() const { return statusMenuRenderer_ && statusMenuRenderer_->showsLayoutPanel(); }

void QtAppView::installMainMenu(const std::vector<MenuItem>& items) {
    ownedMainMenu_ = std::make_unique<QMenuBar>();
    mainMenu_ = ownedMainMenu_.get();
    QtMenu::fill(mainMenu_, items, callbacks_.chosen);
}

void QtAppView::showSettingsWindow() {
    if (!settingsWindow_) {
        settingsWindow_ = std::make_unique<QMainWindow>();
        settingsWindow_->setWindowTitle(QStringLiteral("Corvane"));
        settingsWindow_->setUnifiedTitleAndToolBarOnMac(true);
        QWidget* root = callbacks_.makeSettingsRoot ? callbacks_.makeSettingsRoot() : new QWidget;
        if (root->objectName().isEmpty()) root->setObjectName(QStringLiteral("CorvaneSettingsRoot"));
        root->setMinimumSize(settingsMinimumWidth, settingsMinimumHeight);
        settingsWindow_->setCentralWidget(root);
        if (ownedMainMenu_) settingsWindow_->setMenuBar(ownedMainMenu_.release());
        // The content opens at its size; a menu bar drawn in the window comes on top of it.
        const QMenuBar* bar = qobject_cast<QMenuBar*>(settingsWindow_->menuWidget());
        const int barHeight = bar && !bar->isNativeMenuBar() ? bar->sizeHint().height() : 0;
        settingsWindow_->resize(settingsWidth, settingsHeight + barHeight);
        // Closing only hides the window; the next opening shows the same one.
        settingsWindow_->setAttribute(Qt::WA_DeleteOnClose, false);
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            settingsWindow_->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, settingsWindow_->size(),
                                                             screen->availableGeometry()));
        }
    }
    if (settingsWindow_->isMinimized()) settingsWindow_->showNormal();
    settingsWindow_->show();
    settingsWindow_->raise();
    settingsWindow_->activateWindow();
}

void QtAppView::terminate() { QCoreApplication::quit(); }

void QtAppView::performEditAction(MenuAction action) {
    if (action == MenuAction::performClose) {
        if (QWidget* window = QApplication::activeWindow()) window->close();
        return;
    }
    const char* slot = nullptr;
    switch (action) {
    case MenuAction::undo:
        slot = "undo";
        break;
    case MenuAction::redo:
        slot = "redo";
        break;
    case MenuAction::cut:
        slot = "cut";
        break;
    case MenuAction::copy:
        slot = "copy";
        break;
    case MenuAction::paste:
        slot = "paste";
        break;
    case MenuAction::selectAll:
        slot = "selectAll";
        break;
    default:
        return;
    }
    // Text fields offer these as slots; other controls simply do not answer.
    if (QWidget* focused = QApplication::focusWidget()) {
        if (focused->metaObject()->indexOfMethod(
                QMetaObject::normalizedSignature((std::string(slot) + "()").c_str())) >= 0) {
            QMetaObject::invokeMethod(focused, slot);
        }
    }
}

} // namespace corvane
