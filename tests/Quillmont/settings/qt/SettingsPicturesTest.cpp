#include "Quillmont/model/SavedWindowLayout.h"
#include "Quillmont/settings/qt/ProfileBarWidget.h"
#include "Quillmont/shell/AppCore.h"
#include "Quillmont/shell/qt/QtAppView.h"
#include "SettingsWidgetFixture.h"
#include "platform/LocalFiles.h"
#include "platform/host/freedesktop/XdgFolders.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <cstdlib>

using namespace corvane;

namespace {

// Renders the settings window offscreen at its opening size, as a user of this build sees it on
// a Linux host: the Linux desktop's kinds of action and words for keys, no macOS gesture settings (so no banner, no
// conflict notes on the rows and no "macOS Gestures" section), no sound classifier for finger snaps, Accessibility as
// the host's desktop starts (trusted), no system app launcher, and the configuration file under the XDG folders. With
// CORVANE_PICTURES_DIR set to a folder, the pictures are written there; docs/ holds the ones the README shows
// (scripts/pictures).
class SettingsPicturesTest : public SettingsWidgetFixture {
protected:
    SettingsPicturesTest() : SettingsWidgetFixture(false) {}

    void SetUp() override {
        desktop.systemInfo().setDesktopFamily(platform::DesktopFamily::linuxDesktop);
        auto system = desktop.services();
        system.files = &hostFiles;
        store = std::make_unique<Store>(system, pipeline, windowManager, pinOnTop);
        store->reload();
        store->set(Action{.keys = "opt+left"}, "3-swipe-left");
        store->set(Action{.keys = "opt+right"}, "3-swipe-right");
        store->set(Action{.preset = ActionKind::showHideDesktop}, "3-swipe-up");
        store->set(Action{.keys = "ctrl+z", .preset = ActionKind::shortcutLoop, .repeatMilliseconds = 150},
                   "3-flick-left");
        store->set(Action{.shell = "xdg-open ~/Documents"}, "3-tap");
        store->set(Action{.keys = "ctrl+w"}, "app-gesture:firefox:3-swipe-down");
        store->set(Action{.inheritDefault = true}, "app-gesture:firefox:3-swipe-left");
    }

    SettingsRootWidget& showRoot() {
        SettingsServices onThisHost = services();
        onThisHost.macGestures = nullptr;
        onThisHost.system.microphone = nullptr;
        return SettingsWidgetFixture::showRoot(onThisHost);
    }

    QImage picture(const char* name, QSize size = QSize(QtAppView::settingsWidth, QtAppView::settingsHeight)) {
        root->resize(size);
        settle();
        QApplication::processEvents();
        // Layouts that changed while being laid out (the profile bar's rows) settle too.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QImage image = root->grab().toImage();
        if (const char* folder = std::getenv("CORVANE_PICTURES_DIR")) {
            QDir().mkpath(QString::fromUtf8(folder));
            image.save(QString::fromUtf8(folder) + QStringLiteral("/") + QString::fromUtf8(name));
        }
        return image;
    }

    // How many distinct colours a region holds: an empty area has one.
    static int colours(const QImage& image, QRect area) {
        QSet<QRgb> seen;
        for (int y = area.top(); y <= area.bottom(); y += 2) {
            for (int x = area.left(); x <= area.right(); x += 2) seen.insert(image.pixel(x, y));
        }
        return static_cast<int>(seen.size());
    }

    // The folders of a Linux user without XDG variables: ~/.config and the others.
    static platform::LocalFiles::Folders xdgFolders(const std::filesystem::path& home) {
        const auto folders = platform::host::XdgFolders::of(home, [](const char*) -> const char* { return nullptr; });
        return {.applicationSupport = folders.config, .logs = folders.state, .caches = folders.cache};
    }

    platform::LocalFiles hostFiles{desktop.home(), xdgFolders(desktop.home())};
};

} // namespace

TEST_F(SettingsPicturesTest, TheThreeFingerPage) {
    showRoot();
    QImage image = picture("settings-3-fingers.png");
    ASSERT_EQ(image.size(), QSize(860, 600));
    // The sidebar, the profile bar and the page all drew something.
    EXPECT_GT(colours(image, QRect(0, 0, 200, 600)), 10);
    EXPECT_GT(colours(image, QRect(250, 0, 600, 40)), 10);
    EXPECT_GT(colours(image, QRect(250, 200, 600, 380)), 10);
}

TEST_F(SettingsPicturesTest, AnApplicationProfile) {
    store->set(Action{.keys = "ctrl+t"}, "app-gesture:google-chrome:3-tap");
    showRoot();
    // Added with "Add App…" from its desktop entry.
    root->model().setChosenApp("firefox", "Firefox");
    root->model().setProfile("firefox");
    root->profileBar()->copyButton()->click();
    QImage image = picture("settings-3-fingers-profile.png");
    EXPECT_GT(colours(image, QRect(250, 200, 600, 380)), 10);
    // The profile bar and its message drew above the page.
    EXPECT_GT(colours(image, QRect(250, 0, 600, 60)), 10);
}

TEST_F(SettingsPicturesTest, SearchResults) {
    store->set(Action{.preset = ActionKind::closeWindow}, "2-swipe-down");
    store->set(Action{.preset = ActionKind::pinOnTop}, "3-swipe-down");
    store->set(Action{.preset = ActionKind::pinOnTop}, "4-tap");
    store->set(Action{.preset = ActionKind::closeWindow}, "5-tap");
    store->set(Action{.preset = ActionKind::pinOnTop}, "1-double-tap");
    showRoot();
    QTest::keyClicks(root->searchField(), QStringLiteral("window"));
    QImage image = picture("settings-search.png");
    EXPECT_GT(colours(image, QRect(250, 100, 600, 300)), 10);
}

TEST_F(SettingsPicturesTest, TheGeneralPage) {
    store->setDeviceCount(2);
    store->setLastGesture("3-swipe-left");
    store->setShowTrackpadOverlay(true);
    store->setShowDockHoverPreviews(true);
    {
        auto state = pipeline.lock();
        static const int builtIn = 0, external = 0;
        state->contactSamples[&builtIn] = ContactSample{1, 5, 4};
        state->contactSamples[&external] = ContactSample{2, 3, 3};
    }
    showRoot();
    root->model().setPage(Page::of(Page::Kind::general));
    QApplication::processEvents();
    QImage image = picture("settings-general.png");
    EXPECT_GT(colours(image, QRect(250, 80, 600, 500)), 10);

    // The whole page, every section, as one tall picture.
    auto* page = dynamic_cast<QScrollArea*>(root->detailPage());
    ASSERT_NE(page, nullptr);
    QWidget* content = page->widget();
    content->resize(640, content->sizeHint().height());
    QImage whole = content->grab().toImage();
    if (const char* folder = std::getenv("CORVANE_PICTURES_DIR")) {
        whole.save(QString::fromUtf8(folder) + QStringLiteral("/settings-general-page.png"));
    }
    // Every section drew: on this host the page has no Trackpad Switching and no Dock Previews.
    EXPECT_GT(whole.height(), 1000);
    EXPECT_GT(colours(whole, QRect(0, whole.height() - 300, whole.width(), 300)), 10);
}

TEST_F(SettingsPicturesTest, TheFourFingerPageWithEdgeRows) {
    store->setEdgeDetection(true);
    store->set(Action{.keys = "cmd+d"}, "4-edge-swipe-up");
    store->set(Action{.keys = "ctrl+opt+left"}, "4-edge-swipe-left");
    store->set(Action{.keys = "ctrl+opt+right"}, "4-edge-swipe-right");
    showRoot();
    // Opened from a search result: the edge row is scrolled into the middle and highlighted.
    root->model().open(Page::fingerCount(4), "4-edge-swipe-up");
    settle();
    ASSERT_NE(page(), nullptr);
    ASSERT_TRUE(page()->row("4-edge-swipe-up")->highlighted());
    QImage image = picture("settings-4-fingers-edges.png");
    EXPECT_GT(colours(image, QRect(250, 200, 600, 380)), 10);
}

TEST_F(SettingsPicturesTest, TheFingerSnapsPage) {
    store->set(Action{.preset = ActionKind::lockScreen}, "finger-snap-1");
    store->set(Action{.keys = "ctrl+opt+t"}, "finger-snap-2");
    showRoot();
    root->model().setPage(Page::of(Page::Kind::snaps));
    QImage image = picture("settings-finger-snaps.png");
    EXPECT_GT(colours(image, QRect(250, 80, 600, 300)), 10);
}

TEST_F(SettingsPicturesTest, TheFreezeWindowPage) {
    // Windows of the simulated desktop: this host has no other programs' windows to freeze.
    desktop.addScreen(Rect(0, 0, 1440, 900));
    desktop.screenRecordingAccess().setGranted(false);
    auto& editor = desktop.addApplication({"org.gnome.TextEditor", "Text Editor"});
    auto& firefox = desktop.addApplication({"firefox", "Firefox"});
    pinOnTop.toggle(editor.addWindow(Rect(100, 100, 600, 400), "Groceries").elementHandle());
    pinOnTop.toggle(firefox.addWindow(Rect(500, 100, 600, 400), "Start Page").elementHandle());
    ASSERT_EQ(pinOnTop.pinned().size(), 2u);
    showRoot();
    root->model().setPage(Page::of(Page::Kind::pinOnTop));
    QImage image = picture("settings-freeze-window.png");
    EXPECT_GT(colours(image, QRect(250, 200, 600, 380)), 10);
}

TEST_F(SettingsPicturesTest, TheWindowManagerPage) {
    windowManager.setActive(true);
    store->setLentoraAutoTile(true);
    // On an X11 session the window manager's hot keys are grabbed on the display.
    store->setLentoraStatus(AppCore::lentoraStatusText(true, true, false, {}));
    store->setSavedWindowLayouts({savedLayout(1, "Coding"), savedLayout(2, "Writing")});
    showRoot();
    root->model().setPage(Page::of(Page::Kind::lentora));
    QImage image = picture("settings-window-manager.png");
    windowManager.setActive(false);
    EXPECT_GT(colours(image, QRect(250, 200, 600, 380)), 10);
}

TEST_F(SettingsPicturesTest, TheAutoScrollPage) {
    desktop.preferences().setValue(platform::Preferences::standardDomain, "useBrowserScrollCompanion", true);
    showRoot();
    root->model().setPage(Page::of(Page::Kind::autoScroll));
    QImage image = picture("settings-auto-scroll.png");
    EXPECT_GT(colours(image, QRect(250, 200, 600, 380)), 10);
}

TEST_F(SettingsPicturesTest, TheGeneralPageWhenTheDesktopHasNoSettingsToOpen) {
    // A desktop whose settings program is not installed: "Grant Input Monitoring…" says so.
    desktop.workspace().refuseURLScheme("x-apple.systempreferences");
    store->setDeviceCount(1);
    showRoot();
    root->model().setPage(Page::of(Page::Kind::general));
    QApplication::processEvents();
    auto* grant = root->findChild<QPushButton*>(QStringLiteral("GrantInputMonitoring"));
    ASSERT_NE(grant, nullptr);
    grant->click();
    QImage image = picture("settings-general-open-failure.png");
    EXPECT_GT(colours(image, QRect(250, 80, 600, 500)), 10);
}

TEST_F(SettingsPicturesTest, TheWindowManagerPageWithoutAWindowManager) {
    // An X11 display on which no EWMH window manager answers.
    desktop.setTrusted(false);
    desktop.setTrustSource(platform::Accessibility::TrustSource::windowManager);
    store->setLentoraStatus(AppCore::lentoraStatusText(true, false, false, {}));
    showRoot();
    root->model().setPage(Page::of(Page::Kind::lentora));
    QImage image = picture("settings-window-manager-no-window-manager.png");
    EXPECT_GT(colours(image, QRect(250, 80, 600, 200)), 10);
}

TEST_F(SettingsPicturesTest, TheWindowManagerPageOnGnomeWithoutTheExtension) {
    // A GNOME session where Corvane's Shell extension is not turned on: the banner names the command.
    desktop.setTrusted(false);
    desktop.setTrustSource(platform::Accessibility::TrustSource::windowManager);
    desktop.setUntrustedReason(
        "Turn on Corvane\u2019s GNOME Shell extension: "
        "gnome-extensions enable corvane-gnome43@corvane.invalid");
    store->setLentoraStatus(AppCore::lentoraStatusText(true, false, false, {}));
    showRoot();
    root->model().setPage(Page::of(Page::Kind::lentora));
    QImage image = picture("settings-window-manager-gnome-extension-off.png");
    EXPECT_GT(colours(image, QRect(250, 80, 600, 200)), 10);
}

TEST_F(SettingsPicturesTest, TheThreeFingerPageOnADarkDesktop) {
    const QPalette light = QApplication::palette();
    QApplication::setPalette(darkPalette());
    store->setEdgeDetection(true);
    showRoot();
    QImage image = picture("settings-3-fingers-dark.png");
    root.reset();
    QApplication::setPalette(light);
    // Dark throughout: the page's corner and the sidebar's are dark, and the page drew.
    EXPECT_LT(image.pixelColor(image.width() - 4, image.height() - 4).lightness(), 80);
    EXPECT_LT(image.pixelColor(4, image.height() - 4).lightness(), 80);
    EXPECT_GT(colours(image, QRect(250, 200, 600, 380)), 10);
}

TEST_F(SettingsPicturesTest, TheOneFingerPageAtTheSmallestWindow) {
    store->set(Action{.keys = "ctrl+z", .preset = ActionKind::shortcutLoop, .repeatMilliseconds = 150}, "1-double-tap");
    store->setEdgeDetection(true);
    showRoot();
    const QSize smallest(QtAppView::settingsMinimumWidth, QtAppView::settingsMinimumHeight);
    root->resize(smallest);
    // Opened from a search result: the row with its loop editor in the middle.
    root->model().open(Page::fingerCount(1), "1-double-tap");
    settle();
    QImage image = picture("settings-minimum-size.png", smallest);
    ASSERT_EQ(image.size(), smallest);
    auto* area = qobject_cast<QScrollArea*>(root->detailPage());
    ASSERT_NE(area, nullptr);
    // The page fits the width: nothing to scroll sideways to.
    EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(colours(image, QRect(250, 100, 500, 360)), 10);
}
