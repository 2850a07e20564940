/*
 * Drives the Quit All checklist and its alert through real Qt widgets over a simulated desktop.
 * SetUp() attaches the view and opens the checklist, so a test starts with it showing. Clicks and
 * keys go into the widgets, and the results are read from the window's rows and from the quit
 * requests the desktop records. The alert comes up once a test advances the simulated scheduler.
 */
#include "Quillmont/windows/QuitAllWindow.h"
#include "Quillmont/windows/qt/QtQuitAllView.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/QtApplication.h"

#include <QCheckBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace corvane {

using platform::sim::SimulatedApplication;
using platform::sim::TerminationRequestEffect;

namespace {

// Gamma, alpha and Beta run besides the Finder; the checklist is open on them.
class QtQuitAllViewTest : public testing::Test {
protected:
    void SetUp() override {
        ensureQtApplication();
        desktop.addScreen(Rect(0, 0, 1440, 900));
        window.setView(&view);
        window.show(QuitAllWindow::candidates(desktop.workspace()));
    }

    QStringList boxTexts() {
        QStringList texts;
        for (auto* box : view.boxes()) texts << box->text();
        return texts;
    }
    std::vector<std::string> quitRequests() {
        std::vector<std::string> ids;
        // The record covers the whole test so far. Forced requests get a prefix to tell them from
        // ordinary ones.
        for (const auto& request : desktop.effects().of<TerminationRequestEffect>()) {
            ids.push_back((request.forced ? "force " : "") + request.bundleIdentifier.value_or("?"));
        }
        return ids;
    }
    // Gives null when no button carries exactly this label, so the texts used here must follow the
    // view's.
    QPushButton* button(QWidget* in, const QString& text) {
        for (auto* candidate : in->findChildren<QPushButton*>()) {
            if (candidate->text() == text) return candidate;
        }
        return nullptr;
    }

    // Must come before window, which takes its services. The applications below are added while
    // the fixture is constructed, before SetUp() asks for the candidates.
    platform::sim::SimulatedDesktop desktop;
    QuitAllWindow window{desktop.services()};
    QtQuitAllView view;
    SimulatedApplication& gamma = desktop.addApplication({"com.example.gamma", "Gamma"});
    SimulatedApplication& finder = desktop.addApplication({"com.apple.finder", "Finder"});
    SimulatedApplication& alpha = desktop.addApplication({"com.example.alpha", "alpha"});
    SimulatedApplication& beta = desktop.addApplication({"com.example.beta", "Beta"});
};

} // namespace

TEST_F(QtQuitAllViewTest, TheWindowListsTheAppsByNameWithTheQuitButtonCountingThem) {
    ASSERT_TRUE(view.checklist());
    EXPECT_TRUE(view.checklist()->isVisible());
    EXPECT_EQ(view.checklist()->windowTitle(), "Quit All");
    // Sorted without regard to case: a plain comparison would put alpha after Gamma. The Finder is
    // running but not offered.
    EXPECT_EQ(boxTexts(), (QStringList{"alpha", "Beta", "Gamma"}));
    for (auto* box : view.boxes()) EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(view.quitButton()->text(), "Quit 3 Apps");
    EXPECT_TRUE(view.quitButton()->isDefault());
    EXPECT_TRUE(view.rememberBox()->isChecked());
    EXPECT_EQ(view.rememberBox()->toolTip(), "Apps you untick start unticked next time");
    // Three rows: 30 points each and 20 more.
    EXPECT_EQ(view.checklist()->findChild<QScrollArea*>()->height(), 110);
}

TEST_F(QtQuitAllViewTest, TickingRetitlesTheQuitButtonAndNoneDisablesIt) {
    // Boxes and rows share their order, so index 1 is Beta in both.
    view.boxes()[1]->click();
    EXPECT_FALSE(window.rows()[1].ticked);
    EXPECT_EQ(view.quitButton()->text(), "Quit 2 Apps");
    view.boxes()[0]->click();
    EXPECT_EQ(view.quitButton()->text(), "Quit 1 App");
    button(view.checklist(), "None")->click();
    EXPECT_EQ(view.quitButton()->text(), "Quit");
    EXPECT_FALSE(view.quitButton()->isEnabled());
    for (auto* box : view.boxes()) EXPECT_FALSE(box->isChecked());
    button(view.checklist(), "All")->click();
    EXPECT_EQ(view.quitButton()->text(), "Quit 3 Apps");
    EXPECT_TRUE(view.quitButton()->isEnabled());
}

TEST_F(QtQuitAllViewTest, EscapeCancelsAndReturnQuitsTheTickedApps) {
    QTest::keyClick(view.checklist(), Qt::Key_Escape);
    EXPECT_FALSE(window.isOpen());
    EXPECT_FALSE(view.checklist()->isVisible());
    EXPECT_TRUE(quitRequests().empty());

    window.show(QuitAllWindow::candidates(desktop.workspace()));
    view.boxes()[1]->click();
    // The key goes to the checklist, whose default button answers it. Beta was unticked, so two
    // requests remain.
    QTest::keyClick(view.checklist(), Qt::Key_Return);
    EXPECT_FALSE(window.isOpen());
    EXPECT_FALSE(view.checklist()->isVisible());
    EXPECT_EQ(quitRequests(), (std::vector<std::string>{"com.example.alpha", "com.example.gamma"}));
}

TEST_F(QtQuitAllViewTest, TheCloseButtonDropsTheRowsAndRememberIsStoredAtOnce) {
    // The box starts ticked, so this click turns remembering off, and the window knows it before
    // anything is quit.
    view.rememberBox()->click();
    EXPECT_FALSE(window.rememberChoices());
    view.checklist()->close();
    EXPECT_FALSE(window.isOpen());
    EXPECT_TRUE(window.rows().empty());
    EXPECT_TRUE(quitRequests().empty());
}

TEST_F(QtQuitAllViewTest, TheAlertNeverBlocksAndEscapeOnItLosesNothing) {
    view.checklist()->close();
    // Beta stays running when asked to quit and shows a sheet on its window. With both in place
    // the alert reports unsaved changes.
    desktop.workspace().keepRunningWhenAsked(beta.processIdentifier());
    beta.addWindow(Rect(0, 30, 400, 300), "Draft").element().addChild().set("AXRole", "AXSheet");
    window.quit({beta.info()});
    // The alert is due after this delay. The test carries on while it is open, so it can't be
    // waiting in an event loop of its own.
    desktop.scheduler().advance(QuitAllWindow::followUpDelay);

    ASSERT_TRUE(view.alert());
    EXPECT_TRUE(view.alert()->isVisible());
    EXPECT_EQ(view.alert()->text(), "1 app has unsaved changes");
    EXPECT_EQ(view.alert()->informativeText(), "• Beta\n\nSave first, or quit them now and lose the unsaved changes.");
    QTest::keyClick(view.alert(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(beta.isRunning());
    EXPECT_EQ(desktop.frontmost(), &beta);

    // Escape left Beta running, so a second round can end in the other choice.
    window.quit({beta.info()});
    desktop.scheduler().advance(QuitAllWindow::followUpDelay);
    ASSERT_TRUE(view.alert());
    button(view.alert(), "Quit Without Saving")->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(beta.isRunning());
    // The last entry alone is compared, since the record also holds requests from earlier in the
    // test.
    EXPECT_EQ(quitRequests().back(), "force com.example.beta");
}

} // namespace corvane
