/*
 * Ties five controls to a plain struct through SettingBinder and checks both directions. A refresh
 * reads each getter and updates its control; an edit goes through the setter, which stores the
 * value and logs it in writes. That log is what the tests judge by: it must stay empty after a
 * refresh and hold the edits in order after the user's changes.
 */
#include "Quillmont/settings/qt/SettingBinder.h"
#include "support/QtApplication.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using namespace corvane;

namespace {

// The settings the controls stand for, and every value the controls wrote.
struct BoundSettings {
    bool on = false;
    // The data of the second item, not an index. A new combo box stands on its first item, so the
    // first refresh has to move it to be seen working.
    qlonglong choice = 2;
    int position = 10;
    QString name = QStringLiteral("first");
    QString browser = QStringLiteral("Firefox");
    std::vector<QString> writes;
};

// The application must exist before the fixture's widgets, which are its members.
struct BinderTestApplication {
    BinderTestApplication() { ensureQtApplication(); }
};

// Base classes are constructed before members, so the application is there when the first widget
// is built. Creating it in SetUp() would be too late, as the members exist by then.
class SettingBinderTest : public testing::Test, private BinderTestApplication {
protected:
    void SetUp() override {
        box.addItem(QStringLiteral("One"), 1);
        box.addItem(QStringLiteral("Two"), 2);
        box.addItem(QStringLiteral("Four"), 4);
        slider.setRange(0, 100);
        // Text and data differ here, so a binding that stored or looked up the visible text would
        // fail the tests.
        browsers.addItem(QStringLiteral("Chrome, Edge"), QStringLiteral("Chromium"));
        browsers.addItem(QStringLiteral("Firefox"), QStringLiteral("Firefox"));
        binder.bind(
            browsers, [this] { return settings.browser; },
            [this](const QString& browser) {
                settings.browser = browser;
                settings.writes.push_back(QStringLiteral("browser ") + browser);
            });
        // The same call as for browsers, but with qlonglong values in place of strings: here the
        // items' data are numbers.
        binder.bind(
            box, [this] { return settings.choice; },
            [this](qlonglong value) {
                settings.choice = value;
                settings.writes.push_back(QStringLiteral("choice %1").arg(value));
            });
        binder.bind(
            toggle, [this] { return settings.on; },
            [this](bool on) {
                settings.on = on;
                // arg() takes the bool as a number, so a checked box logs "on 1".
                settings.writes.push_back(QStringLiteral("on %1").arg(on));
            });
        binder.bind(
            slider, [this] { return settings.position; },
            [this](int position) {
                settings.position = position;
                settings.writes.push_back(QStringLiteral("position %1").arg(position));
            });
        binder.bind(
            field, [this] { return settings.name; },
            [this](const QString& name) {
                settings.name = name;
                settings.writes.push_back(QStringLiteral("name ") + name);
            });
        binder.refresh();
    }

    BoundSettings settings;
    QCheckBox toggle;
    QComboBox box;
    QComboBox browsers;
    QSlider slider;
    QLineEdit field;
    // Declared last and so destroyed first, while the controls and settings it was bound to still
    // exist.
    SettingBinder binder;
};

} // namespace

TEST_F(SettingBinderTest, ARefreshShowsEachSettingWithoutWritingItBack) {
    EXPECT_FALSE(toggle.isChecked());
    EXPECT_EQ(box.currentText(), QStringLiteral("Two"));
    EXPECT_EQ(slider.value(), 10);
    EXPECT_EQ(field.text(), QStringLiteral("first"));
    EXPECT_EQ(browsers.currentText(), QStringLiteral("Firefox"));

    settings.on = true;
    settings.choice = 4;
    settings.position = 70;
    settings.name = QStringLiteral("second");
    settings.browser = QStringLiteral("Chromium");
    binder.refresh();
    EXPECT_TRUE(toggle.isChecked());
    EXPECT_EQ(box.currentText(), QStringLiteral("Four"));
    EXPECT_EQ(slider.value(), 70);
    EXPECT_EQ(field.text(), QStringLiteral("second"));
    EXPECT_EQ(browsers.currentText(), QStringLiteral("Chrome, Edge"));
    // Check boxes and sliders also signal changes made from code, so an empty log means the
    // refresh did not pass its own changes on to the setters.
    EXPECT_TRUE(settings.writes.empty());

    // A value no item of the pop-up carries leaves it as it was.
    settings.choice = 3;
    binder.refresh();
    EXPECT_EQ(box.currentText(), QStringLiteral("Four"));
    EXPECT_TRUE(settings.writes.empty());
}

TEST_F(SettingBinderTest, TheUsersEditsAreWrittenOnceEach) {
    toggle.click();
    // Emits the signal of a user's pick without moving the box's current item, which is still
    // "Two". The expected 4 is the data of the item at index 2, so it has to come from the index
    // the signal carries.
    box.activated(2);
    browsers.activated(0);
    slider.setValue(55);
    // Emptying the field is an edit too and logs "name " with nothing after it; then each key logs
    // the text so far.
    field.clear();
    QTest::keyClicks(&field, QStringLiteral("ab"));
    EXPECT_EQ(settings.writes,
              (std::vector<QString>{QStringLiteral("on 1"), QStringLiteral("choice 4"),
                                    QStringLiteral("browser Chromium"), QStringLiteral("position 55"),
                                    QStringLiteral("name "), QStringLiteral("name a"), QStringLiteral("name ab")}));
    // What was written shows as it is: a refresh has nothing to set.
    settings.writes.clear();
    binder.refresh();
    EXPECT_TRUE(settings.writes.empty());
    EXPECT_EQ(field.text(), QStringLiteral("ab"));
}
