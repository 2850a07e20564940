#pragma once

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
