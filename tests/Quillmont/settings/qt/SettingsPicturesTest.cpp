#include "Quillmont/settings/qt/ProfileBarWidget.h"
#include "Quillmont/windows/LentoraIntegration.h"
#include "Quillmont/windows/SavedWindowLayout.h"
#include "SettingsWidgetFixture.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScrollArea>
#include <QTest>

#include <cstdlib>

using namespace corvane;

namespace {

// Renders the settings window offscreen at its opening size. With CORVANE_PICTURES_DIR set to a
// folder, the pictures are written there; docs/ holds the ones the README shows (scripts/pictures).
class SettingsPicturesTest : public SettingsWidgetFixture {
protected:
    void SetUp() override {
        store->set(Action{.keys = "cmd+["}, "3-swipe-left");
        store->set(Action{.keys = "cmd+]"}, "3-swipe-right");
        store->set(Action{.preset = ActionKind::missionControl}, "3-swipe-up");
        store->set(Action{.keys = "cmd+z", .preset = ActionKind::shortcutLoop, .repeatMilliseconds = 150},
                   "3-flick-left");
        store->set(Action{.shell = "open -a Terminal"}, "3-tap");
        store->set(Action{.keys = "cmd+w"}, "app-gesture:com.apple.Safari:3-swipe-down");
        store->set(Action{.inheritDefault = true}, "app-gesture:com.apple.Safari:3-swipe-left");
        macGestures.active = {"Swipe between pages or spaces", "Mission Control or App Expos\u00E9"};
        macGestures.conflicts["3-swipe-up"] =
            "Also assigned to Mission Control or App Expos\u00E9 in macOS Trackpad settings.";
        desktop.setTrusted(false);
    }

    QImage picture(const char* name) {
        root->resize(860, 600);
        settle();
        QApplication::processEvents();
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
};

} // namespace

TEST_F(SettingsPicturesTest, TheThreeFingerPage) {
    showRoot();
    QImage image = picture("settings-3-fingers.png");
    ASSERT_EQ(image.size(), QSize(860, 600));
    // The sidebar, the banner and the page all drew something.
    EXPECT_GT(colours(image, QRect(0, 0, 200, 600)), 10);
    EXPECT_GT(colours(image, QRect(220, 0, 620, 80)), 10);
    EXPECT_GT(colours(image, QRect(220, 200, 620, 380)), 10);
}

TEST_F(SettingsPicturesTest, AnApplicationProfile) {
    desktop.installApplication("/Applications/Safari.app", "com.apple.Safari");
    store->set(Action{.keys = "cmd+t"}, "app-gesture:com.google.Chrome:3-tap");
    showRoot();
    root->model().setProfile("com.apple.Safari");
    root->profileBar()->copyButton()->click();
    QImage image = picture("settings-3-fingers-profile.png");
    EXPECT_GT(colours(image, QRect(220, 200, 620, 380)), 10);
    // The profile bar and its message drew below the banner.
    EXPECT_GT(colours(image, QRect(220, 80, 620, 60)), 10);
}

TEST_F(SettingsPicturesTest, SearchResults) {
    store->set(Action{.preset = ActionKind::closeWindow}, "2-swipe-down");
    store->set(Action{.preset = ActionKind::pinOnTop}, "4-tap");
    showRoot();
    QTest::keyClicks(root->searchField(), QStringLiteral("window"));
    QImage image = picture("settings-search.png");
    EXPECT_GT(colours(image, QRect(220, 100, 620, 300)), 10);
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
    EXPECT_GT(colours(image, QRect(220, 80, 620, 500)), 10);

    // The whole page, every section, as one tall picture.
    auto* page = dynamic_cast<QScrollArea*>(root->detailPage());
    ASSERT_NE(page, nullptr);
    QWidget* content = page->widget();
    content->resize(640, content->sizeHint().height());
    QImage whole = content->grab().toImage();
    if (const char* folder = std::getenv("CORVANE_PICTURES_DIR")) {
        whole.save(QString::fromUtf8(folder) + QStringLiteral("/settings-general-page.png"));
    }
    EXPECT_GT(whole.height(), 1200);
    EXPECT_GT(colours(whole, QRect(0, whole.height() - 300, 640, 300)), 10);
}

TEST_F(SettingsPicturesTest, TheFourFingerPageWithEdgeRows) {
    store->setEdgeDetection(true);
    store->set(Action{.preset = ActionKind::showHideDesktop}, "4-edge-swipe-up");
    store->set(Action{.keys = "ctrl+opt+left"}, "4-edge-swipe-left");
    store->set(Action{.keys = "ctrl+opt+right"}, "4-edge-swipe-right");
    showRoot();
    // Opened from a search result: the edge row is scrolled into the middle and highlighted.
    root->model().open(Page::fingerCount(4), "4-edge-swipe-up");
    settle();
    ASSERT_NE(page(), nullptr);
    ASSERT_TRUE(page()->row("4-edge-swipe-up")->highlighted());
    QImage image = picture("settings-4-fingers-edges.png");
    EXPECT_GT(colours(image, QRect(220, 200, 620, 380)), 10);
}

TEST_F(SettingsPicturesTest, TheFingerSnapsPage) {
    store->setListenForSnaps(true);
    store->setSnapStatus("Listening for finger snaps.");
    store->set(Action{.preset = ActionKind::missionControl}, "finger-snap-1");
    store->set(Action{.keys = "cmd+shift+4"}, "finger-snap-2");
    showRoot();
    root->model().setPage(Page::of(Page::Kind::snaps));
    QImage image = picture("settings-finger-snaps.png");
    EXPECT_GT(colours(image, QRect(220, 80, 620, 300)), 10);
}

TEST_F(SettingsPicturesTest, TheFreezeWindowPage) {
    desktop.setTrusted(true);
    desktop.addScreen(Rect(0, 0, 1440, 900));
    desktop.windowCapture().setAccessGranted(false);
    auto& notes = desktop.addApplication({"com.apple.Notes", "Notes"});
    auto& safari = desktop.addApplication({"com.apple.Safari", "Safari"});
    pinOnTop.toggle(notes.addWindow(Rect(100, 100, 600, 400), "Groceries").elementHandle());
    pinOnTop.toggle(safari.addWindow(Rect(500, 100, 600, 400), "Start Page").elementHandle());
    ASSERT_EQ(pinOnTop.pinned().size(), 2u);
    showRoot();
    root->model().setPage(Page::of(Page::Kind::pinOnTop));
    QImage image = picture("settings-freeze-window.png");
    EXPECT_GT(colours(image, QRect(220, 200, 620, 380)), 10);
}

TEST_F(SettingsPicturesTest, TheWindowManagerPage) {
    desktop.setTrusted(true);
    LentoraIntegration::setActive(true);
    store->setLentoraAutoTile(true);
    store->setLentoraStatus("Lentora shortcuts are active in Corvane.");
    SavedWindowLayout coding;
    coding.id = Uuid::version4({1});
    coding.name = "Coding";
    SavedWindowLayout writing;
    writing.id = Uuid::version4({2});
    writing.name = "Writing";
    store->setSavedWindowLayouts({coding, writing});
    showRoot();
    root->model().setPage(Page::of(Page::Kind::lentora));
    QImage image = picture("settings-window-manager.png");
    LentoraIntegration::setActive(false);
    EXPECT_GT(colours(image, QRect(220, 200, 620, 380)), 10);
}

TEST_F(SettingsPicturesTest, TheAutoScrollPage) {
    desktop.preferences().setValue(platform::Preferences::standardDomain, "useBrowserScrollCompanion", true);
    showRoot();
    root->model().setPage(Page::of(Page::Kind::autoScroll));
    QImage image = picture("settings-auto-scroll.png");
    EXPECT_GT(colours(image, QRect(220, 200, 620, 380)), 10);
}
