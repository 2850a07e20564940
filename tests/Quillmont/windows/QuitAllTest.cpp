/*
 * Tests quitting all applications at once, from the checklist to the follow-up on those that stay
 * open. The manager or the test opens the checklist with the candidates, the user's ticks decide
 * who is asked to quit, and the unticked ones are stored for next time. About 1.5 seconds of
 * simulated time later the window looks at the survivors: it force quits those without a save
 * dialog and raises an alert about the others. A recording view stands in for the user interface,
 * so the tests read its copies and answer the alert themselves. Nothing happens in the follow-up
 * until the scheduler is advanced.
 */
#include "Quillmont/model/SettingsTable.h"
#include "Quillmont/windows/LentoraIntegration.h"
#include "Quillmont/windows/QuitAllView.h"
#include "Quillmont/windows/QuitAllWindow.h"
#include "Quillmont/windows/WindowManager.h"
#include "platform/Defaults.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/WindowManagerLog.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace corvane {

using platform::AXError;
using Sim = platform::sim::SimulatedDesktop;
using platform::sim::SimulatedApplication;
using platform::sim::TerminationRequestEffect;

namespace {

// Records what the window and the alert show; the test answers the alert.
class RecordingQuitAllView : public QuitAllView {
public:
    // Counts openings and then copies the rows, so the tests see the state as it was first shown.
    void showChecklist(QuitAllWindow& controller) override {
        ++shown;
        record(controller);
    }
    void refreshChecklist(QuitAllWindow& controller) override { record(controller); }
    void closeChecklist() override { ++closed; }
    // Returns without answering and keeps the callback, so a test can examine the alert and the
    // running applications before it decides.
    void showAlert(const Alert& shownAlert, AlertAnswer answerAlert) override {
        alert = shownAlert;
        answer = std::move(answerAlert);
    }

    // Replaces the previous copy, so the fields hold the latest state shown. As copies they stay
    // readable after the window has closed and dropped its rows.
    void record(QuitAllWindow& controller) {
        titles.clear();
        ticks.clear();
        for (const auto& row : controller.rows()) {
            titles.push_back(QuitAllWindow::title(row.app));
            ticks.push_back(row.ticked);
        }
        quitTitle = controller.quitButtonTitle();
        quitEnabled = controller.quitButtonEnabled();
    }

    int shown = 0;
    int closed = 0;
    std::vector<std::string> titles;
    std::vector<bool> ticks;
    std::string quitTitle;
    bool quitEnabled = false;
    // Empty until an alert is shown, which also lets a test check that none was.
    std::optional<Alert> alert;
    // Takes the index into the alert's buttons, 0 for the first, or nullopt when the alert is
    // dismissed. It is set together with the alert, so tests assert the alert before calling it.
    AlertAnswer answer;
};

// Gamma, alpha and Beta run as regular applications; so do the Finder and this program, and a
// menu-bar helper runs as an accessory. Nothing is stored in the window manager's suite.
struct QuitAllScene {
    QuitAllScene() {
        desktop.addScreen(Rect(0, 0, 1440, 900));
        window.setView(&view);
        manager.setQuitAllWindow(window);
    }

    // Reads and writes the same stored settings as the code under test, so a test can prepare them
    // and look at what was written.
    platform::Defaults suite() { return settings::defaults(desktop.preferences(), settings::File::lentora); }
    std::vector<std::string> logLines() { return windowManagerLogLines(desktop); }
    // The quit requests, as "quit ID" or "force quit ID", in order.
    std::vector<std::string> quits() {
        std::vector<std::string> lines;
        for (const auto& request : desktop.effects().of<TerminationRequestEffect>()) {
            // The prefix tells a polite request from a forced one, so a single list shows both who
            // was asked and how.
            lines.push_back((request.forced ? "force quit " : "quit ") + request.bundleIdentifier.value_or("?"));
        }
        return lines;
    }
    bool running(SimulatedApplication& app) { return app.isRunning(); }

    // Comes first because everything below is built from it, and so it is destroyed last.
    Sim desktop;
    WindowManager manager{desktop.services()};
    QuitAllWindow window{desktop.services()};
    RecordingQuitAllView view;
    // The start order Gamma, alpha, Beta is not the alphabetical one, so the tests can tell a
    // sorted list from one in start order.
    SimulatedApplication& gamma = desktop.addApplication({"com.example.gamma", "Gamma"});
    SimulatedApplication& finder = desktop.addApplication({"com.apple.finder", "Finder"});
    SimulatedApplication& alpha = desktop.addApplication({"com.example.alpha", "alpha"});
    SimulatedApplication& helper = desktop.addApplication(
        Sim::ApplicationSpec("com.example.helper", "Helper").policy(platform::ActivationPolicy::accessory));
    SimulatedApplication& beta = desktop.addApplication({"com.example.beta", "Beta"});
};

// The scene is a separate base class, complete before the test body runs, so the bodies use its
// members directly.
class QuitAllTest : public testing::Test, protected QuitAllScene {};

} // namespace

TEST_F(QuitAllTest, TheChecklistListsRegularAppsByNameAllTicked) {
    // Goes in through the action, as a hot key would, and not through the window's own show.
    manager.perform(LentoraAction::quitAll);
    ASSERT_TRUE(window.isOpen());
    EXPECT_EQ(view.shown, 1);
    // Sorted ignoring case; the Finder, the helper and this program are not offered.
    EXPECT_EQ(view.titles, (std::vector<std::string>{"alpha", "Beta", "Gamma"}));
    EXPECT_EQ(view.ticks, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(view.quitTitle, "Quit 3 Apps");
    EXPECT_TRUE(view.quitEnabled);
    // The window comes up in front of the other applications.
    EXPECT_EQ(desktop.frontmost(), &desktop.thisApplication());
    // Opening the list sends no request yet; that waits for the quit button.
    EXPECT_TRUE(quits().empty());
}

TEST_F(QuitAllTest, TheQuitButtonCountsTheTickedRows) {
    window.show(QuitAllWindow::candidates(desktop.workspace()));
    // With no row ticked the title drops its number and the button is disabled, so an empty
    // selection can't be confirmed.
    window.selectNone();
    EXPECT_EQ(view.quitTitle, "Quit");
    EXPECT_FALSE(view.quitEnabled);
    // Rows are addressed by their position in the sorted list, so 1 is Beta. One ticked row also
    // gives the singular "App".
    window.setTicked(1, true);
    EXPECT_EQ(view.quitTitle, "Quit 1 App");
    EXPECT_TRUE(view.quitEnabled);
    window.selectAll();
    EXPECT_EQ(view.quitTitle, "Quit 3 Apps");
    window.setTicked(7, false); // no such row
    EXPECT_EQ(view.ticks, (std::vector<bool>{true, true, true}));
}

TEST_F(QuitAllTest, UntickedAppsAreRememberedAcrossARestart) {
    // An application that is not running keeps its stored choice.
    suite().set(settings::quitAllKeep.key, platform::PreferenceList{"org.elsewhere.Absent"});
    window.show(QuitAllWindow::candidates(desktop.workspace()));
    window.setTicked(1, false); // Beta
    window.quitSelected();
    EXPECT_FALSE(window.isOpen());
    EXPECT_EQ(view.closed, 1);
    // The new entry joins the stored ones: Beta was unticked, and the absent application had no
    // row that could change it. The result is sorted.
    EXPECT_EQ(suite().stringArray(settings::quitAllKeep.key),
              (std::vector<std::string>{"com.example.beta", "org.elsewhere.Absent"}));
    EXPECT_EQ(quits(), (std::vector<std::string>{"quit com.example.alpha", "quit com.example.gamma"}));
    // Counts rows of the checklist only, so the absent application is not among the kept.
    EXPECT_EQ(logLines(), (std::vector<std::string>{"quit all: quit 2 apps, kept 1"}));

    // After a restart: a new window over the same settings, with Beta and a new Gamma running.
    auto& gammaAgain = desktop.addApplication({"com.example.gamma", "Gamma"});
    // Shares nothing with the first window but the stored settings, so the unticked Beta below can
    // only come from there. Alpha was quit and not started again, hence two rows.
    QuitAllWindow restarted(desktop.services());
    RecordingQuitAllView again;
    restarted.setView(&again);
    restarted.show(QuitAllWindow::candidates(desktop.workspace()));
    EXPECT_EQ(again.titles, (std::vector<std::string>{"Beta", "Gamma"}));
    EXPECT_EQ(again.ticks, (std::vector<bool>{false, true}));
    EXPECT_EQ(again.quitTitle, "Quit 1 App");

    // Ticked there and quit, Beta leaves the kept list.
    restarted.setTicked(0, true);
    restarted.quitSelected();
    // Ticking an application removes just its own entry; the absent one is still there.
    EXPECT_EQ(suite().stringArray(settings::quitAllKeep.key), (std::vector<std::string>{"org.elsewhere.Absent"}));
    EXPECT_FALSE(running(beta));
    EXPECT_FALSE(running(gammaAgain));
}

TEST_F(QuitAllTest, WithoutRememberingNothingIsStoredOrApplied) {
    suite().set(settings::quitAllKeep.key, platform::PreferenceList{"com.example.beta"});
    window.show(QuitAllWindow::candidates(desktop.workspace()));
    // The stored identifier applies to the second row, Beta, which therefore starts unticked.
    EXPECT_EQ(view.ticks, (std::vector<bool>{true, false, true}));
    // The switch takes effect at once, before anything is quit.
    window.rememberChanged(false);
    EXPECT_EQ(suite().object(settings::quitAllRemember.key), platform::PreferenceValue(false));
    EXPECT_FALSE(QuitAllWindow::remember(desktop.preferences()));

    // The stored list still names Beta, but with remembering off it is not consulted and every row
    // starts ticked.
    window.show(QuitAllWindow::candidates(desktop.workspace()));
    EXPECT_EQ(view.ticks, (std::vector<bool>{true, true, true}));
    window.setTicked(0, false);
    window.quitSelected();
    // Alpha was unticked this time, yet the list is neither replaced nor cleared, so the old
    // choice is there if remembering is turned on again.
    EXPECT_EQ(suite().stringArray(settings::quitAllKeep.key), (std::vector<std::string>{"com.example.beta"}));
    EXPECT_EQ(logLines(), (std::vector<std::string>{"quit all: quit 2 apps, kept 1"}));
}

TEST_F(QuitAllTest, CancelQuitsAndStoresNothing) {
    window.show(QuitAllWindow::candidates(desktop.workspace()));
    // Gives the window a choice that confirming would have stored, so the missing entry below
    // means something.
    window.setTicked(0, false);
    window.cancel();
    EXPECT_FALSE(window.isOpen());
    EXPECT_TRUE(window.rows().empty());
    EXPECT_EQ(view.closed, 1);
    // Well past the 1.5 seconds of a follow-up, in case cancelling had left one scheduled.
    desktop.scheduler().advance(5);
    EXPECT_TRUE(quits().empty());
    EXPECT_FALSE(suite().object(settings::quitAllKeep.key));
    EXPECT_TRUE(logLines().empty());
}

TEST_F(QuitAllTest, ShowingAgainReplacesTheOpenWindow) {
    window.show(QuitAllWindow::candidates(desktop.workspace()));
    window.setTicked(0, false);
    window.show(QuitAllWindow::candidates(desktop.workspace()));
    // The first window is closed before the second is shown. Its unticked row is lost, because
    // choices are stored on quitting and not while ticking.
    EXPECT_EQ(view.closed, 1);
    EXPECT_EQ(view.shown, 2);
    EXPECT_EQ(view.ticks, (std::vector<bool>{true, true, true}));
}

TEST_F(QuitAllTest, WithoutTheListTheKeptAppsStayAndTheRestQuitAtOnce) {
    suite().set(settings::quitAllShowList.key, false);
    suite().set(settings::quitAllKeep.key, platform::PreferenceList{"com.example.beta"});
    manager.quitAllApps();
    EXPECT_FALSE(window.isOpen());
    // Without the checklist the requests go out in start order, Gamma before alpha, not in the
    // sorted order of the rows.
    EXPECT_EQ(quits(), (std::vector<std::string>{"quit com.example.gamma", "quit com.example.alpha"}));
    EXPECT_TRUE(running(beta));
    EXPECT_EQ(logLines(), (std::vector<std::string>{"quit all (no list): quit 2 apps"}));

    // Every candidate kept: nothing to quit, and the line says so.
    manager.quitAllApps();
    EXPECT_EQ(logLines().back(), "quit all (no list): quit 0 apps");
    // A candidate that is kept is not the same as having no candidates: here the run is logged
    // with 0 applications and stays silent.
    EXPECT_EQ(desktop.sound().beepCount(), 0);
}

TEST_F(QuitAllTest, NothingToQuitOnlyBeeps) {
    // Leaves the Finder, the accessory helper and this program running, none of which is a
    // candidate.
    for (auto* app : {&gamma, &alpha, &beta}) app->terminate();
    manager.quitAllApps();
    EXPECT_EQ(desktop.sound().beepCount(), 1);
    EXPECT_FALSE(window.isOpen());
    EXPECT_TRUE(logLines().empty());
}

TEST_F(QuitAllTest, SettingsReadTheirDefaultsAndIgnoreOtherKinds) {
    // With nothing stored, both switches read as on and the kept list as empty.
    EXPECT_TRUE(WindowManager::confirmQuitAll(desktop.preferences()));
    EXPECT_TRUE(QuitAllWindow::remember(desktop.preferences()));
    EXPECT_TRUE(QuitAllWindow::keptIDs(desktop.preferences()).empty());
    // A string and, below, a number are not Booleans. Both are ignored in favour of the default,
    // true, and not converted to false.
    suite().set(settings::quitAllShowList.key, "NO");
    suite().set(settings::quitAllRemember.key, 0);
    EXPECT_TRUE(WindowManager::confirmQuitAll(desktop.preferences()));
    EXPECT_TRUE(QuitAllWindow::remember(desktop.preferences()));
    suite().set(settings::quitAllShowList.key, false);
    EXPECT_FALSE(WindowManager::confirmQuitAll(desktop.preferences()));
    // Written sorted, whatever the order they came in.
    QuitAllWindow::setKeptIDs(desktop.preferences(), {"b", "a", "C"});
    // Plain character order puts capitals first, unlike the checklist, which ignores case.
    EXPECT_EQ(suite().stringArray(settings::quitAllKeep.key), (std::vector<std::string>{"C", "a", "b"}));
}

TEST_F(QuitAllTest, SurvivorsWithoutASaveDialogAreForceQuit) {
    // Gamma quits; alpha and Beta accept the request but keep running, without a dialog.
    desktop.workspace().keepRunningWhenAsked(alpha.processIdentifier());
    desktop.workspace().keepRunningWhenAsked(beta.processIdentifier());
    // An ordinary window without a sheet: alpha can be inspected and shows no sign of unsaved
    // work, while Beta has no window at all. Both count as having no save dialog.
    alpha.addWindow(Rect(0, 30, 400, 300), "Idle");
    window.quit(QuitAllWindow::candidates(desktop.workspace()));
    // Just before the follow-up, so the survivors are still left alone. The next step brings the
    // total to 1.6 seconds and past it.
    desktop.scheduler().advance(1.4);
    EXPECT_TRUE(running(alpha));
    desktop.scheduler().advance(0.2);
    EXPECT_FALSE(running(alpha));
    EXPECT_FALSE(running(beta));
    EXPECT_EQ(quits().back(), "force quit com.example.beta");
    // Gamma quit when asked and is not mentioned. The names are sorted with capitals first, so
    // Beta precedes alpha.
    EXPECT_EQ(logLines(), (std::vector<std::string>{"quit all: force quit 2 unresponsive apps: Beta, alpha"}));
    EXPECT_FALSE(view.alert);
}

TEST_F(QuitAllTest, AnAppWithUnsavedChangesIsAskedAbout) {
    desktop.workspace().keepRunningWhenAsked(beta.processIdentifier());
    auto& draft = beta.addWindow(Rect(0, 30, 400, 300), "Draft");
    // A child with the sheet role is what marks the window as showing a save dialog.
    draft.element().addChild().set("AXRole", "AXSheet");
    window.quit({beta.info()});
    desktop.scheduler().advance(1.5);

    ASSERT_TRUE(view.alert);
    EXPECT_EQ(view.alert->message, "1 app has unsaved changes");
    EXPECT_EQ(view.alert->informative, "• Beta\n\nSave first, or quit them now and lose the unsaved changes.");
    EXPECT_EQ(view.alert->buttons, (std::vector<std::string>{"Save First", "Quit Without Saving"}));
    EXPECT_EQ(logLines(), (std::vector<std::string>{"quit all: unsaved changes in Beta"}));
    // The program comes to the front with its alert, which could otherwise stay behind the other
    // windows.
    EXPECT_EQ(desktop.frontmost(), &desktop.thisApplication());
    EXPECT_TRUE(running(beta));

    // "Save First" brings it forward, shown again.
    beta.setHidden(true);
    view.answer(0);
    EXPECT_TRUE(running(beta));
    EXPECT_FALSE(beta.isHidden());
    EXPECT_EQ(desktop.frontmost(), &beta);
    // Still the one line about unsaved changes: saving first adds nothing to the log.
    EXPECT_EQ(logLines().size(), 1u);
}

TEST_F(QuitAllTest, QuitWithoutSavingForceQuitsTheAppsAskedAbout) {
    for (auto* app : {&gamma, &beta}) {
        desktop.workspace().keepRunningWhenAsked(app->processIdentifier());
        // The other sign of a save dialog: the window itself has a dialog subrole and needs no
        // sheet.
        app->addWindow(Rect(0, 30, 400, 300), "Draft").setSubrole("AXDialog");
    }
    window.quit({gamma.info(), beta.info()});
    desktop.scheduler().advance(1.5);
    ASSERT_TRUE(view.alert);
    EXPECT_EQ(view.alert->message, "2 apps have unsaved changes");
    // Gamma was passed first, but the names in the alert are sorted.
    EXPECT_EQ(view.alert->informative, "• Beta\n• Gamma\n\nSave first, or quit them now and lose the unsaved changes.");

    // The second button, "Quit Without Saving", force quits every application the alert named.
    view.answer(1);
    EXPECT_FALSE(running(gamma));
    EXPECT_FALSE(running(beta));
    EXPECT_EQ(logLines(), (std::vector<std::string>{"quit all: unsaved changes in Beta, Gamma",
                                                    "quit all: quit without saving Beta, Gamma"}));
}

TEST_F(QuitAllTest, AppsThatCannotBeInspectedAreNeverForceQuitWithoutAsking) {
    // Beta cannot be asked about its windows (it is too slow to answer); alpha shows a sheet.
    desktop.workspace().keepRunningWhenAsked(beta.processIdentifier());
    desktop.workspace().keepRunningWhenAsked(alpha.processIdentifier());
    alpha.addWindow(Rect(0, 30, 400, 300), "Draft").element().addChild().set("AXRole", "AXSheet");
    // Makes reading the window list fail, which is different from an empty list: an empty one
    // means no dialog, a failure leaves it unknown.
    desktop.refuseAttribute(beta.element().handle(), "AXWindows", AXError::cannotComplete);
    window.quit({beta.info(), alpha.info()});
    desktop.scheduler().advance(1.5);

    EXPECT_TRUE(running(beta));
    ASSERT_TRUE(view.alert);
    // One application that couldn't be checked turns "have" into "may have" for the whole message,
    // though alpha's sheet was seen.
    EXPECT_EQ(view.alert->message, "2 apps may have unsaved changes");
    EXPECT_EQ(view.alert->informative,
              "• alpha\n• Beta (could not be checked)\n\n"
              "Save first, or quit them now and lose the unsaved changes.");
    // The certain and the uncertain cases get a line each, so the log keeps them apart.
    EXPECT_EQ(logLines(),
              (std::vector<std::string>{"quit all: unsaved changes in alpha", "quit all: could not check Beta"}));
    // Dismissing the alert quits nothing; the first app asked about (in the order given) comes
    // forward.
    view.answer(std::nullopt);
    EXPECT_TRUE(running(beta));
    EXPECT_TRUE(running(alpha));
    // Beta was first in the list given to quit, although the alert names alpha first.
    EXPECT_EQ(desktop.frontmost(), &beta);
}

TEST_F(QuitAllTest, WithoutAccessibilityTrustSurvivorsAreOnlyAskedAbout) {
    // Without trust the windows can't be inspected, so the survivor is treated as unknown and not
    // as free of dialogs. Taking the failure for "none" would force quit it and lose its work.
    desktop.setTrusted(false);
    desktop.workspace().keepRunningWhenAsked(gamma.processIdentifier());
    window.quit({gamma.info()});
    desktop.scheduler().advance(1.5);
    EXPECT_TRUE(running(gamma));
    ASSERT_TRUE(view.alert);
    EXPECT_EQ(view.alert->message, "1 app may have unsaved changes");
    EXPECT_EQ(logLines(), (std::vector<std::string>{"quit all: could not check Gamma"}));
    // The user's answer is enough to force quit; only the inspection depended on trust.
    view.answer(1);
    EXPECT_FALSE(running(gamma));
}

TEST_F(QuitAllTest, SaveDialogsAreFoundByTheWindowsSubroleOrASheet) {
    auto& app = desktop.addApplication({"com.example.editor", "Editor"});
    // An application without windows gives a definite "none", not "unknown".
    EXPECT_EQ(window.hasSaveDialog(app.info()), QuitAllWindow::SaveDialog::none);
    auto& plain = app.addWindow(Rect(0, 30, 400, 300), "Plain");
    // A child of another role must not be taken for a sheet.
    plain.element().addChild().set("AXRole", "AXGroup");
    EXPECT_EQ(window.hasSaveDialog(app.info()), QuitAllWindow::SaveDialog::none);
    for (const char* subrole : {"AXDialog", "AXSystemDialog"}) {
        plain.setSubrole(subrole);
        EXPECT_EQ(window.hasSaveDialog(app.info()), QuitAllWindow::SaveDialog::shown) << subrole;
    }
    // Undoes the dialog subrole, so that from here on the answer depends on the window's children.
    plain.setSubrole("AXStandardWindow");
    // A window whose children cannot be read leaves the answer open.
    desktop.refuseAttribute(plain.elementHandle(), "AXChildren", AXError::cannotComplete);
    EXPECT_EQ(window.hasSaveDialog(app.info()), QuitAllWindow::SaveDialog::unknown);
    // Unless another window shows a sheet.
    app.addWindow(Rect(0, 30, 400, 300), "Draft").element().addChild().set("AXRole", "AXSheet");
    // One sheet found is proof enough, so "shown" outranks the "unknown" from the unreadable
    // window.
    EXPECT_EQ(window.hasSaveDialog(app.info()), QuitAllWindow::SaveDialog::shown);
}

TEST_F(QuitAllTest, TheFollowUpOfAGoneWindowDoesNothing) {
    desktop.workspace().keepRunningWhenAsked(gamma.processIdentifier());
    {
        QuitAllWindow shortLived(desktop.services());
        // Asks Gamma to quit and schedules the follow-up, then the window is destroyed at the end
        // of this block while that is still pending.
        shortLived.quit({gamma.info()});
    }
    // Gamma has no save dialog, so a follow-up that still ran would force quit it, as well as use
    // a window that no longer exists.
    desktop.scheduler().advance(2);
    EXPECT_TRUE(running(gamma));
}

TEST(QuitAllNames, TitlesAndNamesForTheLog) {
    // Builds the description directly, so the bundle identifier and the name can each be left out.
    auto app = [](std::int32_t pid, std::optional<std::string> bundle, std::optional<std::string> name) {
        platform::RunningApplication info;
        info.processIdentifier = pid;
        info.bundleIdentifier = std::move(bundle);
        info.name = std::move(name);
        return info;
    };
    auto named = app(1, "b", "Notes");
    auto bundleOnly = app(2, "com.example.x", std::nullopt);
    auto anonymous = app(3, std::nullopt, std::nullopt);
    EXPECT_EQ(QuitAllWindow::title(named), "Notes");
    EXPECT_EQ(QuitAllWindow::title(bundleOnly), "com.example.x");
    // The title falls back from the name to the bundle identifier and then to a fixed word, so a
    // row in the checklist always has a text.
    EXPECT_EQ(QuitAllWindow::title(anonymous), "App");
    auto zed = app(4, std::nullopt, "Zed");
    // The log's list has no such fallback: applications without a name are left out, and the
    // remaining ones are sorted, so Zed moves behind Notes.
    EXPECT_EQ(QuitAllWindow::names({zed, anonymous, named, bundleOnly}), "Notes, Zed");
}

} // namespace corvane
