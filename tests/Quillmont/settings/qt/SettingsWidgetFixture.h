#pragma once

#include "Quillmont/model/SavedWindowLayout.h"
#include "Quillmont/settings/ActionRow.h"
#include "Quillmont/settings/qt/ActionRowWidget.h"
#include "Quillmont/settings/qt/GesturesPageWidget.h"
#include "Quillmont/settings/qt/SettingsRootWidget.h"
#include "support/QtApplication.h"
#include "support/SettingsFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QPushButton>

#include <memory>

namespace corvane {

// The settings window's root on a simulated desktop, shown offscreen at the window's size with
// a fixed font, so layouts and pictures come out the same everywhere.
class SettingsWidgetFixture : public SettingsFixture {
protected:
    explicit SettingsWidgetFixture(bool appLauncher = true) : SettingsFixture(appLauncher) {
        ensureQtApplication();
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(13);
        QApplication::setFont(font);
    }

    SettingsRootWidget& showRoot() { return showRoot(services()); }
    SettingsRootWidget& showRoot(const SettingsServices& with) {
        root = std::make_unique<SettingsRootWidget>(with);
        root->resize(860, 600);
        root->show();
        return *root;
    }

    GesturesPageWidget* page() { return dynamic_cast<GesturesPageWidget*>(root->detailPage()); }

    // A saved window layout of that name, its identifier made from `seed`.
    static SavedWindowLayout savedLayout(std::uint8_t seed, std::string name) {
        SavedWindowLayout layout;
        layout.id = Uuid::version4({seed});
        layout.name = std::move(name);
        return layout;
    }

    // A dark desktop palette as GNOME's and KDE's dark themes give Qt: dark window and base,
    // light text, the controls' colours close to the window's.
    static QPalette darkPalette() {
        QPalette dark;
        const QColor window(36, 36, 36), base(30, 30, 30), text(238, 238, 238);
        dark.setColor(QPalette::Window, window);
        dark.setColor(QPalette::WindowText, text);
        dark.setColor(QPalette::Base, base);
        dark.setColor(QPalette::AlternateBase, QColor(42, 42, 42));
        dark.setColor(QPalette::Text, text);
        dark.setColor(QPalette::Button, QColor(48, 48, 48));
        dark.setColor(QPalette::ButtonText, text);
        dark.setColor(QPalette::Light, QColor(66, 66, 66));
        dark.setColor(QPalette::Midlight, QColor(56, 56, 56));
        dark.setColor(QPalette::Mid, QColor(40, 40, 40));
        dark.setColor(QPalette::Dark, QColor(20, 20, 20));
        dark.setColor(QPalette::Shadow, Qt::black);
        dark.setColor(QPalette::Highlight, QColor(53, 132, 228));
        dark.setColor(QPalette::HighlightedText, Qt::white);
        dark.setColor(QPalette::Link, QColor(120, 174, 237));
        dark.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
        dark.setColor(QPalette::ToolTipBase, window);
        dark.setColor(QPalette::ToolTipText, text);
        return dark;
    }

    // Picks a kind in a row's picker as the user would.
    static void pick(ActionRowWidget& row, ActionKind kind) {
        int index = row.picker()->findData(static_cast<int>(static_cast<ActionKind::Value>(kind)));
        ASSERT_GE(index, 0);
        row.picker()->setCurrentIndex(index);
        Q_EMIT row.picker()->activated(index);
    }

    std::unique_ptr<SettingsRootWidget> root;
};

} // namespace corvane
