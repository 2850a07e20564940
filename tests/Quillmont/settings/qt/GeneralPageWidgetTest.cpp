/*
 * Clicks through the general page and compares its widgets with the store, the configuration file
 * and the simulated desktop. Tests find the controls by object name in the page that is open, so
 * openGeneral() comes before any lookup. Anything that shapes the page, such as another store, the
 * trust state or the desktop family, is set before that call. Where a change finishes later,
 * settle() stands between the click and the check, and some checks are made before it on purpose
 * to see the state in between.
 */
#include "Quillmont/model/ConfigurationFile.h"
#include "Quillmont/settings/qt/GeneralPageWidget.h"
#include "SettingsWidgetFixture.h"

#include <QSlider>

using namespace corvane;

namespace {

class GeneralPageWidgetTest : public SettingsWidgetFixture {
protected:
    // Shows the window only if there is none yet, so a test can call it again to come back to the
    // page. The result is null if another kind of page is open.
    GeneralPageWidget* openGeneral() {
        if (!root) showRoot();
        root->model().setPage(Page::of(Page::Kind::general));
        // A page added to the shown window is shown by Qt's event loop.
        QApplication::processEvents();
        return dynamic_cast<GeneralPageWidget*>(root->detailPage());
    }

    // Searches by both type and object name below the open page. A miss is recorded with the name
    // and gives null, so the test's output tells which control was not found.
    template <typename T>
    T* child(const char* name) {
        auto* widget = root->detailPage()->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Reads the label named "Text" inside the named box. If either is missing the result is an
    // empty string, so a comparison fails instead of the test crashing.
    QString labelText(const char* name) {
        auto* box = child<QWidget>(name);
        auto* label = box ? box->findChild<QLabel*>(QStringLiteral("Text")) : nullptr;
        return label ? label->text() : QString();
    }

    std::filesystem::path transferFile() { return desktop.home() / "Corvane Settings.json"; }
};

} // namespace

TEST_F(GeneralPageWidgetTest, AFailedLoadShowsInTheHeaderAndReloadKeepsTheAssignments) {
    // Replaces the store before openGeneral() creates the window.
    store = launchWith(R"({"3-tap": {"keys": "cmd+t"}})");
    auto* page = openGeneral();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(child<QWidget>("ConfigError")->isVisible());
    EXPECT_TRUE(page->page().refreshing());

    // Breaks the file behind the store's back; only the click on Reload makes the app read it.
    write(store->configURL(), "{ not json");
    child<QPushButton>("Reload")->click();
    settle();
    EXPECT_TRUE(child<QWidget>("ConfigError")->isVisible());
    EXPECT_TRUE(
        labelText("ConfigError").startsWith(QStringLiteral("Config file has an error, keeping previous settings: ")));
    // The assignment from the launch must still be there: a file that cannot be parsed does not
    // empty the store.
    const Store::ActionMap kept = {{"3-tap", {.keys = "cmd+t"}}};
    EXPECT_EQ(store->actions(), kept);

    // A valid file must both clear the error and bring its new value, cmd+y in place of cmd+t.
    write(store->configURL(), R"({"3-tap": {"keys": "cmd+y"}})");
    child<QPushButton>("Reload")->click();
    settle();
    EXPECT_FALSE(child<QWidget>("ConfigError")->isVisible());
    EXPECT_EQ(store->actions().at("3-tap").keys, "cmd+y");
    // Shown whole where the row has room for it (a narrow window cuts it in the middle).
    root->resize(1200, 600);
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(child<QLabel>("ConfigPath")->text(),
              QStringLiteral("~/Library/Application Support/Quillmont/config.json"));
}

TEST_F(GeneralPageWidgetTest, AButtonThatCannotOpenItsFolderOrSettingsSaysSoInItsSection) {
    using Section = GeneralPage::Section;
    // Without trust the page offers the button that opens the Accessibility settings, which the
    // second half clicks.
    desktop.setTrusted(false);
    auto* page = openGeneral();
    ASSERT_NE(page, nullptr);
    auto* reveal = page->openFailureLabel(Section::configurationFile);
    auto* access = page->openFailureLabel(Section::status);
    ASSERT_TRUE(reveal && access);
    // A section without such a button has no label, and asking for it gives null.
    EXPECT_EQ(page->openFailureLabel(Section::startup), nullptr);
    EXPECT_FALSE(reveal->isVisible());

    // The failure is set on the folder, since that is what the button opens, not the file in it.
    // The message names the folder, with the home folder shortened to a tilde, and leaves out the
    // reason given here.
    desktop.workspace().failOpening(store->configURL().parent_path(), "No file manager.");
    child<QPushButton>("Reveal")->click();
    EXPECT_TRUE(reveal->isVisible());
    EXPECT_EQ(reveal->text(),
              QStringLiteral("Couldn\u2019t open the folder. It is at ~/Library/Application Support/Quillmont."));

    desktop.workspace().refuseURLScheme("x-apple.systempreferences");
    child<QPushButton>("GrantAccess")->click();
    // A new failure takes the place of the earlier one, so only the section of the last click
    // shows a message.
    EXPECT_FALSE(reveal->isVisible());
    EXPECT_TRUE(access->isVisible());
    EXPECT_EQ(access->text(), QStringLiteral("Couldn\u2019t open the Accessibility settings on this desktop."));
}

TEST_F(GeneralPageWidgetTest, ExportChangeAndImportBackThroughTheButtons) {
    store->set(Action{.keys = "cmd+["}, "3-swipe-left");
    // An action with no field set, so the round trip also has to carry an entry that says nothing
    // beyond its key.
    store->set(Action{}, "app-profile:com.apple.Safari");
    const auto original = store->actions();
    openGeneral();
    auto* message = child<QLabel>("TransferMessage");
    EXPECT_FALSE(message->isVisible());

    // The fixture's chooser gives this answer instead of opening a dialog, so it must be set
    // before the click.
    fileChooser.answer = transferFile();
    child<QPushButton>("Export")->click();
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), QStringLiteral("Assignments exported."));

    store->set(Action{.keys = "cmd+z"}, "3-swipe-left");
    store->set(std::nullopt, "app-profile:com.apple.Safari");
    settle();
    // Without a difference here, the comparison after the import would pass even if the import did
    // nothing.
    ASSERT_NE(store->actions(), original);

    fileChooser.answer = transferFile();
    child<QPushButton>("Import")->click();
    EXPECT_EQ(message->text(), QStringLiteral("Assignments imported."));
    EXPECT_EQ(store->actions(), original);
    // The import must also reach the file on disk, not only the store in memory.
    EXPECT_EQ(*ConfigurationFile::decode(contents(store->configURL())), original);
}

TEST_F(GeneralPageWidgetTest, TheControlsEditTheStoreAndFollowIt) {
    openGeneral();
    auto* show = child<QCheckBox>("ShowTrackpadOverlay");
    auto* move = child<QCheckBox>("MoveTrackpadOverlay");
    EXPECT_FALSE(move->isVisible());
    show->click();
    settle();
    EXPECT_TRUE(store->showTrackpadOverlay());
    EXPECT_TRUE(move->isVisible());
    EXPECT_TRUE(move->isChecked());
    show->click();
    settle();
    EXPECT_FALSE(move->isVisible());
    // Switching the overlay off also switches moving off, although its box was checked a moment
    // ago.
    EXPECT_FALSE(store->moveTrackpadOverlay());

    auto* slider = child<QSlider>("SwipeSensitivity");
    EXPECT_EQ(slider->value(), 180);
    slider->setValue(slider->maximum());
    // The slider has whole steps while the store keeps a fraction, so the converted value is
    // compared with a small tolerance.
    EXPECT_NEAR(store->swipeDistance(), 0.06, 1e-9);

    auto* haptics = child<QComboBox>("HapticFeedback");
    EXPECT_EQ(haptics->currentText(), QStringLiteral("No Pulse"));
    haptics->setCurrentIndex(2);
    // setCurrentIndex alone does not emit activated, which Qt keeps for a user's choice. Index 2
    // has to switch the haptics on and store two pulses.
    Q_EMIT haptics->activated(2);
    EXPECT_TRUE(store->gestureHaptics());
    EXPECT_EQ(store->gestureHapticPulses(), 2);

    // The Dock section shows its extra rows only while previews are on.
    desktop.screenRecordingAccess().setGranted(false);
    // Both controls are looked up while hidden, as findChild finds children whether they show or
    // not. Screen recording was refused above, which leaves something for the thumbnails button to
    // ask for.
    auto* tabs = child<QCheckBox>("BrowserTabs");
    auto* thumbnails = child<QPushButton>("AllowThumbnails");
    EXPECT_FALSE(tabs->isVisible());
    EXPECT_FALSE(thumbnails->isVisible());
    child<QCheckBox>("DockPreviews")->click();
    settle();
    EXPECT_TRUE(tabs->isVisible());
    EXPECT_TRUE(thumbnails->isVisible());
}

TEST_F(GeneralPageWidgetTest, TogglesOfSystemStateShowWhatWasReadBack) {
    desktop.setTrusted(false);
    openGeneral();
    auto* switching = child<QCheckBox>("TrackpadSwitching");
    switching->click();
    // The click alone would check the box; it goes back to the state read from the system and
    // stays disabled while the change runs.
    EXPECT_FALSE(switching->isChecked());
    EXPECT_FALSE(switching->isEnabled());

    // Leaving the page and coming back while the change runs keeps the toggle disabled.
    root->model().setPage(Page::fingerCount(3));
    openGeneral();
    // Looked up again, because the pointer from before the page was left may no longer belong to
    // the page now open.
    switching = child<QCheckBox>("TrackpadSwitching");
    EXPECT_FALSE(switching->isEnabled());
    // Lets the change finish. Without trust it does not take effect, so the toggle is enabled
    // again but unchecked, and a message shows.
    settle();
    EXPECT_TRUE(switching->isEnabled());
    EXPECT_FALSE(switching->isChecked());
    EXPECT_TRUE(child<QLabel>("TrackpadSwitchingMessage")->isVisible());

    desktop.loginItem().setRequiresApproval(true);
    auto* login = child<QCheckBox>("OpenAtLogin");
    login->click();
    EXPECT_FALSE(login->isChecked());
    // Waiting for approval is not an error: the box stays unchecked, but no error text shows.
    EXPECT_FALSE(child<QLabel>("LoginError")->isVisible());
    // Approval is no longer required from here on, so the next click meets the injected failure
    // instead.
    desktop.loginItem().setRequiresApproval(false);
    desktop.loginItem().failNext("No permission.");
    login->click();
    EXPECT_FALSE(login->isChecked());
    EXPECT_EQ(child<QLabel>("LoginError")->text(), QStringLiteral("Couldn't change login item: No permission."));
}

TEST_F(GeneralPageWidgetTest, OnALinuxHostOnlyControlsThatActThereAreShown) {
    // Set before the window exists, since the family decides which controls the page creates.
    desktop.systemInfo().setDesktopFamily(platform::DesktopFamily::linuxDesktop);
    desktop.setTrusted(false);
    desktop.setTrustSource(platform::Accessibility::TrustSource::windowManager);
    openGeneral();
    auto* page = root->detailPage();
    // Uses findChild directly, because child() would record a failure for the null expected here.
    // The controls must be absent altogether, not merely hidden.
    EXPECT_EQ(page->findChild<QComboBox*>(QStringLiteral("HapticFeedback")), nullptr);
    EXPECT_EQ(page->findChild<QCheckBox*>(QStringLiteral("TrackpadSwitching")), nullptr);
    EXPECT_EQ(page->findChild<QCheckBox*>(QStringLiteral("DockPreviews")), nullptr);
    // Without a window manager nothing can be granted: a line says so instead of the button.
    EXPECT_FALSE(child<QPushButton>("GrantAccess")->isVisible());
    EXPECT_TRUE(child<QLabel>("NoWindowManager")->isVisible());
    EXPECT_EQ(child<QPushButton>("Reveal")->text(), QStringLiteral("Show in Folder"));
}

TEST_F(GeneralPageWidgetTest, TheSimulatedMacShowsItsOwnControls) {
    // Neither a desktop family nor a trust source is set, so the simulated desktop's defaults
    // apply. The missing trust then brings up the grant button, where the Linux case shows a line
    // of text.
    desktop.setTrusted(false);
    openGeneral();
    EXPECT_NE(child<QComboBox>("HapticFeedback"), nullptr);
    EXPECT_NE(child<QCheckBox>("TrackpadSwitching"), nullptr);
    EXPECT_TRUE(child<QPushButton>("GrantAccess")->isVisible());
    EXPECT_FALSE(child<QLabel>("NoWindowManager")->isVisible());
    EXPECT_EQ(child<QPushButton>("Reveal")->text(), QStringLiteral("Reveal in Finder"));
}
