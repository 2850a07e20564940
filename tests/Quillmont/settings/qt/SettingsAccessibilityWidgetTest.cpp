/*
 * Walks through the settings pages and reads each operable control as a screen reader would,
 * through Qt's accessibility interface. names() gathers the spoken names of the controls the
 * window shows, and the first test fails for a name that is empty or used twice on one page. The
 * second test looks closely at one action picker, whose name must tell the gesture while its value
 * tells the choice.
 */
#include "EveryPageFixture.h"
#include "Quillmont/settings/qt/SearchResultsWidget.h"
#include "Quillmont/shell/qt/QtAppView.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <map>
#include <string>

using namespace corvane;

namespace {

class SettingsAccessibilityWidgetTest : public EveryPageFixture {
protected:
    // The controls a user can operate: buttons, boxes, pickers, sliders, fields and lists.
    static bool interactive(const QWidget& widget) {
        // A scroll bar is a QAbstractSlider as well, so it has to be ruled out before the test for
        // sliders below.
        if (qobject_cast<const QScrollBar*>(&widget)) return false;
        return qobject_cast<const QAbstractButton*>(&widget) || qobject_cast<const QComboBox*>(&widget) ||
               qobject_cast<const QAbstractSlider*>(&widget) || qobject_cast<const QLineEdit*>(&widget) ||
               qobject_cast<const QAbstractSpinBox*>(&widget) || qobject_cast<const QAbstractItemView*>(&widget);
    }

    // What a screen reader reads for each control the window shows, by name; a control without
    // a name counts under "".
    std::multimap<std::string, std::string> names() const {
        std::multimap<std::string, std::string> found;
        for (QWidget* widget : root->findChildren<QWidget*>()) {
            // isVisibleTo() leaves out controls hidden themselves or inside a hidden parent, but
            // keeps those merely scrolled out of view.
            if (!widget->isVisibleTo(root.get()) || !interactive(*widget)) continue;
            // The line edit inside an editable picker speaks for the picker.
            if (qobject_cast<QComboBox*>(widget->parentWidget())) continue;
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
            // An ASSERT would not compile in a function that returns a value, so the failure is
            // recorded and the next line skips the control.
            EXPECT_NE(accessible, nullptr);
            if (!accessible) continue;
            // Only for the failure message: the class, a button's text in quotes, then the object
            // name, so that a control without a spoken name can still be found.
            std::string what = widget->metaObject()->className();
            if (auto* button = qobject_cast<QAbstractButton*>(widget))
                what += " \"" + button->text().toStdString() + "\"";
            if (!widget->objectName().isEmpty()) what += " " + widget->objectName().toStdString();
            // Trimmed, so a name made of spaces counts as no name.
            found.emplace(accessible->text(QAccessible::Name).trimmed().toStdString(), what);
        }
        return found;
    }
};

} // namespace

TEST_F(SettingsAccessibilityWidgetTest, EveryControlOnEveryPageHasANameOfItsOwn) {
    showRoot();
    for (const Shown& shown : everyPage()) {
        open(shown);
        resizeTo(QSize(QtAppView::settingsWidth, QtAppView::settingsHeight));
        const auto spoken = names();
        // Keeps a page from passing just because hardly any controls were found on it.
        EXPECT_GT(spoken.size(), 5u) << shown.name;
        // Equal names lie side by side in a multimap, and upper_bound() jumps past them all. Three
        // controls of one name thus give one failure with the count 3, not three failures.
        for (auto it = spoken.begin(); it != spoken.end(); it = spoken.upper_bound(it->first)) {
            if (it->first.empty()) {
                // Controls without a name share the key "", so each is reported by its
                // description.
                for (auto [from, to] = spoken.equal_range(""); from != to; ++from)
                    ADD_FAILURE() << shown.name << ": a control without a name: " << from->second;
            } else if (spoken.count(it->first) > 1) {
                ADD_FAILURE() << shown.name << ": " << spoken.count(it->first) << " controls named \"" << it->first
                              << "\", one of them " << it->second;
            }
        }
    }
}

TEST_F(SettingsAccessibilityWidgetTest, AnActionPickerNamesItsGestureAndNotItsValue) {
    showRoot();
    root->model().setPage(Page::fingerCount(3));
    settle();
    QComboBox* picker = page()->row("3-swipe-left")->picker();
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(picker);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("3-Finger Swipe Left: action"));
    // The value is read as the value.
    EXPECT_EQ(accessible->text(QAccessible::Value), picker->currentText());
}
